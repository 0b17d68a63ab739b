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
