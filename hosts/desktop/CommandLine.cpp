/*
 * Turns the command line into a CommandLine value that says what to do: run the game, simulate one
 * battle, or exit with a code. Options are registered on a CLI11 app and bound by reference to the
 * result's run and sim parts, so parsing fills them in place. Validators test the text of numbers,
 * dates and level lists before it is stored. After parsing come the checks that need several
 * options at once, and a refusal at either stage becomes one error line and an exit code.
 */
#include "hosts/desktop/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "progression/LevelupLayer.h"
#include "shell/KeyScript.h"
#include "shell/StateHash.h"

namespace skyfront {

// Accepts only digits, with one leading '-' when lo is negative; spaces, '+' and trailing text
// fail. With lo = -20, "-12" starts at index 1, builds 1 then 12, and is negated before the range
// test. `out` is written only on success, so a caller keeps its old value after a failure.
bool parseWholeNumber(const std::string& text, long lo, long hi, long& out) {
    // With lo at 0 or above the '-' is not skipped here, so the digit test below refuses it.
    std::size_t i = !text.empty() && text[0] == '-' && lo < 0 ? 1 : 0;
    // The first test catches both an empty text and a lone "-". The length limit keeps the sum
    // below from growing without bound; leading zeros count towards it, so nineteen zeros fail
    // although their value is 0.
    if (i == text.size() || text.size() - i > 18) return false; // 18 digits fit a long
    long v = 0;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
        v = v * 10 + (text[k] - '0');
    }
    if (i) v = -v;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

namespace {

// A value shown in an error line: at most 24 bytes, so a huge argument stays one line.
std::string shown(const std::string& s) {
    return s.size() <= 24 ? s : s.substr(0, 24) + "...";
}

// For CLI11 an empty result means the text passed, and anything else is the error message. The
// text arrives by non-const reference but is left as typed; the parsed number is dropped, since
// CLI11 does its own conversion into the target.
CLI::Validator wholeNumber(long lo, long hi) {
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            long v = 0;
            if (parseWholeNumber(text, lo, hi, v)) return {};
            return "'" + shown(text) + "' is not a whole number from " + std::to_string(lo) + " to " +
                   std::to_string(hi);
        },
        std::to_string(lo) + ".." + std::to_string(hi));
}

// A number option bound to `target` after its text passed the range check.
template <typename T>
CLI::Option* number(CLI::App& app, const std::string& name, T& target, long lo, long hi, const std::string& help) {
    return app.add_option(name, target, help)->check(wholeNumber(lo, hi))->type_name("N");
}

// --levels HL,HJ,LJ,DZ,XL: five levels, each within what the upgrade screen sells.
CLI::Validator levelList() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            static const char* names[5] = {"HL", "HJ", "LJ", "DZ", "XL"};
            std::vector<std::string> parts;
            std::size_t start = 0;
            for (;;) {
                // The last piece is stored before the loop ends, so empty pieces count:
                // "1,2,3,4,5," gives six parts and is refused for its count, while "1,,3,4,5"
                // gives five and fails on the empty second one.
                const std::size_t comma = text.find(',', start);
                parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            if (parts.size() != 5) return "'" + shown(text) + "' is not five levels HL,HJ,LJ,DZ,XL";
            for (int i = 0; i < 5; ++i) {
                long v = 0;
                // topLevel() takes upgrade numbers from 1, hence i + 1. The order of `names` must
                // match that numbering, or an error would name the wrong upgrade.
                const int top = LevelupLayer::topLevel(i + 1);
                if (!parseWholeNumber(parts[i], 0, top, v))
                    return std::string(names[i]) + " level '" + shown(parts[i]) + "' is not in 0 to " +
                           std::to_string(top);
            }
            return {};
        },
        "");
}

// The app keeps references to `o` and `buildId`, so both must outlive the parse. The build id flag
// stays outside RunOptions because parseCommandLine answers it itself.
void addRunOptions(CLI::App& app, RunOptions& o, bool& buildId) {
    app.add_option("--assets", o.assets, "asset folder (default: SKYFRONT_ASSETS, next to the program, ./assets)")
        ->type_name("DIR");
    app.add_option("--store", o.store, "settings store (profile) file")->type_name("FILE");
    app.add_flag("--headless", o.headless, "no window: run --frames N frames offscreen");
    number(app, "--frames", o.frames, 0, kMaxRunFrames, "headless: frames to run");
    app.add_option("--keys", o.keys,
                   "headless key script: 'FRAME ENTRY' (e.g. '130 KeyEnter'), 'FRAME touch "
                   "began|moved|ended|cancelled X Y', 'FRAME background|foreground', '#' comments, "
                   "'@seed N', '@date YYYY-MM-DD', '@assist autopilot invincible'")
        ->type_name("FILE");
    app.add_option("--shots", o.shots, "headless: write DIR/shot_<frame>.png every --every frames")
        ->type_name("DIR");
    number(app, "--every", o.every, 1, kMaxRunFrames, "frames between screenshots (default 60)");
    number(app, "--draw-every", o.drawEvery, 1, kMaxRunFrames,
           "headless: draw only every K-th frame (and the screenshot frames)");
    app.add_flag("--trace-screens", o.traceScreens, "print each change of the screen in front with its frame");
    number(app, "--battle", o.battle, 1, 9, "open the battle of this stage directly");
    number(app, "--plane", o.plane, 1, 3, "the plane of --battle (default 1)");
    app.add_option("--record", o.record,
                   "write the session (seed, date, start profile, every key and touch, checks of the state) "
                   "as a recording")
        ->type_name("FILE");
    app.add_option("--replay", o.replay, "play a recording back in a fresh store and check its state")
        ->type_name("FILE");
    number(app, "--seed", o.seed, 0, kMaxSeed, "random seed (default: from the clock when recording)");
    app.add_option("--date", o.date, "the calendar day the game sees (default: today; a key script's @date wins)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // The date parts are only needed for the check; the option keeps the text.
                int y = 0, m = 0, d = 0;
                return parseScriptDate(text, y, m, d) ? "" : "'" + shown(text) + "' is not a real date YYYY-MM-DD";
            },
            "YYYY-MM-DD"))
        ->type_name("YYYY-MM-DD");
    app.add_flag("--autopilot", o.autopilot, "the battle flies itself");
    app.add_flag("--invincible", o.invincible, "the plane is never hit");
    app.add_flag("--verbose,-v", o.verbose, "debug log lines (every key entry sent, ...)");
    app.add_flag("--reduced-flashing", o.reducedFlashing,
                 "hits show as a steady tint instead of flashing (for players sensitive to flashing light)");
    app.add_flag("--build-id", buildId, "print the build id recordings carry, and exit");
}

void addSimOptions(CLI::App& sim, SimOptions& o) {
    number(sim, "--stage", o.stage, 1, 9, "stage (default 1)");
    number(sim, "--plane", o.plane, 1, 3, "plane (default 1)");
    sim.add_option("--levels", [&o](const CLI::results_t& r) {
           // Already checked by levelList().
           std::size_t start = 0;
           for (int i = 0; i < 5; ++i) {
               const std::size_t comma = r[0].find(',', start);
               // For the last level `comma` is npos, so the length is huge and substr stops at the
               // end of the text. stoi cannot throw here, because the check runs before this
               // callback and lets only short digit runs through.
               o.levels[i] = std::stoi(r[0].substr(start, comma - start));
               start = comma + 1;
           }
           o.levelsGiven = true;
           return true;
       }, "upgrade levels, HL 0-9, the others 0-5")
        ->check(levelList())
        ->type_name("HL,HJ,LJ,DZ,XL");
    number(sim, "--frames", o.frames, 0, kMaxSimFrames, "frames to run at most (default 20000)");
    sim.add_flag("--invincible", o.invincible, "the plane is never hit");
    sim.add_flag("--no-fire", o.noFire, "the plane does not fire");
    sim.add_flag("--autopilot", o.autopilot, "the game's test autopilot flies the plane");
    sim.add_flag("--skills", o.skills, "press the charge key whenever the charge bar is full");
    number(sim, "--seed", o.seed, 0, kMaxSeed, "random seed (default 1)");
    sim.add_option("--store", o.store, "settings store (default: a throw-away one)")->type_name("FILE");
    sim.add_option("--shots", o.shots, "write DIR/sim_<frame>.png every --every frames")->type_name("DIR");
    number(sim, "--every", o.every, 1, kMaxRunFrames, "frames between screenshots (default 60)");
    sim.add_option("--assets", o.assets, "asset folder")->type_name("DIR");
    sim.add_flag("--verbose", o.verbose, "game log lines");
    sim.add_flag("--json", o.json, "print only the JSON summary");
}

// Combinations the runner refuses; empty when the options fit together.
std::string runConflicts(const RunOptions& o) {
    // A replay returns from this block, so the rules further down don't apply to it: a headless
    // replay needs no --frames. Frames and seed count as given from 0 up, since 0 is a legal value
    // for both; battle starts at 1, so 0 can mean absent.
    if (!o.replay.empty()) {
        // Everything a replay plays comes from the recording.
        if (!o.record.empty() || !o.keys.empty() || o.frames >= 0 || o.battle || o.seed >= 0 || !o.date.empty() ||
            o.autopilot || o.invincible)
            return "--replay takes no --record, --keys, --frames, --battle, --seed, --date, --autopilot or "
                   "--invincible (the recording has them)";
        if (!o.shots.empty() && !o.headless) return "--shots is for --headless runs";
        return {};
    }
    // --frames 0 passes, as only a negative count means the option was absent.
    if (o.headless && o.frames < 0) return "--headless needs --frames N";
    if (!o.headless && (!o.keys.empty() || !o.shots.empty() || o.frames >= 0))
        return "--keys, --shots and --frames are for --headless runs";
    if (o.battle && !o.record.empty())
        return "--battle cannot be recorded (it skips the front end); record from the menu";
    if (o.plane && !o.battle) return "--plane goes with --battle";
    return {};
}

CommandLine exitWith(int code) {
    CommandLine c;
    c.command = CommandLine::Command::Exit;
    c.exitCode = code;
    return c;
}

// Usage errors go to stderr with code 2, which keeps stdout free for real output such as the build
// id.
CommandLine badUsage(const std::string& why) {
    std::fprintf(stderr, "skyfront: %s\n", why.c_str());
    return exitWith(2);
}

} // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine c;
    bool buildId = false;
    CLI::App app("Skyfront: a vertically scrolling shoot-'em-up. Without options it opens a window.", "skyfront");
    app.set_version_flag("--version", "skyfront " SKYFRONT_VERSION, "print the version and exit");
    addRunOptions(app, c.run, buildId);
    CLI::App* sim = app.add_subcommand("simulate", "build one battle headless, run it, print a JSON summary");
    addSimOptions(*sim, c.sim);
    try {
        // CLI11 reports help and version requests as exceptions derived from ParseError. Their
        // handlers must come first, or --help would end as a usage error with code 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return exitWith(app.exit(e));
    } catch (const CLI::CallForVersion& e) {
        return exitWith(app.exit(e));
    } catch (const CLI::ParseError& e) {
        return badUsage(e.what());
    }
    // Answered before the combination checks, so --build-id works whatever other valid options
    // stand beside it.
    if (buildId) {
        std::printf("%s\n", kReplayBuildId);
        return exitWith(0);
    }
    if (sim->parsed()) {
        // Both commands have options of the same name, such as --frames. In "skyfront --frames 100
        // simulate" the value lands in c.run, which a simulation doesn't use, so it is refused
        // rather than silently ignored; "skyfront simulate --frames 100" is the accepted form.
        for (const CLI::Option* opt : app.get_options())
            if (opt->count() > 0) return badUsage(opt->get_name() + " is an option of the runner, not of simulate");
        c.command = CommandLine::Command::Simulate;
        return c;
    }
    // Reached only without the subcommand, so a simulation is never held to the runner's rules.
    if (const std::string why = runConflicts(c.run); !why.empty()) return badUsage(why);
    return c;
}

} // namespace skyfront
