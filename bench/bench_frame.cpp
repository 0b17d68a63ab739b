// One frame of 1,000 moving, turning sprites (32 x 32 pixels): the scheduler and actions stepped and the
// scene rendered offscreen through the software renderer.
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>
#include <SDL.h>

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

// The extra reference keeps the texture alive when the autorelease pool is drained; runFrames
// gives it back at its end. Alpha 200 makes the pixels translucent.
eng::Texture2D* makeTexture(Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 200));
    eng::Texture2D* t = eng::Texture2D::createWithSurface(s, "bench");
    t->retain();
    return t;
}

// Builds the scene: sprites on a grid, each moving back and forth and turning.
eng::Scene* buildScene(int count, eng::Texture2D* a, eng::Texture2D* b, bool turning) {
    eng::Scene* scene = eng::Scene::create();
    for (int i = 0; i < count; ++i) {
        // With a second texture, odd sprites take it, so sprites added one after another differ in
        // texture.
        eng::Sprite* s = eng::Sprite::createWithTexture((b && i % 2) ? b : a);
        // Forty columns per row: sprite 999 lands in column 39, row 24, at (1229, 668).
        s->setPosition(20.0f + static_cast<float>(i % 40) * 31, 20.0f + static_cast<float>(i / 40) * 27);
        if (turning) s->setRotation(static_cast<float>(i));
        // The remainder 0..59 becomes a sideways move of -30..29. The second move undoes the
        // first, so each sprite is back on its grid place every two seconds and the load does not
        // drift away.
        const float dx = static_cast<float>(lrand48() % 60) - 30;
        s->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::MoveBy::create(1.0f, {dx, 20}), eng::MoveBy::create(1.0f, {-dx, -20}))));
        if (turning) s->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360)));
        scene->addChild(s);
    }
    return scene;
}

// Without render the director gets a null renderer, so only the logic is measured. The renderer
// must be unset before this function returns, because the unique_ptr then destroys it while the
// director would still hold its address.
void runFrames(benchmark::State& state, bool render, bool twoTextures, bool turning = true) {
    eng::setLogQuiet(true);
    eng::seedRandom(7);
    eng::Director& d = eng::Director::instance();
    d.reset();
    eng::Texture2D* a = makeTexture(255, 80, 80);
    eng::Texture2D* b = twoTextures ? makeTexture(80, 80, 255) : nullptr;
    std::unique_ptr<eng::OffscreenRenderer> r(render ? eng::OffscreenRenderer::create() : nullptr);
    d.setRenderer(r.get());
    d.runWithScene(buildScene(static_cast<int>(state.range(0)), a, b, turning));
    // This frame is drawn outside the timed loop, which keeps the cost of entering the scene out
    // of the result.
    d.drawScene(); // the scene enters
    for (auto _ : state) d.drawScene();
    if (r) {
        state.counters["draw_calls"] = r->drawCallsLastFrame();
        state.counters["quads"] = r->quadsLastFrame();
    }
    d.setRenderer(nullptr);
    // The reset and the drain come before the textures' own references are released, so the scene
    // and its sprites are let go first.
    d.reset();
    eng::AutoreleasePool::instance().drain();
    a->release();
    if (b) b->release();
}

void BM_Frame(benchmark::State& state) { runFrames(state, true, false); }
void BM_FrameTwoTexturesInterleaved(benchmark::State& state) { runFrames(state, true, true); }
void BM_FrameLogicOnly(benchmark::State& state) { runFrames(state, false, false); }
// Upright sprites: the software renderer copies them as rectangles.
void BM_FrameUpright(benchmark::State& state) { runFrames(state, true, false, false); }

// The argument is the sprite count that runFrames reads from range(0).
BENCHMARK(BM_Frame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTwoTexturesInterleaved)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLogicOnly)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameUpright)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
