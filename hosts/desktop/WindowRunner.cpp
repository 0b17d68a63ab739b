// `skyfront` with a window: keyboard, gamepads and the mouse as a touch. Frames are paced
// by the clock at 60 a second whatever the display refresh: the loop sleeps until each
// frame's deadline, reads the window's events once, and runs the frames due
// (late ones caught up, at most a quarter second). While a recording plays, the window's
// own input is ignored; closing the window still ends the run.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "hosts/desktop/RunLoop.h"
#include "hosts/desktop/SdlInput.h"
#include "shell/HostInput.h"
#include "shell/KeyEntries.h"

namespace skyfront {
namespace {

double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Sleeps until `deadline` (monotonic seconds) in one kernel sleep. Waking a little late
// does not slow the frames down: the time past the deadline stays in the frame clock's
// account and shortens the next wait, so presents keep to 60 a second.
void sleepUntil(double deadline) {
    if (deadline <= monotonicSeconds()) return;
    timespec t{};
    t.tv_sec = static_cast<time_t>(deadline);
    t.tv_nsec = static_cast<long>((deadline - static_cast<double>(t.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// Gaps between presented frames in 0.05 ms bins up to 250 ms: fixed memory for any run.
class FrameGaps {
public:
    void frame(double at) {
        if (last_ > 0) {
            const double ms = (at - last_) * 1000.0;
            max_ = std::max(max_, ms);
            totalMs_ += ms;
            ++bins_[std::min<std::size_t>(static_cast<std::size_t>(ms / kBinMs), bins_.size() - 1)];
            ++count_;
        }
        last_ = at;
    }
    void pause() { last_ = 0; } // a wait in the background is no frame gap
    void log() const {
        if (!count_) return;
        // Presents a second over the gaps measured: from the first frame on, without the pauses.
        ENG_LOG("skyfront: frame gaps over %zu frames (%.2f a second): median %.1f ms, p99 %.1f ms, max %.1f ms", count_,
                totalMs_ > 0 ? 1000.0 * static_cast<double>(count_) / totalMs_ : 0.0, quantile(0.5), quantile(0.99), max_);
    }

private:
    static constexpr double kBinMs = 0.05;
    double quantile(double q) const {
        const std::size_t want = static_cast<std::size_t>(std::ceil(q * static_cast<double>(count_)));
        std::size_t seen = 0;
        for (std::size_t i = 0; i < bins_.size(); ++i) {
            seen += bins_[i];
            if (seen >= want) return std::min((static_cast<double>(i) + 0.5) * kBinMs, max_);
        }
        return max_;
    }
    std::array<std::size_t, 5000> bins_{};
    std::size_t count_ = 0;
    double last_ = 0, max_ = 0, totalMs_ = 0;
};

class WindowBackend : public Backend {
public:
    bool open(Session& s) override;
    int framesDue(Session& s) override;
    void poll(Session& s) override;
    void frameDone(Session& s) override { gaps_.frame(monotonicSeconds()); }
    bool quitRequested() override { return quit_; }
    void close(Session& s) override;

private:
    void handle(Session& s, const SDL_Event& e);
    void resized();

    SDL_Window* window_ = nullptr;
    eng::WindowRenderer* renderer_ = nullptr;
    SdlInput input_;
    bool quit_ = false, sdlUp_ = false;
    double last_ = 0, acc_ = 0, started_ = 0;
    long framesAtStart_ = 0;
    FrameGaps gaps_;
};

bool WindowBackend::open(Session& s) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0"); // frames are paced by the clock
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "skyfront: cannot start SDL video: %s\n", SDL_GetError());
        return false;
    }
    sdlUp_ = true;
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
        return false;
    }
    renderer_ = eng::WindowRenderer::create(window_);
    if (!renderer_) {
        std::fprintf(stderr, "skyfront: cannot create a renderer\n");
        return false;
    }
    resized();
    if (!s.start(renderer_)) return false;
    started_ = last_ = monotonicSeconds();
    acc_ = 1.0 / 60.0; // the first frame is due at once: the first picture waits for no tick
    framesAtStart_ = s.frame();
    return true;
}

int WindowBackend::framesDue(Session& s) {
    constexpr double kStep = 1.0 / 60.0;
    // In the background the game stands still: wait for the window's events, not for
    // the clock. A replay plays on, whatever the window's focus.
    if (!s.replaying() && !eng::Director::instance().isAnimating()) {
        SDL_WaitEventTimeout(nullptr, 50);
        last_ = monotonicSeconds();
        acc_ = 0;
        gaps_.pause();
        return 0;
    }
    double now = monotonicSeconds();
    acc_ += now - last_;
    last_ = now;
    if (acc_ > 0.25) acc_ = 0.25;
    if (acc_ < kStep) {
        sleepUntil(now + (kStep - acc_));
        now = monotonicSeconds();
        acc_ += now - last_;
        last_ = now;
    }
    const int due = static_cast<int>(acc_ / kStep);
    acc_ -= due * kStep;
    return due;
}

void WindowBackend::poll(Session& s) {
    // One read of the X connection per frame; then the queue is drained without
    // touching the connection again.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(s, e);
}

void WindowBackend::resized() {
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_->sdl(), &ow, &oh) == 0 && ow > 0 && oh > 0) renderer_->resize(ow, oh);
}

void WindowBackend::handle(Session& s, const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        quit_ = true;
        return;
    }
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
        resized();
        return;
    }
    if (s.replaying()) return; // the recording plays, not the window
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
        if (!e.key.repeat) {
            const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            resized();
        }
        return;
    }
    input_.handle(s, e, window_, *renderer_);
}

void WindowBackend::close(Session& s) {
    if (started_ > 0)
        ENG_LOG("skyfront: %ld frames in %.2f s", s.frame() - framesAtStart_, monotonicSeconds() - started_);
    gaps_.log();
    input_.close();
    delete renderer_;
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlUp_) SDL_Quit();
    sdlUp_ = false;
}

} // namespace

int runWindow(const RunOptions& o) {
    Session s(o);
    WindowBackend b;
    return runLoop(s, b);
}

} // namespace skyfront
