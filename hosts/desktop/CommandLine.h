#pragma once
// The desktop program's command line: the runner (`skyfront [options]`) and the battle
// simulator (`skyfront simulate [options]`) on one parser. Every number is checked as
// text against its range before it is used; a bad command line gives one line on stderr
// and exit status 2; `--help` works for each command; `--version` prints the version.
#include <string>

namespace skyfront {

// `skyfront [options]`: a window, or a headless run with --headless.
struct RunOptions {
    std::string assets, store, keys, shots, record, replay;
    std::string date; // --date YYYY-MM-DD: the day the game sees (empty: today)
    bool headless = false, verbose = false, autopilot = false, invincible = false, traceScreens = false;
    bool reducedFlashing = false; // hits show as a steady tint instead of flashing
    long seed = -1;   // -1: from the clock when recording, else left alone
    long frames = -1; // headless: frames to run (required)
    long every = 60;  // headless: a screenshot every `every` frames
    long drawEvery = 1;
    int battle = 0, plane = 0; // --battle S [--plane P]
};

// `skyfront simulate [options]`.
struct SimOptions {
    int stage = 1, plane = 1;
    int levels[5] = {0, 0, 0, 0, 0}; // HL, HJ, LJ, DZ, XL
    bool levelsGiven = false;
    long frames = -1; // -1: the default length
    bool invincible = false, noFire = false, autopilot = false;
    bool skills = false; // fire the charge shot whenever the bar is full
    long seed = 1;
    std::string store, shots, assets;
    long every = 60;
    bool json = false, verbose = false;
};

// Largest --frames of `simulate` (about 46 hours of play): its per-frame timings stay in
// memory until the summary.
constexpr long kMaxSimFrames = 10000000L;
// Largest frame count of the runner (about a year at 60 frames a second).
constexpr long kMaxRunFrames = 2000000000L;
constexpr long kMaxSeed = 2147483647L;

struct CommandLine {
    enum class Command { Run, Simulate, Exit };
    Command command = Command::Run;
    int exitCode = 0; // Exit: 0 after --help, --version or --build-id; 2 after a bad command line
    RunOptions run;
    SimOptions sim;
};

// Parses argv; for Exit, whatever was asked (help, version, the error line) is already
// printed.
CommandLine parseCommandLine(int argc, char** argv);

// A whole number in lo..hi written as decimal digits (a leading '-' when lo < 0), checked
// as text so that nothing overflows. False for anything else.
bool parseWholeNumber(const std::string& text, long lo, long hi, long& out);

} // namespace skyfront
