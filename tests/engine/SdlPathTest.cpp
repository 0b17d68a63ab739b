// The SDL path (SDL_RenderGeometry on SDL's software renderer: batching, the tiling of
// large quads, clipping to the design area and the upload) draws what the rasteriser
// draws. Edges may fall a pixel apart where the two fill rules differ.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngbTestUtil.h"
#include "engine/assets/Texture.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "tests/support/ReferenceImage.h"

using namespace eng;

namespace {

// A w x h picture of soft-edged checks: colour varies with x and y, alpha falls to 0 at the border.
SDL_Surface* checks(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            const Uint8 a = static_cast<Uint8>(std::min(255, 40 + edge * 40));
            const Uint8 k = ((x / 16 + y / 16) & 1) ? 230 : 90;
            row[x] = SDL_MapRGBA(s->format, k, static_cast<Uint8>(x * 255 / w), static_cast<Uint8>(y * 255 / h), a);
        }
    }
    return s;
}

Quad quad(Vec2 centre, float w, float h, float deg, Rect uv, bool mirror = false) {
    const float rad = deg * 3.14159265f / 180, cs = std::cos(rad), sn = std::sin(rad);
    auto at = [&](float x, float y) { return centre + Vec2(x * cs + y * sn, -x * sn + y * cs); };
    Quad q;
    const float sx = mirror ? -1.0f : 1.0f;
    q.pos[0] = at(-w / 2 * sx, -h / 2);
    q.pos[1] = at(w / 2 * sx, -h / 2);
    q.pos[2] = at(w / 2 * sx, h / 2);
    q.pos[3] = at(-w / 2 * sx, h / 2);
    q.uv[0] = {uv.getMinX(), uv.getMaxY()};
    q.uv[1] = {uv.getMaxX(), uv.getMaxY()};
    q.uv[2] = {uv.getMaxX(), uv.getMinY()};
    q.uv[3] = {uv.getMinX(), uv.getMinY()};
    return q;
}

TEST(SdlPathTest, DrawsWhatTheRasteriserDraws) {
    setLogQuiet(true);
    RefPtr<Texture2D> sprite(Texture2D::createWithSurface(checks(96, 64), "checks"));
    RefPtr<Texture2D> large(Texture2D::createWithSurface(checks(1280, 1750), "background"));
    AutoreleasePool::instance().drain();
    const Rect whole(0, 0, 96, 64);
    struct Case {
        const char* what;
        std::function<void(Renderer&)> draw;
    } cases[] = {
        {"upright, turned and mirrored sprites",
         [&](Renderer& r) {
             for (int i = 0; i < 12; ++i)
                 r.drawQuad(sprite.get(), quad({80.0f + 95 * i, 200.0f + 17 * i}, 96, 64, 30.0f * i, whole, i % 3 == 1),
                            {255, 255, 255, 255});
         }},
        {"a large background scrolled past the design area (tiled, clipped)",
         [&](Renderer& r) {
             r.drawQuad(large.get(), quad({640, 700}, 1280, 1750, 0, {0, 0, 1280, 1750}), {255, 255, 255, 255});
             r.drawQuad(sprite.get(), quad({1250, 30}, 200, 150, 10, whole), {255, 255, 255, 255}); // past a corner
         }},
        {"tinted, faded, additive and solid",
         [&](Renderer& r) {
             r.drawSolid(quad({640, 360}, 900, 500, 0, {}), {20, 40, 90, 255});
             r.drawQuad(sprite.get(), quad({300, 360}, 288, 192, 0, whole), {255, 120, 40, 255});
             r.drawQuad(sprite.get(), quad({640, 360}, 192, 128, 45, whole), {255, 255, 255, 120});
             r.drawQuad(sprite.get(), quad({900, 360}, 192, 128, 0, whole), {255, 255, 255, 255}, true);
             r.drawQuad(sprite.get(), quad({950, 300}, 192, 128, 90, whole), {80, 255, 160, 200}, true);
             r.drawSolid(quad({640, 600}, 700, 60, 0, {}), {255, 255, 255, 100});
         }},
    };
    int caseNo = 0;
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) { // the second one letterboxed
        std::unique_ptr<OffscreenRenderer> raster(OffscreenRenderer::create(w, h));
        std::unique_ptr<OffscreenRenderer> sdl(OffscreenRenderer::create(w, h, OffscreenRenderer::Drawing::SdlGeometry));
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << " on " << w << "x" << h);
            for (Renderer* r : {static_cast<Renderer*>(raster.get()), static_cast<Renderer*>(sdl.get())}) {
                r->beginFrame({0, 0, 40});
                c.draw(*r);
                r->endFrame();
            }
            EXPECT_EQ(sdl->drawCallsLastFrame(), raster->drawCallsLastFrame());
            // Edges and texel boundaries of scaled pictures may fall a pixel apart, and
            // SDL's rectangle copy rounds a cut quad's texture rectangle (up to two pixels).
            EXPECT_TRUE(testsupport::compareFrames(sdl->surface(), raster->surface(),
                                                   "sdl-path-" + std::to_string(++caseNo), {8, 0.0015, 2}));
        }
        EXPECT_EQ(sdl->uploadsHeld(), 2u);
    }
}

} // namespace
