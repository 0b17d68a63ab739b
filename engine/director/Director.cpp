/*
 * Owns the running scene and at most one waiting scene, and steps the frame that moves from one to
 * the other. A request retains its scene. At the swap that reference passes from next_ to running_
 * with no further count, and leave gives it back when the scene goes. Since the swap happens at
 * the top of drawScene, a scene may ask for its own replacement in the middle of a frame.
 */
#include "engine/director/Director.h"

#include <chrono>

#include "engine/actions/ActionManager.h"
#include "engine/assets/Animation.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"

namespace eng {

namespace {
// Game time per unpaused frame, whatever the clock or setAnimationInterval says: 120 frames
// advance it by 2 seconds.
constexpr float kFrameDt = 1.0f / 60.0f;

// The release comes last, so the scene stays alive through onExit and cleanup.
void leave(Scene* s) {
    if (s->isRunning()) s->onExit();
    s->cleanup();
    s->release();
}
} // namespace

Director& Director::instance() {
    static Director* d = new Director;
    return *d;
}

void Director::runWithScene(Scene* s) {
    if (!s) {
        ENG_WARN("runWithScene: null scene ignored");
        return;
    }
    if (running_) {
        replaceScene(s);
        return;
    }
    // The first scene enters at once; its actions and schedules start next frame.
    s->retain();
    running_ = s;
    s->onEnter();
    s->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* s) {
    if (!s) {
        ENG_WARN("replaceScene: null scene ignored");
        return;
    }
    if (!running_) {
        runWithScene(s);
        return;
    }
    if (s == running_) {
        ENG_WARN("replaceScene: the scene is already running; ignored");
        // Asking for the running scene withdraws a waiting one: with A running and B pending,
        // replaceScene(A) keeps A and releases B.
        if (next_) next_->release();
        next_ = nullptr;
        return;
    }
    // Retained before the release below, so passing the scene that is already pending cannot drop
    // its last reference.
    s->retain();
    if (next_) next_->release(); // a newer request wins; the skipped one never ran
    next_ = s;
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }

void Director::drawScene() {
    auto t0 = std::chrono::steady_clock::now();
    ActionManager::instance().beginFrame();

    if (next_) {
        Scene* old = running_;
        running_ = next_;
        // Emptied before the hooks run, so a replacement requested from onEnter waits for the next
        // frame.
        next_ = nullptr;
        if (old) leave(old); // stops the old tree's actions and schedules, then lets it go
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
    }

    if (!paused_) {
        Scheduler::instance().update(kFrameDt);
        ActionManager::instance().update(kFrameDt);
    }

    if (renderer_) {
        renderer_->beginFrame();
        if (running_) running_->visit(*renderer_, Affine{});
        renderer_->endFrame();
        // Pictures decoded ahead of need, one a frame when no worker does it.
        TextureCache::instance().decodeAhead();
    }

    AutoreleasePool::instance().drain();
    ++frames_;
    lastFrameUs_ = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void Director::reset() {
    Scene* run = running_;
    Scene* next = next_;
    // Cleared first, so hooks called while the old scene leaves already find no running or pending
    // scene.
    running_ = next_ = nullptr;
    if (next) next->release();
    if (run) leave(run);
    Scheduler::instance().removeAll();
    ActionManager::instance().removeAll();
    TouchDispatcher::instance().removeAll();
    AutoreleasePool::instance().drain();
    AnimationCache::instance().removeAll();
    SpriteFrameCache::instance().removeAll();
    TextureCache::instance().removeAll();
    AutoreleasePool::instance().drain();
    renderer_ = nullptr;
    paused_ = false;
    animating_ = true;
    endRequested_ = false;
    interval_ = 1.0 / 60.0;
    design_ = {1280, 720};
    frames_ = 0;
    lastFrameUs_ = 0;
}

} // namespace eng
