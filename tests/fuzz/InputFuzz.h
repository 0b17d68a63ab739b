#pragma once
// A seeded random player: drives the whole game from the logo with random remote keys
// (all fourteen entries, in any order, so presses without releases and releases without
// presses happen all the time), bursts of keys inside one frame, touches anywhere (also
// off screen), background / foreground, and a random number of frames between events,
// which lands keys in the middle of every scene transition and fade. The game restarts
// (new temporary store) every few thousand events, some episodes with a strong profile
// and the autopilot so battles are also won and the result and card screens come up.
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>

namespace fuzz {

struct FuzzStats {
    long events = 0;
    long frames = 0;
    long keys = 0;
    long touches = 0;
    long episodes = 0;
    std::set<int> screensSeen; // jiemianID values seen after a frame
    std::map<std::string, long> sceneKinds; // class of the front layer -> frames
    long pausedFrames = 0;     // frames run while the director was paused
    long transitionEvents = 0; // events delivered while a scene swap was pending
};

struct FuzzConfig {
    std::uint64_t seed = 1;
    long events = 20000;
    std::string assetDir;
    std::string workDir;       // temporary stores go here
    long episodeMin = 1500, episodeMax = 12000;
};

// Runs the generator; returns false (with `failure` set) if the game ever ends up with
// no running scene or an unknown screen id. Crashes and sanitizer reports end the
// process themselves.
bool runInputFuzz(const FuzzConfig& cfg, FuzzStats& stats, std::string& failure);

} // namespace fuzz
