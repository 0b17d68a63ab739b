// The offscreen renderer's drawing cost on its own (no scene graph): turned sprites, and a frame shaped
// like the busiest battle frame (two full-screen scrolling backgrounds, 300 sprites in a few batches).
// BM_GameBattle plays a real battle (autopilot, invincible) offscreen and reports its frame times,
// the worst frame with its draw calls; it needs SKYFRONT_ASSETS set to the asset folder.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <SDL.h>

#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "battle/GameLayer.h"
#include "shell/GameRuntime.h"
#include "shell/Globals.h"
#include "shell/TestAssist.h"

namespace {

// A w x h texture: a soft disc (alpha falling off to the edge) when `disc`, else opaque stripes.
eng::Texture2D* makeTexture(int w, int h, bool disc, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            Uint8 a = 255;
            if (disc) {
                const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2 - 1;
                const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                a = d >= 1 ? 0 : static_cast<Uint8>(std::lround(255 * std::min(1.0f, (1 - d) * 3)));
            }
            const Uint8 k = static_cast<Uint8>(((x / 8 + y / 8) & 1) ? 255 : 180);
            row[x] = SDL_MapRGBA(s->format, static_cast<Uint8>(r * k / 255), static_cast<Uint8>(g * k / 255),
                                 static_cast<Uint8>(b * k / 255), a);
        }
    }
    eng::Texture2D* t = eng::Texture2D::createWithSurface(s, "bench");
    t->retain();
    return t;
}

// A w x h quad centred on `c`, turned by `deg` clockwise, showing texture rectangle (u, v, uw, vh).
eng::Quad turnedQuad(eng::Vec2 c, float w, float h, float deg, float u, float v, float uw, float vh) {
    const float rad = deg * 3.14159265f / 180, cs = std::cos(rad), sn = std::sin(rad);
    const eng::Vec2 corners[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    const eng::Vec2 uvs[4] = {{u, v + vh}, {u + uw, v + vh}, {u + uw, v}, {u, v}};
    eng::Quad q;
    for (int i = 0; i < 4; ++i) {
        q.pos[i] = c + eng::Vec2(corners[i].x * cs + corners[i].y * sn, -corners[i].x * sn + corners[i].y * cs);
        q.uv[i] = uvs[i];
    }
    return q;
}

struct Spot {
    eng::Vec2 p;
    float angle;
};

std::vector<Spot> spots(int n) {
    eng::seedRandom(11);
    std::vector<Spot> s(static_cast<std::size_t>(n));
    for (auto& k : s) {
        k.p = {static_cast<float>(lrand48() % 1240 + 20), static_cast<float>(lrand48() % 680 + 20)};
        k.angle = static_cast<float>(lrand48() % 360);
    }
    return s;
}

// 1,000 (or range(0)) turned 32 x 32 translucent sprites of one texture: one draw call.
void BM_RasterTurnedSprites(benchmark::State& state) {
    eng::setLogQuiet(true);
    eng::Texture2D* tex = makeTexture(32, 32, true, 255, 120, 80);
    std::unique_ptr<eng::OffscreenRenderer> r(eng::OffscreenRenderer::create(1280, 720));
    const auto s = spots(static_cast<int>(state.range(0)));
    float spin = 0;
    for (auto _ : state) {
        r->beginFrame({0, 0, 40});
        for (const Spot& k : s) r->drawQuad(tex, turnedQuad(k.p, 32, 32, k.angle + spin, 0, 0, 32, 32), {255, 255, 255, 255});
        r->endFrame();
        benchmark::DoNotOptimize(r->pixel(640, 360));
        spin += 1.5f;
    }
    state.counters["draw_calls"] = r->drawCallsLastFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    r.reset();
    tex->release();
}

// The same sprites upright and unscaled.
void BM_RasterUprightSprites(benchmark::State& state) {
    eng::setLogQuiet(true);
    eng::Texture2D* tex = makeTexture(32, 32, true, 255, 120, 80);
    std::unique_ptr<eng::OffscreenRenderer> r(eng::OffscreenRenderer::create(1280, 720));
    const auto s = spots(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        r->beginFrame({0, 0, 40});
        for (const Spot& k : s) r->drawQuad(tex, turnedQuad(k.p, 32, 32, 0, 0, 0, 32, 32), {255, 255, 255, 255});
        r->endFrame();
        benchmark::DoNotOptimize(r->pixel(640, 360));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    r.reset();
    tex->release();
}

// A battle-like frame: the two stacked 1280 x 1750 stage pictures scrolled to where both show, then
// 300 sprites from a 512 x 512 sheet in draw order: 80 enemies (64 x 64, turned), 160 bullets (16 x 32,
// additive), the player's ship with its wingmen (128 x 128), 57 explosions (96 x 96, tinted, fading),
// and two solid bars of the interface: about a million blended pixels. range(0) 1 draws in the
// window surface's B, G, R, A order.
void BM_RasterBattleFrame(benchmark::State& state) {
    eng::setLogQuiet(true);
    eng::Texture2D* lower = makeTexture(1280, 1750, false, 90, 140, 200);
    eng::Texture2D* upper = makeTexture(1280, 1750, false, 200, 140, 90);
    eng::Texture2D* sheet = makeTexture(512, 512, true, 255, 255, 255);
    eng::Texture2D* bullets = makeTexture(64, 64, true, 255, 230, 120);
    std::unique_ptr<eng::OffscreenRenderer> r(eng::OffscreenRenderer::create(
        1280, 720, eng::OffscreenRenderer::Drawing::Rasteriser, state.range(0) ? SDL_PIXELFORMAT_BGRA32 : 0));
    const auto s = spots(300);
    float scroll = -600.5f;
    for (auto _ : state) {
        r->beginFrame();
        // The lower picture's bottom at `scroll`, the upper one right above it.
        r->drawQuad(lower, turnedQuad({640, scroll + 875}, 1280, 1750, 0, 0, 0, 1280, 1750), {255, 255, 255, 255});
        r->drawQuad(upper, turnedQuad({640, scroll + 875 + 1750}, 1280, 1750, 0, 0, 0, 1280, 1750), {255, 255, 255, 255});
        int i = 0;
        for (; i < 80; ++i) // enemies, 64 x 64, turned
            r->drawQuad(sheet, turnedQuad(s[i].p, 64, 64, s[i].angle, 0, 0, 128, 128), {255, 255, 255, 255});
        for (; i < 240; ++i) // bullets, 16 x 32, additive
            r->drawQuad(bullets, turnedQuad(s[i].p, 16, 32, s[i].angle, 0, 0, 32, 64), {255, 255, 255, 255}, true);
        for (int k = 0; k < 3; ++k) // the ship and its wingmen, upright
            r->drawQuad(sheet, turnedQuad({540.0f + k * 100, 150}, 128, 128, 0, 128, 0, 128, 128), {255, 255, 255, 255});
        for (; i < 297; ++i) // explosions: scaled up, tinted and fading
            r->drawQuad(sheet, turnedQuad(s[i].p, 96, 96, s[i].angle, 256, 0, 128, 128),
                        {255, 200, 160, static_cast<Uint8>(100 + i % 150)});
        r->drawSolid(turnedQuad({640, 700}, 1280, 40, 0, 0, 0, 0, 0), {0, 0, 0, 160}); // the top bar
        r->drawSolid(turnedQuad({200, 700}, 300, 16, 0, 0, 0, 0, 0), {220, 40, 40, 255}); // life bar
        r->endFrame();
        benchmark::DoNotOptimize(r->pixel(640, 360));
        scroll -= 0.75f;
        if (scroll < -1000) scroll = -600.5f;
    }
    state.counters["draw_calls"] = r->drawCallsLastFrame();
    state.counters["quads"] = r->quadsLastFrame();
    r.reset();
    for (eng::Texture2D* t : {lower, upper, sheet, bullets}) t->release();
}

// A real battle of stage range(0), 3,000 frames (50 s) from its start, seeded and flown by the
// autopilot. After each frame its scene is drawn once more on its own and timed: the drawing cost
// of that frame without the logic or the first use of a picture.
void BM_GameBattle(benchmark::State& state) {
    const char* assets = std::getenv("SKYFRONT_ASSETS");
    if (!assets) {
        state.SkipWithError("set SKYFRONT_ASSETS to the asset folder");
        return;
    }
    eng::setLogQuiet(true);
    const std::string store = (std::filesystem::temp_directory_path() / "bench_raster_store.sqlite").string();
    constexpr int kFrames = 3000;
    std::vector<double> ms;
    int worstCalls = 0, worstQuads = 0, maxCalls = 0;
    for (auto _ : state) {
        std::filesystem::remove(store);
        skyfront::RuntimeOptions o;
        o.assetDir = assets;
        o.storePath = store;
        o.offscreen = true;
        o.seed = 5;
        if (!skyfront::startGame(o)) {
            state.SkipWithError("the game did not start");
            return;
        }
        skyfront::setTestAssist(true, true);
        eng::SettingsStore::instance().setInteger("selectIndex", static_cast<int>(state.range(0)));
        eng::SettingsStore::instance().flush();
        FlyType = 1;
        eng::Director& d = eng::Director::instance();
        d.replaceScene(GameLayer::scene());
        eng::OffscreenRenderer* r = skyfront::offscreenRenderer();
        ms.clear();
        double worst = -1;
        for (int f = 0; f < kFrames; ++f) {
            skyfront::runFrames(1);
            eng::Scene* scene = d.getRunningScene();
            if (!scene) continue;
            const auto t0 = std::chrono::steady_clock::now();
            r->beginFrame();
            scene->visit(*r, eng::Affine{});
            r->endFrame();
            const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            ms.push_back(t);
            maxCalls = std::max(maxCalls, r->drawCallsLastFrame());
            if (t > worst) {
                worst = t;
                worstCalls = r->drawCallsLastFrame();
                worstQuads = r->quadsLastFrame();
            }
        }
        skyfront::setTestAssist(false, false);
        skyfront::stopGame();
    }
    std::filesystem::remove(store);
    if (ms.empty()) return;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double t : ms) sum += t;
    state.counters["draw_mean_ms"] = sum / static_cast<double>(ms.size());
    state.counters["draw_p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["draw_max_ms"] = sorted.back();
    state.counters["calls_at_max"] = worstCalls;
    state.counters["quads_at_max"] = worstQuads;
    state.counters["max_calls"] = maxCalls;
}

BENCHMARK(BM_RasterTurnedSprites)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterUprightSprites)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterBattleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameBattle)->Arg(1)->Arg(5)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
