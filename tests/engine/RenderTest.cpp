// Offscreen rendering checked pixel by pixel, the letterbox and draw-call batching.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "EngbTestUtil.h"
#include "engine/assets/Texture.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "tests/support/ReferenceImage.h"

using namespace eng;

namespace {

// Axis-aligned quad over design rectangle (x, y, w, h) showing texture pixels `uv`.
Quad rectQuad(float x, float y, float w, float h, Rect uv = {}) {
    // Corners run anticlockwise from the bottom left. Design y points up but texture y points
    // down, so the lower corners take getMaxY: with kUpright the bottom left gets texel (0, 20)
    // and the top left (0, 16). Solid quads leave `uv` at its default.
    Quad q;
    q.pos[0] = {x, y};
    q.pos[1] = {x + w, y};
    q.pos[2] = {x + w, y + h};
    q.pos[3] = {x, y + h};
    q.uv[0] = {uv.getMinX(), uv.getMaxY()};
    q.uv[1] = {uv.getMaxX(), uv.getMaxY()};
    q.uv[2] = {uv.getMaxX(), uv.getMinY()};
    q.uv[3] = {uv.getMinX(), uv.getMinY()};
    return q;
}

// Window pixel of a design point on a 1280 x 720 target.
Color4B at(const OffscreenRenderer& r, float x, float y) {
    // Rows count down from the top, so design y 125 is row 595. This holds only at scale 1 without
    // bars, and y must be above 0 because y 0 would give row 720, one past the last.
    return r.pixel(static_cast<int>(x), static_cast<int>(720 - y));
}

::testing::AssertionResult near(Color4B got, Color4B want, int tol = 2) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    // Each channel is held to the tolerance by itself. The default of 2 leaves room for rounding
    // in blends, while flat colours are checked with 0.
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
}

const Rect kUpright(0, 16, 8, 4); // quarters: red | green over blue | white
// A texture rectangle, not a colour. Tinting it gives a flat area of the tint, which is how the
// tests draw coloured quads through the textured path.
const Rect kWhite(32, 0, 16, 16);
// Dark blue and not black, so cleared pixels can be told apart from black bars or from pixels that
// were not drawn.
constexpr Color4B kClear{0, 0, 64, 255};

// Gives each test its own copy of the sheet, held by sheet_. Draining the pool in SetUp drops the
// autorelease reference, so sheet_ is left as the owner and resetting it really releases the
// texture.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogQuiet(true);
        sheet_.reset(Texture2D::createWithSurface(engtest::makeSheetSurface(), "sheet"));
        AutoreleasePool::instance().drain();
    }
    RefPtr<Texture2D> sheet_;
};

// Draws five overlapping or separate quads in one frame, then samples points well inside each and
// a few units outside its edges.
TEST_F(RenderTest, SmallSceneGivesExpectedPixels) {
    std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create());
    ASSERT_NE(r, nullptr);
    r->beginFrame({kClear.r, kClear.g, kClear.b});
    // A red block at (100..200, 100..150).
    r->drawSolid(rectQuad(100, 100, 100, 50), engtest::kRed);
    // Half-transparent green (white texture tinted) overlapping its right half.
    r->drawQuad(sheet_.get(), rectQuad(150, 100, 100, 50, kWhite), {0, 255, 0, 128});
    // The upright picture, 80 x 40, turned 90 degrees clockwise about (600, 400).
    Quad turned;
    // The clockwise turn maps (x, y) to (y, -x), so the top left corner (-40, 20) lands at (20,
    // 40), the top right. Each corner keeps its own texture coordinate, which is what turns the
    // picture.
    const Vec2 c(600, 400);
    const Vec2 corners[4] = {{-40, -20}, {40, -20}, {40, 20}, {-40, 20}};
    Quad up = rectQuad(0, 0, 1, 1, kUpright);
    for (int i = 0; i < 4; ++i) {
        turned.pos[i] = c + Vec2(corners[i].y, -corners[i].x); // clockwise
        turned.uv[i] = up.uv[i];
    }
    r->drawQuad(sheet_.get(), turned, {255, 255, 255, 255});
    // Additive blue over a second red block.
    r->drawSolid(rectQuad(900, 100, 50, 50), engtest::kRed);
    // With additive blending the source is scaled by its alpha and added: blue gives 128 and the
    // red beneath stays at 255.
    r->drawQuad(sheet_.get(), rectQuad(900, 100, 50, 50, kWhite), {0, 0, 255, 128}, true);
    r->endFrame();

    // The red block and its edges.
    EXPECT_TRUE(near(at(*r, 120, 125), engtest::kRed, 0));
    EXPECT_TRUE(near(at(*r, 101, 101), engtest::kRed, 0));
    // This point and the next two lie just left of, above and below the block, where the clear
    // colour must be exact.
    EXPECT_TRUE(near(at(*r, 98, 125), kClear, 0));
    EXPECT_TRUE(near(at(*r, 120, 152), kClear, 0));
    EXPECT_TRUE(near(at(*r, 120, 98), kClear, 0));
    // Alpha 128 green over red, and over the clear colour.
    EXPECT_TRUE(near(at(*r, 175, 125), {127, 128, 0, 255}));
    // Over the clear colour, the blue of 64 keeps 127/255 of its value, about 32, and green adds
    // 128.
    EXPECT_TRUE(near(at(*r, 225, 125), {0, 128, 32, 255}));
    EXPECT_TRUE(near(at(*r, 252, 125), kClear, 0));
    // The turned picture: its top-left (red) quarter is now at the top right, and so on.
    EXPECT_TRUE(near(at(*r, 610, 420), engtest::kRed, 0));
    EXPECT_TRUE(near(at(*r, 610, 380), engtest::kGreen, 0));
    EXPECT_TRUE(near(at(*r, 590, 420), engtest::kBlue, 0));
    EXPECT_TRUE(near(at(*r, 590, 380), engtest::kOpaqueWhite, 0));
    // After the turn the picture spans x 580 to 620 and y 360 to 440, so this point and the next
    // are 5 units outside it.
    EXPECT_TRUE(near(at(*r, 600, 445), kClear, 0)); // 40 wide, 80 tall now
    EXPECT_TRUE(near(at(*r, 625, 400), kClear, 0));
    // Additive: red + half blue.
    EXPECT_TRUE(near(at(*r, 925, 125), {255, 0, 128, 255}));

    EXPECT_EQ(r->quadsLastFrame(), 5);
}

// The upright picture (80 x 40) under a linear map about a centre: every quarter must
// land where the map sends it. Covers turns, mirrors and a free angle.
TEST_F(RenderTest, OrientedPicturesLandWhereTheMapSendsThem) {
    // The four numbers form a 2 x 2 matrix by columns: (a, b) is where the local x axis goes and
    // (c, d) where the local y axis goes. The flips and the transpose reverse the winding of the
    // corners, and such quads must still be drawn.
    struct Case {
        const char* what;
        float a, b, c, d; // screen = centre + (a*x + c*y, b*x + d*y)
    } cases[] = {
        {"upright", 1, 0, 0, 1},     {"90 clockwise", 0, -1, 1, 0}, {"180", -1, 0, 0, -1},
        {"90 anticlockwise", 0, 1, -1, 0}, {"flip x", -1, 0, 0, 1},  {"flip y", 1, 0, 0, -1},
        {"transpose", 0, 1, 1, 0},   {"30 degrees", 0.8660254f, -0.5f, 0.5f, 0.8660254f},
        {"scaled 1.5 x 0.5", 1.5f, 0, 0, 0.5f},
    };
    std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create());
    ASSERT_NE(r, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Vec2 c(640, 360);
        // For "90 clockwise" the red centre (-20, 10) becomes (10, 20), which is design point
        // (650, 380).
        auto map = [&](Vec2 p) { return c + Vec2(k.a * p.x + k.c * p.y, k.b * p.x + k.d * p.y); };
        Quad q = rectQuad(0, 0, 1, 1, kUpright);
        // Same corner order as rectQuad, so the texture coordinates taken from it match corner by
        // corner.
        const Vec2 corners[4] = {{-40, -20}, {40, -20}, {40, 20}, {-40, 20}};
        for (int i = 0; i < 4; ++i) q.pos[i] = map(corners[i]);
        r->beginFrame({kClear.r, kClear.g, kClear.b});
        r->drawQuad(sheet_.get(), q, {255, 255, 255, 255});
        r->endFrame();
        // Each quarter of the 80 x 40 picture is 40 x 20, so its centre lies 20 across and 10 up
        // or down. These points are far from colour borders, which allows a tolerance of 0.
        struct { Vec2 local; Color4B want; } quarters[] = {
            {{-20, 10}, engtest::kRed}, {{20, 10}, engtest::kGreen},
            {{-20, -10}, engtest::kBlue}, {{20, -10}, engtest::kOpaqueWhite}};
        for (auto& qu : quarters) {
            Vec2 p = map(qu.local);
            EXPECT_TRUE(near(at(*r, p.x, p.y), qu.want, 0)) << "at " << p.x << "," << p.y;
        }
        // The picture ends at local y 20, so this point stays outside under all the maps,
        // including the one that halves the height.
        Vec2 outside = map({0, 30});
        EXPECT_TRUE(near(at(*r, outside.x, outside.y), kClear, 0));
    }
}

// A texture whose every pixel spells its own coordinates (x, y < 4096).
SDL_Surface* coordinateSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        // Rows are found by pitch, in bytes, because a surface may pad its rows beyond w * 4.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        // Twelve bits per coordinate: the low eight go into red for x and green for y, the high
        // four share blue. Texel (1600, 700) becomes red 64, green 188 and blue 98, that is 6 * 16
        // + 2.
        for (int x = 0; x < w; ++x)
            row[x] = SDL_MapRGBA(s->format, static_cast<Uint8>(x & 255), static_cast<Uint8>(y & 255),
                                 static_cast<Uint8>(((x >> 8) << 4) | (y >> 8)), 255);
    }
    return s;
}

// Big pictures (backgrounds, whole sheets) turned, scaled and reaching past the design
// area: every drawn pixel must show the texel the transform puts there. SDL's software
// triangle filler overflows on large triangles, so this also guards the renderer's
// splitting of big quads.
TEST_F(RenderTest, LargeTexturesSampleTheRightTexels) {
    // tw x th is the whole texture, uv the part shown and outW x outH the target. The angle is in
    // degrees clockwise, and a negative scale mirrors the picture left to right.
    struct Case {
        const char* what;
        int tw, th;
        Rect uv;
        int outW, outH;
        float angle, scale;
        Vec2 centre;
    } cases[] = {
        {"full-screen background", 1280, 720, {0, 0, 1280, 720}, 1280, 720, 0, 1, {640, 360}},
        {"background, 1024 x 768 window", 1280, 720, {0, 0, 1280, 720}, 1024, 768, 0, 1, {640, 360}},
        {"background turned 30 degrees, past the edges", 1280, 720, {0, 0, 1280, 720}, 1280, 720, 30, 1.2f, {640, 360}},
        {"far corner of a big sheet, doubled", 2048, 2048, {1536, 1600, 512, 448}, 1920, 1080, 0, 2, {600, 400}},
        {"big sheet frame doubled, inside", 2048, 2048, {1536, 1600, 256, 224}, 1920, 1080, 0, 2, {600, 360}},
        {"big sheet frame turned 90 degrees", 2048, 2048, {1000, 1200, 700, 480}, 1280, 720, 90, 1, {640, 360}},
        {"mirrored", 1280, 720, {0, 0, 1280, 720}, 1280, 720, 0, -1, {640, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Texture2D> tex(Texture2D::createWithSurface(coordinateSurface(c.tw, c.th), "coords"));
        std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(c.outW, c.outH));
        ASSERT_NE(r, nullptr);
        // The sign of the scale only means mirroring, so sizes use its absolute value.
        const float w = c.uv.size.width * std::fabs(c.scale), h = c.uv.size.height * std::fabs(c.scale);
        const float rad = degreesToRadians(c.angle), cs = std::cos(rad), sn = std::sin(rad);
        const float mirror = c.scale < 0 ? -1.0f : 1.0f;
        auto toDesign = [&](Vec2 l) { l.x *= mirror; return c.centre + Vec2(l.x * cs + l.y * sn, -l.x * sn + l.y * cs); };
        // The exact inverse of toDesign, with the steps in reverse order: turn back first, then
        // mirror. A change to one must be matched in the other, or the expected texels are wrong.
        auto toLocal = [&](Vec2 d) {
            Vec2 p = d - c.centre;
            return Vec2((p.x * cs - p.y * sn) * mirror, p.x * sn + p.y * cs);
        };
        Quad q;
        const Vec2 corners[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
        const Vec2 uvs[4] = {{c.uv.getMinX(), c.uv.getMaxY()}, {c.uv.getMaxX(), c.uv.getMaxY()},
                             {c.uv.getMaxX(), c.uv.getMinY()}, {c.uv.getMinX(), c.uv.getMinY()}};
        for (int i = 0; i < 4; ++i) {
            q.pos[i] = toDesign(corners[i]);
            q.uv[i] = uvs[i];
        }
        r->beginFrame();
        r->drawQuad(tex.get(), q, {255, 255, 255, 255});
        r->endFrame();
        const Letterbox& box = r->letterbox();
        const float k = std::fabs(c.scale) * box.scale;   // window pixels per texel
        // At a scale of 1.2 in a 1280 x 720 window k is 1.2 and the tolerance 3.25 texels. Doubled
        // at 1920 x 1080, k is 3 and the tolerance 2.5.
        const float tol = 1.5f / k + 2; // the software triangle filler is good to about 2 texels
        int checked = 0, wrong = 0;
        std::string firstWrong;
        // Every seventh pixel each way keeps the test quick and still visits 183 x 103 points of a
        // 1280 x 720 frame.
        for (int py = 0; py < c.outH; py += 7)
            for (int px = 0; px < c.outW; px += 7) {
                // Samples the middle of the pixel, which is where its colour is decided.
                Vec2 d = box.windowToDesign(px + 0.5f, py + 0.5f);
                // Leaves out the letterbox bars and a 2-unit margin along the design edge.
                if (d.x < 2 || d.x > 1278 || d.y < 2 || d.y > 718) continue;
                Vec2 l = toLocal(d);
                // Leaves out points off the quad or within 2 units of its edge, where the clear
                // colour may show instead of a texel.
                if (std::fabs(l.x) > w / 2 - 2 || std::fabs(l.y) > h / 2 - 2) continue;
                const float u = c.uv.getMinX() + (l.x + w / 2) / std::fabs(c.scale);
                // Local y points up and texture v down, so v is measured from the quad's top edge.
                const float v = c.uv.getMinY() + (h / 2 - l.y) / std::fabs(c.scale);
                Color4B got = r->pixel(px, py);
                // Undoes the packing of coordinateSurface: 64, 188 and 98 give back (1600, 700).
                const int gx = got.r | ((got.b >> 4) << 8), gy = got.g | ((got.b & 15) << 8);
                ++checked;
                if (std::fabs(static_cast<float>(gx) - u) > tol || std::fabs(static_cast<float>(gy) - v) > tol) {
                    // Keeps the details of the first mismatch only; the rest are just counted.
                    if (!wrong++)
                        firstWrong = "window (" + std::to_string(px) + "," + std::to_string(py) + ") shows texel (" +
                                     std::to_string(gx) + "," + std::to_string(gy) + ") instead of (" +
                                     std::to_string(u) + "," + std::to_string(v) + ")";
                }
            }
        // Without this, a mapping that skipped nearly every point would pass with nothing
        // compared.
        EXPECT_GT(checked, 1000);
        EXPECT_EQ(wrong, 0) << firstWrong;
    }
}

TEST_F(RenderTest, ScreenshotRoundTrips) {
    engtest::ScratchDir dir;
    std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(64, 36));
    ASSERT_NE(r, nullptr);
    r->beginFrame({0, 0, 0});
    // The target is a twentieth of the design size, so this fills columns 0 to 31 and rows 18 to
    // 35. The checks below read one pixel inside it, one above and one to its right.
    r->drawSolid(rectQuad(0, 0, 640, 360), engtest::kGreen); // lower-left quarter of the design area
    r->endFrame();
    ASSERT_TRUE(r->savePNG(dir.file("shot.png")));
    SDL_Surface* s = IMG_Load(dir.file("shot.png").c_str());
    ASSERT_NE(s, nullptr);
    // The PNG loader chooses the pixel format from the file, so the surface is converted before px
    // reads four bytes per pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    auto px = [&](int x, int y) {
        Uint32 v;
        SDL_memcpy(&v, static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4, 4);
        Color4B c;
        SDL_GetRGBA(v, rgba->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    };
    EXPECT_EQ(rgba->w, 64);
    EXPECT_TRUE(near(px(10, 30), engtest::kGreen, 0));
    EXPECT_TRUE(near(px(10, 5), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(near(px(50, 30), {0, 0, 0, 255}, 0));
    SDL_FreeSurface(rgba);
    // A path whose folder does not exist must be reported as a failure.
    EXPECT_FALSE(r->savePNG(dir.file("no/such/folder/shot.png")));
}

TEST(LetterboxTest, ShowAllMapping) {
    // The scale is the smaller of w / 1280 and h / 720, and the space left over is split evenly
    // into two bars. For 1000 x 1000 the scale is 0.78125, the picture is 562.5 high and each bar
    // 218.75. For 2560 x 1080 the height decides: 1920 wide, with bars of 320.
    struct Case {
        int w, h;
        float scale, offX, offY;
    } cases[] = {
        {1920, 1080, 1.5f, 0, 0},
        {1024, 768, 0.8f, 0, 96},
        {1280, 720, 1, 0, 0},
        {1000, 1000, 1000.0f / 1280, 0, (1000 - 562.5f) / 2},
        {2560, 1080, 1.5f, 320, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        Letterbox b = Letterbox::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(b.scale, c.scale);
        EXPECT_FLOAT_EQ(b.offsetX, c.offX);
        EXPECT_FLOAT_EQ(b.offsetY, c.offY);
        // Window corners of the design area -> design corners (origin bottom left).
        Vec2 tl = b.windowToDesign(c.offX, c.offY);
        EXPECT_NEAR(tl.x, 0, 1e-3);
        EXPECT_NEAR(tl.y, 720, 1e-3);
        Vec2 br = b.windowToDesign(c.w - c.offX, c.h - c.offY);
        EXPECT_NEAR(br.x, 1280, 1e-3);
        EXPECT_NEAR(br.y, 0, 1e-3);
        Vec2 mid = b.windowToDesign(c.w / 2.0f, c.h / 2.0f);
        EXPECT_NEAR(mid.x, 640, 1e-3);
        EXPECT_NEAR(mid.y, 360, 1e-3);
        Vec2 p(123, 456);
        // The two mappings must undo each other, or touches would drift away from what is drawn.
        Vec2 back = b.windowToDesign(b.designToWindow(p).x, b.designToWindow(p).y);
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    // 1920 x 1080: a touch at window (300, 900) is design (200, 120).
    Vec2 t = Letterbox::fit(1920, 1080).windowToDesign(300, 900);
    // With scale 1.5 and no bars, x is 300 / 1.5 and y is 720 - 900 / 1.5.
    EXPECT_FLOAT_EQ(t.x, 200);
    EXPECT_FLOAT_EQ(t.y, 120);
    // 1024 x 768: the top bar maps above the design area.
    EXPECT_GT(Letterbox::fit(1024, 768).windowToDesign(512, 10).y, 720);
    // A minimised window (0 x 0) must not divide by zero.
    Letterbox z = Letterbox::fit(0, 0);
    // An empty window falls back to scale 1, so windowToDesign can still divide by it.
    EXPECT_EQ(z.scale, 1);
}

// At scale 0.8 the design area is 576 rows high, with 96-row bars above and below. The red block
// reaches 200 units, or 160 rows, below the design area, so without clipping it would cover the
// whole bottom bar. Columns 0 and 1023 are checked because there are no side bars.
TEST_F(RenderTest, BarsStayBlackOnA1024x768Window) {
    std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(1024, 768));
    ASSERT_NE(r, nullptr);
    r->beginFrame({10, 20, 30});
    // Reaches below the design area into where the bottom bar is.
    r->drawSolid(rectQuad(0, -200, 1280, 250), engtest::kRed);
    r->endFrame();
    const Color4B bar{0, 0, 0, 255};
    EXPECT_TRUE(near(r->pixel(512, 40), bar, 0));             // top bar (rows 0..95)
    EXPECT_TRUE(near(r->pixel(512, 200), {10, 20, 30, 255}, 0)); // design area
    // Row 652 is 20 rows above the bottom of the design area, and 20 / 0.8 is 25 units.
    EXPECT_TRUE(near(r->pixel(512, 96 + 576 - 20), engtest::kRed, 0)); // design y 25
    EXPECT_TRUE(near(r->pixel(512, 720), bar, 0));            // bottom bar stays black
    EXPECT_TRUE(near(r->pixel(0, 300), {10, 20, 30, 255}, 0));
    EXPECT_TRUE(near(r->pixel(1023, 300), {10, 20, 30, 255}, 0));
}

// The design area is cleared only where no opaque picture covers whole rows, and a
// renderer's earlier frame never shows through: a renderer that drew a busy frame first
// draws what a fresh one draws after filling the design area with the clear colour
// itself, in both byte orders, letterboxed or not.
TEST_F(RenderTest, EveryRowNoOpaquePictureCoversIsCleared) {
    // Full alpha in every pixel and the full design width: only such a picture, drawn untinted and
    // without additive blending, can stand in for clearing the rows it covers.
    SDL_Surface* opaque = SDL_CreateRGBSurfaceWithFormat(0, 1280, 400, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(opaque, nullptr, SDL_MapRGBA(opaque->format, 200, 120, 40, 255));
    RefPtr<Texture2D> band(Texture2D::createWithSurface(opaque, "band"));
    AutoreleasePool::instance().drain();
    const Rect whole(0, 0, 1280, 400);
    constexpr Color3B kClear3{0, 0, 64};
    const Color4B plain{255, 255, 255, 255};
    // Each case is drawn on both renderers by the same function, so it must not depend on anything
    // left over from an earlier call.
    struct Case {
        const char* what;
        std::function<void(Renderer&)> draw;
    } cases[] = {
        {"nothing drawn", [](Renderer&) {}},
        {"lone sprites between pixel rows: tinted, faded, additive",
         [&](Renderer& r) {
             // Fractional positions put the sprite's edges inside pixel rows, and the faded tint
             // lets the background show through, so both depend on a correct clear.
             r.drawQuad(sheet_.get(), rectQuad(300.5f, 100.4f, 80, 40, kUpright), {255, 120, 40, 160});
             r.drawQuad(sheet_.get(), rectQuad(500.5f, 300.6f, 80, 41, kUpright), {40, 200, 255, 255}, true);
         }},
        {"two bands cover everything, a sprite on top",
         [&](Renderer& r) {
             // Together the bands reach y 800, past the top at 720, so no design row is left
             // uncovered.
             r.drawQuad(band.get(), rectQuad(0, 0, 1280, 400, whole), plain);
             r.drawQuad(band.get(), rectQuad(0, 400, 1280, 400, whole), plain);
             r.drawQuad(sheet_.get(), rectQuad(600, 300, 80, 40, kUpright), plain);
         }},
        {"a band between pixel rows, a sprite across its edge",
         [&](Renderer& r) {
             // The band runs from 200.3 to 600.3 and covers its edge rows only in part. The sprite
             // from 180 to 220 blends across the lower edge, where a row wrongly taken as covered
             // would show.
             r.drawQuad(band.get(), rectQuad(0, 200.3f, 1280, 400, whole), plain);
             r.drawQuad(sheet_.get(), rectQuad(300, 180, 80, 40, kUpright), {255, 255, 255, 160});
         }},
        {"a sprite first, then a band over it",
         [&](Renderer& r) {
             // The band from 50 to 450 hides the sprite completely, but the rows below and above
             // the band still have to be cleared.
             r.drawQuad(sheet_.get(), rectQuad(300, 100, 80, 40, kUpright), plain);
             r.drawQuad(band.get(), rectQuad(0, 50, 1280, 400, whole), plain);
         }},
        {"covering quads that do not count: narrower, tinted, additive, translucent solid",
         [&](Renderer& r) {
             // Starting at x 1 leaves the first design column open, so these rows cannot skip the
             // clear.
             r.drawQuad(band.get(), rectQuad(1, 0, 1279, 400, whole), plain);
             r.drawQuad(band.get(), rectQuad(0, 400, 1280, 100, whole), {255, 200, 255, 255});
             r.drawQuad(band.get(), rectQuad(0, 500, 1280, 100, whole), plain, true);
             r.drawSolid(rectQuad(0, 600, 1280, 120), {0, 255, 0, 100});
         }},
        {"an opaque solid over all, a turned sprite",
         [&](Renderer& r) {
             // Reaches 10 units past the design area on all sides, so the whole area is covered by
             // a solid and not by a texture.
             r.drawSolid(rectQuad(-10, -10, 1300, 740), engtest::kRed);
             Quad q = rectQuad(640, 360, 100, 60, kUpright);
             // A quarter turn clockwise about (640, 360): the corner (740, 360) goes to (640,
             // 260). Both new coordinates are worked out from the old p before it is assigned.
             for (Vec2& p : q.pos) p = {640 + (p.y - 360), 360 - (p.x - 640)};
             r.drawQuad(sheet_.get(), q, plain);
         }},
    };
    for (uint32_t format : {uint32_t(SDL_PIXELFORMAT_RGBA32), uint32_t(SDL_PIXELFORMAT_BGRA32)})
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
            std::unique_ptr<OffscreenRenderer> used(OffscreenRenderer::create(w, h, OffscreenRenderer::Drawing::Rasteriser, format));
            ASSERT_NE(used, nullptr);
            for (const Case& c : cases) {
                // Fills the frame with cyan and magenta, colours far from the dark blue clear, so
                // a row left uncleared in the next frame stands out. The same renderer goes
                // through all the cases.
                used->beginFrame({0, 255, 255});
                used->drawSolid(rectQuad(0, 0, 1280, 720), {255, 0, 255, 255});
                for (int i = 0; i < 40; ++i)
                    used->drawQuad(sheet_.get(), rectQuad(i * 31.0f, i * 17.0f, 200, 90, kWhite), {255, 0, 255, 255}, i % 2);
                used->endFrame();
                std::unique_ptr<OffscreenRenderer> fresh(OffscreenRenderer::create(w, h));
                for (OffscreenRenderer* r : {used.get(), fresh.get()}) {
                    r->beginFrame(kClear3);
                    // The fresh renderer paints the background as an ordinary quad, so its result
                    // does not rely on which rows the clear skips.
                    if (r == fresh.get()) r->drawSolid(rectQuad(0, 0, 1280, 720), {kClear3.r, kClear3.g, kClear3.b, 255});
                    c.draw(*r);
                    r->endFrame();
                }
                EXPECT_TRUE(testsupport::compareFrames(used->surface(), fresh->surface(), "cleared-rows", {0, 0, 0}))
                    << c.what << ", " << SDL_GetPixelFormatName(format) << " " << w << "x" << h;
            }
        }
}

// Counts draw calls against quads. Consecutive quads join one call while texture and blend mode
// stay the same, and drawing order is kept, so a change in either starts a new call even if the
// same texture comes back later.
TEST_F(RenderTest, QuadsSharingTextureAndBlendGoOutInOneCall) {
    // Same pixels as sheet_ but a separate texture object, which is enough to split a batch.
    RefPtr<Texture2D> other(Texture2D::createWithSurface(engtest::makeSheetSurface(), "other"));
    std::unique_ptr<OffscreenRenderer> r(OffscreenRenderer::create(320, 180));
    ASSERT_NE(r, nullptr);
    const Color4B w{255, 255, 255, 255};
    struct Case {
        const char* what;
        std::function<void(int)> draw;
        int quads, calls;
    } cases[] = {
        {"one texture", [&](int) { r->drawQuad(sheet_.get(), rectQuad(10, 10, 8, 8, kWhite), w); }, 100, 1},
        {"two textures alternating",
         [&](int i) { r->drawQuad(i % 2 ? other.get() : sheet_.get(), rectQuad(10, 10, 8, 8, kWhite), w); }, 100,
         100},
        {"blend alternating", [&](int i) { r->drawQuad(sheet_.get(), rectQuad(10, 10, 8, 8, kWhite), w, i % 2); },
         100, 100},
        {"solid", [&](int) { r->drawSolid(rectQuad(10, 10, 8, 8), w); }, 50, 1},
        {"runs of ten", [&](int i) { r->drawQuad((i / 10) % 2 ? other.get() : sheet_.get(), rectQuad(1, 1, 2, 2, kWhite), w); },
         100, 10},
        {"texture, solid, texture",
         [&](int i) {
             // Quads 0 and 3 are textured and 1 and 2 solid. The solids share one call, and the
             // last quad cannot join the first, which makes three.
             if (i == 1 || i == 2) r->drawSolid(rectQuad(1, 1, 2, 2), w);
             else r->drawQuad(sheet_.get(), rectQuad(1, 1, 2, 2, kWhite), w);
         },
         4, 3},
        {"nothing", [&](int) {}, 0, 0},
    };
    for (const Case& c : cases) {
        r->beginFrame();
        // The empty case also calls its function once, and that function draws nothing.
        for (int i = 0; i < (c.quads ? c.quads : 1); ++i) c.draw(i);
        r->endFrame();
        EXPECT_EQ(r->quadsLastFrame(), c.quads) << c.what;
        EXPECT_EQ(r->drawCallsLastFrame(), c.calls) << c.what;
    }
}

// Renderers alive side by side each keep their own upload, textures outlive renderers and
// renderers outlive textures, and drawing never changes the decoded pixels.
TEST_F(RenderTest, EachRendererKeepsItsOwnUploadAndLeavesThePixelsAsDecoded) {
    // Faint and clear texels whose colour a premultiply in place (or its undoing) would lose.
    engtest::fill(sheet_->surface(), 48, 16, 2, 2, {200, 100, 50, 8});
    // Premultiplying (200, 100, 50, 8) would turn the red into 6, and dividing back gives about
    // 191, not 200. At alpha 0 the colour would be lost entirely.
    engtest::fill(sheet_->surface(), 50, 16, 2, 2, {90, 80, 70, 0});
    const SDL_Surface* px = sheet_->surface();
    // Copies whole rows with their padding. The length is given because the pixels contain zero
    // bytes.
    const std::string decoded(static_cast<const char*>(px->pixels), static_cast<std::size_t>(px->pitch * px->h));
    // The second quad shows the faint and clear texels enlarged ten times, so they really pass
    // through the drawing code.
    auto draw = [&](OffscreenRenderer& r) {
        r.beginFrame();
        r.drawQuad(sheet_.get(), rectQuad(0, 0, 80, 40, kUpright), {255, 255, 255, 255});
        r.drawQuad(sheet_.get(), rectQuad(100, 0, 40, 20, Rect(48, 16, 4, 2)), {255, 255, 255, 255});
        r.endFrame();
    };
    std::unique_ptr<OffscreenRenderer> b(OffscreenRenderer::create(1280, 720));
    {
        std::unique_ptr<OffscreenRenderer> a(OffscreenRenderer::create(1280, 720));
        draw(*a);
        draw(*b);
        // Draws with the first renderer again after the other has used the same texture; neither
        // may take over or drop the other's upload.
        draw(*a);
        // Two frames with one texture still hold a single upload, so it is reused and not made
        // anew each frame.
        EXPECT_EQ(a->uploadsHeld(), 1u);
        EXPECT_TRUE(near(at(*a, 10, 30), engtest::kRed, 0));
    } // a goes before the texture
    EXPECT_EQ(b->uploadsHeld(), 1u);
    // Destroying the other renderer must leave this one's upload in place.
    draw(*b);
    EXPECT_TRUE(near(at(*b, 10, 30), engtest::kRed, 0));
    EXPECT_TRUE(near(at(*b, 70, 10), engtest::kOpaqueWhite, 0));
    EXPECT_EQ(std::string(static_cast<const char*>(px->pixels), decoded.size()), decoded)
        << "drawing changed the decoded pixels";
    // A texture released while its renderer lives frees its upload there.
    sheet_.reset();
    // This relies on sheet_ having held the last reference, thanks to the drain in SetUp.
    EXPECT_EQ(b->uploadsHeld(), 0u);
    // One more frame shows that the renderer keeps working once a texture it had drawn is gone.
    b->beginFrame();
    b->endFrame();
}

} // namespace

namespace {

// The window backend on SDL's dummy video driver (no display needed).
TEST(WindowRendererTest, DrawsAndPresentsWithTheWindowsLetterbox) {
    setLogQuiet(true);
    // SDL picks the driver when video starts, so this comes before the init. A driver already set
    // in the environment is left as it is.
    if (!std::getenv("SDL_VIDEODRIVER")) ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("test", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    {
        // The inner scope ends the renderer and the texture before the window is destroyed and
        // video is shut down.
        std::unique_ptr<WindowRenderer> r(WindowRenderer::create(w));
        ASSERT_NE(r, nullptr);
        EXPECT_FLOAT_EQ(r->letterbox().scale, 0.8f);
        EXPECT_FLOAT_EQ(r->letterbox().offsetY, 96);
        RefPtr<Texture2D> t(Texture2D::createWithSurface(engtest::makeSheetSurface(), "sheet"));
        for (int frame = 0; frame < 2; ++frame) {
            r->beginFrame({0, 0, 64});
            r->drawQuad(t.get(), rectQuad(100, 100, 80, 40, kUpright), {255, 255, 255, 255});
            r->drawSolid(rectQuad(300, 100, 50, 50), engtest::kRed);
            r->endFrame();
        }
        // Counts the last frame only, not the four calls of both frames. The texture and the solid
        // cannot share a call.
        EXPECT_EQ(r->drawCallsLastFrame(), 2);
        r->resize(1920, 1080);
        // The letterbox follows the size passed to resize, 1920 / 1280, although the window has
        // not changed yet.
        EXPECT_FLOAT_EQ(r->letterbox().scale, 1.5f);
        // The window itself changes size: the next frame follows it.
        SDL_SetWindowSize(w, 1280, 1024);
        r->beginFrame();
        r->endFrame();
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(r->sdl(), &ow, &oh);
        // Compared with the size SDL reports, since the driver decides what the window really
        // becomes. Dividing the width by 1280 is right only while the width is the limiting side,
        // as it is at 1280 x 1024.
        EXPECT_FLOAT_EQ(r->letterbox().scale, static_cast<float>(ow) / 1280) << ow << "x" << oh;
    }
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // A null window gives no renderer, and the caller gets null to check.
    EXPECT_EQ(WindowRenderer::create(nullptr), nullptr);
}

} // namespace
