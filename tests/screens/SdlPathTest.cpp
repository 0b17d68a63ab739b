// Game scenes drawn twice, by the rasteriser and through SDL_RenderGeometry on SDL's
// software renderer (the path a GPU renderer takes): the two pictures agree but for
// edges that fall a pixel apart and cells of large pictures that SDL's rectangle copy
// moves by up to two pixels.
#include <memory>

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
    // Draws the running scene through the SDL path and compares it with the frame the
    // rasteriser just drew.
    void compare(const std::string& name) {
        frames(1);
        if (!sdl_) sdl_.reset(eng::OffscreenRenderer::create(1280, 720, eng::OffscreenRenderer::Drawing::SdlGeometry));
        eng::Scene* scene = running();
        ASSERT_NE(scene, nullptr);
        sdl_->beginFrame();
        scene->visit(*sdl_, eng::Affine{});
        sdl_->endFrame();
        eng::OffscreenRenderer* raster = skyfront::offscreenRenderer();
        EXPECT_EQ(sdl_->quadsLastFrame(), raster->quadsLastFrame()) << name;
        EXPECT_TRUE(testsupport::compareFrames(sdl_->surface(), raster->surface(), "sdl-path-" + name, {8, 0.0015, 2}));
    }
    void TearDown() override {
        sdl_.reset();
        ScreenFixture::TearDown();
    }
    std::unique_ptr<eng::OffscreenRenderer> sdl_;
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
