// The store survives the process being killed at any moment while it saves.
//
// A child process opens the store and saves an increasing sequence: flush i writes "n"
// and twenty other keys, all = i, in one flush, then reports i to the parent over a
// pipe; now and then it closes and reopens the store (which checkpoints the log). The
// parent kills it with SIGKILL after a seeded random delay and then checks the files as
// they were left:
//   - PRAGMA integrity_check through SQLite directly says "ok";
//   - the rows are exactly those of one flush (all keys equal one i), that flush is the
//     last one reported or the one after it (committed, not yet reported), so no
//     completed flush is lost, and the sequence never goes back;
//   - the engine opens the store without complaint and reads the same values.
// Every tenth round starts from no file at all and kills within a few milliseconds, to
// hit the creation of a new store.
//
// SKYFRONT_KILL_LOOPS sets the number of kills (default 30), SKYFRONT_KILL_SEED the seed.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StoreFaultUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/store/SettingsStore.h"

using namespace storefault;

namespace {

constexpr int kOtherKeys = 20;

std::string keyName(int k) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "k%02d", k);
    return buf;
}

long envLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return end && *end == '\0' && n > 0 ? n : fallback;
}

// The child: saves forever until killed. Only store work, then _exit.
[[noreturn]] void saveForever(const std::string& path, int reportFd, long seed) {
    ::srand48(seed);
    for (;;) {
        eng::SettingsStore s;
        if (!s.open(path)) ::_exit(2);
        int i = s.getInteger("n");
        // Reopen after a random number of flushes so kills also land in close and
        // checkpoint work.
        long flushes = 50 + ::lrand48() % 400;
        for (long f = 0; f < flushes; ++f) {
            ++i;
            s.setInteger("n", i);
            for (int k = 0; k < kOtherKeys; ++k) s.setInteger(keyName(k), i);
            if (!s.flush()) ::_exit(3);
            if (::write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(4);
        }
        s.close();
    }
}

struct Figures {
    long kills = 0, failures = 0, freshRounds = 0, emptyFileAside = 0, killedBeforeFirstFlush = 0,
         committedNotReported = 0, flushes = 0;
    double seconds = 0;
};

TEST(KillWhileSaving, EveryKillLeavesOneCompletedFlush) {
    const long loops = envLong("SKYFRONT_KILL_LOOPS", 30);
    const long seed = envLong("SKYFRONT_KILL_SEED", 20261223);
    eng::setLogQuiet(true);
    eng::seedRandom(seed);
    ScratchDir dir, copies;
    const std::string p = dir.file("profile.sqlite");
    Figures fig;
    std::vector<std::string> problems;
    int stored = 0; // the value of the last check
    auto start = std::chrono::steady_clock::now();

    for (long round = 0; round < loops; ++round) {
        const bool fresh = round % 10 == 0;
        if (fresh) {
            for (const char* s : {"", "-wal", "-shm"}) std::remove((p + s).c_str());
            stored = 0;
            ++fig.freshRounds;
        }
        const useconds_t delay = static_cast<useconds_t>(fresh ? ::lrand48() % 3000 : ::lrand48() % 25000);
        const long childSeed = ::lrand48();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            saveForever(p, fds[1], childSeed);
        }
        ::close(fds[1]);
        ::usleep(delay);
        ::kill(child, SIGKILL);
        // Everything the child reported before it died; EOF once it is gone.
        int reported = stored, v = 0;
        for (ssize_t n; (n = ::read(fds[0], &v, sizeof v)) > 0;) {
            if (n == static_cast<ssize_t>(sizeof v)) reported = v;
        }
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ++fig.kills;
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            problems.push_back("round " + std::to_string(round) + ": the child ended by itself (status " +
                               std::to_string(status) + ")");
            continue;
        }
        if (reported == stored) ++fig.killedBeforeFirstFlush;

        std::string fail;
        // The files as the kill left them, checked through SQLite on a copy (opening a
        // store runs log recovery, and the engine should see the original state).
        const std::string c = copies.file("round-" + std::to_string(round) + ".sqlite");
        const bool mainExists = exists(p);
        const std::string mainBytes = mainExists ? readFile(p) : "";
        const bool wal = exists(p + "-wal") && !readFile(p + "-wal").empty();
        int value = 0;
        if (mainExists) {
            writeFile(c, mainBytes);
            if (exists(p + "-wal")) writeFile(c + "-wal", readFile(p + "-wal"));
            RawStore raw = readRaw(c);
            std::remove(c.c_str());
            std::remove((c + "-wal").c_str());
            std::remove((c + "-shm").c_str());
            if (!raw.error.empty()) fail += "cannot read: " + raw.error + "; ";
            if (raw.integrity != "ok") fail += "integrity_check: " + raw.integrity + "; ";
            if (!raw.rows.empty()) {
                value = static_cast<int>(raw.rows["n"]);
                if (raw.rows.size() != 1 + kOtherKeys) fail += std::to_string(raw.rows.size()) + " rows; ";
                int torn = 0;
                for (auto& [k, x] : raw.rows)
                    if (x != value && torn++ == 0) fail += k + "=" + std::to_string(x) + " but n=" + std::to_string(value);
                if (torn) fail += " (" + std::to_string(torn) + " keys differ); ";
            }
        }
        if (value < reported) fail += "completed flush " + std::to_string(reported) + " lost (holds " +
                                      std::to_string(value) + "); ";
        if (value > reported + 1) fail += "holds " + std::to_string(value) + " beyond the flush in progress " +
                                          std::to_string(reported + 1) + "; ";
        if (value == reported + 1) ++fig.committedNotReported;

        // The engine opens it quietly and reads the same.
        eng::clearLogHistory();
        {
            eng::SettingsStore s;
            bool ok = s.open(p);
            // A kill while a brand-new store is being created can leave a zero-length
            // file; the store counts that as not a store and keeps it aside, which is
            // fine as long as nothing had been saved yet.
            bool emptyAside = fresh && mainExists && mainBytes.empty() && !wal && value == 0;
            if (emptyAside) {
                ++fig.emptyFileAside;
                if (s.movedAsidePath().empty()) fail += "empty file not kept aside; ";
            } else {
                if (!ok) fail += "the engine could not open it; ";
                if (!s.movedAsidePath().empty()) fail += "the engine moved it aside to " + s.movedAsidePath() + "; ";
                if (eng::logWarningCount() != 0) fail += "the engine warned: " + eng::logHistory().back() + "; ";
            }
            if (s.getInteger("n") != value) fail += "the engine reads n=" + std::to_string(s.getInteger("n")) + "; ";
            for (int k = 0; k < kOtherKeys; ++k)
                if (s.getInteger(keyName(k)) != value) { fail += "the engine reads " + keyName(k) + " differently; "; break; }
            s.close();
        }
        fig.flushes += value - stored;
        stored = value;
        if (!fail.empty()) {
            ++fig.failures;
            if (problems.size() < 20)
                problems.push_back("round " + std::to_string(round) + " (delay " + std::to_string(delay) +
                                   " us, reported " + std::to_string(reported) + "): " + fail);
        }
    }
    fig.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("kill figures: seed %ld, kills %ld, failures %ld, %.2f s; fresh-store rounds %ld (empty file kept "
                "aside %ld), killed before a first flush %ld, committed but not reported %ld, flushes saved %ld\n",
                seed, fig.kills, fig.failures, fig.seconds, fig.freshRounds, fig.emptyFileAside,
                fig.killedBeforeFirstFlush, fig.committedNotReported, fig.flushes);
    ::testing::Test::RecordProperty("kills", static_cast<int>(fig.kills));
    ::testing::Test::RecordProperty("failures", static_cast<int>(fig.failures));
    std::string all;
    for (const std::string& s : problems) all += "\n  " + s;
    EXPECT_EQ(fig.failures, 0) << all;
    EXPECT_TRUE(problems.empty()) << all;
    EXPECT_EQ(fig.kills, loops);
    // The kills must land while saving, or the test proves nothing.
    EXPECT_GT(fig.flushes, 0);
}

} // namespace
