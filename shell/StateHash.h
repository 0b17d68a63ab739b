#pragma once
// A 64-bit fingerprint of the game's state at a frame boundary: the screen in front, the
// shared globals, every value of the settings store and, while a battle is on screen,
// the battle itself (map scroll, plane, every listed bullet, enemy, turret, item and
// wingman with position and hit points, and the battle's counters). Two runs of the same
// build from the same seed, date, profile and inputs give the same value; any change of
// the game's rules shows up as a different one. Positions go in at 1/64 point.
#include <cstdint>
#include <string>

namespace skyfront {

std::uint64_t battleStateHash();
// The hash as 16 lower-case hex digits.
std::string battleStateHashHex();

} // namespace skyfront

namespace skyfront {

// The id a recording carries in its '@build' line. Replays are exact only while the
// game's rules (stage scripts, enemy catalogue, weapons, rewards, random draws) stay
// the same, so a replay from another id is refused. Raise the number whenever a change
// of the rules makes old recordings play out differently (the pinned state hashes of
// the e2e_replay_* tests in tests/e2e.cmake fail loudly when that happens).
// A build may define SKYFRONT_BUILD_ID (for example a hash of the rule sources made at
// build time) to replace the number.
#ifdef SKYFRONT_BUILD_ID
inline constexpr const char* kReplayBuildId = SKYFRONT_BUILD_ID;
#else
inline constexpr const char* kReplayBuildId = "skyfront-rules-1";
#endif

} // namespace skyfront
