// Sprites (textures, rectangles, frames, rotated frames, flips, tint), character-map
// labels and font labels, checked through the offscreen renderer where it matters.
#include <SDL_image.h>

#include <filesystem>
#include <memory>

#include "EngaTestUtil.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Labels.h"
#include "tests/support/TestTempDir.h"

using namespace eng;
using engtest::EngineTest;

namespace {

constexpr Color4B kR{255, 0, 0, 255}, kG{0, 255, 0, 255}, kB{0, 0, 255, 255}, kW{255, 255, 255, 255};

void fillRect(SDL_Surface* s, int x, int y, int w, int h, Color4B c) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
}

// 32 x 16: at (0,0) an 8 x 4 picture (top: red | green, bottom: blue | white); at (16,0)
// the same picture stored turned 90 degrees clockwise (4 x 8).
Texture2D* quarterSheet() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    fillRect(s, 0, 0, 4, 2, kR);
    fillRect(s, 4, 0, 4, 2, kG);
    fillRect(s, 0, 2, 4, 2, kB);
    fillRect(s, 4, 2, 4, 2, kW);
    fillRect(s, 16, 0, 2, 4, kB);
    fillRect(s, 18, 0, 2, 4, kR);
    fillRect(s, 16, 4, 2, 4, kW);
    fillRect(s, 18, 4, 2, 4, kG);
    return Texture2D::createWithSurface(s, "quarters");
}

class SpriteTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        r_.reset(OffscreenRenderer::create(1280, 720));
        ASSERT_TRUE(r_);
    }
    void TearDown() override {
        EngineTest::TearDown();
        r_.reset();
    }
    void render() {
        Director::instance().setRenderer(r_.get());
        frames(1);
        Director::instance().setRenderer(nullptr);
    }
    // Pixel at a design point.
    Color4B at(float x, float y) const { return r_->pixel(static_cast<int>(x), static_cast<int>(720 - y)); }
    // Colours of the four quarters of a 80 x 40 picture centred on (cx, cy): TL, TR, BL, BR.
    std::vector<Color4B> quarters(float cx, float cy) const {
        return {at(cx - 20, cy + 10), at(cx + 20, cy + 10), at(cx - 20, cy - 10), at(cx + 20, cy - 10)};
    }
    std::unique_ptr<OffscreenRenderer> r_;
};

TEST_F(SpriteTest, RotatedFrameDrawsLikeTheUprightOne) {
    Texture2D* tex = quarterSheet();
    RefPtr<SpriteFrame> uprightRef(SpriteFrame::create(tex, Rect(0, 0, 8, 4)));
    RefPtr<SpriteFrame> turnedRef(SpriteFrame::create(tex, Rect(16, 0, 8, 4), true));
    SpriteFrame* upright = uprightRef.get();
    SpriteFrame* turned = turnedRef.get();
    struct Case {
        const char* name;
        SpriteFrame* frame;
        bool flipX, flipY;
        std::vector<Color4B> want;
    };
    const Case cases[] = {
        {"upright", upright, false, false, {kR, kG, kB, kW}},
        {"rotated", turned, false, false, {kR, kG, kB, kW}},
        {"rotated flipX", turned, true, false, {kG, kR, kW, kB}},
        {"upright flipY", upright, false, true, {kB, kW, kR, kG}},
        {"rotated flipX+Y", turned, true, true, {kW, kB, kG, kR}},
    };
    for (const auto& c : cases) {
        Sprite* s = Sprite::createWithSpriteFrame(c.frame);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->getContentSize(), Size(8, 4)) << c.name;
        s->setScale(10);
        s->setPosition(400, 300);
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        scene_->addChild(s);
        render();
        auto got = quarters(400, 300);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(got[static_cast<std::size_t>(i)].r, c.want[static_cast<std::size_t>(i)].r) << c.name << " quarter " << i;
            EXPECT_EQ(got[static_cast<std::size_t>(i)].g, c.want[static_cast<std::size_t>(i)].g) << c.name << " quarter " << i;
            EXPECT_EQ(got[static_cast<std::size_t>(i)].b, c.want[static_cast<std::size_t>(i)].b) << c.name << " quarter " << i;
        }
        s->removeFromParent();
    }
}

TEST_F(SpriteTest, RotationTintOpacityAndTextureRect) {
    Texture2D* tex = quarterSheet();
    Sprite* s = Sprite::createWithTexture(tex, Rect(0, 0, 8, 4));
    s->setScale(10);
    s->setPosition(400, 300);
    s->setRotation(90); // clockwise: the top-left (red) quarter goes to the top-right
    scene_->addChild(s);
    render();
    EXPECT_EQ(at(410, 320).r, 255); // top right: red
    EXPECT_EQ(at(410, 320).g, 0);
    EXPECT_EQ(at(390, 280).b, 255); // bottom left: white
    EXPECT_EQ(at(390, 280).g, 255);
    s->setRotation(0);

    s->setColor({255, 0, 0});
    s->setOpacity(255);
    render();
    Color4B white = at(420, 290); // the white quarter tinted red
    EXPECT_EQ(white.r, 255);
    EXPECT_EQ(white.g, 0);
    s->setColor(kWhite);
    s->setOpacity(0);
    render();
    EXPECT_EQ(at(420, 290).r, 0); // fully transparent: background

    s->setOpacity(255);
    s->setTextureRect(Rect(4, 2, 4, 2)); // only the white quarter
    EXPECT_EQ(s->getContentSize(), Size(4, 2));
    render();
    EXPECT_EQ(at(400, 300).g, 255);
    EXPECT_EQ(at(400, 300).r, 255);
    EXPECT_EQ(at(400 + 25, 300).r, 0); // outside the 40 x 20 box
}

TEST_F(SpriteTest, FramesByNameAndMissingPictures) {
    Texture2D* tex = quarterSheet();
    SpriteFrame* f = SpriteFrame::create(tex, Rect(4, 0, 4, 2));
    SpriteFrameCache::instance().addSpriteFrame(f, "green.png");
    Sprite* s = Sprite::createWithSpriteFrameName("green.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getTexture(), tex);
    EXPECT_TRUE(s->isFrameDisplayed(f));
    s->setDisplayFrame(SpriteFrame::create(tex, Rect(0, 0, 8, 4)));
    EXPECT_EQ(s->getContentSize(), Size(8, 4));
    s->setDisplayFrameWithName("green.png");
    EXPECT_EQ(s->getContentSize(), Size(4, 2));
    SpriteFrame* shown = s->displayFrame();
    EXPECT_EQ(shown->getRect(), Rect(4, 0, 4, 2));

    clearLogHistory();
    EXPECT_EQ(Sprite::create("no/such-picture-enga.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no-such-frame-enga.png"), nullptr);
    EXPECT_EQ(logWarningCount() + 0, static_cast<int>(logHistory().size()));
    EXPECT_EQ(logHistory().size(), 2u); // one line each
}

TEST_F(SpriteTest, LabelAtlasDrawsCellsOfTheStrip) {
    // A strip of ten 10 x 20 cells for '0'..'9', cell i filled with grey level 20 * (i + 1).
    const std::filesystem::path dir = testsupport::freshTestDir("atlas");
    SDL_Surface* strip = SDL_CreateRGBSurfaceWithFormat(0, 100, 20, 32, SDL_PIXELFORMAT_RGBA32);
    for (int i = 0; i < 10; ++i) {
        uint8_t v = static_cast<uint8_t>(20 * (i + 1));
        fillRect(strip, i * 10, 0, 10, 20, {v, v, v, 255});
    }
    ASSERT_EQ(IMG_SavePNG(strip, (dir / "digits.png").c_str()), 0);
    SDL_FreeSurface(strip);
    std::string oldRoot = FileUtils::instance().assetRoot();
    FileUtils::instance().setAssetRoot(dir.string());

    LabelAtlas* l = LabelAtlas::create("90 3", "digits.png", 10, 20, '0');
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getContentSize(), Size(40, 20));
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0, 0));
    l->setPosition(100, 100);
    scene_->addChild(l);
    render();
    EXPECT_EQ(at(105, 110).r, 200); // '9'
    EXPECT_EQ(at(115, 110).r, 20);  // '0'
    EXPECT_EQ(at(125, 110).r, 0);   // ' ' is before '0': blank, but it still takes its cell
    EXPECT_EQ(at(135, 110).r, 80);  // '3'
    l->setString("12345");
    EXPECT_EQ(l->getContentSize(), Size(50, 20));
    EXPECT_EQ(l->getString(), "12345");

    FileUtils::instance().setAssetRoot(oldRoot);
    std::filesystem::remove_all(dir);
}

TEST_F(SpriteTest, LabelTTFRendersText) {
    FileUtils::instance().setAssetRoot(std::string(SKYFRONT_SOURCE_DIR) + "/assets");
    if (!FileUtils::instance().exists("fonts/helvetica.ttf")) GTEST_SKIP() << "no bundled font";
    LabelTTF* l = LabelTTF::create("Skyfront", "Helvetica", 40);
    ASSERT_TRUE(l);
    Size one = l->getContentSize();
    EXPECT_GT(one.width, 100);
    EXPECT_GT(one.height, 30);
    l->setString("Skyfront\nSkyfront");
    EXPECT_NEAR(l->getContentSize().width, one.width, 1);
    EXPECT_GT(l->getContentSize().height, one.height * 1.8f);
    l->setString("Sky");
    l->setPosition(640, 360);
    l->setColor({0, 255, 0});
    scene_->addChild(l);
    render();
    // Some pixel inside the text box is lit green and none red.
    int lit = 0;
    for (int x = 600; x < 680; ++x)
        for (int y = 340; y < 380; ++y) {
            Color4B c = at(static_cast<float>(x), static_cast<float>(y));
            if (c.g > 128) ++lit;
            EXPECT_EQ(c.r, 0);
        }
    EXPECT_GT(lit, 50);
    // An unknown font name falls back to the bundled one; a fixed box keeps its size.
    LabelTTF* other = LabelTTF::create("x", "NoSuchFont", 20, Size(200, 50), 0);
    EXPECT_EQ(other->getContentSize(), Size(200, 50));
    EXPECT_TRUE(other->getTexture());
}

TEST_F(SpriteTest, MotionStreakFollowsAndFades) {
    MotionStreak* m = MotionStreak::create(0.5f, 1, 15, {0, 255, 0}, "");
    scene_->addChild(m);
    for (int i = 0; i < 10; ++i) {
        m->setPosition(100.0f + 10.0f * static_cast<float>(i), 100);
        frames(1);
    }
    EXPECT_EQ(m->pointCount(), 10u);
    m->setPosition(100.5f, 100); // a new point far from the last one
    frames(40);
    EXPECT_EQ(m->pointCount(), 0u); // all older than 0.5 s
    m->setPosition(300, 300);
    m->setPosition(300.5f, 300); // shorter than the minimum segment: not kept
    EXPECT_EQ(m->pointCount(), 1u);
    m->reset();
    EXPECT_EQ(m->pointCount(), 0u);
}

} // namespace
