/*
 * Plays the game with random keys, touches, trips to the background and waits, and stops at the
 * first event that leaves it on an unknown screen or without a scene. The run is cut into
 * episodes, each a new game on an emptied store with its own date, seed and perhaps a strong
 * profile. One generator makes every choice, so adding or moving a draw changes all that follows
 * it. Input and frames pass through small wrappers that also count them, and new kinds of event
 * must use these to keep the statistics right.
 */
#include "tests/fuzz/InputFuzz.h"

#include <filesystem>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "shell/GameRuntime.h"
#include "shell/Globals.h"
#include "shell/KeyEntries.h"
#include "shell/TestAssist.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// Screen ids the game uses (0 before the first screen takes keys).
bool knownScreen(int id) {
    // A new screen must be listed here too, or the fuzzer fails as soon as it reaches it.
    switch (id) {
    case screenid::none: case screenid::battle: case screenid::pause: case screenid::upgrade:
    case screenid::stageSelect: case screenid::about: case screenid::mainMenu: case screenid::planeSelect:
    case screenid::dailyReward: case screenid::vip: case screenid::settings: case screenid::help:
    case screenid::cardFlip: case screenid::result: case screenid::exitConfirm:
        return true;
    default:
        return false;
    }
}

// Keeps references to the configuration and the statistics, so both must outlive it. The
// statistics are not cleared: run() counts on from the events already in them.
class Player {
public:
    // The multiplication wraps modulo 2^64 and sets neighbouring seeds far apart; adding 1 keeps
    // seed 0 from giving a zero state seed.
    Player(const FuzzConfig& cfg, FuzzStats& st) : cfg_(cfg), st_(st), rng_(cfg.seed * 0x9E3779B97F4A7C15ull + 1) {}

    // On failure this returns with the game still running, and runInputFuzz stops it. The event
    // budget may cut the last episode short.
    bool run(std::string& failure) {
        long episodeLeft = 0;
        while (st_.events < cfg_.events) {
            if (episodeLeft <= 0) {
                if (!startEpisode(failure)) return false;
                episodeLeft = uniform(cfg_.episodeMin, cfg_.episodeMax);
            }
            oneEvent();
            --episodeLeft;
            ++st_.events;
            // The event is counted before the check, so the number in a failure message counts
            // from 1.
            if (!check(failure)) return false;
        }
        skyfront::stopGame();
        return true;
    }

private:
    // Both ends are included and lo must not exceed hi, so episodeMin must not be above
    // episodeMax.
    long uniform(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    bool startEpisode(std::string& failure) {
        skyfront::stopGame();
        ++st_.episodes;
        const fs::path store = fs::path(cfg_.workDir) / ("fuzz-" + std::to_string(cfg_.seed) + ".sqlite");
        std::error_code ec;
        // The old game is stopped before its store is deleted. SQLite's side files go as well,
        // because a leftover log could be applied to the new database. Files that do not exist are
        // no error here.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(store.string() + suffix, ec);
        // A fixed calendar per episode: some days the reward is due, some not.
        eng::setFixedDate({2026, static_cast<int>(uniform(1, 12)), static_cast<int>(uniform(1, 28))});
        skyfront::RuntimeOptions o;
        o.assetDir = cfg_.assetDir;
        o.storePath = store.string();
        o.seed = static_cast<long>(uniform(0, 1L << 30));
        // Kinds 0 and 1 start from an empty profile, 2 and 3 from the strong one. Only kind 3
        // turns on the test assist, with its second flag set half of the time.
        const long kind = uniform(0, 3);
        if (kind >= 2) {
            // A rich, strong profile with every stage open: battles can be won.
            o.profile = {{"HL_LV", 9}, {"HJ_LV", 5}, {"LJ_LV", 5}, {"DZ_LV", 5}, {"XL_LV", 5},
                         {"nowIndex", 9}, {"selectIndex", static_cast<int>(uniform(1, 9))},
                         {"jinbi_num", 500000}, {"DaZhao_num", 9}, {"Lifenum", 5}, {"boolVIP", static_cast<int>(uniform(0, 1))}};
        }
        if (!skyfront::startGame(o)) {
            failure = "episode " + std::to_string(st_.episodes) + ": the game did not start";
            return false;
        }
        // Half the strong episodes fly themselves (arrows from the autopilot mix with ours).
        skyfront::setTestAssist(kind == 3, kind == 3 && chance(0.5));
        return true;
    }

    HostKey randomKey() {
        // In battle Back (pause) is rarer so battles run long enough to be won or lost.
        if (jiemianID == screenid::battle && !eng::Director::instance().isPaused()) {
            // Out of 200 draws, 182 are spread evenly over the 14 key values, except that 9 is
            // replaced by 8, which so comes up 26 times instead of 13. The next 16 are arrow
            // releases, values 4 to 7, and the last 2 are Back, or 1%.
            const long r = uniform(0, 199);
            if (r < 13 * 14) return static_cast<HostKey>(r % 14 == 9 ? 8 : r % 14);
            return r < 198 ? static_cast<HostKey>(r % 4 + 4) : HostKey::Back;
        }
        // Enter and Back a little more often: they move between screens.
        const long r = uniform(0, 19);
        if (r < 14) return static_cast<HostKey>(r);
        if (r < 17) return HostKey::Enter;
        if (r < 19) return HostKey::Back;
        return HostKey::YinDown;
    }

    void key(HostKey k) {
        // Tested before the key is sent, since the key itself may start a scene change; only input
        // arriving during a change should count.
        if (eng::Director::instance().pendingScene()) ++st_.transitionEvents;
        sendHostKey(k);
        ++st_.keys;
    }

    void touch(int phase, float x, float y) {
        if (eng::Director::instance().pendingScene()) ++st_.transitionEvents;
        skyfront::sendTouch(phase, x, y);
        ++st_.touches;
    }

    // Points reach 200 beyond each side of the 1280 x 720 picture, and half of them lie on a half
    // unit.
    float randomX() { return static_cast<float>(uniform(-200, 1480)) + 0.5f * static_cast<float>(uniform(0, 1)); }
    float randomY() { return static_cast<float>(uniform(-200, 920)) + 0.5f * static_cast<float>(uniform(0, 1)); }

    void frames(long n) {
        for (long i = 0; i < n; ++i) {
            // Frames run one at a time so that a screen shown for a single frame is still
            // recorded.
            skyfront::runFrames(1);
            ++st_.frames;
            if (eng::Director::instance().isPaused()) ++st_.pausedFrames;
            st_.screensSeen.insert(jiemianID);
        }
    }

    void oneEvent() {
        // Of 100 draws, 55 are single keys, 10 bursts, 7 held arrows, 12 touches, 2 background
        // trips and 1 a long wait. The other 13 match no branch and only let frames pass.
        const long r = uniform(0, 99);
        if (r < 55) {
            key(randomKey());
        } else if (r < 65) {
            // A burst: several keys inside one frame.
            const long n = uniform(2, 12);
            for (long i = 0; i < n; ++i) key(randomKey());
        } else if (r < 72) {
            // An arrow held for a while, released or not.
            const int dir = static_cast<int>(uniform(0, 3));
            key(static_cast<HostKey>(dir));
            frames(uniform(1, 40));
            // One time in five the release is left out, so later events meet an arrow still held
            // down.
            if (chance(0.8)) key(static_cast<HostKey>(dir + 4));
        } else if (r < 84) {
            // A touch: a full tap or drag, or stray phases on their own.
            const float x = randomX(), y = randomY();
            // Shapes 0 and 1 are complete gestures. The other three in five send one lone phase,
            // which may be -1 or 4, outside the 0 to 3 used by the gestures.
            const long shape = uniform(0, 4);
            if (shape == 0) {
                touch(0, x, y);
                touch(2, x, y);
            } else if (shape == 1) {
                touch(0, x, y);
                for (long i = uniform(1, 6); i > 0; --i) {
                    frames(uniform(0, 2));
                    touch(1, randomX(), randomY());
                }
                touch(chance(0.8) ? 2 : 3, randomX(), randomY());
            } else {
                touch(static_cast<int>(uniform(-1, 4)), x, y);
            }
        } else if (r < 86) {
            skyfront::enterBackground();
            frames(uniform(0, 5));
            skyfront::enterForeground();
        } else if (r < 87) {
            // A very long wait: battles run on, fades finish, timers fire.
            frames(uniform(100, 900));
            // Skips the short wait below, as enough frames have already run.
            return;
        }
        // Mostly keys come a few frames apart, sometimes in the same frame as the last.
        const long w = uniform(0, 99);
        if (jiemianID == screenid::battle) frames(w < 10 ? 0 : w < 70 ? uniform(1, 6) : uniform(6, 40));
        else frames(w < 25 ? 0 : w < 80 ? uniform(1, 4) : uniform(5, 60));
    }

    bool check(std::string& failure) {
        if (!knownScreen(jiemianID)) {
            failure = "unknown screen id " + std::to_string(jiemianID) + " after event " + std::to_string(st_.events);
            return false;
        }
        eng::Director& d = eng::Director::instance();
        // A missing running scene is allowed while another is pending.
        if (!d.getRunningScene() && !d.pendingScene()) {
            failure = "no scene after event " + std::to_string(st_.events);
            return false;
        }
        if (eng::Scene* s = d.getRunningScene(); s && !s->getChildren().empty()) {
            eng::Node* front = s->getChildren().front();
            // typeid is applied to the node, not the pointer, to count by the class of the scene's
            // first child. The text of name() depends on the compiler.
            ++st_.sceneKinds[typeid(*front).name()];
        }
        return true;
    }

    const FuzzConfig& cfg_;
    FuzzStats& st_;
    std::mt19937_64 rng_;
};

} // namespace

bool runInputFuzz(const FuzzConfig& cfg, FuzzStats& stats, std::string& failure) {
    eng::setLogQuiet(true);
    Player p(cfg, stats);
    const bool ok = p.run(failure);
    // Needed when run() failed midway; after a full run the game is already stopped and this is a
    // second call. The assist and the fixed date are process-wide and would otherwise carry over
    // to whatever runs next.
    skyfront::stopGame();
    skyfront::setTestAssist(false, false);
    eng::clearFixedDate();
    return ok;
}

} // namespace fuzz
