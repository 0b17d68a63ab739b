#pragma once
// The one way into the game for a host that may call from any thread (a TV host sends
// remote keys on its UI thread and runs frames on its render thread). Every exported
// entry goes through here; all game code runs under one lock.
//
// - The frame thread is the one that started the game or ran the last frame.
// - Calls on the frame thread between frames act at once (after any calls still
//   waiting), so a host on one thread, recordings and state hashes behave exactly as
//   when the game is called directly.
// - Calls from any other thread, or from inside game code (a host method the game calls
//   that calls back in), wait in a queue (at most kQueueLimit) and are applied in
//   arrival order at the start of the next frame, also while the game is in the
//   background.
// - Frames, start, stop and screenshots are serialised: a stop waits for a running frame.
#include <cstddef>
#include <string>

#include "shell/GameRuntime.h"
#include "shell/KeyEntries.h"

namespace skyfront::hostcalls {

inline constexpr std::size_t kQueueLimit = 65536;

void key(HostKey k);
void touch(int phase, float x, float y);
void pause();
void resume();
void setTestAssist(bool autopilot, bool invincible);
void setRendering(bool on);
void setReducedFlashing(bool on);

bool start(const RuntimeOptions& opts);
// One frame, unless the game is in the background; the queue is applied either way.
void frame();
void stop();
// Writes the last frame drawn as a PNG; false when there is nothing to write or the
// file could not be written completely.
bool screenshot(const std::string& path);
std::string stateHash();
int screenId();

// Calls waiting for the next frame, and calls dropped because the queue was full.
std::size_t queued();
std::size_t dropped();

} // namespace skyfront::hostcalls
