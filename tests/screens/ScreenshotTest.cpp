// Offscreen pictures of every front-end screen and panel, in the states a remote player
// sees them, compared with the references in docs/screens/ (scripts/refresh-references
// rewrites them after an intended change).
#include "battle/GameLayer.h"
#include "engine/render/Renderer.h"
#include "screens/HelloWorld.h"
#include "screens/SelectScene.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/ReferenceImage.h"

namespace {

class ScreenshotTest : public ScreenFixture {
protected:
    void SetUp() override { startFresh(true); }
    void shot(const std::string& name) {
        frames(1);
        eng::OffscreenRenderer* r = skyfront::offscreenRenderer();
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(testsupport::matchesDocsPicture(r->surface(), "screens", name));
    }
};

TEST_F(ScreenshotTest, MainMenuAndItsPanels) {
    frames(125);
    ASSERT_EQ(jiemianID, screenid::mainMenu);
    shot("MenuLayer_title");
    enter();
    frames(10);
    shot("MenuLayer");
    left();
    enter();
    shot("HelpLayer");
    enter();
    frames(1);
    right();
    right();
    enter();
    shot("SheZhiLayer_sound_on");
    enter();
    shot("SheZhiLayer_sound_off");
    enter();
    back();
    frames(1);
    right();
    enter();
    shot("AboutLayer");
    back();
    frames(1);
    right();
    enter();
    shot("ExitLayer");
}

TEST_F(ScreenshotTest, StageSelect) {
    seed("nowIndex", 3);
    seed("jinbi_num", 5600);
    seed("HL_LV", 3);
    seed("HJ_LV", 1);
    frames(1);
    show(HelloWorld::scene());
    frames(10);
    shot("HelloWorld");
    down();
    frames(10);
    shot("HelloWorld_locked");
}

TEST_F(ScreenshotTest, PlaneSelectAndItsFocusMarks) {
    seed("nowIndex", 1);
    frames(1);
    show(HelloWorld::scene());
    enter();
    frames(20);
    shot("SelectScene");
    right();
    frames(5);
    shot("SelectScene_middle");
    enter();
    frames(20);
    shot("SelectScene_focus_vip");
    right();
    frames(20);
    shot("SelectScene_focus_launch");
}

TEST_F(ScreenshotTest, PlaneSelectMembershipNotice) {
    B_VIPtanchu = true;
    frames(1);
    show(HelloWorld::scene());
    enter();
    frames(60);
    shot("SelectScene_vip_notice");
}

TEST_F(ScreenshotTest, PausePanel) {
    seed("nowIndex", 1);
    seed("selectIndex", 1);
    FlyType = 1;
    show(GameLayer::scene());
    frames(150);
    back();
    ASSERT_EQ(jiemianID, screenid::pause);
    shot("StopLayer");
    down();
    shot("StopLayer_give_up");
}

} // namespace
