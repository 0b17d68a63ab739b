/*
 * Turns the command line's options into one running game and steps it frame by frame. prepare()
 * settles seed, date, assists, store and frame limit from the options, a key script or a
 * recording; start() hands them to the game; tick() then advances the shared frame counter, which
 * stamps input, state checks and messages alike. Since a replay delivers each event at the same
 * count at which it was recorded, the state hashes can be compared. runLoop() drives these steps
 * in order with a Backend, and finish() reports before the game is stopped.
 */
#include "hosts/desktop/RunLoop.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "battle/GameLayer.h"
#include "engine/assets/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "shell/GameRuntime.h"
#include "shell/Globals.h"
#include "shell/HostInput.h"
#include "shell/StateHash.h"
#include "shell/TestAssist.h"

namespace fs = std::filesystem;

namespace skyfront {
namespace {

// The mask keeps the result in 0..2147483647, so it fits kMaxSeed and cannot be taken for the -1
// that means no seed. The process id makes two runs started at the same instant differ.
long clockSeed() {
    const auto t = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    return static_cast<long>((t ^ static_cast<unsigned long long>(getpid()) * 2654435761ull) & 0x7fffffffull);
}

// --battle: the stage goes through "selectIndex" as stage select would write it.
void openBattle(int stage, int plane) {
    // The stage is stored and flushed before the scene is built. A plane of 0 means --plane was
    // not given, and plane 1 is used.
    auto& store = eng::SettingsStore::instance();
    store.setInteger("selectIndex", stage);
    store.flush();
    FlyType = plane ? plane : 1;
    eng::Scene* s = GameLayer::scene();
    if (!s) {
        ENG_ERROR("skyfront: the battle of stage %d could not be built", stage);
        return;
    }
    eng::Director::instance().replaceScene(s);
}

// SQLite can leave side files next to a database, and they must not meet a new one of the same
// name. Errors are dropped, since most of these files usually do not exist.
void removeStoreFiles(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix, ec);
}

} // namespace

// These are starting values that prepare() may replace. --frames limits a headless run only; a
// window gets -1, no limit, unless a replay sets its own end.
Session::Session(const RunOptions& o) : o_(o) {
    seed_ = o.seed;
    autopilot_ = o.autopilot;
    invincible_ = o.invincible;
    storePath_ = o.store;
    frameLimit_ = o.headless ? o.frames : -1;
}

// The game is stopped before its temporary store is deleted. stop() does nothing more if finish()
// has already called it.
Session::~Session() {
    stop();
    if (tempStore_) removeStoreFiles(storePath_);
}

bool Session::prepare() {
    std::string error;
    if (!o_.date.empty() && !replaying()) {
        fixedDate_ = parseScriptDate(o_.date, date_.year, date_.month, date_.day); // checked by the parser
    }
    // A replay takes seed, date, assists, profile and length from the recording alone, so --seed,
    // --date or --autopilot given beside it have no effect.
    if (replaying()) {
        if (!loadReplay(o_.replay, replay_, error)) {
            std::fprintf(stderr, "skyfront: replay refused: %s\n", error.c_str());
            return false;
        }
        // A replay starts from a new store holding exactly the recorded profile: a named
        // store must not exist yet; without one a temporary file is used and removed.
        std::error_code ec;
        if (!o_.store.empty()) {
            if (fs::exists(o_.store, ec)) {
                std::fprintf(stderr, "skyfront: a replay starts from a new store; %s exists (it is left alone)\n",
                             o_.store.c_str());
                return false;
            }
        } else {
            fs::path dir = fs::temp_directory_path(ec);
            if (ec) dir = "/tmp";
            storePath_ = (dir / ("skyfront-replay-" + std::to_string(getpid()) + ".sqlite")).string();
            // A process id can come round again, so files left under this name by an earlier run
            // are cleared first.
            removeStoreFiles(storePath_);
            tempStore_ = true;
        }
        const ScriptHeader& h = replay_.header;
        events_ = replay_.events;
        seed_ = h.seed;
        fixedDate_ = true;
        date_ = {h.year, h.month, h.day};
        autopilot_ = h.autopilot;
        invincible_ = h.invincible;
        profile_ = h.profile;
        frameLimit_ = h.endFrame;
    } else if (!o_.keys.empty()) {
        ScriptHeader h;
        if (!loadKeyScript(o_.keys, events_, error, &h)) {
            std::fprintf(stderr, "skyfront: bad key script %s\n", error.c_str());
            return false;
        }
        // Seed, date and assists apply; profile, build and end belong to recordings.
        if (h.profileGiven || !h.build.empty() || h.endFrame >= 0) {
            std::fprintf(stderr, "skyfront: %s is a recording ('@build', '@profile' or '@end' lines): "
                                 "play it with --replay\n", o_.keys.c_str());
            return false;
        }
        // The script wins over --seed and --date, while an assist is on if either side asks for
        // it. With --seed 5 and '@seed 9' the run uses 9.
        if (h.seed >= 0) seed_ = h.seed;
        if (h.year) {
            fixedDate_ = true;
            date_ = {h.year, h.month, h.day};
        }
        autopilot_ = autopilot_ || h.autopilot;
        invincible_ = invincible_ || h.invincible;
    }
    // This comes after all checks of the replay or script, because opening the file empties it: a
    // refused run leaves an older recording untouched. Seed and date must be final here, as they
    // go into the header.
    if (!o_.record.empty()) {
        if (seed_ < 0) seed_ = clockSeed();
        // The day is fixed for the whole session, so the replay sees the same one.
        if (!fixedDate_) {
            fixedDate_ = true;
            date_ = eng::localDate();
        }
        if (!recorder_.open(o_.record, seed_, date_.year, date_.month, date_.day, autopilot_, invincible_, error)) {
            std::fprintf(stderr, "skyfront: cannot record: %s\n", error.c_str());
            return false;
        }
    }
    if (fixedDate_) eng::setFixedDate(date_);
    return true;
}

bool Session::start(eng::Renderer* renderer) {
    RuntimeOptions ro;
    ro.assetDir = eng::findAssetRoot(o_.assets);
    ro.storePath = storePath_;
    ro.renderer = renderer;
    // Headless: a replay draws only when screenshots are asked for; nothing it checks
    // depends on drawing.
    ro.offscreen = !renderer && o_.headless && (!replaying() || !o_.shots.empty());
    ro.seed = seed_;
    ro.profile = profile_;
    // Set before startGame() so that stop() also calls stopGame() after a start that failed.
    started_ = true;
    if (!startGame(ro)) return false;
    setTestAssist(autopilot_, invincible_);
    // This needs the store that startGame() opens, and comes before the first event is recorded.
    recorder_.writeProfile();
    if (o_.battle) openBattle(o_.battle, o_.plane);
    lastScreen_ = jiemianID;
    visited_ = std::to_string(lastScreen_);
    return true;
}

// Delivers events until the first one that lies ahead, so events_ must be in frame order. An event
// at frame 120 goes in after 120 frames have run and before the next. When a recording is open the
// event is written with the current frame, which is the one at which it really took effect.
void Session::deliverDue() {
    while (next_ < events_.size() && events_[next_].frame <= frame_) {
        if (recorder_.isOpen()) {
            ScriptEvent e = events_[next_];
            e.frame = frame_;
            recorder_.event(e);
        }
        deliverScriptEvent(events_[next_++]);
    }
}

void Session::trace() {
    if (!o_.traceScreens || jiemianID == lastScreen_) return;
    // Scripts driving the window wait on these lines.
    lastScreen_ = jiemianID;
    visited_.append(" ").append(std::to_string(lastScreen_));
    std::printf("skyfront: frame %ld: screen %d in front\n", frame_, lastScreen_);
    std::fflush(stdout);
}

// trace() runs twice because both an event and the frame itself can change the screen.
void Session::tick() {
    deliverDue();
    trace();
    // In the background the game stands still, as it does in a window that lost focus;
    // the host's frames (and the script's frame numbers) go on.
    if (eng::Director::instance().isAnimating()) runFrames(1);
    ++frame_;
    trace();
    // frame_ now counts the finished frames, so checks fall at 300, 600 and so on. Input arriving
    // after this point carries the same number but follows the check, and a replay keeps that
    // order because it delivers such input at the start of the next tick.
    if (frame_ % kCheckEvery == 0) recorder_.check(frame_);
    if (replaying()) checkReplay();
}

// Compares the state with the recorded hash if there is one for exactly this frame; nextCheck_
// only moves forward. The first difference is kept, and done() then ends the run.
void Session::checkReplay() {
    const auto& checks = replay_.header.checks;
    while (nextCheck_ < checks.size() && checks[nextCheck_].first < frame_) ++nextCheck_;
    if (nextCheck_ == checks.size() || checks[nextCheck_].first != frame_) return;
    const std::uint64_t recorded = checks[nextCheck_++].second;
    if (battleStateHash() != recorded && divergedAt_ < 0) {
        divergedAt_ = frame_;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(recorded));
        divergedHash_ = hex;
    }
}

// A limit of 0 is a real limit and ends the run before its first frame.
bool Session::done() const {
    return (frameLimit_ >= 0 && frame_ >= frameLimit_) || divergedAt_ >= 0 ||
           eng::Director::instance().endRequested();
}

int Session::replayVerdict() {
    const std::string now = battleStateHashHex();
    if (divergedAt_ >= 0) {
        std::printf("skyfront: replay %s: DIVERGED at frame %ld, the first check that differs: state hash %s, "
                    "recorded %s\n", o_.replay.c_str(), divergedAt_, now.c_str(), divergedHash_.c_str());
        return 3;
    }
    char recorded[17];
    std::snprintf(recorded, sizeof recorded, "%016llx", static_cast<unsigned long long>(replay_.header.endHash));
    // Both length and hash must match, so a replay stopped at frame 500 of 900 returns 3 even if
    // nothing differed so far. The hashes are compared as text, hence the 16 padded digits.
    if (frame_ == replay_.header.endFrame && now == recorded) {
        std::printf("skyfront: replay %s: %ld frames, %zu events, state hash %s, same as recorded\n",
                    o_.replay.c_str(), frame_, next_, now.c_str());
        return 0;
    }
    std::printf("skyfront: replay %s: DIVERGED after %ld of %ld frames: state hash %s, recorded %s\n",
                o_.replay.c_str(), frame_, replay_.header.endFrame, now.c_str(), recorded);
    return 3;
}

int Session::finish() {
    deliverDue(); // events scheduled for the last frame boundary
    trace();
    if (o_.traceScreens) std::printf("skyfront: screens in front, in turn: %s\n", visited_.c_str());
    int rc = 0;
    if (replaying()) {
        rc = replayVerdict();
    } else {
        std::string line = "skyfront: ran " + std::to_string(frame_) + " frames";
        if (!o_.keys.empty())
            line += ", " + std::to_string(next_) + " of " + std::to_string(events_.size()) + " script events";
        if (!o_.shots.empty()) line += ", " + std::to_string(shots_) + " screenshots";
        std::printf("%s, state hash %s\n", line.c_str(), battleStateHashHex().c_str());
    }
    std::fflush(stdout);
    // The '@end' hash, like the verdict above, is taken from the live game, so stop() has to come
    // after it.
    recorder_.finish(frame_);
    stop();
    return rc;
}

// Can be called again without effect, as both flags are cleared: finish(), a failed open and the
// destructor all come through here.
void Session::stop() {
    if (started_) stopGame();
    started_ = false;
    if (fixedDate_) eng::clearFixedDate();
    fixedDate_ = false;
}

void Session::sendKey(HostKey k) {
    sendHostKeyFromHost(k);
    recorder_.key(frame_, k);
}

// Only records: sending the key here would make it count twice.
void Session::arrowSent(HostKey k) { recorder_.key(frame_, k); }

void Session::touch(int phase, float x, float y) {
    eng::logf(eng::LogLevel::Debug, "host touch %d at %.1f, %.1f", phase, x, y);
    sendTouch(phase, x, y);
    recorder_.touch(frame_, phase, x, y);
}

// The change is recorded because frames go on counting while the game stands still, and a replay
// must pause and resume at the same counts.
void Session::focus(bool background) {
    if (background) enterBackground();
    else enterForeground();
    recorder_.focus(frame_, background);
}

// A failed prepare() returns without close(), since open() was not called. On the other paths the
// game is stopped before the backend closes.
int runLoop(Session& s, Backend& b) {
    if (!s.prepare()) return 1;
    if (!b.open(s)) {
        s.stop();
        b.close(s);
        return 1;
    }
    while (!s.done() && !b.quitRequested()) {
        const int due = b.framesDue(s);
        b.poll(s);
        // The end is tested before each frame of a batch: with a limit of 900, frame 899 and 3
        // frames due, only one runs. Input is still polled when none is due.
        for (int i = 0; i < due && !s.done() && !b.quitRequested(); ++i) {
            b.frameStarting(s);
            s.tick();
            b.frameDone(s);
        }
    }
    const int rc = s.finish();
    b.close(s);
    return rc;
}

} // namespace skyfront
