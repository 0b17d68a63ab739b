// Reduced flashing: a sprite whose colour jumps between red and its own colour on
// successive frames (the hit pattern under sustained fire) is drawn as a steady tint,
// while a single hit still shows. Measured on rendered pixels at the sprite's centre.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "EngbTestUtil.h"
#include "engine/assets/Texture.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"

using namespace eng;

namespace {

class ReducedFlashing : public ::testing::Test {
protected:
    void SetUp() override {
        setLogQuiet(true);
        sheet_.reset(Texture2D::createWithSurface(engtest::makeSheetSurface(), "sheet"));
        renderer_.reset(OffscreenRenderer::create(64, 36));
        ASSERT_NE(renderer_, nullptr);
        AutoreleasePool::instance().drain();
    }
    void TearDown() override { Sprite::setReducedFlashing(false); }

    // A white 16 x 16 sprite over grey, coloured per frame by `redOn(frame)`; returns the
    // centre pixel of every frame.
    template <class F>
    std::vector<Color4B> play(int frames, F redOn) {
        RefPtr<Sprite> s(Sprite::createWithTexture(sheet_.get(), Rect(32, 0, 16, 16)));
        s->setPosition(640, 360);
        s->setScale(20);
        std::vector<Color4B> centre;
        for (int f = 0; f < frames; ++f) {
            s->setColor(redOn(f) ? Color3B{255, 0, 0} : kWhite);
            renderer_->beginFrame({90, 90, 90});
            s->visit(*renderer_, Affine());
            renderer_->endFrame();
            centre.push_back(renderer_->pixel(32, 18));
        }
        return centre;
    }
    // Frame-to-frame changes of more than 20 % of full scale in any channel.
    static int flashes(const std::vector<Color4B>& px) {
        int n = 0;
        for (std::size_t i = 1; i < px.size(); ++i) {
            const int d = std::max({std::abs(px[i].r - px[i - 1].r), std::abs(px[i].g - px[i - 1].g),
                                    std::abs(px[i].b - px[i - 1].b)});
            n += d > 51;
        }
        return n;
    }
    RefPtr<Texture2D> sheet_;
    std::unique_ptr<OffscreenRenderer> renderer_;
};

TEST_F(ReducedFlashing, HitsUnderSustainedFireShowAsASteadyTintInsteadOfFlashes) {
    auto sustained = [](int f) { return f % 2 == 0; };
    EXPECT_EQ(flashes(play(60, sustained)), 59); // off (the default): a flash every frame
    Sprite::setReducedFlashing(true);
    const std::vector<Color4B> steady = play(60, sustained);
    EXPECT_EQ(flashes(steady), 0);
    // Still plainly red-tinted: green well below white.
    EXPECT_EQ(steady.back().r, 255);
    EXPECT_LT(steady.back().g, 128);
}

TEST_F(ReducedFlashing, ASingleHitStillShowsAndFadesBack) {
    Sprite::setReducedFlashing(true);
    const std::vector<Color4B> px = play(70, [](int f) { return f == 5; });
    EXPECT_EQ(px[4].g, 255);
    EXPECT_LT(px[5].g, 230); // visible on the frame of the hit
    EXPECT_EQ(flashes(px), 0);
    EXPECT_EQ(px.back().g, 255); // back to its own colour within a second
}

} // namespace
