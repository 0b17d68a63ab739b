// skyfront in a web page: one more backend of the desktop's run loop. The browser calls
// frame() once per animation frame; the host runs the game in fixed 1/60 s steps from the
// page's clock, whatever the display's refresh rate (two frames of a 120 Hz display make one
// step; a slow device runs the steps it owes, drawing only the last), reads the canvas'
// keys, gamepads, mouse and touches through SDL as the window does, takes the TV remotes'
// own keys from the page, copies the profile to the browser's storage after each commit
// and fetches each stage's backgrounds when the game is about to need them.
#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/host/HostBridge.h"
#include "engine/render/Renderer.h"
#include "engine/store/SettingsStore.h"
#include "hosts/desktop/CommandLine.h"
#include "hosts/desktop/RunLoop.h"
#include "hosts/desktop/SdlInput.h"
#include "hosts/web/StageBackgrounds.h"
#include "hosts/web/WebPage.h"
#include "shell/KeyEntries.h"
#include "shell/StateHash.h"

namespace skyfront::web {
namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr double kMostBehind = 0.25; // a longer stall (a hidden tab) is not caught up

class WebHost {
public:
    explicit WebHost(const RunOptions& o) : session_(o), stages_(fetchStage) {}
    bool open();
    void frame(); // one animation frame of the browser
    // Manual stepping (tests): the input that came, then up to n game frames, the last one
    // drawn; fewer while a stage's backgrounds are on their way. Returns the frames run.
    int step(int n);
    void remoteKey(HostKey k) { remote_.push_back(k); }
    void stageReady(int stage, bool ok) { stages_.ready(stage, ok); }
    Session& session() { return session_; }

private:
    void poll();
    void run(int due);
    void afterFrame();
    void end();

    Session session_;
    StageBackgrounds stages_;
    SdlInput input_;
    SDL_Window* window_ = nullptr;
    eng::WindowRenderer* renderer_ = nullptr;
    std::vector<HostKey> remote_;
    double last_ = 0, acc_ = 0;
    unsigned long commits_ = 0;
    bool manual_ = false, shown_ = false, ended_ = false;
};

bool WebHost::open() {
    if (!session_.prepare()) return false;
    manual_ = manualSteps();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "skyfront: cannot start SDL video: %s\n", SDL_GetError());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) ENG_WARN("gamepads unavailable: %s", SDL_GetError());
    // Where WebGL runs on the CPU our own rasteriser draws, into a canvas of CSS pixels;
    // with a GPU, WebGL draws at the display's full resolution.
    std::string renderer = rendererAsked();
    if (renderer.empty()) renderer = graphicsOnCpu() ? "raster" : "gpu";
    setenv("SKYFRONT_RENDERER", renderer.c_str(), 1);
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (renderer == "gpu" ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
    window_ = SDL_CreateWindow("Skyfront", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720, flags);
    if (!window_) {
        std::fprintf(stderr, "skyfront: cannot use the canvas: %s\n", SDL_GetError());
        return false;
    }
    renderer_ = eng::WindowRenderer::create(window_);
    if (!renderer_) {
        std::fprintf(stderr, "skyfront: cannot create a renderer\n");
        return false;
    }
    ENG_LOG("web: drawing with %s", renderer_->rasterised() ? "our own rasteriser" : "WebGL");
    eng::HostBridge::instance().setHandler([](const std::string& cls, const std::string& name) {
        if (name != "andiordDaTing") return false;
        lobby();
        return true;
    });
    // A --battle run builds its battle as it starts: its backgrounds come first.
    stages_.want(session_.options().battle);
    return true;
}

void WebHost::poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
            int w = 0, h = 0;
            if (SDL_GetRendererOutputSize(renderer_->sdl(), &w, &h) == 0 && w > 0 && h > 0) renderer_->resize(w, h);
            continue;
        }
        if (!session_.replaying()) input_.handle(session_, e, window_, *renderer_);
    }
    if (session_.replaying()) remote_.clear();
    for (HostKey k : remote_) session_.sendKey(k);
    remote_.clear();
}

// After each game frame: a commit goes to the browser's storage, and the stage the store
// names has its backgrounds fetched.
void WebHost::afterFrame() {
    auto& store = eng::SettingsStore::instance();
    if (store.commits() != commits_) {
        commits_ = store.commits();
        profileCommitted();
    }
    stages_.want(store.getInteger("selectIndex"));
}

void WebHost::run(int due) {
    eng::Director& director = eng::Director::instance();
    for (int i = 0; i < due && !session_.done() && !stages_.holding(); ++i) {
        // Only the last of the steps owed is drawn.
        const bool draw = i == due - 1;
        director.setRenderer(draw ? renderer_ : nullptr);
        session_.tick();
        director.setRenderer(renderer_);
        afterFrame();
        if (draw && !shown_) {
            shown_ = true;
            firstFrameShown();
        }
    }
    if (session_.done()) end();
}

void WebHost::frame() {
    if (ended_) return;
    const double now = emscripten_get_now() / 1000.0;
    if (last_ == 0) last_ = now;
    acc_ += now - last_;
    last_ = now;
    if (acc_ > kMostBehind) acc_ = kMostBehind;
    if (stages_.holding()) {
        acc_ = 0; // the game stands while its pictures arrive; input waits in SDL's queue
        return;
    }
    if (!session_.started()) {
        if (!session_.start(renderer_)) return end();
        // A profile that was not a valid store was moved aside: the page keeps that copy too.
        if (!eng::SettingsStore::instance().movedAsidePath().empty()) profileCommitted();
        afterFrame();
    }
    if (manual_) return;
    int due = static_cast<int>(acc_ / kStep);
    acc_ -= due * kStep;
    if (!eng::Director::instance().isAnimating() && !session_.replaying()) due = 0; // background
    poll();
    run(due);
}

int WebHost::step(int n) {
    if (ended_ || !session_.started() || stages_.holding()) return 0;
    const long before = session_.frame();
    poll();
    run(n);
    return static_cast<int>(session_.frame() - before);
}

void WebHost::end() {
    if (ended_) return;
    ended_ = true;
    emscripten_cancel_main_loop();
    const int rc = session_.started() ? session_.finish() : 1;
    input_.close();
    ENG_LOG("web: the game ended (status %d)", rc);
    emscripten_force_exit(rc);
}

WebHost* g_host = nullptr;

} // namespace
} // namespace skyfront::web

using skyfront::web::g_host;

// Called by the page (page.js) and by tests.
extern "C" {

EMSCRIPTEN_KEEPALIVE void skyfront_web_key(const char* entry) {
    HostKey k;
    if (g_host && entry && hostKeyFromName(entry, k)) g_host->remoteKey(k);
}

EMSCRIPTEN_KEEPALIVE void skyfront_web_stage_ready(int stage, int ok) {
    if (g_host) g_host->stageReady(stage, ok != 0);
}

EMSCRIPTEN_KEEPALIVE int skyfront_web_step(int n) { return g_host ? g_host->step(n) : 0; }

EMSCRIPTEN_KEEPALIVE int skyfront_web_started() { return g_host && g_host->session().started() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE int skyfront_web_frame() { return g_host ? static_cast<int>(g_host->session().frame()) : -1; }

EMSCRIPTEN_KEEPALIVE const char* skyfront_web_state_hash() {
    static std::string hash;
    hash = skyfront::battleStateHashHex();
    return hash.c_str();
}

EMSCRIPTEN_KEEPALIVE int skyfront_web_store_value(const char* key) {
    return key ? eng::SettingsStore::instance().getInteger(key) : 0;
}

} // extern "C"

int main(int argc, char** argv) {
    const skyfront::CommandLine c = skyfront::parseCommandLine(argc, argv);
    if (c.command == skyfront::CommandLine::Command::Exit) return c.exitCode;
    if (c.command != skyfront::CommandLine::Command::Run) {
        std::fprintf(stderr, "skyfront: the page runs the game only (no simulate)\n");
        return 2;
    }
    skyfront::RunOptions o = c.run;
    if (o.verbose) eng::setLogLevel(eng::LogLevel::Debug);
    if (o.assets.empty()) o.assets = "/assets";
    if (o.store.empty() && o.replay.empty()) o.store = "/profile/profile.sqlite";
    static skyfront::web::WebHost host(o);
    g_host = &host;
    if (!host.open()) return 1;
    emscripten_set_main_loop([] { g_host->frame(); }, 0, 1);
    return 0;
}
