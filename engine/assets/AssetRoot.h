#pragma once
// Where the game's assets are. Every program (runner, simulator, benchmarks) and the
// FileUtils default ask this one function, so they agree. The first that applies wins:
//   1. `given` (the --assets option), when not empty, used as it is;
//   2. the SKYFRONT_ASSETS environment variable, when set and not empty;
//   3. next to the program: the installed layout <exe dir>/../share/games/skyfront
//      (runner in P/games, assets in P/share/games/skyfront), then the build tree
//      <exe dir>/../../assets (build/bin/skyfront in a checkout);
//   4. "assets" in the current folder.
#include <string>

namespace eng {

std::string findAssetRoot(const std::string& given = {});

// The rule behind findAssetRoot with its inputs made explicit (tests): `env` may be null,
// `exePath` empty when the program's own path is unknown.
std::string findAssetRootFrom(const std::string& given, const char* env, const std::string& exePath);

} // namespace eng
