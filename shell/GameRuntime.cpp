/*
 * Brings the game up, steps it and tears it down within one process. A start resets the director,
 * opens the store, attaches a renderer and runs the launch hook; frames then go through runFrames
 * until stopGame takes the set-up apart again. One running flag gates frames, touches and
 * teardown. The offscreen renderer is owned here and only lent to the director.
 */
#include "shell/GameRuntime.h"

#include <memory>

#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "engine/store/SettingsStore.h"
#include "shell/AppDelegate.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/TestAssist.h"

namespace skyfront {
namespace {

std::unique_ptr<AppDelegate> g_app;
eng::OffscreenRenderer* g_offscreen = nullptr;
bool g_running = false;
bool g_audioPending = false; // the sound device is still to be opened after a frame
std::map<std::string, int> g_startProfile;

} // namespace

bool startGame(const RuntimeOptions& opts) {
    if (g_running) stopGame();
    eng::Director& director = eng::Director::instance();
    director.reset();
    director.resume();
    director.startAnimation();
    if (!opts.assetDir.empty()) eng::FileUtils::instance().setAssetRoot(opts.assetDir);
    const std::string store = opts.storePath.empty() ? eng::SettingsStore::defaultPath() : opts.storePath;
    eng::SettingsStore& settings = eng::SettingsStore::instance();
    settings.open(store);
    // Copied before the profile below is applied, so startProfile() reports what the store held;
    // keys the profile does not name keep their stored values.
    g_startProfile = settings.values();
    if (!opts.profile.empty()) {
        for (const auto& [key, value] : opts.profile) settings.setInteger(key, value);
        settings.flush();
    }
    // The sound device opens after the first frame (see runFrames): the first picture does
    // not wait for the mixer library and the device. A sound asked for earlier opens it.
    g_audioPending = true;

    if (opts.offscreen) {
        g_offscreen = eng::OffscreenRenderer::create(opts.width, opts.height);
        if (!g_offscreen) ENG_WARN("offscreen renderer could not be created; running without drawing");
        director.setRenderer(g_offscreen);
    } else {
        director.setRenderer(opts.renderer);
    }

    resetTestAssist();
    // Seeding comes just before the launch hook, so random draws made while launching already
    // follow the seed.
    if (opts.seed >= 0) eng::seedRandom(opts.seed);
    g_app = std::make_unique<AppDelegate>();
    // Set before the launch hook, so that after a failed launch stopGame() still tears down what
    // was built.
    g_running = true;
    if (!g_app->applicationDidFinishLaunching()) {
        ENG_ERROR("start-up failed");
        return false;
    }
    return true;
}

bool isGameRunning() { return g_running; }

void runFrames(int n) {
    if (!g_running) return;
    eng::Director& director = eng::Director::instance();
    for (int i = 0; i < n; ++i) {
        applyTestAssist();
        director.drawScene();
        if (g_audioPending) {
            // Cleared before the attempt, so a missing device is tried once per start and not
            // after each frame.
            g_audioPending = false;
            if (!eng::AudioService::instance().init()) ENG_WARN("audio: no device, sounds are only recorded");
        }
    }
}

void stopGame() {
    if (!g_running) return;
    eng::Director& director = eng::Director::instance();
    director.reset();
    // The director must let go of the renderer before g_offscreen is deleted below, or it would be
    // left with a dangling pointer.
    director.setRenderer(nullptr);
    director.resume();
    director.startAnimation();
    eng::AutoreleasePool::instance().drain();
    delete g_offscreen;
    g_offscreen = nullptr;
    eng::SettingsStore::instance().close();
    g_app.reset(); // the destroy hook shuts audio down
    // Registry slots and the counter globals are non-owning pointers into the ended game; emptying
    // them keeps the next start from reaching its screens.
    Singleton<Global>::instance()->clear();
    resetSharedGlobals();
    setTestAssist(false, false);
    resetTestAssist();
    g_running = false;
}

eng::OffscreenRenderer* offscreenRenderer() { return g_offscreen; }

void setRendering(bool on) {
    if (!g_running || !g_offscreen) return;
    eng::Director::instance().setRenderer(on ? g_offscreen : nullptr);
}

void setReducedFlashing(bool on) { eng::Sprite::setReducedFlashing(on); }

const std::map<std::string, int>& startProfile() { return g_startProfile; }

void enterBackground() {
    if (g_app) g_app->applicationDidEnterBackground();
}

void enterForeground() {
    if (g_app) g_app->applicationWillEnterForeground();
}

void sendTouch(int phase, float x, float y) {
    // A phase of -1 or 4 returns here, so the cast below only sees 0 to 3.
    if (!g_running || phase < 0 || phase > 3) return;
    eng::TouchDispatcher::instance().dispatch(static_cast<eng::TouchPhase>(phase), 0, eng::Vec2(x, y));
}

} // namespace skyfront
