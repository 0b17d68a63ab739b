// Game scenes drawn again by other renderers and compared with the game's own frame:
// through SDL_RenderGeometry on SDL's software renderer (the path a GPU renderer takes),
// which agrees but for edges that fall a pixel apart and cells of large pictures that
// SDL's rectangle copy moves by up to two pixels; and by the rasteriser in the byte order
// of an X11 window's surface (B, G, R, A), as the window draws without a GPU, which gives
// exactly the same pixels.
#include <memory>

#include <SDL.h>

#include "battle/GameLayer.h"
#include "engine/render/Renderer.h"
#include "screens/HelloWorld.h"
#include "screens/SelectScene.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/ReferenceImage.h"

namespace {

class SdlPathScenes : public ScreenFixture {
protected:
    void SetUp() override { startFresh(true); }
    // Draws the running scene through the SDL path and in the window's byte order, and
    // compares both with the frame the game just drew. Each renderer draws every scene,
    // over its own earlier frames.
    void compare(const std::string& name) {
        frames(1);
        if (!sdl_) sdl_.reset(eng::OffscreenRenderer::create(1280, 720, eng::OffscreenRenderer::Drawing::SdlGeometry));
        if (!window_)
            window_.reset(eng::OffscreenRenderer::create(1280, 720, eng::OffscreenRenderer::Drawing::Rasteriser,
                                                         SDL_PIXELFORMAT_BGRA32));
        ASSERT_NE(window_, nullptr);
        eng::Scene* scene = running();
        ASSERT_NE(scene, nullptr);
        for (eng::OffscreenRenderer* r : {sdl_.get(), window_.get()}) {
            r->beginFrame();
            scene->visit(*r, eng::Affine{});
            r->endFrame();
        }
        eng::OffscreenRenderer* raster = skyfront::offscreenRenderer();
        EXPECT_EQ(sdl_->quadsLastFrame(), raster->quadsLastFrame()) << name;
        EXPECT_TRUE(testsupport::compareFrames(sdl_->surface(), raster->surface(), "sdl-path-" + name, {8, 0.0015, 2}));
        EXPECT_TRUE(testsupport::compareFrames(window_->surface(), raster->surface(), "window-order-" + name, {0, 0, 0}));
    }
    void TearDown() override {
        sdl_.reset();
        window_.reset();
        ScreenFixture::TearDown();
    }
    std::unique_ptr<eng::OffscreenRenderer> sdl_, window_;
};

TEST_F(SdlPathScenes, MenusAndABattleLookTheSame) {
    frames(125);
    compare("menu-title");
    seed("nowIndex", 3);
    show(HelloWorld::scene());
    frames(10);
    compare("stage-select");
    show(SelectScene::scene());
    frames(10);
    compare("plane-select");
    seed("DaZhao_num", 2);
    FlyType = 1;
    show(GameLayer::scene());
    frames(200);
    compare("battle");
    reg().p_GameLayer->Key_1(); // a bomb: large additive pictures over the stage
    frames(15);
    compare("battle-bomb");
}

} // namespace
