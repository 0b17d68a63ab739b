// A purchase or a reward is saved all or nothing, whenever the process dies.
//
// Each flow (an upgrade, VIP, the daily reward, the card-flip prize, a stage won) runs in
// a child process against a fresh store. A thin layer over SQLite's own file layer counts
// every call that changes a file (write, truncate, sync, delete) from the moment the flow
// starts until its store is closed, and kills the child with SIGKILL at call N: before
// the call, after it, or in the middle of a write (part of the bytes written). The parent
// then opens the store as another program would and checks the flow's keys: all of them
// hold the old values or all hold the new ones; anything else is a half-done purchase.
//
// SKYFRONT_PURCHASE_KILLS sets the kills per flow (default 30: every call before and after,
// and a dozen inside writes; docs/faults.md gives the figures of longer runs).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StoreFaultUtil.h"
#include "battle/GameLayer.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "progression/FanPaiLayer.h"
#include "progression/LevelupLayer.h"
#include "progression/MeiRiJiangLi.h"
#include "screens/HelloWorld.h"
#include "screens/SelectScene.h"
#include "shell/GameRuntime.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/KeyEntries.h"

using namespace storefault;

namespace {

// ---------------------------------------------------------------- the killing file layer

enum class KillMode { Before, After, MidWrite };

struct KillPlan {
    bool counting = false;
    long killAt = 0; // 1-based index of the changing call; 0 = never
    KillMode mode = KillMode::Before;
    long midBytes = 1; // bytes of a write that reach the file before a mid-write kill
    long calls = 0;
};
KillPlan g_plan;
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_shim;
sqlite3_io_methods g_methods;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real; // the real file object follows this header in the same block
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

// Counts one changing call; true when this is the one to die at.
bool dueNow() {
    if (!g_plan.counting) return false;
    return ++g_plan.calls == g_plan.killAt;
}

[[noreturn]] void die() {
    ::raise(SIGKILL);
    ::_exit(99);
}

// Runs a changing call under the plan.
template <class F>
int changing(F call) {
    if (!dueNow()) return call();
    if (g_plan.mode == KillMode::Before) die();
    call();
    die();
}

int shimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    sqlite3_file* r = realOf(f);
    if (dueNow()) {
        if (g_plan.mode == KillMode::Before) die();
        int part = g_plan.mode == KillMode::MidWrite ? static_cast<int>(1 + g_plan.midBytes % (n > 1 ? n - 1 : 1)) : n;
        r->pMethods->xWrite(r, buf, part, off);
        die();
    }
    return r->pMethods->xWrite(r, buf, n, off);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return changing([&] { return realOf(f)->pMethods->xTruncate(realOf(f), size); });
}
int shimSync(sqlite3_file* f, int flags) {
    return changing([&] { return realOf(f)->pMethods->xSync(realOf(f), flags); });
}
int shimClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int shimRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int shimFileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int shimLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int shimUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int shimCheckReserved(sqlite3_file* f, int* o) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), o); }
int shimFileControl(sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int shimSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int shimDevice(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
// The -shm index lives in shared memory: a cache that SQLite rebuilds, not durable state.
int shimShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
    return realOf(f)->pMethods->xShmMap(realOf(f), pg, sz, ext, p);
}
int shimShmLock(sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void shimShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int shimShmUnmap(sqlite3_file* f, int del) { return realOf(f)->pMethods->xShmUnmap(realOf(f), del); }
int shimFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); }
int shimUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); }

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->base.pMethods = nullptr;
    int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    if (shim->real->pMethods) {
        const sqlite3_io_methods* m = shim->real->pMethods;
        g_methods = {m->iVersion, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock,
                     shimUnlock, shimCheckReserved, shimFileControl, shimSectorSize, shimDevice, shimShmMap,
                     shimShmLock, shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch};
        shim->base.pMethods = &g_methods;
    }
    return rc;
}
int shimDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return changing([&] { return g_real->xDelete(g_real, name, syncDir); });
}

// Makes the killing layer SQLite's default, in the child only.
void installShim() {
    g_real = sqlite3_vfs_find(nullptr);
    g_shim = *g_real;
    g_shim.zName = "killing";
    g_shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
    g_shim.xOpen = shimOpen;
    g_shim.xDelete = shimDelete;
    sqlite3_vfs_register(&g_shim, 1);
}

// ---------------------------------------------------------------- the flows

using Values = std::map<std::string, int>;

struct Flow {
    const char* name;
    Values before;                    // the profile the flow starts from
    std::function<void()> open;       // brings up its screen (not counted)
    std::function<void()> act;        // the purchase itself (counted, up to the store's close)
    Values after;                     // what a completed flow saved
};

void frames(int n) { skyfront::runFrames(n); }
eng::Scene* running() { return eng::Director::instance().getRunningScene(); }
void show(eng::Scene* s) {
    eng::Director::instance().replaceScene(s);
    frames(1);
}
template <class T>
T* runningLayer() {
    for (eng::Node* c : running()->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

// A seed whose first draw gives the card-flip prize `prize`.
long seedFor(int prize) {
    for (long seed = 1;; ++seed) {
        ::srand48(seed);
        if ((::lrand48() % 6 + 1) * 100 == prize) return seed;
    }
}

constexpr eng::LocalDate kToday{2026, 12, 23};

std::vector<Flow> flows() {
    return {
        {"upgrade", {{"jinbi_num", 100000}, {"HL_LV", 0}}, [] { show(LevelupLayer::scene()); },
         [] { sendHostKey(HostKey::Enter); }, {{"jinbi_num", 98200}, {"HL_LV", 1}}},
        {"vip", {{"jinbi_num", 100000}, {"boolVIP", 0}},
         [] {
             show(SelectScene::scene());
             sendHostKey(HostKey::Enter);
             sendHostKey(HostKey::Enter);
             frames(1);
         },
         [] { sendHostKey(HostKey::Enter); }, {{"jinbi_num", 70000}, {"boolVIP", 1}}},
        {"daily_reward",
         {{"jinbi_num", 1000}, {"continue", 1}, {"year", 2026}, {"month", 12}, {"day", 22}},
         [] {
             show(HelloWorld::scene());
             running()->addChild(MeiRiJiangLi::create(), 100, 1);
             frames(1);
         },
         [] { sendHostKey(HostKey::Enter); },
         {{"jinbi_num", 1800}, {"continue", 2}, {"year", 2026}, {"month", 12}, {"day", 23}}},
        {"card_flip_prize", {{"jinbi_num", 1000}, {"selectIndex", 3}, {"nowIndex", 3}},
         [] {
             show(FanPaiLayer::scene());
             eng::seedRandom(seedFor(400));
             sendHostKey(HostKey::Enter);
             frames(30);
         },
         [] { frames(300); }, // the cards turn; the prize is credited when the large card goes
         {{"jinbi_num", 1400}}},
        {"stage_won", {{"jinbi_num", 5000}, {"selectIndex", 4}, {"nowIndex", 4}},
         [] {
             show(GameLayer::scene());
             jinbi_num = 5777; // coins picked up in the battle
         },
         [] {
             if (GameLayer* g = runningLayer<GameLayer>()) g->levelup();
         },
         {{"jinbi_num", 5777}, {"nowIndex", 5}}},
    };
}

std::string assetDir() {
    if (const char* a = std::getenv("SKYFRONT_ASSETS")) return a;
    return std::string(SKYFRONT_SOURCE_DIR) + "/assets";
}

// The child: the flow under `plan`; reports the number of changing calls it made.
[[noreturn]] void runChild(const Flow& flow, const std::string& store, const KillPlan& plan, int reportFd) {
    eng::setLogQuiet(true);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    installShim();
    eng::setFixedDate(kToday);
    skyfront::RuntimeOptions o;
    o.assetDir = assetDir();
    o.storePath = store;
    o.profile = flow.before;
    if (!skyfront::startGame(o)) ::_exit(2);
    frames(1);
    flow.open();
    g_plan = plan;
    g_plan.counting = true;
    flow.act();
    skyfront::stopGame(); // closes the store: its last checkpoint is part of the flow
    g_plan.counting = false;
    if (::write(reportFd, &g_plan.calls, sizeof g_plan.calls) < 0) {}
    ::_exit(0);
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
};

Child spawn(const Flow& flow, const std::string& store, const KillPlan& plan) {
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) ::unlink((store + suffix).c_str());
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        runChild(flow, store, plan, fds[1]);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

struct ChildResult {
    bool killed = false;
    long calls = -1;
};

ChildResult reap(Child c) {
    ChildResult r;
    long calls = -1;
    if (::read(c.fd, &calls, sizeof calls) == static_cast<ssize_t>(sizeof calls)) r.calls = calls;
    ::close(c.fd);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return r;
}

enum class Outcome { Old, New, Half, Broken };

Outcome judge(const Flow& flow, const std::string& store, std::string& detail) {
    RawStore raw = readRaw(store);
    if (!raw.error.empty() || raw.integrity != "ok") {
        detail = raw.error + " " + raw.integrity;
        return Outcome::Broken;
    }
    bool allOld = true, allNew = true;
    detail.clear();
    for (const auto& [key, newValue] : flow.after) {
        long long v = raw.rows.count(key) ? raw.rows[key] : 0;
        auto old = flow.before.find(key);
        long long oldValue = old == flow.before.end() ? 0 : old->second;
        allOld = allOld && v == oldValue;
        allNew = allNew && v == newValue;
        detail += key + "=" + std::to_string(v) + " ";
    }
    return allNew ? Outcome::New : allOld ? Outcome::Old : Outcome::Half;
}

long killsPerFlow() {
    const char* v = std::getenv("SKYFRONT_PURCHASE_KILLS");
    long n = v ? std::strtol(v, nullptr, 10) : 0;
    return n > 0 ? n : 30;
}

TEST(PurchaseKill, EveryKillLeavesAllOldOrAllNew) {
    const long kills = killsPerFlow();
    // The stores live in memory (/dev/shm) when it is there: a kill ends the process, not
    // the machine, so what reached the page cache is what the next start reads, and the
    // syncs cost nothing.
    if (std::filesystem::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
    ScratchDir dir;
    ::unsetenv("TMPDIR");
    constexpr int kParallel = 4;
    ::srand48(15);
    for (const Flow& flow : flows()) {
        SCOPED_TRACE(flow.name);
        // A run without a kill: the flow completes and says how many changing calls it makes.
        const std::string first = dir.file("p0.sqlite");
        ChildResult dry = reap(spawn(flow, first, KillPlan{}));
        ASSERT_FALSE(dry.killed);
        ASSERT_GT(dry.calls, 0);
        std::string detail;
        ASSERT_EQ(judge(flow, first, detail), Outcome::New) << detail;

        // Every call before and after, then kills inside writes at seeded offsets.
        std::vector<KillPlan> plans;
        for (long c = 1; c <= dry.calls; ++c)
            for (KillMode m : {KillMode::Before, KillMode::After}) plans.push_back({false, c, m, 1, 0});
        while (static_cast<long>(plans.size()) < kills)
            plans.push_back({false, 1 + ::lrand48() % dry.calls, KillMode::MidWrite, ::lrand48(), 0});
        plans.resize(static_cast<std::size_t>(kills));

        std::map<Outcome, int> seen;
        int notKilled = 0;
        for (std::size_t i = 0; i < plans.size(); i += kParallel) {
            std::vector<Child> children;
            for (std::size_t k = i; k < plans.size() && k < i + kParallel; ++k)
                children.push_back(spawn(flow, dir.file("p" + std::to_string(k - i) + ".sqlite"), plans[k]));
            for (std::size_t k = 0; k < children.size(); ++k) {
                ChildResult r = reap(children[k]);
                // A kill point past the calls this run made (their number may vary by one or two).
                if (!r.killed) {
                    ++notKilled;
                    continue;
                }
                Outcome o = judge(flow, dir.file("p" + std::to_string(k) + ".sqlite"), detail);
                ++seen[o];
                const KillPlan& plan = plans[i + k];
                EXPECT_TRUE(o == Outcome::Old || o == Outcome::New)
                    << "killed at call " << plan.killAt << " mode " << static_cast<int>(plan.mode) << ": " << detail;
            }
        }
        std::printf("%s: %ld changing calls; %ld kills: %d all old, %d all new, %d half-done, %d broken; "
                    "%d runs ended before their kill point\n",
                    flow.name, dry.calls, kills - notKilled, seen[Outcome::Old], seen[Outcome::New],
                    seen[Outcome::Half], seen[Outcome::Broken], notKilled);
        EXPECT_GE(kills - notKilled, kills * 9 / 10);
    }
}

} // namespace
