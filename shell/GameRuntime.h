#pragma once
// Starting and stopping the whole game inside one process: used by the hosts (desktop,
// JVM natives) and by tests.
#include <map>
#include <string>

namespace eng {
class OffscreenRenderer;
class Renderer;
} // namespace eng

namespace skyfront {

struct RuntimeOptions {
    std::string assetDir;   // asset root; empty = keep the current one
    std::string storePath;  // settings file; empty = the store's default location
    bool offscreen = false; // attach an offscreen renderer (screenshots)
    int width = 1280, height = 720; // offscreen surface size
    // A renderer the host owns (the desktop window); used when `offscreen` is false.
    eng::Renderer* renderer = nullptr;
    // Random seed set right before the launch hook (eng::seedRandom); -1 leaves the
    // generator as it is.
    long seed = -1;
    // Values written (and flushed) into the store right after it opens, before the launch
    // hook: a replay starts from its recorded profile.
    std::map<std::string, int> profile;
};

// Resets the engine, sets the asset root, opens the store, starts audio (the dummy
// driver when there is no device) and runs the launch hook (the logo scene first).
// Stops a running game first. Returns false only when the launch hook fails.
bool startGame(const RuntimeOptions& opts);
bool isGameRunning();
// Director::drawScene n times (does nothing before startGame).
void runFrames(int n);
// Tears everything down: director reset, store closed, audio ended, registry cleared
// and every shared global back at its load value.
void stopGame();
// The offscreen renderer of a game started with `offscreen`, else null.
eng::OffscreenRenderer* offscreenRenderer();
// Drawing on or off for a game started with `offscreen` (on at start). Off, frames run
// the game only: hosts fast-forward long stretches and draw again before a screenshot.
void setRendering(bool on);
// Hits show without flashing (see eng::Sprite::setReducedFlashing); kept across starts.
void setReducedFlashing(bool on);

// The store's values as they were when the store opened (before `profile` and the launch
// hook): what a recording writes as its start profile.
const std::map<std::string, int>& startProfile();

// Background / foreground hooks (host lost focus, came back).
void enterBackground();
void enterForeground();
// A touch in design points: phase 0 began, 1 moved, 2 ended, 3 cancelled (others ignored).
void sendTouch(int phase, float x, float y);

} // namespace skyfront
