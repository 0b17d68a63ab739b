// Offscreen pictures of every progression panel, compared with the references in
// docs/screens/ (named after each screen class; scripts/refresh-references rewrites them).
#include "ProgressionFixture.h"

#include "battle/GameLayer.h"
#include "engine/render/Renderer.h"
#include "progression/FanPaiLayer.h"
#include "progression/LevelupLayer.h"
#include "progression/MeiRiJiangLi.h"
#include "progression/VIPLayer.h"
#include "progression/WinOrLoseLayer.h"
#include "screens/HelloWorld.h"
#include "screens/SelectScene.h"
#include "tests/support/CapHeight.h"
#include "tests/support/ReferenceImage.h"

// Each test brings a screen to a repeatable state with stored values, key presses and frame
// counts, and takes its pictures along the way. Changing a count or a key can change the picture
// and so call for a new reference.
class ProgressionShots : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        // Pictures and pixel reads need an offscreen renderer and use it unchecked, so the game is
        // started again with start(true) and the ASSERT ends the test if there is none.
        skyfront::stopGame();
        start(true);
        ASSERT_NE(skyfront::offscreenRenderer(), nullptr);
    }
    void shot(const std::string& name) {
        // Draws what the last key press left behind; it also counts as a frame, so frames(30) and
        // a shot show the 31st.
        frames(1);
        EXPECT_TRUE(testsupport::matchesDocsPicture(skyfront::offscreenRenderer()->surface(), "screens", name));
    }
    // Sum of the colour channels at a design point (origin bottom left).
    static int brightness(float x, float y) {
        // Pixel rows count from the top: design y 425 reads row 720 - 425 = 295.
        const eng::Color4B c = skyfront::offscreenRenderer()->pixel(static_cast<int>(x), static_cast<int>(720 - y));
        return c.r + c.g + c.b;
    }
};

TEST_F(ProgressionShots, Upgrades) {
    put(skey::jinbi_num, 12345);
    put(skey::HL_LV, 3);
    put(skey::HJ_LV, 1);
    put(skey::XL_LV, 5);
    LEVEL = 5;
    show(LevelupLayer::scene());
    press(HostKey::Down2);
    frames(30);
    shot("LevelupLayer");
    EXPECT_GT(brightness(896, 425), 0); // the arrow on row 2
    // Row name, UPGRADE and MAX read from the sofa: capitals of 20 px or more.
    for (const testsupport::TextBox& t : {testsupport::TextBox{130, 150, 330, 185}, testsupport::TextBox{935, 146, 1098, 182},
                                          testsupport::TextBox{935, 488, 1098, 528, 120}})
        EXPECT_GE(testsupport::capHeight(*skyfront::offscreenRenderer(), t), 20) << "line at (" << t.x0 << ", " << t.y0 << ")";
    // From row 2 the first Up reaches row 1 and the second wraps round to the next button.
    press(HostKey::Up2);
    press(HostKey::Up2);
    frames(30);
    shot("LevelupLayer_next");
}

TEST_F(ProgressionShots, Result) {
    show(GameLayer::scene());
    frames(100);
    GameLayer* battle = runningLayer<GameLayer>();
    ASSERT_NE(battle, nullptr);
    // Setting the ratio and calling PL_SW() directly saves fighting the battle to its end.
    battle->killRatio = 37.9f;
    battle->PL_SW();
    frames(60);
    shot("WinOrLoseLayer");
}

TEST_F(ProgressionShots, CardFlip) {
    show(FanPaiLayer::scene());
    press(HostKey::Right2);
    press(HostKey::Right2);
    frames(30);
    shot("FanPaiLayer_choose");
    // Seeded right before Enter, so random numbers drawn by earlier frames cannot change the
    // prize.
    eng::seedRandom(7);
    press(HostKey::Enter);
    frames(80);
    shot("FanPaiLayer_prize");
    frames(250);
    shot("FanPaiLayer_revealed");
}

TEST_F(ProgressionShots, DailyReward) {
    eng::setFixedDate({2026, 5, 3});
    put(skey::year, 2026);
    put(skey::month, 5);
    // The day before the fixed date, so the picture does not depend on the clock.
    put(skey::day, 2);
    put(skey::continue_, 2);
    show(HelloWorld::scene());
    running()->addChild(MeiRiJiangLi::create(), 100, 1);
    frames(30);
    shot("MeiRiJiangLi");
    press(HostKey::Enter);
    frames(30);
    shot("MeiRiJiangLi_claimed");
}

TEST_F(ProgressionShots, Vip) {
    show(SelectScene::scene());
    press(HostKey::Enter);
    press(HostKey::Enter);
    frames(30);
    shot("VIPLayer");
    press(HostKey::Enter); // not enough coins
    frames(60);
    shot("VIPLayer_shortage");
}
