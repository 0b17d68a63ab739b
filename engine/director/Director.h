#pragma once
// Runs the scene and the frame step:
// 1. swap in a pending scene (the old one leaves: its nodes stop actions and schedules);
// 2. unless paused, the scheduler and then the action manager run with dt = 1/60 s;
// 3. render when a renderer is attached (also while paused);
// 4. drain the autorelease pool.
#include <cstdint>

#include "engine/core/Geometry.h"

namespace eng {

class Scene;
class Renderer;

class Director {
public:
    static Director& instance();
    // The first scene enters at once (its actions and schedules start with the next
    // frame); with a scene already running this is replaceScene.
    void runWithScene(Scene* s);
    // Takes effect at the start of the next frame; a second call before then wins.
    void replaceScene(Scene* s);
    Scene* getRunningScene() const { return running_; }
    Scene* pendingScene() const { return next_; }

    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Stop / start animation: while stopped the host loop does not call drawScene.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Ends the application: the host loop sees it and quits cleanly.
    void end() { endRequested_ = true; }
    bool endRequested() const { return endRequested_; }

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDesignResolution(float w, float h) { design_ = {w, h}; }
    Size getWinSize() const { return design_; }
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {}; }

    void setRenderer(Renderer* r) { renderer_ = r; } // not owned; may be null
    Renderer* renderer() const { return renderer_; }

    // One frame (see above).
    void drawScene();
    void mainLoop() { drawScene(); }
    std::uint64_t frameCount() const { return frames_; }
    // Frame-step time of the last frame in microseconds (logic and render).
    double lastFrameMicros() const { return lastFrameUs_; }

    // Tears everything down: scenes, caches, scheduler, actions, touch delegates.
    void reset();
private:
    Scene* running_ = nullptr; // retained
    Scene* next_ = nullptr;    // retained
    Renderer* renderer_ = nullptr;
    bool paused_ = false, animating_ = true, endRequested_ = false;
    double interval_ = 1.0 / 60.0;
    Size design_{1280, 720};
    std::uint64_t frames_ = 0;
    double lastFrameUs_ = 0;
};

} // namespace eng
