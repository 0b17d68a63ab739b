// The offscreen renderer's rasteriser: exact coverage where shapes meet, full-screen
// backgrounds texel for texel, texture rectangles never bleeding, and the blend formulas.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngbTestUtil.h"
#include "engine/assets/Texture.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftwareRaster.h"

using namespace eng;

namespace {

SDL_Surface* plainSurface(int w, int h, Color4B c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return s;
}

// Every texel spells its coordinates: r = x & 255, g = y & 255, b = (x >> 8) << 4 | y >> 8
// (x < 4096, y < 4096), starting at row `firstRow`.
SDL_Surface* coordinateSurface(int w, int h, int firstRow = 0) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        const int ty = y + firstRow;
        for (int x = 0; x < w; ++x)
            row[x] = SDL_MapRGBA(s->format, static_cast<Uint8>(x & 255), static_cast<Uint8>(ty & 255),
                                 static_cast<Uint8>(((x >> 8) << 4) | (ty >> 8)), 255);
    }
    return s;
}

int coordX(Color4B c) { return c.r | ((c.b >> 4) << 8); }
int coordY(Color4B c) { return c.g | ((c.b & 15) << 8); }

// A quad with corners (bottom-left, bottom-right, top-right, top-left) showing texture rect uv.
Quad quadOf(Vec2 bl, Vec2 br, Vec2 tr, Vec2 tl, Rect uv = {0, 0, 16, 16}) {
    Quad q;
    q.pos[0] = bl;
    q.pos[1] = br;
    q.pos[2] = tr;
    q.pos[3] = tl;
    q.uv[0] = {uv.getMinX(), uv.getMaxY()};
    q.uv[1] = {uv.getMaxX(), uv.getMaxY()};
    q.uv[2] = {uv.getMaxX(), uv.getMinY()};
    q.uv[3] = {uv.getMinX(), uv.getMinY()};
    return q;
}

Quad rectQuad(float x, float y, float w, float h, Rect uv = {0, 0, 16, 16}) {
    return quadOf({x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, uv);
}

Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

// Point (s, t) of the quad, bilinear over its corners (exact for midpoints).
Vec2 inQuad(const Quad& q, float s, float t) { return lerp(lerp(q.pos[0], q.pos[1], s), lerp(q.pos[3], q.pos[2], s), t); }

// Cuts the quad into n x n cells whose shared corners are the very same points.
std::vector<Quad> grid(const Quad& q, int n) {
    std::vector<Quad> cells;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float s0 = float(i) / float(n), s1 = float(i + 1) / float(n);
            const float t0 = float(j) / float(n), t1 = float(j + 1) / float(n);
            cells.push_back(quadOf(inQuad(q, s0, t0), inQuad(q, s1, t0), inQuad(q, s1, t1), inQuad(q, s0, t1)));
        }
    return cells;
}

Quad turned(Vec2 c, float w, float h, float deg) {
    const float rad = degreesToRadians(deg), cs = std::cos(rad), sn = std::sin(rad);
    auto at = [&](float x, float y) { return c + Vec2(x * cs + y * sn, -x * sn + y * cs); };
    return quadOf(at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2));
}

// A w x h target over `px`, clipped to the whole of it.
raster::Target targetOver(std::vector<uint32_t>& px, int w, int h) {
    raster::Target t;
    t.pixels = px.data();
    t.w = w;
    t.h = h;
    t.stride = w;
    t.setClip(0, 0, w, h);
    return t;
}

class SoftwareRasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogQuiet(true);
        white_.reset(Texture2D::createWithSurface(plainSurface(16, 16, {255, 255, 255, 255}), "white"));
        AutoreleasePool::instance().drain();
    }
    // How many times each pixel of a black 1280 x 720 frame was covered by half-transparent
    // white quads (0: black, 1: 128, 2: 192, ...; -1 for anything else).
    std::vector<int> coverage(const std::vector<Quad>& quads) {
        std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(1280, 720));
        r->beginFrame({0, 0, 0});
        for (const Quad& q : quads) r->drawQuad(white_.get(), q, {255, 255, 255, 128});
        r->endFrame();
        std::vector<int> times(1280 * 720);
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const int v = r->pixel(x, y).r;
                int n = -1;
                for (int k = 0, level = 0; k < 4; ++k, level = level + ((255 - level) * 128 + 127) / 255)
                    if (std::abs(v - level) <= 1) n = k;
                times[static_cast<std::size_t>(y) * 1280 + x] = n;
            }
        return times;
    }
    RefPtr<Texture2D> white_;
};

// Neighbouring quads, and a big quad cut into cells, cover every pixel of their union
// exactly once and exactly the pixels the uncut quad covers: no seam, no double blend.
TEST_F(SoftwareRasterTest, QuadsSharingAnEdgeCoverEachPixelOnce) {
    const Quad turnedBig = turned({640.3f, 360.7f}, 900.5f, 500.25f, 33);
    const Quad trapezoid = quadOf({200.2f, 100.6f}, {1000.7f, 150.1f}, {800.4f, 600.3f}, {300.9f, 620.8f});
    struct Case {
        const char* what;
        Quad whole;
        std::vector<Quad> pieces;
    } cases[] = {
        {"side by side at a fractional x", rectQuad(100.3f, 100.25f, 100.4f, 300.5f),
         {rectQuad(100.3f, 100.25f, 50.2f, 300.5f), rectQuad(150.5f, 100.25f, 50.2f, 300.5f)}},
        {"stacked at a fractional y", rectQuad(400.5f, 100.1f, 300, 400.6f),
         {rectQuad(400.5f, 100.1f, 300, 200.3f), rectQuad(400.5f, 300.4f, 300, 200.3f)}},
        {"turned quad in a 4 x 4 grid", turnedBig, grid(turnedBig, 4)},
        {"trapezoid (two triangles) in a 2 x 2 grid", trapezoid, grid(trapezoid, 2)},
        {"full screen in a 3 x 3 grid", rectQuad(0, 0, 1280, 720), grid(rectQuad(0, 0, 1280, 720), 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> whole = coverage({c.whole});
        const std::vector<int> cut = coverage(c.pieces);
        int covered = 0, gaps = 0, doubles = 0, other = 0;
        std::string first;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            covered += whole[i] == 1;
            const bool bad = cut[i] != whole[i];
            if (bad && cut[i] == 0) ++gaps;
            else if (bad && cut[i] >= 2) ++doubles;
            else if (bad) ++other;
            if (bad && first.empty())
                first = "pixel (" + std::to_string(i % 1280) + "," + std::to_string(i / 1280) + ") covered " +
                        std::to_string(cut[i]) + " times, uncut " + std::to_string(whole[i]);
        }
        EXPECT_GT(covered, 10000);
        EXPECT_EQ(gaps, 0) << first;
        EXPECT_EQ(doubles, 0) << first;
        EXPECT_EQ(other, 0) << first;
    }
}

// A picture scaled up (a notice popping up) at a fractional place covers exactly the
// pixels whose centres lie inside it, all of them in its colour: no background cross.
TEST_F(SoftwareRasterTest, ScaledPictureCoversItsWholeRectangle) {
    RefPtr<Texture2D> notice(Texture2D::createWithSurface(plainSurface(400, 96, {250, 160, 20, 255}), "notice"));
    struct Case {
        int outW, outH;
        float scale;
        Vec2 centre;
    } cases[] = {{1280, 720, 2.37f, {640.3f, 360.6f}}, {1280, 720, 3, {640, 360}}, {1024, 768, 1.9f, {600.45f, 350.2f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.outW << "x" << c.outH << " scale " << c.scale);
        std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(c.outW, c.outH));
        const float w = 400 * c.scale, h = 96 * c.scale;
        r->beginFrame({0, 0, 200});
        r->drawQuad(notice.get(), rectQuad(c.centre.x - w / 2, c.centre.y - h / 2, w, h, {0, 0, 400, 96}),
                    {255, 255, 255, 255});
        r->endFrame();
        // Window rectangle of the quad; pixel centres in [x0, x1) x [y0, y1) are inside.
        const Letterbox& box = r->letterbox();
        const Vec2 tl = box.designToWindow({c.centre.x - w / 2, c.centre.y + h / 2});
        const Vec2 br = box.designToWindow({c.centre.x + w / 2, c.centre.y - h / 2});
        int wrong = 0;
        for (int y = 0; y < c.outH; ++y)
            for (int x = 0; x < c.outW; ++x) {
                const bool inside = x + 0.5f >= tl.x && x + 0.5f < br.x && y + 0.5f >= tl.y && y + 0.5f < br.y;
                const Color4B got = r->pixel(x, y);
                const bool orange = got.r == 250 && got.g == 160 && got.b == 20;
                if (inside != orange && !wrong++) ADD_FAILURE() << "pixel " << x << "," << y << " inside " << inside;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The battle's two stacked 1280 x 1750 stage pictures, scrolled: every pixel of the frame
// shows the texel under its centre, across the join of the two pictures too.
TEST_F(SoftwareRasterTest, StackedFullScreenBackgroundsMatchTheirTexturesExactly) {
    RefPtr<Texture2D> lower(Texture2D::createWithSurface(coordinateSurface(1280, 1750, 1750), "lower"));
    RefPtr<Texture2D> upper(Texture2D::createWithSurface(coordinateSurface(1280, 1750, 0), "upper"));
    // Rows count down from the upper picture's top: the upper picture holds rows 0..1749,
    // the lower one 1750..3499.
    for (float bottom : {0.0f, -500.0f, -1030.0f, -1517.25f, -1749.5f, -2780.0f}) {
        SCOPED_TRACE(::testing::Message() << "lower picture's bottom at " << bottom);
        std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(1280, 720));
        r->beginFrame();
        r->drawQuad(lower.get(), rectQuad(0, bottom, 1280, 1750, {0, 0, 1280, 1750}), {255, 255, 255, 255});
        r->drawQuad(upper.get(), rectQuad(0, bottom + 1750, 1280, 1750, {0, 0, 1280, 1750}), {255, 255, 255, 255});
        r->endFrame();
        const float top = 720 - (bottom + 3500); // window y of the upper picture's top
        int wrong = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const Color4B got = r->pixel(x, y);
                const int wantY = static_cast<int>(std::floor(y + 0.5f - top));
                if ((coordX(got) != x || coordY(got) != wantY) && !wrong++)
                    ADD_FAILURE() << "pixel " << x << "," << y << " shows texel " << coordX(got) << ","
                                  << coordY(got) << " instead of " << x << "," << wantY;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Upright pictures scaled by whole numbers: each texel becomes a k x k block.
TEST_F(SoftwareRasterTest, IntegerScaledPicturesRepeatEachTexel) {
    RefPtr<Texture2D> tex(Texture2D::createWithSurface(coordinateSurface(64, 48), "coords"));
    for (int k : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << "scale " << k);
        std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(1280, 720));
        r->beginFrame();
        // Texture rect (8, 4, 40, 30) at window (100, 200).
        r->drawQuad(tex.get(), rectQuad(100, 720 - 200 - 30.0f * k, 40.0f * k, 30.0f * k, {8, 4, 40, 30}),
                    {255, 255, 255, 255});
        r->endFrame();
        int wrong = 0;
        for (int y = 200; y < 200 + 30 * k; ++y)
            for (int x = 100; x < 100 + 40 * k; ++x) {
                const Color4B got = r->pixel(x, y);
                if ((coordX(got) != 8 + (x - 100) / k || coordY(got) != 4 + (y - 200) / k) && !wrong++)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(r->pixel(99, 210), (Color4B{0, 0, 0, 255}));
        EXPECT_EQ(r->pixel(100 + 40 * k, 210), (Color4B{0, 0, 0, 255}));
    }
}

// A sheet frame turned, scaled, mirrored or placed between pixels never shows texels of
// its neighbours in the sheet.
TEST_F(SoftwareRasterTest, FramesNeverSampleOutsideTheirRectangle) {
    SDL_Surface* s = plainSurface(64, 64, {0, 255, 0, 255}); // green all round
    engtest::fill(s, 20, 12, 16, 24, {255, 0, 0, 255});      // the red frame
    RefPtr<Texture2D> sheet(Texture2D::createWithSurface(s, "sheet"));
    const Rect frame(20, 12, 16, 24);
    // Centred on a pixel centre, a mirrored frame's inclusive edges fall on pixel centres
    // that sample its far texture edge.
    for (Vec2 centre : {Vec2(640.37f, 360.61f), Vec2(640.5f, 360.5f)})
        for (float deg : {0.0f, 30.0f, 90.0f, 180.0f, 271.0f})
            for (float scale : {1.0f, 1.7f, -2.3f, 0.6f, -1.0f, -3.0f}) {
                SCOPED_TRACE(::testing::Message() << deg << " degrees, scale " << scale << " at " << centre.x);
                std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(1280, 720));
                Quad q = turned(centre, 16 * scale, 24 * std::fabs(scale), deg);
                const Quad uv = rectQuad(0, 0, 1, 1, frame);
                for (int i = 0; i < 4; ++i) q.uv[i] = uv.uv[i];
                r->beginFrame({0, 0, 255});
                r->drawQuad(sheet.get(), q, {255, 255, 255, 255});
                r->endFrame();
                int red = 0, other = 0;
                const SDL_Surface* out = r->surface();
                for (int y = 300; y < 420; ++y)
                    for (int x = 580; x < 700; ++x) {
                        const Uint8* p = static_cast<const Uint8*>(out->pixels) + y * out->pitch + x * 4;
                        if (p[0] == 255 && p[1] == 0 && p[2] == 0) ++red;
                        else if (!(p[0] == 0 && p[1] == 0 && p[2] == 255)) ++other;
                    }
                EXPECT_GT(red, 0);
                EXPECT_EQ(other, 0);
            }
}

// The blend formulas on a target of any alpha, for runs of 1 to 9 pixels (four-pixel
// groups and single pixels give the same result).
TEST(SoftwareRasterBlendTest, BlendModesFollowTheirFormulas) {
    struct Case {
        const char* what;
        Color4B texel, colour, dst;
        bool additive;
    } cases[] = {
        {"opaque copy", {10, 200, 30, 255}, {255, 255, 255, 255}, {1, 2, 3, 0}, false},
        {"translucent texel over opaque", {200, 100, 50, 100}, {255, 255, 255, 255}, {20, 40, 250, 255}, false},
        {"tinted, faded, over translucent", {200, 100, 50, 180}, {128, 255, 64, 200}, {90, 10, 200, 60}, false},
        {"faded over transparent", {255, 255, 255, 255}, {255, 255, 255, 77}, {0, 0, 0, 0}, false},
        {"clear texel leaves the target", {50, 60, 70, 0}, {255, 255, 255, 255}, {9, 8, 7, 6}, false},
        {"additive, clamped", {200, 100, 50, 200}, {255, 255, 255, 255}, {100, 200, 250, 128}, true},
        {"additive tinted", {255, 255, 255, 255}, {0, 0, 255, 128}, {255, 0, 0, 255}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* ts = plainSurface(4, 4, c.texel);
        std::unique_ptr<raster::Image> img(raster::Image::fromSurface(ts));
        SDL_FreeSurface(ts);
        ASSERT_NE(img, nullptr);
        // dst = src * a + dst * (1 - a), dstA = a + dstA (1 - a); additive: dst = src * a + dst, dstA kept.
        const double a = c.texel.a / 255.0 * c.colour.a / 255.0;
        auto chan = [&](double s, double tint, double d) {
            const double src = s * tint / 255.0;
            return c.additive ? std::min(255.0, src * a + d) : src * a + d * (1 - a);
        };
        const double want[4] = {chan(c.texel.r, c.colour.r, c.dst.r), chan(c.texel.g, c.colour.g, c.dst.g),
                                chan(c.texel.b, c.colour.b, c.dst.b),
                                c.additive ? c.dst.a : a * 255 + c.dst.a * (1 - a)};
        for (int n = 1; n <= 9; ++n) {
            std::vector<uint32_t> px(16 * 2);
            const uint32_t dst = c.dst.r | (c.dst.g << 8) | (c.dst.b << 16) | (uint32_t(c.dst.a) << 24);
            std::fill(px.begin(), px.end(), dst);
            const raster::Target t = targetOver(px, 16, 2);
            const raster::Vertex q[4] = {{2, 1, 0, 4}, {2.0f + n, 1, 4, 4}, {2.0f + n, 0, 4, 0}, {2, 0, 0, 0}};
            raster::drawQuad(t, q, img.get(), c.colour, c.additive ? raster::Blend::Additive : raster::Blend::Normal);
            for (int x = 0; x < 16; ++x) {
                const uint32_t p = px[x];
                if (x < 2 || x >= 2 + n) {
                    EXPECT_EQ(p, dst) << "outside the quad at " << x;
                    continue;
                }
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(static_cast<double>((p >> (8 * k)) & 255), want[k], 1.01)
                        << "channel " << k << " at " << x << " of a run of " << n;
                EXPECT_EQ(p, px[2]) << "at " << x << " of a run of " << n;
            }
            EXPECT_EQ(px[16 + 3], dst); // the second row is untouched
        }
    }
}

// Solid quads blend the same way; shapes far past the target or with bad corners draw
// what is inside the clip, or nothing, and never the bars.
TEST_F(SoftwareRasterTest, HugeAndBrokenShapesStayInsideTheDesignArea) {
    std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(1024, 768)); // bars 96 high
    const float nan = std::nanf("");
    r->beginFrame({10, 20, 30});
    r->drawSolid(rectQuad(-1e7f, -1e7f, 2e7f, 2e7f), {200, 0, 0, 255});
    r->drawSolid(quadOf({nan, 0}, {100, 0}, {100, 100}, {0, 100}), {0, 255, 0, 255});
    r->drawQuad(white_.get(), turned({640, 360}, 3e6f, 2e6f, 17), {0, 0, 255, 128});
    r->drawSolid(quadOf({5, 5}, {5, 5}, {5, 5}, {5, 5}), {0, 255, 0, 255}); // a point
    r->endFrame();
    for (int y : {0, 95, 672, 767})
        for (int x : {0, 512, 1023}) EXPECT_EQ(r->pixel(x, y), (Color4B{0, 0, 0, 255})) << x << "," << y;
    for (int y : {96, 400, 671})
        for (int x : {0, 512, 1023}) EXPECT_EQ(r->pixel(x, y), (Color4B{100, 0, 128, 255})) << x << "," << y;
}

// Upright quads go the short way (rows of a rectangle); every case must give the very
// pixels the general edge walk gives: scaled, mirrored, turned frames, fractional
// corners, clipped, tinted and additive.
TEST(SoftwareRasterRectangleTest, UprightQuadsMatchTheGeneralPathExactly) {
    SDL_Surface* ts = coordinateSurface(64, 48);
    for (int y = 0; y < 48; ++y) // a translucent band and a clear corner
        for (int x = 0; x < 64; ++x) {
            auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(ts->pixels) + y * ts->pitch) + x;
            if (y >= 20 && y < 30) *p = (*p & 0x00FFFFFF) | (static_cast<Uint32>(8 + 24 * (x % 10)) << 24);
            if (x < 6 && y < 6) *p &= 0x00FFFFFF;
        }
    std::unique_ptr<raster::Image> img(raster::Image::fromSurface(ts));
    SDL_FreeSurface(ts);
    struct Case {
        const char* what;
        float x0, y0, x1, y1;   // screen corners: (x0, y0) shows texel corner (u0, v0)
        float u0, v0, u1, v1;
        bool turnedFrame;       // the texture runs across the quad (a rotated sheet frame)
        Color4B colour;
        bool additive;
    } cases[] = {
        {"unscaled on whole pixels", 10, 5, 74, 53, 0, 0, 64, 48, false, {255, 255, 255, 255}, false},
        {"unscaled at fractions", 10.3f, 5.7f, 74.3f, 53.7f, 0, 0, 64, 48, false, {255, 255, 255, 255}, false},
        {"scaled up", 3.2f, 1.1f, 150.9f, 99.4f, 2, 3, 50, 40, false, {255, 255, 255, 255}, false},
        {"scaled down", 20.5f, 8, 43.25f, 25.6f, 0, 0, 64, 48, false, {255, 255, 255, 255}, false},
        {"mirrored both ways", 90.6f, 70.2f, 26.6f, 22.2f, 0, 0, 64, 48, false, {255, 255, 255, 255}, false},
        {"turned frame", 40, 10, 88, 74, 0, 0, 64, 48, true, {255, 255, 255, 255}, false},
        {"cut by the clip", -30.5f, -12.25f, 140.5f, 150.75f, 0, 0, 64, 48, false, {255, 255, 255, 255}, false},
        {"tinted and faded", 12.4f, 9.9f, 100.1f, 61.3f, 0, 0, 64, 48, false, {200, 90, 255, 170}, false},
        {"additive", 7.5f, 3.5f, 71.5f, 51.5f, 0, 0, 64, 48, false, {255, 255, 255, 255}, true},
        {"additive tinted", 7.7f, 3.2f, 99.5f, 51.5f, 0, 0, 64, 48, false, {30, 255, 120, 200}, true},
        {"thinner than a pixel", 5.2f, 5, 5.6f, 60, 0, 0, 64, 48, false, {255, 255, 255, 255}, false},
    };
    auto draw = [&](const Case& c, bool rectanglePath) {
        std::vector<uint32_t> px(128 * 100);
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        raster::Target t = targetOver(px, 128, 100);
        t.setClip(2, 1, 120, 96);
        raster::Vertex q[4] = {{c.x0, c.y1, c.u0, c.v1}, {c.x1, c.y1, c.u1, c.v1}, {c.x1, c.y0, c.u1, c.v0},
                               {c.x0, c.y0, c.u0, c.v0}};
        if (c.turnedFrame) // the same corners, texture coordinates moved round by one
            q[0] = {c.x0, c.y1, c.u0, c.v0}, q[1] = {c.x1, c.y1, c.u0, c.v1}, q[2] = {c.x1, c.y0, c.u1, c.v1},
            q[3] = {c.x0, c.y0, c.u1, c.v0};
        raster::setRectanglePath(rectanglePath);
        raster::drawQuad(t, q, img.get(), c.colour, c.additive ? raster::Blend::Additive : raster::Blend::Normal);
        raster::drawQuad(t, q, nullptr, {40, 50, 60, 90}, raster::Blend::Normal); // solid over it
        raster::setRectanglePath(true);
        return px;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> fast = draw(c, true), general = draw(c, false);
        int differ = 0;
        for (std::size_t i = 0; i < fast.size(); ++i)
            if (fast[i] != general[i] && !differ++)
                ADD_FAILURE() << "first difference at " << i % 128 << "," << i / 128;
        EXPECT_EQ(differ, 0);
    }
}

} // namespace

// Where the processor blends eight pixels at a time, every blend mode, in both byte orders,
// must give the very pixels of the four-pixel kernels: straight runs (opaque copy and
// translucent), scaled and turned pictures, solids, spans of every length around the
// group sizes, over groups of clear, opaque and mixed texels.
TEST(SoftwareRasterWideTest, EightPixelSpansMatchFourPixelSpansExactly) {
    if (!raster::setWideVectors(true)) GTEST_SKIP() << "no eight-pixel kernels on this processor";
    srand48(18);
    auto random = [] { return static_cast<uint32_t>(lrand48()); };
    raster::Image mixed, opaque;
    mixed.w = opaque.w = 64;
    mixed.h = opaque.h = 48;
    for (int i = 0; i < 64 * 48; ++i) {
        // Alpha in runs of 0, 255 or anything, so that whole groups are clear or opaque too.
        const int run = (i / 5) % 3;
        const uint32_t a = run == 0 ? 0 : run == 1 ? 255 : random() & 255;
        mixed.texels.push_back((random() & 0x00FFFFFF) | (a << 24));
        opaque.texels.push_back(random() | 0xFF000000u);
    }
    opaque.opaque = true;
    struct Case {
        const char* what;
        const raster::Image* img;
        float x0, y0, w, h, angle; // a quad of w x h pixels at (x0, y0), turned by angle
        float u0, v0, uw, vh;
        Color4B colour;
        bool additive;
    } cases[] = {
        {"opaque copy", &opaque, 1, 1, 60, 40, 0, 0, 0, 60, 40, {255, 255, 255, 255}, false},
        {"translucent run", &mixed, 0.5f, 2, 61, 40, 0, 1, 2, 61, 40, {255, 255, 255, 255}, false},
        {"translucent scaled", &mixed, 3.3f, 1.7f, 117, 90, 0, 0, 0, 64, 48, {255, 255, 255, 255}, false},
        {"translucent turned", &mixed, 10, 8, 50, 40, 0.6f, 0, 0, 64, 48, {255, 255, 255, 255}, false},
        {"opaque turned", &opaque, 12, 6, 50, 40, -0.9f, 0, 0, 64, 48, {255, 255, 255, 255}, false},
        {"tinted and faded", &mixed, 2, 3, 64, 48, 0, 0, 0, 64, 48, {200, 90, 255, 170}, false},
        {"faded opaque", &opaque, 2, 3, 64, 48, 0, 0, 0, 64, 48, {255, 255, 255, 120}, false},
        {"additive", &mixed, 1, 1, 64, 48, 0, 0, 0, 64, 48, {255, 255, 255, 255}, true},
        {"additive tinted, turned", &mixed, 20, 10, 60, 44, 0.3f, 0, 0, 64, 48, {30, 255, 120, 200}, true},
        {"solid translucent", nullptr, 1.5f, 2.5f, 100, 50, 0, 0, 0, 0, 0, {40, 50, 60, 90}, false},
        {"solid additive, turned", nullptr, 30, 20, 70, 30, 0.4f, 0, 0, 0, 0, {90, 20, 200, 140}, true},
    };
    for (bool bgra : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bgra ? ", B G R A" : ", R G B A"));
            std::vector<uint32_t> dst(128 * 100);
            for (uint32_t& p : dst) p = random();
            // Every span length from 1 to 20 (one row each), then the whole quad.
            auto draw = [&](bool wide) {
                raster::setWideVectors(wide);
                std::vector<uint32_t> px = dst;
                raster::Target t = targetOver(px, 128, 100);
                t.bgra = bgra;
                for (int n = 1; n <= 20; ++n) {
                    const float y = 70.0f + n;
                    const raster::Vertex row[4] = {{1, y + 1, c.u0, c.v0 + 1}, {1.0f + n, y + 1, c.u0 + n, c.v0 + 1},
                                                   {1.0f + n, y, c.u0 + n, c.v0}, {1, y, c.u0, c.v0}};
                    raster::drawQuad(t, row, c.img, c.colour, c.additive ? raster::Blend::Additive : raster::Blend::Normal);
                }
                const float co = std::cos(c.angle), si = std::sin(c.angle);
                const float cx = c.x0 + c.w / 2, cy = c.y0 + c.h / 2;
                auto corner = [&](float dx, float dy, float u, float v) {
                    return raster::Vertex{cx + dx * co - dy * si, cy + dx * si + dy * co, u, v};
                };
                const raster::Vertex q[4] = {corner(-c.w / 2, c.h / 2, c.u0, c.v0 + c.vh),
                                             corner(c.w / 2, c.h / 2, c.u0 + c.uw, c.v0 + c.vh),
                                             corner(c.w / 2, -c.h / 2, c.u0 + c.uw, c.v0),
                                             corner(-c.w / 2, -c.h / 2, c.u0, c.v0)};
                raster::drawQuad(t, q, c.img, c.colour, c.additive ? raster::Blend::Additive : raster::Blend::Normal);
                return px;
            };
            const std::vector<uint32_t> narrow = draw(false), wide = draw(true);
            int differ = 0;
            for (std::size_t i = 0; i < wide.size(); ++i)
                if (wide[i] != narrow[i] && !differ++)
                    ADD_FAILURE() << "first difference at " << i % 128 << "," << i / 128 << ": " << std::hex << wide[i]
                                  << " against " << narrow[i];
            EXPECT_EQ(differ, 0);
            EXPECT_NE(narrow, dst) << "the case drew nothing";
        }
    raster::setWideVectors(true);
}
