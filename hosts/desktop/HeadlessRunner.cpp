// `skyfront --headless`: no window and no clock. Frames run as fast as they can, drawn
// offscreen when screenshots or the drawing itself are wanted; SIGTERM and SIGINT end the
// run after the frame in progress.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "hosts/desktop/RunLoop.h"
#include "hosts/desktop/StopSignals.h"
#include "shell/GameRuntime.h"

namespace fs = std::filesystem;

namespace skyfront {
namespace {

class HeadlessBackend : public Backend {
public:
    bool open(Session& s) override {
        const RunOptions& o = s.options();
        if (!o.shots.empty()) {
            std::error_code ec;
            fs::create_directories(o.shots, ec);
            if (ec) {
                std::fprintf(stderr, "skyfront: cannot create %s: %s\n", o.shots.c_str(), ec.message().c_str());
                return false;
            }
        }
        return s.start(nullptr);
    }
    int framesDue(Session&) override { return 1; }
    void poll(Session&) override {}
    void frameStarting(Session& s) override {
        const RunOptions& o = s.options();
        const long next = s.frame() + 1;
        if (o.drawEvery > 1) setRendering(next % o.drawEvery == 0 || shotDue(o, next));
    }
    void frameDone(Session& s) override {
        const RunOptions& o = s.options();
        if (!shotDue(o, s.frame()) || !offscreenRenderer()) return;
        const std::string path = (fs::path(o.shots) / ("shot_" + std::to_string(s.frame()) + ".png")).string();
        if (offscreenRenderer()->savePNG(path)) s.shotWritten();
        else ENG_WARN("skyfront: could not write %s", path.c_str());
    }
    bool quitRequested() override { return stopsignals::requested(); }

private:
    static bool shotDue(const RunOptions& o, long frame) { return !o.shots.empty() && frame % o.every == 0; }
};

} // namespace

int runHeadless(const RunOptions& o) {
    stopsignals::install();
    Session s(o);
    HeadlessBackend b;
    return runLoop(s, b);
}

} // namespace skyfront
