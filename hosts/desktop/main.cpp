// skyfront: the desktop runner. A window with keyboard, gamepad and mouse, or a
// headless run that replays a key script and writes screenshots; `skyfront simulate`
// runs the battle simulator.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/GameLayer.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/store/SettingsStore.h"
#include "hosts/desktop/Simulate.h"
#include "shell/GameRuntime.h"
#include "shell/Globals.h"
#include "shell/HostInput.h"
#include "shell/KeyEntries.h"
#include "shell/KeyScript.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string assets, store, keys, shots;
    bool headless = false, verbose = false;
    long frames = -1;
    long every = 60;
    int battle = 0, plane = 0;
};

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: skyfront [--assets DIR] [--store FILE] [--battle S [--plane P]] [--verbose]\n"
                 "       skyfront --headless --frames N [--keys FILE] [--shots DIR --every K] [--assets DIR]\n"
                 "                [--store FILE] [--battle S [--plane P]]\n"
                 "       skyfront simulate ...\n"
                 "  --verbose     debug log lines (every key entry sent, ...)\n"
                 "  --keys FILE   key script: one event per line, 'FRAME ENTRY' (e.g. '130 KeyEnter')\n"
                 "                or 'FRAME touch began|moved|ended X Y'; '#' comments\n"
                 "  --shots DIR   write DIR/shot_<frame>.png every K frames (headless)\n"
                 "  --battle S    open the battle of stage S (1-9) directly, plane P (1-3, default 1)\n");
}

bool parseLong(const char* s, long lo, long hi, long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// 0 = ok, 1 = bad usage, 2 = help shown
int parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "skyfront: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        long n = 0;
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 2;
        } else if (a == "--assets") {
            const char* v = value("--assets");
            if (!v) return 1;
            o.assets = v;
        } else if (a == "--store") {
            const char* v = value("--store");
            if (!v) return 1;
            o.store = v;
        } else if (a == "--keys") {
            const char* v = value("--keys");
            if (!v) return 1;
            o.keys = v;
        } else if (a == "--shots") {
            const char* v = value("--shots");
            if (!v) return 1;
            o.shots = v;
        } else if (a == "--verbose" || a == "-v") {
            o.verbose = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v || !parseLong(v, 0, 2000000000L, n)) {
                std::fprintf(stderr, "skyfront: --frames needs a number of frames (0 or more)\n");
                return 1;
            }
            o.frames = n;
        } else if (a == "--every") {
            const char* v = value("--every");
            if (!v || !parseLong(v, 1, 2000000000L, n)) {
                std::fprintf(stderr, "skyfront: --every needs a positive number of frames\n");
                return 1;
            }
            o.every = n;
        } else if (a == "--battle") {
            const char* v = value("--battle");
            if (!v || !parseLong(v, 1, 9, n)) {
                std::fprintf(stderr, "skyfront: --battle needs a stage from 1 to 9\n");
                return 1;
            }
            o.battle = static_cast<int>(n);
        } else if (a == "--plane") {
            const char* v = value("--plane");
            if (!v || !parseLong(v, 1, 3, n)) {
                std::fprintf(stderr, "skyfront: --plane needs a plane from 1 to 3\n");
                return 1;
            }
            o.plane = static_cast<int>(n);
        } else {
            std::fprintf(stderr, "skyfront: unknown option '%s'\n", a.c_str());
            usage(stderr);
            return 1;
        }
    }
    if (o.headless && o.frames < 0) {
        std::fprintf(stderr, "skyfront: --headless needs --frames N\n");
        return 1;
    }
    if (!o.headless && (!o.keys.empty() || !o.shots.empty() || o.frames >= 0)) {
        std::fprintf(stderr, "skyfront: --keys, --shots and --frames are for --headless runs\n");
        return 1;
    }
    if (o.plane && !o.battle) {
        std::fprintf(stderr, "skyfront: --plane goes with --battle\n");
        return 1;
    }
    return 0;
}

// The assets folder: ../../assets next to the binary (build/bin/skyfront), else ./assets.
std::string defaultAssets() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path candidate = exe.parent_path() / ".." / ".." / "assets";
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
    }
    return "assets";
}

// --battle: the stage goes through "selectIndex" as stage select would write it.
void openBattle(int stage, int plane) {
    auto& store = eng::SettingsStore::instance();
    store.setInteger("selectIndex", stage);
    store.flush();
    FlyType = plane ? plane : 1;
    eng::Scene* s = GameLayer::scene();
    if (!s) {
        ENG_ERROR("skyfront: the battle of stage %d could not be built", stage);
        return;
    }
    eng::Director::instance().replaceScene(s);
}

int runHeadless(const Options& o) {
    std::vector<skyfront::ScriptEvent> events;
    if (!o.keys.empty()) {
        std::string error;
        if (!skyfront::loadKeyScript(o.keys, events, error)) {
            std::fprintf(stderr, "skyfront: bad key script %s\n", error.c_str());
            return 1;
        }
    }
    if (!o.shots.empty()) {
        std::error_code ec;
        fs::create_directories(o.shots, ec);
        if (ec) {
            std::fprintf(stderr, "skyfront: cannot create %s: %s\n", o.shots.c_str(), ec.message().c_str());
            return 1;
        }
    }
    skyfront::RuntimeOptions ro;
    ro.assetDir = o.assets;
    ro.storePath = o.store;
    ro.offscreen = true;
    if (!skyfront::startGame(ro)) {
        skyfront::stopGame();
        return 1;
    }
    if (o.battle) openBattle(o.battle, o.plane);

    std::size_t next = 0;
    int shots = 0;
    auto deliverDue = [&](long frame) {
        while (next < events.size() && events[next].frame <= frame) skyfront::deliverScriptEvent(events[next++]);
    };
    long f = 0;
    for (; f < o.frames; ++f) {
        deliverDue(f);
        skyfront::runFrames(1);
        const long done = f + 1;
        if (!o.shots.empty() && done % o.every == 0 && skyfront::offscreenRenderer()) {
            const std::string path = (fs::path(o.shots) / ("shot_" + std::to_string(done) + ".png")).string();
            if (skyfront::offscreenRenderer()->savePNG(path)) ++shots;
            else ENG_WARN("skyfront: could not write %s", path.c_str());
        }
        if (eng::Director::instance().endRequested()) {
            ++f;
            break;
        }
    }
    deliverDue(f); // events scheduled for the last frame boundary
    std::printf("skyfront: ran %ld frames, %zu of %zu script events, %d screenshots\n", f, next, events.size(),
                shots);
    skyfront::stopGame();
    return 0;
}

// ---- window ----

enum Source { Keyboard = 0, Pad = 1 };

bool arrowOf(SDL_Keycode k, skyfront::Arrow& a) {
    switch (k) {
    case SDLK_UP: a = skyfront::Arrow::Up; return true;
    case SDLK_DOWN: a = skyfront::Arrow::Down; return true;
    case SDLK_LEFT: a = skyfront::Arrow::Left; return true;
    case SDLK_RIGHT: a = skyfront::Arrow::Right; return true;
    default: return false;
    }
}

bool keyOf(SDL_Keycode k, HostKey& out) {
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = HostKey::Enter; return true;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE: out = HostKey::Back; return true;
    case SDLK_TAB: out = HostKey::Menu; return true;
    case SDLK_z:
    case SDLK_PAGEUP: out = HostKey::YinUp; return true;
    case SDLK_x:
    case SDLK_PAGEDOWN: out = HostKey::YinDown; return true;
    case SDLK_c: out = HostKey::ShouB; return true;
    default: return false;
    }
}

bool padArrowOf(Uint8 b, skyfront::Arrow& a) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: a = skyfront::Arrow::Up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: a = skyfront::Arrow::Down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: a = skyfront::Arrow::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: a = skyfront::Arrow::Right; return true;
    default: return false;
    }
}

bool padKeyOf(Uint8 b, HostKey& out) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = HostKey::Enter; return true;
    case SDL_CONTROLLER_BUTTON_B: out = HostKey::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = HostKey::Menu; return true;
    case SDL_CONTROLLER_BUTTON_X: out = HostKey::YinUp; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = HostKey::YinDown; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = HostKey::ShouB; return true;
    default: return false;
    }
}

// A mouse touch in design points (logged with --verbose).
void touch(int phase, const eng::Vec2& p) {
    eng::logf(eng::LogLevel::Debug, "host touch %d at %.1f, %.1f", phase, p.x, p.y);
    skyfront::sendTouch(phase, p.x, p.y);
}

class WindowRunner {
public:
    int run(const Options& o);
private:
    void handle(const SDL_Event& e);
    void toBackground();
    void toForeground();
    eng::Vec2 toDesign(int x, int y) const;
    void resized();

    SDL_Window* window_ = nullptr;
    eng::WindowRenderer* renderer_ = nullptr;
    skyfront::ArrowLatch arrows_;
    bool quit_ = false, background_ = false, mouseDown_ = false;
    std::vector<SDL_GameController*> pads_;
};

eng::Vec2 WindowRunner::toDesign(int x, int y) const {
    // Mouse positions are in window coordinates; the letterbox works in output pixels.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_->sdl(), &ow, &oh);
    const float sx = ww > 0 ? static_cast<float>(ow) / ww : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(oh) / wh : 1.0f;
    return renderer_->letterbox().windowToDesign(x * sx, y * sy);
}

void WindowRunner::resized() {
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_->sdl(), &ow, &oh) == 0 && ow > 0 && oh > 0) renderer_->resize(ow, oh);
}

void WindowRunner::toBackground() {
    if (background_) return;
    background_ = true;
    arrows_.releaseAll(); // key-ups are not delivered while unfocused
    if (mouseDown_) {
        mouseDown_ = false;
        skyfront::sendTouch(3, 0, 0);
    }
    skyfront::enterBackground();
}

void WindowRunner::toForeground() {
    if (!background_) return;
    background_ = false;
    skyfront::enterForeground();
}

void WindowRunner::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: toBackground(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: toForeground(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: resized(); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: {
        if (e.key.keysym.sym == SDLK_F11) {
            if (!e.key.repeat) {
                const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                resized();
            }
            break;
        }
        skyfront::Arrow a;
        HostKey k;
        if (arrowOf(e.key.keysym.sym, a)) arrows_.press(Keyboard, a); // the latch ignores repeats
        else if (!e.key.repeat && keyOf(e.key.keysym.sym, k)) skyfront::sendHostKeyFromHost(k);
        break;
    }
    case SDL_KEYUP: {
        skyfront::Arrow a;
        if (arrowOf(e.key.keysym.sym, a)) arrows_.release(Keyboard, a);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            pads_.push_back(pad);
            ENG_LOG("gamepad connected: %s", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
        }
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        for (auto it = pads_.begin(); it != pads_.end(); ++it) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                SDL_GameControllerClose(*it);
                pads_.erase(it);
                break;
            }
        }
        for (int i = 0; i < 4; ++i) arrows_.release(Pad, static_cast<skyfront::Arrow>(i));
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
        skyfront::Arrow a;
        HostKey k;
        if (padArrowOf(e.cbutton.button, a)) arrows_.press(Pad, a);
        else if (padKeyOf(e.cbutton.button, k)) skyfront::sendHostKeyFromHost(k);
        break;
    }
    case SDL_CONTROLLERBUTTONUP: {
        skyfront::Arrow a;
        if (padArrowOf(e.cbutton.button, a)) arrows_.release(Pad, a);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
            mouseDown_ = true;
            const eng::Vec2 p = toDesign(e.button.x, e.button.y);
            touch(0, p);
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown_) {
            const eng::Vec2 p = toDesign(e.motion.x, e.motion.y);
            touch(1, p);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
            mouseDown_ = false;
            const eng::Vec2 p = toDesign(e.button.x, e.button.y);
            touch(2, p);
        }
        break;
    default: break;
    }
}

int WindowRunner::run(const Options& o) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0"); // frames are paced by the clock below
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "skyfront: cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    // Gamepads are optional: without them the keyboard and mouse still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        ENG_WARN("gamepads unavailable: %s", SDL_GetError());
    else if (const char* mapFile = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE); mapFile && *mapFile) {
        const int n = SDL_GameControllerAddMappingsFromFile(mapFile);
        if (n < 0) ENG_WARN("gamepad mappings %s not loaded: %s", mapFile, SDL_GetError());
        else ENG_LOG("gamepad mappings: %d loaded from %s", n, mapFile);
    }
    window_ = SDL_CreateWindow("Skyfront", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "skyfront: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    renderer_ = eng::WindowRenderer::create(window_);
    if (!renderer_) {
        std::fprintf(stderr, "skyfront: cannot create a renderer\n");
        SDL_DestroyWindow(window_);
        SDL_Quit();
        return 1;
    }
    resized();

    skyfront::RuntimeOptions ro;
    ro.assetDir = o.assets;
    ro.storePath = o.store;
    ro.renderer = renderer_;
    if (!skyfront::startGame(ro)) {
        skyfront::stopGame();
        delete renderer_;
        SDL_DestroyWindow(window_);
        SDL_Quit();
        return 1;
    }
    if (o.battle) openBattle(o.battle, o.plane);

    // Fixed-step pacing: exactly 60 frames per second of wall time whatever the display
    // refresh; late frames are caught up (at most a quarter second), early ones wait.
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double step = 1.0 / 60.0;
    const Uint64 started = SDL_GetPerformanceCounter();
    long framesRun = 0;
    Uint64 last = started;
    double acc = 0;
    eng::Director& director = eng::Director::instance();
    while (!quit_ && !director.endRequested()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        const Uint64 now = SDL_GetPerformanceCounter();
        acc += static_cast<double>(now - last) / freq;
        last = now;
        if (!director.isAnimating()) {
            acc = 0;
            SDL_WaitEventTimeout(nullptr, 50);
            continue;
        }
        if (acc > 0.25) acc = 0.25;
        bool ran = false;
        while (acc >= step && !quit_ && !director.endRequested()) {
            skyfront::runFrames(1);
            ++framesRun;
            acc -= step;
            ran = true;
            if (SDL_PollEvent(&e)) { // keys between frames of a catch-up
                handle(e);
                while (SDL_PollEvent(&e)) handle(e);
            }
        }
        if (!ran) {
            const double wait = step - acc;
            if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000));
        }
    }
    const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - started) / freq;
    ENG_LOG("skyfront: %ld frames in %.2f s", framesRun, seconds);
    skyfront::stopGame();
    for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
    delete renderer_;
    SDL_DestroyWindow(window_);
    SDL_Quit();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "simulate") == 0) return runSimulate(argc - 1, argv + 1);
    Options o;
    const int rc = parseArgs(argc, argv, o);
    if (rc == 2) return 0;
    if (rc != 0) return rc;
    if (o.verbose) eng::setLogLevel(eng::LogLevel::Debug);
    if (o.assets.empty()) o.assets = defaultAssets();
    if (o.headless) return runHeadless(o);
    WindowRunner w;
    return w.run(o);
}
