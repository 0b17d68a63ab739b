// Measurements of the whole game for docs/performance.md, each printed as one JSON line:
//   perf_report sim     [--frames N]   stage 9 headless, no renderer: frames/s per minute of
//                                      play (the game's frames in the thread's CPU time; the
//                                      autopilot's time left out),
//                                      the densest minute as a multiple of real time
//   perf_report render  [--frames N]   stage 9 with the offscreen renderer at 1280x720: the
//                                      busiest frame met (most quads), its median render
//                                      time over 101 renders and its draw calls
//   perf_report pacing  [--render]     a boss bonus series (coins raining, each picked-up
//                                      coin writes and flushes the store) in a battle:
//                                      p50 / p99 / p99.9 / max of the frame step (logic,
//                                      and with --render also drawing offscreen)
//   perf_report startup                start-up to the first logo frame drawn, and building
//                                      a battle scene (sheets and backgrounds loaded)
//   perf_report soak    [--frames N]   one hour of stage 9 (invincible, autopilot): RSS,
//                                      peak RSS, live objects and the slowest frame per minute
//   perf_report rss     [--frames N]   peak RSS of the heaviest battle drawn every frame
// Assists: the autopilot and invincibility of shell/TestAssist (the real key entries).
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/GameLayer.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "shell/GameRuntime.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/TestAssist.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const auto g_processStart = Clock::now(); // as early as static initialisation runs

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The second number in statm is the resident size in pages. With 4096-byte pages, 1000 pages give
// 4000 KB. An unreadable file gives 0.
long rssKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Linux reports ru_maxrss in KB. It is a high-water mark of the whole process and never falls, so
// a later reading includes all that ran before it.
long peakRssKb() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// CPU time of the calling thread, in milliseconds.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// User plus system time of all threads in the process, so it can exceed the wall time when several
// threads work.
double cpuSeconds() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

std::string assetDir() { return eng::findAssetRoot(); }

std::string g_store;

// The empty suffix stands for the database itself, the others for SQLite's side files. Errors are
// dropped because some of these files are normally absent.
void removeStore() {
    std::error_code ec;
    for (const char* s : {"", "-wal", "-shm", "-journal"}) fs::remove(g_store + s, ec);
}

// One known sheet serves as the test that the asset folder is the right one. The store is wiped
// before the start so that no earlier profile affects the figures, and the fixed seed is set for
// each start.
bool startBare(bool offscreen) {
    if (!fs::exists(fs::path(assetDir()) / "mainlayer.plist")) {
        std::fprintf(stderr, "perf_report: no game assets at %s (set SKYFRONT_ASSETS)\n", assetDir().c_str());
        return false;
    }
    g_store = (fs::temp_directory_path() / ("skyfront-perf-" + std::to_string(getpid()) + ".sqlite")).string();
    removeStore();
    skyfront::RuntimeOptions o;
    o.assetDir = assetDir();
    o.storePath = g_store;
    o.offscreen = offscreen;
    o.seed = 1;
    return skyfront::startGame(o);
}

// A battle of `stage` with every upgrade at its top level, flown by the autopilot.
GameLayer* startBattle(int stage, bool offscreen, bool invincible = true) {
    if (!startBare(offscreen)) return nullptr;
    auto& st = eng::SettingsStore::instance();
    st.setInteger("selectIndex", stage);
    st.setInteger("nowIndex", stage);
    // The three arrays run in parallel: entry i names the stored key, the global and the top level
    // of one upgrade. Both the store and the global are set, so a new upgrade needs an entry in
    // each array and a larger loop bound.
    const char* keys[5] = {"HL_LV", "HJ_LV", "LJ_LV", "DZ_LV", "XL_LV"};
    int* globals[5] = {&HL_LV, &HJ_LV, &LJ_LV, &DZ_LV, &XL_LV};
    const int top[5] = {9, 5, 5, 5, 5};
    for (int i = 0; i < 5; ++i) {
        st.setInteger(keys[i], top[i]);
        *globals[i] = top[i];
    }
    st.flush();
    FlyType = 1;
    eng::seedRandom(1);
    eng::Scene* scene = GameLayer::scene();
    // GameLayer::scene() returns the scene, not the layer, so the layer is fetched from the
    // singleton after the scene is built.
    GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
    if (!scene || !g) return nullptr;
    eng::Director::instance().replaceScene(scene);
    skyfront::setTestAssist(true, invincible);
    // One frame is played here, so the frame counts of the callers begin after it.
    skyfront::runFrames(1);
    return g;
}

// Nodes under `n` (the scene graph's size).
long countNodes(const eng::Node* n) {
    // The node itself counts as 1, so a scene without children gives 1.
    long c = 1;
    for (const eng::Node* k : n->getChildren()) c += countNodes(k);
    return c;
}

// Takes a copy because it sorts. The rank is rounded to the nearest sample, with no interpolation:
// for 101 values, q 0.5 gives 50.5, cut to index 50, the middle one, and q 1.0 gives index 100,
// the maximum.
double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// The search starts after the mode word. A closing "--frames" without a number is ignored and
// gives the fallback, while text that is not a number gives 0 and so no frames.
long argFrames(int argc, char** argv, long fallback) {
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) return std::strtol(argv[i + 1], nullptr, 10);
    return fallback;
}

bool battleOn(GameLayer* g) { return g && Singleton<Global>::instance()->p_GameLayer == g && jiemianID == screenid::battle; }

// ---------------------------------------------------------------- sim
int cmdSim(long frames) {
    GameLayer* g = startBattle(9, false);
    if (!g) return 1;
    eng::RefPtr<GameLayer> keep(g);
    struct Minute {
        double ms = 0;
        long objects = 0;
    };
    std::vector<Minute> minutes;
    Minute cur;
    long objectsSum = 0;
    const auto t0 = Clock::now();
    const double cpu0 = cpuSeconds();
    long done = 0;
    for (; done < frames && battleOn(g); ++done) {
        // The game's frame only: the autopilot that flies it (its look-ahead at every
        // bullet) is the benchmark's driver, not part of the game.
        // Timed in the thread's CPU time: on a shared machine the wall clock also counts
        // the other programs that the core is lent to.
        skyfront::applyTestAssist();
        const double a = threadCpuMs();
        eng::Director::instance().drawScene();
        cur.ms += threadCpuMs() - a;
        objectsSum += eng::Ref::liveObjects();
        if ((done + 1) % 3600 == 0) {
            cur.objects = objectsSum / 3600;
            minutes.push_back(cur);
            cur = {};
            objectsSum = 0;
        }
    }
    const double wall = msSince(t0) / 1000, cpu = cpuSeconds() - cpu0;
    std::size_t dense = 0;
    for (std::size_t i = 0; i < minutes.size(); ++i)
        if (minutes[i].objects > minutes[dense].objects) dense = i;
    const double denseFps = minutes.empty() ? 0 : 3600.0 / (minutes[dense].ms / 1000);
    std::printf("{\"mode\":\"sim\",\"stage\":9,\"frames\":%ld,\"wall_s\":%.2f,\"cpu_s\":%.2f,\"fps\":%.0f,"
                "\"x_realtime\":%.0f,\"densest_minute\":%zu,\"densest_live_objects\":%ld,\"densest_fps\":%.0f,"
                "\"densest_x_realtime\":%.0f,\"slowest_minute_x_realtime\":%.0f}\n",
                done, wall, cpu, done / wall, done / wall / 60, dense + 1, minutes.empty() ? 0 : minutes[dense].objects,
                denseFps, denseFps / 60,
                minutes.empty() ? 0
                                : 3600.0 / (std::max_element(minutes.begin(), minutes.end(),
                                                             [](const Minute& a, const Minute& b) { return a.ms < b.ms; })
                                                ->ms /
                                            1000) /
                                      60);
    keep.reset();
    skyfront::stopGame();
    removeStore();
    return 0;
}

// ---------------------------------------------------------------- render
int cmdRender(long frames) {
    // The game runs without a renderer of its own; the one created below draws just the sampled
    // frames, so the frames between them cost logic only.
    GameLayer* g = startBattle(9, false);
    if (!g) return 1;
    eng::RefPtr<GameLayer> keep(g);
    std::unique_ptr<eng::OffscreenRenderer> r(eng::OffscreenRenderer::create(1280, 720));
    // Draws the current scene without stepping the game, so repeated calls draw the same moment
    // and their times can be compared.
    auto renderOnce = [&]() {
        eng::Scene* s = eng::Director::instance().getRunningScene();
        const auto a = Clock::now();
        r->beginFrame();
        if (s) s->visit(*r, eng::Affine{});
        r->endFrame();
        return msSince(a);
    };
    // Starting at -1 lets the first sampled frame win even if it has no quads.
    int bestQuads = -1, bestCalls = 0;
    long bestFrame = 0, bestNodes = 0;
    double bestMedian = 0, bestMax = 0, worstMedian = 0;
    long done = 0;
    for (; done < frames && battleOn(g); ++done) {
        skyfront::runFrames(1);
        // Samples one frame in 30, half a second of play, beginning with frame 0. A busier frame
        // between two samples is not seen.
        if (done % 30 != 0) continue;
        // This draw is for the quad count; its time is thrown away, so a cost paid only on the
        // first drawing of a picture stays out of the timed draws.
        renderOnce();
        if (r->quadsLastFrame() <= bestQuads) continue;
        // A new busiest frame: time it.
        std::vector<double> t;
        // An odd count gives the median a true middle sample.
        for (int i = 0; i < 101; ++i) t.push_back(renderOnce());
        bestQuads = r->quadsLastFrame();
        bestCalls = r->drawCallsLastFrame();
        bestFrame = done;
        bestNodes = countNodes(eng::Director::instance().getRunningScene());
        bestMedian = percentile(t, 0.5);
        bestMax = percentile(t, 1.0);
        worstMedian = std::max(worstMedian, bestMedian);
        // Each new busiest frame is saved under the same path, so the picture left at the end
        // shows the frame that is reported.
        if (const char* shot = std::getenv("PERF_SHOT")) r->savePNG(shot);
    }
    // The budget is one frame at 60 per second, about 16.67 ms, so a median of 4.17 ms prints as
    // 0.250.
    std::printf("{\"mode\":\"render\",\"size\":\"1280x720\",\"frames_played\":%ld,\"busiest_frame\":%ld,"
                "\"quads\":%d,\"draw_calls\":%d,\"nodes\":%ld,\"median_ms\":%.3f,\"max_ms\":%.3f,"
                "\"budget_fraction\":%.3f}\n",
                done, bestFrame, bestQuads, bestCalls, bestNodes, bestMedian, bestMax, bestMedian / (1000.0 / 60));
    r.reset();
    keep.reset();
    skyfront::stopGame();
    removeStore();
    return 0;
}

// ---------------------------------------------------------------- pacing
int cmdPacing(bool render) {
    GameLayer* g = startBattle(9, render);
    if (!g) return 1;
    eng::RefPtr<GameLayer> keep(g);
    skyfront::runFrames(1800); // into the battle
    // The series a destroyed boss sets off (enemies/GameLayer_collisions.cpp, Reward::Boss):
    // bursts around the wreck and a coin every third beat, 100 beats; every coin that
    // reaches the plane writes "jinbi_num" and flushes the store.
    // Ten series, one after the other (each 600 frames: the beats and the coins' flight).
    const int coinsBefore = g->coinsCollected;
    std::vector<double> step;
    for (int series = 0; series < 10; ++series) {
        // The point is set again for every series, 300 above where the plane is at that moment, or
        // to a fixed place when there is no plane.
        g->bonusPoint = g->plane ? g->planeMapPos() + eng::Vec2(0, 300) : eng::Vec2(640, 500);
        GameLayer* gp = g;
        g->schedule("create_tx2", [gp](float dt) { gp->create_tx2(dt); });
        // If the battle ends, this series stops and the later ones add no steps, so the printed
        // frame count falls below 6000.
        for (int i = 0; i < 600 && battleOn(g); ++i) {
            skyfront::runFrames(1);
            // The director reports microseconds: 8500 becomes 8.5 ms and counts under over_8ms.
            step.push_back(eng::Director::instance().lastFrameMicros() / 1000.0);
        }
    }
    // With all 6000 steps, p99.9 is the sample at index 5993, so just six sorted after it; a few
    // slow frames are enough to move it.
    std::printf("{\"mode\":\"pacing\",\"rendered\":%s,\"frames\":%zu,\"coins_picked\":%d,\"p50_ms\":%.3f,\"p99_ms\":%.3f,"
                "\"p999_ms\":%.3f,\"max_ms\":%.3f,\"over_8ms\":%ld}\n",
                render ? "true" : "false", step.size(), g->coinsCollected - coinsBefore, percentile(step, 0.5), percentile(step, 0.99),
                percentile(step, 0.999), percentile(step, 1.0),
                static_cast<long>(std::count_if(step.begin(), step.end(), [](double v) { return v > 8; })));
    keep.reset();
    skyfront::stopGame();
    removeStore();
    return 0;
}

// ---------------------------------------------------------------- startup
int cmdStartup() {
    // Read before anything else in this mode, so it covers static initialisation and the little
    // that main does first.
    const double toMain = msSince(g_processStart);
    const auto t0 = Clock::now();
    if (!startBare(true)) return 1;
    skyfront::runFrames(1); // the logo scene enters and is drawn
    const double firstFrame = msSince(t0);
    const double sinceStatic = msSince(g_processStart);
    // The first game is stopped and its store removed, so the battle below is measured in a newly
    // started game.
    skyfront::stopGame();
    removeStore();

    // A battle scene built in a running game, its sheets and backgrounds not yet loaded.
    if (!startBare(true)) return 1;
    skyfront::runFrames(1);
    auto& st = eng::SettingsStore::instance();
    st.setInteger("selectIndex", 9);
    st.flush();
    FlyType = 1;
    const auto b0 = Clock::now();
    eng::Scene* scene = GameLayer::scene();
    // The build time is taken before the scene is handed to the director. The first frame has its
    // own clock, which separates loading done while building from work put off until the scene
    // runs.
    const double build = msSince(b0);
    eng::Director::instance().replaceScene(scene);
    const auto f0 = Clock::now();
    skyfront::runFrames(1);
    const double firstBattleFrame = msSince(f0);
    skyfront::stopGame();
    removeStore();

    // The same after the front-end screens have loaded their sheet (the way a player gets
    // to a battle: menu, stage and plane select, upgrades).
    eng::SpriteFrameCache::instance().removeAll();
    // Frames and textures must both be cleared, or the sheets loaded for the cold battle would
    // make this run look faster than it is.
    eng::TextureCache::instance().removeAll();
    if (!startBare(true)) return 1;
    skyfront::runFrames(1);
    // Loaded before the clock starts, so its cost is not part of the build time. Other pictures
    // the battle needs are still absent from the caches.
    eng::SpriteFrameCache::instance().addSpriteFramesWithFile("mainlayer.plist");
    eng::SettingsStore::instance().setInteger("selectIndex", 9);
    FlyType = 1;
    const auto c0 = Clock::now();
    eng::Scene* scene2 = GameLayer::scene();
    const double build2 = msSince(c0);
    eng::Director::instance().replaceScene(scene2);
    const auto g0 = Clock::now();
    skyfront::runFrames(1);
    const double firstBattleFrame2 = msSince(g0);
    std::printf("{\"mode\":\"startup\",\"static_init_to_main_ms\":%.2f,\"start_to_first_logo_frame_ms\":%.2f,"
                "\"process_to_first_logo_frame_ms\":%.2f,\"battle_scene_build_cold_ms\":%.2f,"
                "\"first_battle_frame_cold_ms\":%.2f,\"battle_scene_build_after_front_end_ms\":%.2f,"
                "\"first_battle_frame_after_front_end_ms\":%.2f}\n",
                toMain, firstFrame, sinceStatic, build, firstBattleFrame, build2, firstBattleFrame2);
    skyfront::stopGame();
    removeStore();
    return 0;
}

// ---------------------------------------------------------------- soak
int cmdSoak(long frames) {
    // Runs without rendering, so the slowest-frame figures are for logic only. The first minute
    // serves as the baseline for memory growth.
    GameLayer* g = startBattle(9, false);
    if (!g) return 1;
    eng::RefPtr<GameLayer> keep(g);
    std::printf("minute  rss_kb  peak_rss_kb  live_objects  max_live_objects  enemies  bullets  slowest_frame_ms\n");
    long maxObjects = 0, minuteMaxObjects = 0, overBudget = 0;
    double slowest = 0, minuteSlowest = 0;
    long peakAt1 = 0, peakAt60 = 0;
    // The value -1 marks that no minute after the first has ended yet. The low end of the range
    // comes from the counts at the minute ends, the high end from the peaks over every frame in
    // those minutes.
    long objectsAfterMinute1Min = -1, objectsAfterMinute1Max = 0;
    long done = 0;
    for (; done < frames && battleOn(g); ++done) {
        const auto a = Clock::now();
        skyfront::runFrames(1);
        const double ms = msSince(a);
        // The environment is looked up only for a frame above 5 ms, and the time has already been
        // taken, so tracing does not add to the figure it reports.
        if (ms > 5 && std::getenv("PERF_TRACE_SLOW")) {
            std::printf("slow frame %ld: %.3f ms; last log lines:\n", done, ms);
            const auto& h = eng::logHistory();
            // The size is unsigned, so the test prevents a wrap when there are few lines: 12 lines
            // start at index 7, 3 lines at index 0.
            for (std::size_t i = h.size() > 5 ? h.size() - 5 : 0; i < h.size(); ++i) std::printf("  %s\n", h[i].c_str());
        }
        minuteSlowest = std::max(minuteSlowest, ms);
        if (ms > 1000.0 / 60) ++overBudget;
        const long live = eng::Ref::liveObjects();
        minuteMaxObjects = std::max(minuteMaxObjects, live);
        // Counting from done + 1 closes minute 1 after frame index 3599, when exactly 3600 frames
        // have run.
        if ((done + 1) % 3600 == 0) {
            const long minute = (done + 1) / 3600;
            const long peak = peakRssKb();
            if (minute == 1) peakAt1 = peak;
            // Overwritten at each minute's end, so it holds the peak of the last full minute
            // played, which is the sixtieth only in a run of 216000 frames.
            peakAt60 = peak;
            if (minute > 1) {
                objectsAfterMinute1Min = objectsAfterMinute1Min < 0 ? live : std::min(objectsAfterMinute1Min, live);
                objectsAfterMinute1Max = std::max(objectsAfterMinute1Max, minuteMaxObjects);
            }
            std::printf("%6ld  %6ld  %11ld  %12ld  %16ld  %7zu  %7zu  %16.3f\n", minute, rssKb(), peak, live,
                        minuteMaxObjects, g->enemyList.size(), g->pzdList.size() + g->nzdList.size(), minuteSlowest);
            // Flushed each minute so that progress shows at once even when the output goes to a
            // file or pipe.
            std::fflush(stdout);
            // The minute's figures are folded into the totals before they are cleared for the next
            // one. Frames after the last full minute are not folded in, while the over-budget
            // count includes every frame.
            maxObjects = std::max(maxObjects, minuteMaxObjects);
            slowest = std::max(slowest, minuteSlowest);
            minuteSlowest = 0;
            minuteMaxObjects = 0;
        }
    }
    // Growth is measured from the end of minute 1: 200000 KB rising to 210000 KB prints 5.00. A
    // run shorter than a minute has no baseline and prints 0.
    std::printf("{\"mode\":\"soak\",\"frames\":%ld,\"peak_rss_minute1_kb\":%ld,\"peak_rss_end_kb\":%ld,"
                "\"peak_rss_growth_pct\":%.2f,\"live_objects_after_minute1\":[%ld,%ld],\"slowest_frame_ms\":%.3f,"
                "\"frames_over_16_7ms\":%ld}\n",
                done, peakAt1, peakAt60, peakAt1 ? 100.0 * static_cast<double>(peakAt60 - peakAt1) / peakAt1 : 0.0,
                objectsAfterMinute1Min, objectsAfterMinute1Max, slowest, overBudget);
    keep.reset();
    skyfront::stopGame();
    removeStore();
    return 0;
}

// ---------------------------------------------------------------- rss
int cmdRss(long frames) {
    // The game gets its own offscreen renderer here, so drawing memory is part of the peak.
    GameLayer* g = startBattle(9, true);
    if (!g) return 1;
    eng::RefPtr<GameLayer> keep(g);
    long done = 0, maxObjects = 0;
    for (; done < frames && battleOn(g); ++done) {
        skyfront::runFrames(1);
        maxObjects = std::max(maxObjects, eng::Ref::liveObjects());
    }
    // The peak is read while the game is still up, and it covers start-up and loading as well as
    // the battle.
    std::printf("{\"mode\":\"rss\",\"frames_drawn\":%ld,\"peak_rss_kb\":%ld,\"max_live_objects\":%ld}\n", done,
                peakRssKb(), maxObjects);
    keep.reset();
    skyfront::stopGame();
    removeStore();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The 0 means an already set driver is kept; the dummy drivers are just the default, which
    // lets the tool run without a display or sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    eng::setLogQuiet(true);
    const std::string mode = argc > 1 ? argv[1] : "";
    // The default of 216000 frames is one hour at 60 per second; the 36000 of the drawing modes is
    // ten minutes.
    if (mode == "sim") return cmdSim(argFrames(argc, argv, 216000));
    if (mode == "render") return cmdRender(argFrames(argc, argv, 36000));
    if (mode == "pacing") return cmdPacing(argc > 2 && std::strcmp(argv[2], "--render") == 0);
    if (mode == "startup") return cmdStartup();
    if (mode == "soak") return cmdSoak(argFrames(argc, argv, 216000));
    if (mode == "rss") return cmdRss(argFrames(argc, argv, 36000));
    // An unknown or absent mode returns 2, which a script can tell from the 1 returned when a game
    // or battle could not be started.
    std::fprintf(stderr, "usage: perf_report sim|render|pacing|startup|soak|rss [--frames N]\n");
    return 2;
}
