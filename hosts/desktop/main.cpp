// skyfront: the desktop runner. A window with keyboard, gamepad and mouse, or a
// headless run that plays a key script and writes screenshots; either can record the
// session (--record) or play a recording back (--replay). `skyfront simulate` runs the
// battle simulator.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "battle/GameLayer.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/store/SettingsStore.h"
#include "hosts/desktop/Recording.h"
#include "hosts/desktop/Simulate.h"
#include "shell/GameRuntime.h"
#include "shell/Globals.h"
#include "shell/HostInput.h"
#include "shell/KeyEntries.h"
#include "shell/KeyScript.h"
#include "shell/StateHash.h"
#include "shell/TestAssist.h"

namespace fs = std::filesystem;

namespace {

// The defaults double as "not given" marks that parseArgs tests later: an empty string for a path,
// -1 for seed and frames (0 is a valid value for both), 0 for battle and plane (their valid values
// start at 1). A new option that takes part in the combination checks needs such a mark too.
struct Options {
    std::string assets, store, keys, shots, record, replay;
    bool headless = false, verbose = false, autopilot = false, invincible = false, traceScreens = false;
    long seed = -1;
    long frames = -1;
    long every = 60;
    long drawEvery = 1;
    int battle = 0, plane = 0;
};

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: skyfront [--assets DIR] [--store FILE] [--battle S [--plane P]] [--verbose]\n"
                 "       skyfront --headless --frames N [--keys FILE] [--shots DIR --every K] [--assets DIR]\n"
                 "                [--store FILE] [--battle S [--plane P]]\n"
                 "       skyfront [--headless --frames N] --record FILE [--keys FILE] [--seed N] ...\n"
                 "       skyfront [--headless] --replay FILE [--shots DIR --every K]\n"
                 "       skyfront simulate ...\n"
                 "  --verbose     debug log lines (every key entry sent, ...)\n"
                 "  --keys FILE   key script: one event per line, 'FRAME ENTRY' (e.g. '130 KeyEnter')\n"
                 "                or 'FRAME touch began|moved|ended|cancelled X Y' or 'FRAME background|foreground';\n"
                 "                '#' comments; '@seed N', '@date YYYY-MM-DD', '@assist autopilot invincible'\n"
                 "                lines set up the run\n"
                 "  --shots DIR   write DIR/shot_<frame>.png every K frames (headless)\n"
                 "  --draw-every K  headless: draw only every K-th frame (and the screenshot frames)\n"
                 "  --trace-screens print each change of the screen in front (jiemianID) with its frame\n"
                 "  --battle S    open the battle of stage S (1-9) directly, plane P (1-3, default 1)\n"
                 "  --record FILE write the session (seed, date, start profile, every key and touch\n"
                 "                with its frame, the final state hash) as a key script\n"
                 "  --replay FILE play a recording back in a fresh store and check the final state\n"
                 "  --seed N      random seed (default: from the clock when recording)\n"
                 "  --build-id    print the build id recordings carry, and exit\n"
                 "  --autopilot   the battle flies itself; --invincible: the plane is never hit\n");
}

// Accepts s only if the whole text is a decimal number within lo..hi, and leaves out untouched
// otherwise. The empty string is turned down first, because strtol would read it as 0 with end at
// the terminator. "12x" fails because end stops at the 'x'. With a 64-bit long, an overflowing
// number comes back as LONG_MAX or LONG_MIN, outside every range used here.
bool parseLong(const char* s, long lo, long hi, long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// 0 = ok, 1 = bad usage, 2 = help shown
int parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference, so fetching a value also moves the loop past it. The next
        // argument is taken as it stands, even one that starts with a dash: "--store --verbose"
        // names a store called "--verbose".
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "skyfront: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        long n = 0;
        if (a == "--help" || a == "-h") {
            usage(stdout);
            // Parsing stops here, so later arguments are not looked at; main turns the 2 into exit
            // code 0. A bad argument placed before --help still fails first.
            return 2;
        } else if (a == "--build-id") {
            std::printf("%s\n", skyfront::kReplayBuildId);
            return 2;
        } else if (a == "--assets") {
            const char* v = value("--assets");
            if (!v) return 1;
            o.assets = v;
        } else if (a == "--store") {
            const char* v = value("--store");
            if (!v) return 1;
            o.store = v;
        } else if (a == "--keys") {
            const char* v = value("--keys");
            if (!v) return 1;
            o.keys = v;
        } else if (a == "--shots") {
            const char* v = value("--shots");
            if (!v) return 1;
            o.shots = v;
        } else if (a == "--record" || a == "--replay") {
            // Both options share this branch: a supplies the name for the error message and then
            // picks the field that takes the path.
            const char* v = value(a.c_str());
            if (!v) return 1;
            (a == "--record" ? o.record : o.replay) = v;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            if (!v || !parseLong(v, 0, 2147483647L, n)) {
                std::fprintf(stderr, "skyfront: --seed needs a number from 0 to 2147483647\n");
                return 1;
            }
            // Options are applied as they are read, so a repeated one overwrites the earlier
            // value: "--seed 1 --seed 2" runs with 2.
            o.seed = n;
        } else if (a == "--trace-screens") {
            o.traceScreens = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--invincible") {
            o.invincible = true;
        } else if (a == "--verbose" || a == "-v") {
            o.verbose = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v || !parseLong(v, 0, 2000000000L, n)) {
                std::fprintf(stderr, "skyfront: --frames needs a number of frames (0 or more)\n");
                return 1;
            }
            o.frames = n;
        } else if (a == "--every") {
            const char* v = value("--every");
            if (!v || !parseLong(v, 1, 2000000000L, n)) {
                std::fprintf(stderr, "skyfront: --every needs a positive number of frames\n");
                return 1;
            }
            o.every = n;
        } else if (a == "--draw-every") {
            const char* v = value("--draw-every");
            if (!v || !parseLong(v, 1, 2000000000L, n)) {
                std::fprintf(stderr, "skyfront: --draw-every needs a positive number of frames\n");
                return 1;
            }
            o.drawEvery = n;
        } else if (a == "--battle") {
            const char* v = value("--battle");
            if (!v || !parseLong(v, 1, 9, n)) {
                std::fprintf(stderr, "skyfront: --battle needs a stage from 1 to 9\n");
                return 1;
            }
            o.battle = static_cast<int>(n);
        } else if (a == "--plane") {
            const char* v = value("--plane");
            if (!v || !parseLong(v, 1, 3, n)) {
                std::fprintf(stderr, "skyfront: --plane needs a plane from 1 to 3\n");
                return 1;
            }
            o.plane = static_cast<int>(n);
        } else {
            std::fprintf(stderr, "skyfront: unknown option '%s'\n", a.c_str());
            usage(stderr);
            return 1;
        }
    }
    // A replay is settled here and returns before the checks below, which would demand --frames of
    // a headless run; its frame limit is the recording's end frame. The combinations are checked
    // after the loop so that the order of the options does not matter.
    if (!o.replay.empty()) {
        // Everything a replay plays comes from the recording.
        if (!o.record.empty() || !o.keys.empty() || o.frames >= 0 || o.battle || o.seed >= 0 || o.autopilot ||
            o.invincible) {
            std::fprintf(stderr, "skyfront: --replay takes no --record, --keys, --frames, --battle, --seed, "
                                 "--autopilot or --invincible (the recording has them)\n");
            return 1;
        }
        if (!o.shots.empty() && !o.headless) {
            std::fprintf(stderr, "skyfront: --shots is for --headless runs\n");
            return 1;
        }
        return 0;
    }
    if (o.headless && o.frames < 0) {
        std::fprintf(stderr, "skyfront: --headless needs --frames N\n");
        return 1;
    }
    if (!o.headless && (!o.keys.empty() || !o.shots.empty() || o.frames >= 0)) {
        std::fprintf(stderr, "skyfront: --keys, --shots and --frames are for --headless runs\n");
        return 1;
    }
    if (o.battle && !o.record.empty()) {
        std::fprintf(stderr, "skyfront: --battle cannot be recorded (it skips the front end); record from the menu\n");
        return 1;
    }
    if (o.plane && !o.battle) {
        std::fprintf(stderr, "skyfront: --plane goes with --battle\n");
        return 1;
    }
    return 0;
}

// The assets folder: ../../assets next to the binary (build/bin/skyfront), else ./assets.
std::string defaultAssets() {
    std::error_code ec;
    // The /proc link exists on Linux. Where it cannot be read, ec is set and the relative "assets"
    // folder, looked up from the working directory, is used instead. The same happens when the
    // candidate folder does not exist.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path candidate = exe.parent_path() / ".." / ".." / "assets";
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
    }
    return "assets";
}

// --battle: the stage goes through "selectIndex" as stage select would write it.
void openBattle(int stage, int plane) {
    auto& store = eng::SettingsStore::instance();
    store.setInteger("selectIndex", stage);
    store.flush();
    // FlyType and the stored stage are both set before the scene is built. A plane of 0 means
    // --plane was not given and becomes 1.
    FlyType = plane ? plane : 1;
    eng::Scene* s = GameLayer::scene();
    // On failure the scene that startGame left in front stays there and the run goes on; only the
    // log shows that the battle is missing.
    if (!s) {
        ENG_ERROR("skyfront: the battle of stage %d could not be built", stage);
        return;
    }
    eng::Director::instance().replaceScene(s);
}

// What a run starts from besides its options: seed, date and assists, from the command
// line, a key script's '@' lines or a recording.
struct RunSetup {
    // -1 means no seed was chosen. A recording replaces it with clockSeed(), since it has to write
    // down a definite number; other runs pass -1 on to startGame.
    long seed = -1;
    bool fixedDate = false;
    eng::LocalDate date;
    bool autopilot = false, invincible = false;
    // Filled only by setupFromReplay; for other runs it goes to startGame empty.
    std::map<std::string, int> profile;
};

// Multiplication binds tighter than ^, so the process id is scaled first and then mixed into the
// counter; two runs started at nearly the same moment still tend to get different seeds. The mask
// keeps the result within 0..2147483647, the range --seed accepts, so it can never be mistaken for
// the -1 mark.
long clockSeed() {
    return static_cast<long>((SDL_GetPerformanceCounter() ^ static_cast<Uint64>(getpid()) * 2654435761u) &
                             0x7fffffffu);
}

// Key-script '@' lines for a --keys run: seed, date and assists apply; profile, build
// and end belong to recordings.
bool setupFromScript(const skyfront::ScriptHeader& h, const std::string& path, RunSetup& rs) {
    // Any one of these marks is enough to refuse the file. Running it as a plain script would drop
    // its profile and end frame, and so play something other than what was recorded.
    if (h.profileGiven || !h.build.empty() || h.endFrame >= 0) {
        std::fprintf(stderr, "skyfront: %s is a recording ('@build', '@profile' or '@end' lines): "
                             "play it with --replay\n", path.c_str());
        return false;
    }
    // A seed in the script wins over the command line: --seed 5 with a header seed of 9 runs with
    // 9. The assists below are combined instead, so either place can switch one on and neither can
    // switch it off. A year of 0 means the script gave no date.
    if (h.seed >= 0) rs.seed = h.seed;
    if (h.year) {
        rs.fixedDate = true;
        rs.date = {h.year, h.month, h.day};
    }
    rs.autopilot = rs.autopilot || h.autopilot;
    rs.invincible = rs.invincible || h.invincible;
    return true;
}

// Starts from a fresh RunSetup, so nothing from the command line leaks into a replay. The date is
// always fixed, because a run that depends on the day has to see the recorded one.
RunSetup setupFromReplay(const skyfront::ScriptHeader& h) {
    RunSetup rs;
    rs.seed = h.seed;
    rs.fixedDate = true;
    rs.date = {h.year, h.month, h.day};
    rs.autopilot = h.autopilot;
    rs.invincible = h.invincible;
    rs.profile = h.profile;
    return rs;
}

// A replay always starts from a new store holding exactly the recorded profile: a named
// store file must not exist yet; without one a temporary file is used and removed.
struct ReplayStore {
    std::string path;
    bool temporary = false;
    // Runs on every way out of the function that owns the object, early returns included, and
    // after the stopGame call of a normal run. The error_code form of remove keeps it from
    // throwing in a destructor, and files that do not exist are simply passed over. The suffixes
    // are the side files SQLite may keep next to a database.
    ~ReplayStore() {
        if (!temporary) return;
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix, ec);
    }
};

// Fills rs with the path the replay will use, or prints why not and returns false. A store named
// by the user is never marked temporary, so it stays on disk after the run.
bool prepareReplayStore(const Options& o, ReplayStore& rs) {
    std::error_code ec;
    if (!o.store.empty()) {
        if (fs::exists(o.store, ec)) {
            std::fprintf(stderr, "skyfront: a replay starts from a new store; %s exists (it is left alone)\n",
                         o.store.c_str());
            return false;
        }
        rs.path = o.store;
        return true;
    }
    fs::path dir = fs::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    // The process id keeps replays running at the same time apart. Ids are reused, though, so
    // files left under this name by an earlier process are removed below; otherwise the replay
    // would start from their contents.
    rs.path = (dir / ("skyfront-replay-" + std::to_string(getpid()) + ".sqlite")).string();
    rs.temporary = true;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(rs.path + suffix, ec);
    return true;
}

// The end of a replay: the state now against the recorded hash.
int replayVerdict(const skyfront::Replay& r, const std::string& path, long frames, std::size_t delivered) {
    const std::string now = skyfront::battleStateHashHex();
    // Sixteen hex digits and the terminator. The hash is padded with zeros, so 0x1f becomes
    // 000000000000001f, and it is compared as text with the current one; battleStateHashHex has to
    // keep this same lower-case, 16-digit form.
    char recorded[17];
    std::snprintf(recorded, sizeof recorded, "%016llx", static_cast<unsigned long long>(r.header.endHash));
    // The frame count must match as well as the hash, so a replay cut short, for example by
    // closing the window, is reported as diverged.
    if (frames == r.header.endFrame && now == recorded) {
        std::printf("skyfront: replay %s: %ld frames, %zu events, state hash %s, same as recorded\n", path.c_str(),
                    frames, delivered, now.c_str());
        return 0;
    }
    std::printf("skyfront: replay %s: DIVERGED after %ld of %ld frames: state hash %s, recorded %s\n", path.c_str(),
                frames, r.header.endFrame, now.c_str(), recorded);
    // Becomes the exit code of the program, which lets a calling script tell a divergence (3) from
    // a run that could not start (1).
    return 3;
}

// Plays without a window, as fast as frames can be computed. First it settles seed, date, assists,
// store and events from the options, a script or a recording; then it starts the game, steps it
// frame by frame while delivering the due events, and reports. Returns 0, 1 when setup fails, or 3
// when a replay diverges.
int runHeadless(const Options& o) {
    std::vector<skyfront::ScriptEvent> events;
    RunSetup setup;
    setup.seed = o.seed;
    setup.autopilot = o.autopilot;
    setup.invincible = o.invincible;
    skyfront::Replay replay;
    ReplayStore replayStore;
    std::string storePath = o.store;
    long frameLimit = o.frames;
    if (!o.replay.empty()) {
        std::string error;
        if (!skyfront::loadReplay(o.replay, replay, error)) {
            std::fprintf(stderr, "skyfront: replay refused: %s\n", error.c_str());
            return 1;
        }
        // The recording is loaded and accepted before this, so a refused one leaves no store files
        // behind or removed.
        if (!prepareReplayStore(o, replayStore)) return 1;
        storePath = replayStore.path;
        events = replay.events;
        setup = setupFromReplay(replay.header);
        // o.frames is still -1 here, as parseArgs refuses --frames with --replay; the recording's
        // own length decides how long to run.
        frameLimit = replay.header.endFrame;
    } else if (!o.keys.empty()) {
        std::string error;
        skyfront::ScriptHeader header;
        if (!skyfront::loadKeyScript(o.keys, events, error, &header)) {
            std::fprintf(stderr, "skyfront: bad key script %s\n", error.c_str());
            return 1;
        }
        if (!setupFromScript(header, o.keys, setup)) return 1;
    }
    skyfront::Recorder recorder;
    if (!o.record.empty()) {
        // Settled before the recorder opens, and the same setup.seed goes to startGame below, so
        // the number in the file is the one the game runs with.
        if (setup.seed < 0) setup.seed = clockSeed();
        const eng::LocalDate d = setup.fixedDate ? setup.date : eng::localDate();
        std::string error;
        if (!recorder.open(o.record, setup.seed, d.year, d.month, d.day, setup.autopilot, setup.invincible, error)) {
            std::fprintf(stderr, "skyfront: cannot record: %s\n", error.c_str());
            return 1;
        }
    }
    // Set before startGame, so that code reading the date during start-up already sees the fixed
    // day.
    if (setup.fixedDate) eng::setFixedDate(setup.date);
    if (!o.shots.empty()) {
        std::error_code ec;
        fs::create_directories(o.shots, ec);
        if (ec) {
            std::fprintf(stderr, "skyfront: cannot create %s: %s\n", o.shots.c_str(), ec.message().c_str());
            return 1;
        }
    }
    skyfront::RuntimeOptions ro;
    ro.assetDir = o.assets;
    ro.storePath = storePath;
    // A replay draws only when screenshots are asked for; nothing it checks depends on it.
    ro.offscreen = o.replay.empty() || !o.shots.empty();
    ro.seed = setup.seed;
    ro.profile = setup.profile;
    if (!skyfront::startGame(ro)) {
        // stopGame is also called after a failed start, to take down whatever startGame had set up
        // before it gave up.
        skyfront::stopGame();
        return 1;
    }
    skyfront::setTestAssist(setup.autopilot, setup.invincible);
    // The order matters: the profile is written once the game has started and before the first
    // event is delivered, so it describes the starting point of the session.
    recorder.writeProfile();
    if (o.battle) openBattle(o.battle, o.plane);

    std::size_t next = 0;
    int shots = 0;
    // Delivers, in list order, the events whose frame has been reached, and stops at the first
    // later one; next never moves back, so each event goes out once. The copy for the recorder
    // carries the frame of the actual delivery rather than the one written in the script, since
    // that is what a replay has to reproduce.
    auto deliverDue = [&](long frame) {
        while (next < events.size() && events[next].frame <= frame) {
            if (recorder.isOpen()) {
                skyfront::ScriptEvent e = events[next];
                e.frame = frame;
                recorder.event(e);
            }
            skyfront::deliverScriptEvent(events[next++]);
        }
    };
    int lastScreen = jiemianID;
    std::string visited = std::to_string(lastScreen);
    // Prints only when the screen differs from the last one seen. It is called after events are
    // delivered as well as after each frame, because an event can change the screen by itself;
    // both calls use the number of frames completed so far.
    auto trace = [&](long frame) {
        if (!o.traceScreens || jiemianID == lastScreen) return;
        lastScreen = jiemianID;
        visited.append(" ").append(std::to_string(lastScreen));
        std::printf("skyfront: frame %ld: screen %d in front\n", frame, lastScreen);
    };
    long f = 0;
    // f is the number of frames already completed. An event marked 130 is therefore delivered
    // after 130 frames have run and before the 131st, the same rule as framesRun_ in the window
    // runner, so recordings work in both.
    for (; f < frameLimit; ++f) {
        deliverDue(f);
        trace(f);
        // Drawing and screenshots count completed frames: with --every 60 the first file is
        // shot_60.png, written after the frame that started with f at 59.
        const long done = f + 1;
        // Screenshot frames are drawn even when they fall between the regular ones, or the file
        // would show an older picture. With --draw-every 10 and --every 25, frames 10, 20, 25 and
        // 30 are drawn. At the default of 1 the setting is left alone.
        if (o.drawEvery > 1)
            skyfront::setRendering(done % o.drawEvery == 0 || (!o.shots.empty() && done % o.every == 0));
        skyfront::runFrames(1);
        trace(done);
        // offscreenRenderer() is tested as well, since a run may have none. A failed save is only
        // logged: the run continues and the shot is not counted.
        if (!o.shots.empty() && done % o.every == 0 && skyfront::offscreenRenderer()) {
            const std::string path = (fs::path(o.shots) / ("shot_" + std::to_string(done) + ".png")).string();
            if (skyfront::offscreenRenderer()->savePNG(path)) ++shots;
            else ENG_WARN("skyfront: could not write %s", path.c_str());
        }
        if (eng::Director::instance().endRequested()) {
            // The break skips the loop's own increment, so the frame that has just run is counted
            // here. Without it the count in the report and the recording would be one short.
            ++f;
            break;
        }
    }
    deliverDue(f); // events scheduled for the last frame boundary
    trace(f);
    if (o.traceScreens) std::printf("skyfront: screens in front, in turn: %s\n", visited.c_str());
    int rc = 0;
    if (!o.replay.empty()) {
        rc = replayVerdict(replay, o.replay, f, next);
    } else {
        std::printf("skyfront: ran %ld frames, %zu of %zu script events, %d screenshots, state hash %s\n", f, next,
                    events.size(), shots, skyfront::battleStateHashHex().c_str());
    }
    // The verdict or summary and the end of the recording come before stopGame, while the state
    // they describe is still there.
    recorder.finish(f);
    skyfront::stopGame();
    if (setup.fixedDate) eng::clearFixedDate();
    return rc;
}

// ---- window ----

enum Source { Keyboard = 0, Pad = 1 };

// Maps a key to its arrow. On false, a is left unset; callers pass an uninitialised variable and
// may read it only after true.
bool arrowOf(SDL_Keycode k, skyfront::Arrow& a) {
    switch (k) {
    case SDLK_UP: a = skyfront::Arrow::Up; return true;
    case SDLK_DOWN: a = skyfront::Arrow::Down; return true;
    case SDLK_LEFT: a = skyfront::Arrow::Left; return true;
    case SDLK_RIGHT: a = skyfront::Arrow::Right; return true;
    default: return false;
    }
}

// The keys that send one entry when pressed and nothing on release. As with arrowOf, out is set
// only when the result is true.
bool keyOf(SDL_Keycode k, HostKey& out) {
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = HostKey::Enter; return true;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE: out = HostKey::Back; return true;
    case SDLK_TAB: out = HostKey::Menu; return true;
    case SDLK_z:
    case SDLK_PAGEUP: out = HostKey::YinUp; return true;
    case SDLK_x:
    case SDLK_PAGEDOWN: out = HostKey::YinDown; return true;
    case SDLK_c: out = HostKey::ShouB; return true;
    default: return false;
    }
}

bool padArrowOf(Uint8 b, skyfront::Arrow& a) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: a = skyfront::Arrow::Up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: a = skyfront::Arrow::Down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: a = skyfront::Arrow::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: a = skyfront::Arrow::Right; return true;
    default: return false;
    }
}

// The gamepad's counterpart of keyOf. The D-pad is not listed here, because its buttons need a
// release too and go through padArrowOf and the latch.
bool padKeyOf(Uint8 b, HostKey& out) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = HostKey::Enter; return true;
    case SDL_CONTROLLER_BUTTON_B: out = HostKey::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = HostKey::Menu; return true;
    case SDL_CONTROLLER_BUTTON_X: out = HostKey::YinUp; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = HostKey::YinDown; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = HostKey::ShouB; return true;
    default: return false;
    }
}

// Runs the game in a window. run() sets everything up and owns the loop; handle() turns SDL events
// into game input and, if a recording is open, into lines stamped with framesRun_. When replay_ is
// set, input comes from the recording instead. One object serves one run: its members are not
// reset at the end.
class WindowRunner {
public:
    int run(const Options& o);
private:
    // Every entry and touch the window sends goes through these, so a recording sees them.
    void sendKey(HostKey k);
    // sent is what the latch returned, that is, whether this press really changed something for
    // the game. Without it, key repeats would end up in the recording.
    void pressed(skyfront::Arrow a, bool sent);
    void released(skyfront::Arrow a, bool sent);
    void touch(int phase, const eng::Vec2& p);
    void handleReplaying(const SDL_Event& e);
    void handle(const SDL_Event& e);
    void toBackground();
    void toForeground();
    eng::Vec2 toDesign(int x, int y) const;
    void resized();

    SDL_Window* window_ = nullptr;
    // Created and deleted by run(). It has to go before window_, which it draws into.
    eng::WindowRenderer* renderer_ = nullptr;
    skyfront::ArrowLatch arrows_;
    // background_ makes the two focus changes take effect once each. mouseDown_ is true between a
    // touch began and its end or cancel, so the game gets no move or end without a beginning.
    bool quit_ = false, background_ = false, mouseDown_ = false;
    std::vector<SDL_GameController*> pads_;
    skyfront::Recorder recorder_;
    // Points at a local variable of run() and is valid only while run() is active. Non-null means
    // a replay is playing.
    const skyfront::Replay* replay_ = nullptr;
    // Frames completed so far. It is the time stamp of every recorded entry and the clock that
    // replay events are due by, so it must grow by exactly one for each frame run.
    long framesRun_ = 0;
};

void WindowRunner::sendKey(HostKey k) {
    skyfront::sendHostKeyFromHost(k);
    recorder_.key(framesRun_, k);
}

void WindowRunner::pressed(skyfront::Arrow a, bool sent) {
    if (sent) recorder_.key(framesRun_, skyfront::pressKey(a));
}

void WindowRunner::released(skyfront::Arrow a, bool sent) {
    if (sent) recorder_.key(framesRun_, skyfront::releaseKey(a));
}

// A mouse touch in design points (logged with --verbose).
void WindowRunner::touch(int phase, const eng::Vec2& p) {
    eng::logf(eng::LogLevel::Debug, "host touch %d at %.1f, %.1f", phase, p.x, p.y);
    skyfront::sendTouch(phase, p.x, p.y);
    // Stored in design points, after the letterbox, so a recording does not depend on the window
    // size it was made with.
    recorder_.touch(framesRun_, phase, p.x, p.y);
}

// While a recording plays, the window's own input is ignored (it would change what the
// recording does); closing the window still ends the run.
void WindowRunner::handleReplaying(const SDL_Event& e) {
    if (e.type == SDL_QUIT) quit_ = true;
    else if (e.type == SDL_WINDOWEVENT &&
             (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
        resized();
}

eng::Vec2 WindowRunner::toDesign(int x, int y) const {
    // Mouse positions are in window coordinates; the letterbox works in output pixels.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_->sdl(), &ow, &oh);
    // On a high-density display the output has more pixels than the window has units. With a
    // 1280-wide window and a 2560-wide output, sx is 2 and a click at x 640 becomes output pixel
    // 1280. A window size of 0 falls back to a factor of 1 rather than dividing by zero.
    const float sx = ww > 0 ? static_cast<float>(ow) / ww : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(oh) / wh : 1.0f;
    return renderer_->letterbox().windowToDesign(x * sx, y * sy);
}

void WindowRunner::resized() {
    int ow = 0, oh = 0;
    // A size that cannot be read or is 0 is ignored, and the renderer keeps its last usable one.
    if (SDL_GetRendererOutputSize(renderer_->sdl(), &ow, &oh) == 0 && ow > 0 && oh > 0) renderer_->resize(ow, oh);
}

void WindowRunner::toBackground() {
    // Minimising a window can bring both a minimised and a focus-lost event; only the first one
    // counts, so the game and the recording see a single change.
    if (background_) return;
    background_ = true;
    // The held arrows are noted before releaseAll clears them; read afterwards they would all be
    // up and the recording would miss their releases. The casts here and in handle() rely on the
    // four arrows having the values 0 to 3.
    bool held[4];
    for (int i = 0; i < 4; ++i) held[i] = arrows_.held(static_cast<skyfront::Arrow>(i));
    arrows_.releaseAll(); // key-ups are not delivered while unfocused
    for (int i = 0; i < 4; ++i) released(static_cast<skyfront::Arrow>(i), held[i]);
    // The button may come up outside the window, so the touch is cancelled now (phase 3). Clearing
    // mouseDown_ makes a late button-up do nothing. This and the arrow releases are recorded
    // before the focus change, in the order the game gets them.
    if (mouseDown_) {
        mouseDown_ = false;
        touch(3, eng::Vec2(0, 0));
    }
    skyfront::enterBackground();
    recorder_.focus(framesRun_, true);
}

void WindowRunner::toForeground() {
    if (!background_) return;
    background_ = false;
    skyfront::enterForeground();
    recorder_.focus(framesRun_, false);
}

void WindowRunner::handle(const SDL_Event& e) {
    if (replay_) return handleReplaying(e);
    switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: toBackground(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: toForeground(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: resized(); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: {
        // F11 belongs to the window: it is caught before the key tables and is neither sent to the
        // game nor recorded. Repeats are skipped, as holding the key would otherwise keep
        // switching back and forth.
        if (e.key.keysym.sym == SDLK_F11) {
            if (!e.key.repeat) {
                const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                resized();
            }
            break;
        }
        skyfront::Arrow a;
        HostKey k;
        if (arrowOf(e.key.keysym.sym, a)) pressed(a, arrows_.press(Keyboard, a)); // the latch ignores repeats
        else if (!e.key.repeat && keyOf(e.key.keysym.sym, k)) sendKey(k);
        break;
    }
    case SDL_KEYUP: {
        skyfront::Arrow a;
        // Only arrows have a release. The other keys were complete when sendKey sent them on the
        // way down.
        if (arrowOf(e.key.keysym.sym, a)) released(a, arrows_.release(Keyboard, a));
        break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        // For an added device, "which" is a device index, as SDL_GameControllerOpen expects. SDL
        // also reports pads that were plugged in before the start this way, so no separate scan is
        // needed. The opened pad stays in pads_ until it is removed or the run ends.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            pads_.push_back(pad);
            ENG_LOG("gamepad connected: %s", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
        }
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        for (auto it = pads_.begin(); it != pads_.end(); ++it) {
            // For a removed device, "which" is an instance id instead of an index, so it is
            // compared with the id of each open pad. The loop must break after the erase, which
            // makes the iterator invalid.
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                SDL_GameControllerClose(*it);
                pads_.erase(it);
                break;
            }
        }
        // A pad that is unplugged sends no button-up, so an arrow held on it would stay down. The
        // latch counts all pads as one source, and its release is asked for each arrow; released()
        // records only those that took effect.
        for (int i = 0; i < 4; ++i) {
            const auto a = static_cast<skyfront::Arrow>(i);
            released(a, arrows_.release(Pad, a));
        }
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
        skyfront::Arrow a;
        HostKey k;
        if (padArrowOf(e.cbutton.button, a)) pressed(a, arrows_.press(Pad, a));
        else if (padKeyOf(e.cbutton.button, k)) sendKey(k);
        break;
    }
    case SDL_CONTROLLERBUTTONUP: {
        skyfront::Arrow a;
        if (padArrowOf(e.cbutton.button, a)) released(a, arrows_.release(Pad, a));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        // Only the left button makes a touch, and a second press without a release between them
        // does not start another.
        if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
            mouseDown_ = true;
            const eng::Vec2 p = toDesign(e.button.x, e.button.y);
            touch(0, p);
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown_) {
            const eng::Vec2 p = toDesign(e.motion.x, e.motion.y);
            touch(1, p);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
            mouseDown_ = false;
            const eng::Vec2 p = toDesign(e.button.x, e.button.y);
            touch(2, p);
        }
        break;
    default: break;
    }
}

// Sets up, runs the loop until the window closes, the game asks to end or the replay is over, then
// reports and takes everything down. Returns 0, 1 if something could not be opened or started, or
// 3 from a diverged replay.
int WindowRunner::run(const Options& o) {
    // A recording to play is checked completely before anything opens.
    skyfront::Replay replay;
    ReplayStore replayStore;
    RunSetup setup;
    setup.seed = o.seed;
    setup.autopilot = o.autopilot;
    setup.invincible = o.invincible;
    std::string storePath = o.store;
    if (!o.replay.empty()) {
        std::string error;
        if (!skyfront::loadReplay(o.replay, replay, error)) {
            std::fprintf(stderr, "skyfront: replay refused: %s\n", error.c_str());
            return 1;
        }
        if (!prepareReplayStore(o, replayStore)) return 1;
        storePath = replayStore.path;
        setup = setupFromReplay(replay.header);
        // From here on handle() ignores the player's input. The recorder stays closed, as --record
        // and --replay exclude each other.
        replay_ = &replay;
    } else if (!o.record.empty()) {
        if (setup.seed < 0) setup.seed = clockSeed();
        const eng::LocalDate d = eng::localDate();
        std::string error;
        if (!recorder_.open(o.record, setup.seed, d.year, d.month, d.day, setup.autopilot, setup.invincible,
                            error)) {
            std::fprintf(stderr, "skyfront: cannot record: %s\n", error.c_str());
            return 1;
        }
        // The day is fixed for the whole session, so the replay sees the same one.
        setup.fixedDate = true;
        setup.date = d;
    }
    if (setup.fixedDate) eng::setFixedDate(setup.date);

    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0"); // frames are paced by the clock below
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "skyfront: cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    // Gamepads are optional: without them the keyboard and mouse still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        ENG_WARN("gamepads unavailable: %s", SDL_GetError());
    else if (const char* mapFile = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE); mapFile && *mapFile) {
        // SDL hints can come from environment variables, so a user can name a mapping file without
        // an option. A file that does not load costs only its mappings; the run continues.
        const int n = SDL_GameControllerAddMappingsFromFile(mapFile);
        if (n < 0) ENG_WARN("gamepad mappings %s not loaded: %s", mapFile, SDL_GetError());
        else ENG_LOG("gamepad mappings: %d loaded from %s", n, mapFile);
    }
    window_ = SDL_CreateWindow("Skyfront", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "skyfront: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    renderer_ = eng::WindowRenderer::create(window_);
    if (!renderer_) {
        std::fprintf(stderr, "skyfront: cannot create a renderer\n");
        SDL_DestroyWindow(window_);
        SDL_Quit();
        return 1;
    }
    // Gives the renderer its real output size before the first frame, which on a high-density
    // display differs from the 1280x720 asked for.
    resized();

    skyfront::RuntimeOptions ro;
    ro.assetDir = o.assets;
    ro.storePath = storePath;
    ro.renderer = renderer_;
    ro.seed = setup.seed;
    ro.profile = setup.profile;
    if (!skyfront::startGame(ro)) {
        // The pieces are taken down in the reverse of the order they were made: game, renderer,
        // window, SDL. The end of run() follows the same order.
        skyfront::stopGame();
        delete renderer_;
        SDL_DestroyWindow(window_);
        SDL_Quit();
        return 1;
    }
    skyfront::setTestAssist(setup.autopilot, setup.invincible);
    recorder_.writeProfile();
    if (o.battle) openBattle(o.battle, o.plane);

    // Fixed-step pacing: exactly 60 frames per second of wall time whatever the display
    // refresh; late frames are caught up (at most a quarter second), early ones wait.
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double step = 1.0 / 60.0;
    const Uint64 started = SDL_GetPerformanceCounter();
    Uint64 last = started;
    // Wall time that has passed but has not yet been turned into frames, in seconds. Each frame
    // run takes one step from it, and the remainder carries over, so rounding does not add up to a
    // drift.
    double acc = 0;
    eng::Director& director = eng::Director::instance();
    std::size_t next = 0; // next replay event
    auto deliverDue = [&] {
        if (!replay_) return;
        // unused
        while (next < replay.events.size() && replay.events[next].frame <= framesRun_)
            skyfront::deliverScriptEvent(replay.events[next++]);
    };
    // Ends the replay exactly at the recorded frame count, which replayVerdict requires. It is
    // also tested inside the catch-up loop, where several frames may run in one pass.
    auto replayDone = [&] { return replay_ && framesRun_ >= replay.header.endFrame; };
    int lastScreen = jiemianID;
    while (!quit_ && !director.endRequested() && !replayDone()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        deliverDue(); // also while in the background: the recorded foreground comes back
        const Uint64 now = SDL_GetPerformanceCounter();
        acc += static_cast<double>(now - last) / freq;
        last = now;
        if (!director.isAnimating()) {
            // No frames run while the director stands still, and the elapsed time is dropped so
            // that it is not caught up afterwards. With a null event, SDL_WaitEventTimeout leaves
            // what it finds in the queue, and the next pass polls it; the 50 ms limit keeps the
            // loop conditions checked.
            acc = 0;
            SDL_WaitEventTimeout(nullptr, 50);
            continue;
        }
        // A quarter second is about 15 steps of 1/60 s. After a longer stall the rest of the time
        // is given up, so the game slows down for a moment and does not race through the missed
        // part.
        if (acc > 0.25) acc = 0.25;
        bool ran = false;
        while (acc >= step && !quit_ && !director.endRequested() && !replayDone()) {
            // Needed before every single frame: in a catch-up several frames run in one pass, and
            // an event due between two of them would otherwise come late and change the outcome.
            deliverDue();
            skyfront::runFrames(1);
            ++framesRun_;
            if (o.traceScreens && jiemianID != lastScreen) {
                // Scripts driving the window wait on these lines.
                lastScreen = jiemianID;
                std::printf("skyfront: frame %ld: screen %d in front\n", framesRun_, lastScreen);
                std::fflush(stdout);
            }
            acc -= step;
            ran = true;
            if (SDL_PollEvent(&e)) { // keys between frames of a catch-up
                handle(e);
                while (SDL_PollEvent(&e)) handle(e);
            }
        }
        // Nothing was due, so the time to the next step is slept away, less 1 ms because SDL_Delay
        // may oversleep. With acc at 0.005, wait is about 0.0117 and the delay 10 ms. Waits of 2
        // ms or less are spent going round the loop.
        if (!ran) {
            const double wait = step - acc;
            if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000));
        }
    }
    const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - started) / freq;
    ENG_LOG("skyfront: %ld frames in %.2f s", framesRun_, seconds);
    int rc = 0;
    if (replay_) {
        // Events stamped with the end frame come after the last frame that ran, so they are
        // delivered here, before the state is compared.
        deliverDue();
        rc = replayVerdict(replay, o.replay, framesRun_, next);
    }
    recorder_.finish(framesRun_);
    std::printf("skyfront: %ld frames, state hash %s\n", framesRun_, skyfront::battleStateHashHex().c_str());
    std::fflush(stdout);
    skyfront::stopGame();
    // Pads are closed while SDL is still running; SDL_Quit comes last.
    for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
    delete renderer_;
    SDL_DestroyWindow(window_);
    SDL_Quit();
    if (setup.fixedDate) eng::clearFixedDate();
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    // Recognised only as the first argument; anywhere else the word reaches parseArgs and is
    // refused as an unknown option. The shift by one makes it argv[0] for runSimulate.
    if (argc >= 2 && std::strcmp(argv[1], "simulate") == 0) return runSimulate(argc - 1, argv + 1);
    Options o;
    const int rc = parseArgs(argc, argv, o);
    // Help and the build id count as success. Bad usage exits with 1, after parseArgs has printed
    // the reason.
    if (rc == 2) return 0;
    if (rc != 0) return rc;
    if (o.verbose) eng::setLogLevel(eng::LogLevel::Debug);
    if (o.assets.empty()) o.assets = defaultAssets();
    if (o.headless) return runHeadless(o);
    WindowRunner w;
    return w.run(o);
}
