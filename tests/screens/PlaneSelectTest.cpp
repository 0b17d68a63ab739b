// Plane select: the odd plane order, the two focus rows, touches and the launch.
#include "engine/assets/TextureCache.h"
#include "progression/LevelupLayer.h"
#include "progression/VIPLayer.h"
#include "screens/HelloWorld.h"
#include "screens/SelectScene.h"
#include "tests/screens/ScreenFixture.h"

namespace {

// Exercises the plane select screen, reached as a player reaches it, through the stage select.
// Focus row 1 holds the planes, where left and right change the lit one; row 2 holds the buttons,
// with VIP in column 2 and launch in column 3. The position on screen (selectIndex) and the
// plane's number (FlyType) differ: positions 1, 2 and 3 give FlyType 1, 3 and 2. Enter on the
// planes only moves the focus to the buttons, so a launch takes Enter, an arrow and Enter again.
class PlaneSelectTest : public ScreenFixture {
protected:
    SelectScene* open() {
        // Makes stage 4 the highest unlocked one; the test of Back relies on this number.
        seed("nowIndex", 4);
        show(HelloWorld::scene()); // loads the sheet the plane select relies on
        enter();
        frames(1);
        SelectScene* s = front<SelectScene>();
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(reg().p_SelectScene, s);
        EXPECT_EQ(jiemianID, screenid::planeSelect);
        return s;
    }
    static bool named(SelectScene* s, const char* file) {
        // Compares texture pointers, which relies on the cache returning the texture it already
        // holds when the same file is asked for again.
        return s->namePicture->getTexture() == eng::TextureCache::instance().addImage(file);
    }
};

TEST_F(PlaneSelectTest, OpensOnTheLeftPlane) {
    SelectScene* s = open();
    EXPECT_EQ(FlyType, 1);
    EXPECT_EQ(s->selectIndex, 1);
    EXPECT_EQ(s->leftPlane->getScale(), 1.1f);
    EXPECT_EQ(s->middlePlane->getScale(), 1.0f);
    // The beam stands at the lit plane's own x, 237, the same x that a touch uses for that plane.
    EXPECT_EQ(s->lightBeam->getPosition(), eng::Vec2(237, 431));
    EXPECT_EQ(s->cursor->getPosition(), eng::Vec2(275, 250));
}

// The name under the planes always belongs to the lit plane: at entry, after every arrow
// (both directions, wrapping), after a trip to the button row and back, and after a touch.
TEST_F(PlaneSelectTest, TheNameAlwaysMatchesTheLitPlane) {
    SelectScene* s = open();
    // Ordered by position on screen, not by FlyType: position 3 takes the third name although its
    // FlyType is 2.
    const char* names[] = {"SelectScene/fhzj.png", "SelectScene/hyzj.png", "SelectScene/xlzj.png"};
    auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        const int i = s->selectIndex - 1;
        // The bounds are checked before i is used as an index. A failed ASSERT leaves only this
        // lambda, so the remaining moves are still tried.
        ASSERT_GE(i, 0);
        ASSERT_LE(i, 2);
        EXPECT_TRUE(named(s, names[i])) << "position " << s->selectIndex;
        eng::Sprite* lit[] = {s->leftPlane, s->middlePlane, s->rightPlane};
        EXPECT_EQ(lit[i]->getScale(), 1.1f);
    };
    check("entry");
    // Plain function pointers are enough because the fixture's key helpers are static.
    struct Move { const char* what; void (*key)(); };
    // The positions run 2, 3, 1 with right and 3, 2, 1 with left, so both directions wrap once;
    // down and up then visit the button row and return.
    const Move moves[] = {{"right", right}, {"right", right}, {"right", right}, {"left", left},
                          {"left", left},   {"left", left},   {"down", down},   {"up", up}};
    for (const Move& m : moves) {
        m.key();
        check(m.what);
    }
    tap(1043, 313);
    check("touch on the right plane");
}

TEST_F(PlaneSelectTest, RightStepsThroughTheOddOrderAndWraps) {
    SelectScene* s = open();
    right();
    EXPECT_EQ(FlyType, 3);
    EXPECT_EQ(s->middlePlane->getScale(), 1.1f);
    EXPECT_EQ(s->leftPlane->getScale(), 1.0f);
    right();
    EXPECT_EQ(s->selectIndex, 3);
    EXPECT_EQ(FlyType, 2);
    EXPECT_TRUE(named(s, "SelectScene/xlzj.png"));
    EXPECT_EQ(s->lightBeam->getPosition(), eng::Vec2(1043, 431));
    // The beam has already moved within the key call, but the cursor is read only after a frame
    // has run.
    frames(1);
    EXPECT_EQ(s->cursor->getPosition(), eng::Vec2(1084, 250));
    right();
    EXPECT_EQ(s->selectIndex, 1);
    EXPECT_EQ(FlyType, 1);
    EXPECT_TRUE(named(s, "SelectScene/fhzj.png"));
    left();
    EXPECT_EQ(s->selectIndex, 3);
    EXPECT_EQ(FlyType, 2);
}

TEST_F(PlaneSelectTest, EnterEnterOpensTheVipPanel) {
    SelectScene* s = open();
    enter();
    EXPECT_EQ(s->focusRow, 2);
    // The button row is entered on VIP, so Enter pressed twice opens the VIP panel, not the
    // launch.
    EXPECT_EQ(s->focusCol, 2);
    frames(1);
    // The focus mark: the VIP button shows while the button row has the focus.
    EXPECT_EQ(s->vipMenu->getScale(), 1.0f);
    EXPECT_EQ(s->cursor->getPosition(), eng::Vec2(949, 20));
    enter();
    EXPECT_EQ(_vip_index, 1);
    eng::Node* panel = running()->getChildByTag(SelectScene::kVipTag);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(dynamic_cast<VIPLayer*>(panel), nullptr);
    EXPECT_EQ(panel->getZOrder(), 99999999);
    EXPECT_EQ(jiemianID, screenid::vip);
}

TEST_F(PlaneSelectTest, EnterRightEnterLaunchesThePlaneOnToTheUpgradeScreen) {
    SelectScene* s = open();
    right(); // middle plane, FlyType 3
    enter();
    right();
    EXPECT_EQ(s->focusCol, 3);
    frames(1);
    EXPECT_EQ(s->cursor->getPosition(), eng::Vec2(1181, 10));
    clearSound();
    enter();
    EXPECT_EQ(countEnding(effects(), "sound/bomb3.mp3"), 1);
    EXPECT_TRUE(s->launching);
    EXPECT_TRUE(s->middlePlane->isVisible());
    // Only the chosen plane stays visible for the flight, and it keeps its enlarged scale.
    EXPECT_FALSE(s->leftPlane->isVisible());
    EXPECT_FALSE(s->rightPlane->isVisible());
    EXPECT_EQ(s->middlePlane->getScale(), 1.1f);

    // Keys during the flight change nothing.
    left();
    enter();
    EXPECT_EQ(FlyType, 3);
    EXPECT_EQ(countEnding(effects(), "sound/bomb3.mp3"), 1);

    frames(24); // 0.4 s
    // The flight raises the plane by 500 in 24 frames, from 313 to 813, which is above the
    // 720-high picture. The small tolerance allows for float steps.
    EXPECT_NEAR(s->middlePlane->getPositionY(), 313 + 500, 0.01);
    // Two more frames let the flight finish and the next scene take over.
    frames(2);
    EXPECT_NE(front<LevelupLayer>(), nullptr);
    EXPECT_EQ(jiemianID, screenid::upgrade);
    EXPECT_EQ(CanvasIndex, 3);
    EXPECT_EQ(FlyType, 3);
}

TEST_F(PlaneSelectTest, EnterUpReturnsTheFocusToThePlanesWithoutLaunching) {
    SelectScene* s = open();
    right();
    right(); // position 3
    enter();
    up();
    EXPECT_EQ(s->focusRow, 1);
    // Back on the planes the column is 3, the position of the lit plane, and no longer the 2 that
    // stood for VIP.
    EXPECT_EQ(s->focusCol, 3);
    EXPECT_FALSE(s->launching);
    frames(1);
    EXPECT_EQ(s->vipMenu->getScale(), 0.0f);
    EXPECT_EQ(s->cursor->getPosition(), eng::Vec2(1084, 250));
    // Enter on the planes only moves the focus down again.
    enter();
    EXPECT_FALSE(s->launching);
    EXPECT_EQ(s->focusRow, 2);
    // Down leaves the button row as up does, so the two rows also form a ring.
    down();
    EXPECT_EQ(s->focusRow, 1);
}

TEST_F(PlaneSelectTest, TheButtonRowTogglesBetweenVipAndLaunch) {
    SelectScene* s = open();
    enter();
    right();
    EXPECT_EQ(s->focusCol, 3);
    // With two buttons each arrow wraps: right from launch gives VIP, and left from VIP gives
    // launch.
    right();
    EXPECT_EQ(s->focusCol, 2);
    left();
    EXPECT_EQ(s->focusCol, 3);
    EXPECT_EQ(s->selectIndex, 1); // the planes do not move
    EXPECT_EQ(FlyType, 1);
}

TEST_F(PlaneSelectTest, TouchingThePlanes) {
    SelectScene* s = open();
    enter(); // focus on the buttons; a touch brings it back to the planes
    tap(640, 313);
    EXPECT_EQ(s->selectIndex, 2);
    EXPECT_EQ(FlyType, 3);
    EXPECT_EQ(s->focusRow, 1);
    tap(1043, 200); // below the plane band
    EXPECT_EQ(FlyType, 3);
    // The height is right, but x = 800 falls between the planes at 640 and 1043, so the choice
    // must stay as it was.
    tap(800, 400); // in the band but on no plane
    EXPECT_EQ(FlyType, 3);
    tap(1043, 313);
    EXPECT_EQ(FlyType, 2);
    tap(237, 313);
    EXPECT_EQ(FlyType, 1);
}

TEST_F(PlaneSelectTest, TheMembershipNoticeShowsOnceAfterAPurchase) {
    // Has to be set before the screen opens, because opening it uses up the flag, as the check
    // after open() shows.
    B_VIPtanchu = true;
    SelectScene* s = open();
    EXPECT_FALSE(B_VIPtanchu);
    // Finds the notice by its z-order, so this number must change together with the one the screen
    // uses.
    auto hasNotice = [](SelectScene* scr) {
        for (eng::Node* n : scr->getChildren())
            if (n->getZOrder() == 276447231) return true;
        return false;
    };
    EXPECT_TRUE(hasNotice(s));
    // This makes 195 frames, or 3.25 s at 60 a second, a little longer than the notice lasts.
    frames(10 + 40 + 100 + 40 + 5); // the notice's 3.14 s
    EXPECT_FALSE(hasNotice(s));

    // Leaves for the stage select and enters again, which builds a second screen; with the flag
    // already cleared it must open without the notice.
    back();
    frames(1);
    enter();
    frames(1);
    SelectScene* again = front<SelectScene>();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(hasNotice(again));
}

TEST_F(PlaneSelectTest, BackReturnsToTheStageSelectOnTheHighestUnlockedStage) {
    open();
    clearSound();
    back();
    EXPECT_EQ(countEnding(effects(), "sound/sure2.mp3"), 1);
    frames(1);
    HelloWorld* hw = front<HelloWorld>();
    ASSERT_NE(hw, nullptr);
    EXPECT_EQ(jiemianID, screenid::stageSelect);
    // The selection lands on 4, the stage that open() seeded as the highest unlocked.
    EXPECT_EQ(hw->selectIndex, 4);
}

} // namespace
