/*
 * Sets up the director, gives it the first scene, and then stops and restarts animation and
 * background music as the application leaves and regains the foreground. It holds no state of its
 * own; everything goes through the director and audio singletons.
 */
#include "shell/AppDelegate.h"

#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "screens/LOGOLayer.h"

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    eng::AudioService::instance().end();
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director& director = eng::Director::instance();
    // 1280 x 720 design points, shown whole (show-all) on any window; the renderer
    // letterboxes.
    director.setDesignResolution(1280, 720);
    director.setAnimationInterval(1.0 / 60.0);
    // Built after the design resolution is set, so layout code that reads it finds 1280 x 720. A
    // null scene is never run; the launch reports failure instead.
    eng::Scene* first = LOGOLayer::scene();
    if (!first) {
        ENG_ERROR("launch: the logo screen could not be built");
        return false;
    }
    director.runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::instance().stopAnimation();
    eng::AudioService::instance().pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::instance().startAnimation();
    eng::AudioService::instance().resumeBackgroundMusic();
}
