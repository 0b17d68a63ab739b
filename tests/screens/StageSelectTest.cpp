// Stage select: opening by profile, stepping and wrapping, locks, starting and Back.
#include "engine/assets/TextureCache.h"
#include "engine/render/Renderer.h"
#include "screens/HelloWorld.h"
#include "screens/MenuLayer.h"
#include "screens/SelectScene.h"
#include "shell/CFontNumber.h"
#include "tests/screens/ScreenFixture.h"

namespace {

class StageSelectTest : public ScreenFixture {
protected:
    HelloWorld* open() {
        frames(1);
        show(HelloWorld::scene());
        HelloWorld* hw = front<HelloWorld>();
        EXPECT_NE(hw, nullptr);
        EXPECT_EQ(reg().p_HelloWorld, hw);
        EXPECT_EQ(jiemianID, screenid::stageSelect);
        EXPECT_EQ(CanvasIndex, 2);
        return hw;
    }
    static bool shows(HelloWorld* hw, int stage) {
        return hw->stageSprite->getTexture() ==
               eng::TextureCache::instance().addImage(HelloWorld::stagePicture(stage));
    }
    static bool grey(HelloWorld* hw) { return hw->stageSprite->getColor() == eng::Color3B{88, 88, 88}; }
};

// One profile and what opening it must lead to. With {10, 9, 10, -999}, nowIndex 10 means stage 9
// has been won: the screen stops at stage 9, the stored 10 is left alone and selectIndex is not
// written.
struct OpenCase {
    int nowIndex;    // stored before opening (0 = fresh profile)
    int opensOn;     // stage on show
    int nowAfter;    // "nowIndex" on disk afterwards
    int selectAfter; // "selectIndex" on disk afterwards (-999 = not written)
};

class StageSelectOpen : public StageSelectTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(StageSelectOpen, OpensOnTheHighestUnlockedStage) {
    const OpenCase c = GetParam();
    // For 0 the key is left out altogether, so the scene meets a store without it. It then writes
    // 1 for both keys.
    if (c.nowIndex) seed("nowIndex", c.nowIndex);
    HelloWorld* hw = open();
    EXPECT_EQ(hw->selectIndex, c.opensOn);
    EXPECT_TRUE(shows(hw, c.opensOn));
    EXPECT_TRUE(hw->isUnlocked(c.opensOn));
    EXPECT_FALSE(grey(hw));
    EXPECT_EQ(hw->leftPanel->getPositionX(), HelloWorld::kOpenX);
    EXPECT_EQ(hw->stageSprite->getScale(), 1.7f);
    EXPECT_EQ(onDisk("nowIndex"), c.nowAfter);
    EXPECT_EQ(onDisk("selectIndex"), c.selectAfter);
}

INSTANTIATE_TEST_SUITE_P(Profiles, StageSelectOpen,
                         ::testing::Values(OpenCase{3, 3, 3, -999}, OpenCase{10, 9, 10, -999},
                                           OpenCase{0, 1, 1, 1}),
                         [](const ::testing::TestParamInfo<OpenCase>& p) {
                             // Gives readable test names such as nowIndex10 and freshProfile. They
                             // must be unique and hold only characters gtest accepts.
                             return p.param.nowIndex ? "nowIndex" + std::to_string(p.param.nowIndex)
                                                     : std::string("freshProfile");
                         });

TEST_F(StageSelectTest, EveryStageIsPlayableOnceStageNineIsWon) {
    seed("nowIndex", 10);
    HelloWorld* hw = open();
    // Starting from stage 9, nine steps down visit 1 to 9 once each and end where they began.
    for (int i = 0; i < 9; ++i) {
        down();
        EXPECT_FALSE(grey(hw)) << "stage " << hw->selectIndex;
    }
}

TEST_F(StageSelectTest, LockedStageGreysSlidesThePanelsInAndDoesNotStart) {
    seed("nowIndex", 3);
    seed("selectIndex", 3);
    HelloWorld* hw = open();
    down();
    EXPECT_EQ(hw->selectIndex, 4);
    EXPECT_TRUE(shows(hw, 4));
    EXPECT_TRUE(grey(hw));
    // 0.06 s: done within four frames.
    frames(5);
    EXPECT_EQ(hw->leftPanel->getPositionX(), HelloWorld::kLockedX);
    EXPECT_EQ(hw->rightPanel->getPositionX(), 1298);

    enter();
    EXPECT_EQ(jiemianID, screenid::stageSelect);
    EXPECT_EQ(eng::Director::instance().pendingScene(), nullptr);
    EXPECT_EQ(onDisk("selectIndex"), 3);

    // Another locked stage: the panels stay in.
    down();
    EXPECT_TRUE(grey(hw));
    EXPECT_EQ(hw->leftPanel->numberOfRunningActions(), 0u);

    up();
    up();
    EXPECT_EQ(hw->selectIndex, 3);
    EXPECT_FALSE(grey(hw));
    frames(5);
    EXPECT_EQ(hw->leftPanel->getPositionX(), HelloWorld::kOpenX);
    EXPECT_EQ(hw->rightPanel->getPositionX(), 1698);
}

TEST_F(StageSelectTest, UpFromOneWrapsToNineAndDownFromNineToOne) {
    HelloWorld* hw = open(); // fresh: stage 1
    up();
    EXPECT_EQ(hw->selectIndex, 9);
    EXPECT_TRUE(shows(hw, 9));
    // On a fresh profile stage 9 is locked, yet stepping still reaches it. Locks only block
    // starting a stage.
    EXPECT_TRUE(grey(hw));
    down();
    EXPECT_EQ(hw->selectIndex, 1);
    EXPECT_TRUE(shows(hw, 1));
    EXPECT_FALSE(grey(hw));
}

TEST_F(StageSelectTest, StartingStageTwoWritesSelectIndexBeforeThePlaneSelect) {
    seed("nowIndex", 3);
    HelloWorld* hw = open();
    up();
    ASSERT_EQ(hw->selectIndex, 2);
    enter();
    EXPECT_EQ(onDisk("selectIndex"), 2);
    EXPECT_EQ(jiemianID, screenid::planeSelect);
    frames(1);
    EXPECT_NE(front<SelectScene>(), nullptr);
    EXPECT_EQ(CanvasIndex, 3);
}

TEST_F(StageSelectTest, BackGoesToTheMainMenuWithTheConfirmClick) {
    open();
    clearSound();
    back();
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    EXPECT_EQ(countEnding(effects(), "sound/sure2.mp3"), 1);
    frames(1);
    EXPECT_NE(front<MenuLayer>(), nullptr);
}

TEST_F(StageSelectTest, CountersAreCleanedAndWrittenBack) {
    // Both values are below their floors. Opening the screen raises -2 to 0 and a life count of 0
    // to 1, in the globals and on disk.
    seed("DaZhao_num", -2);
    seed("Lifenum", 0);
    seed("jinbi_num", 1234);
    HelloWorld* hw = open();
    EXPECT_EQ(DaZhao_num, 0);
    EXPECT_EQ(Lifenum, 1);
    EXPECT_EQ(onDisk("DaZhao_num"), 0);
    EXPECT_EQ(onDisk("Lifenum"), 1);
    ASSERT_NE(hw->coinCounter, nullptr);
    // The global points at the same counter object the screen holds, so updating either updates
    // what is shown.
    EXPECT_EQ(jinbiFont2, hw->coinCounter);
    EXPECT_EQ(jinbi_num, 1234);
    EXPECT_EQ(hw->coinCounter->number(), 1234);

    seed("jinbi_num", 99);
    // Reads the coins from the store again and updates both the global and the counter. The screen
    // does not have to be reopened.
    hw->jinbi_scurr();
    EXPECT_EQ(jinbi_num, 99);
    EXPECT_EQ(hw->coinCounter->number(), 99);
}

TEST_F(StageSelectTest, KeysWaitWhileAnotherScreenHasThem) {
    seed("nowIndex", 5);
    HelloWorld* hw = open();
    jiemianID = screenid::dailyReward; // the daily reward over it
    up();
    enter();
    back();
    EXPECT_EQ(hw->selectIndex, 5);
    EXPECT_EQ(eng::Director::instance().pendingScene(), nullptr);
}

TEST_F(StageSelectTest, TheArrowAreasAndTheStartButtonTakeTouches) {
    seed("nowIndex", 2);
    HelloWorld* hw = open();
    tap(290, 370);
    EXPECT_EQ(hw->selectIndex, 1);
    tap(990, 370);
    EXPECT_EQ(hw->selectIndex, 2);
    tap(642, 85);
    EXPECT_EQ(jiemianID, screenid::planeSelect);
    EXPECT_EQ(onDisk("selectIndex"), 2);
}

// What a locked stage looks like in drawn frames: the start button dims and loses its
// white START label, and a padlock with its red-framed LOCKED plate sits on the picture.
class StageSelectLook : public StageSelectTest {
protected:
    void SetUp() override { startFresh(true); }

    struct Look {
        double buttonLuma = 0; // mean luma of the start button's disc
        int labelWhite = 0;    // near-white pixels in its label band
        int lockGold = 0;      // padlock-gold pixels over the picture's upper half
        int lockRed = 0;       // the LOCKED plate's red frame there
    };
    static Look look() {
        frames(6); // the panels' slide and one more drawn frame
        const eng::OffscreenRenderer* f = skyfront::offscreenRenderer();
        Look out;
        // Start button: centre (640, 87) in design points, so row 720 - 87 = 633.
        long n = 0;
        for (int y = 633 - 60; y <= 633 + 60; ++y)
            for (int x = 640 - 60; x <= 640 + 60; ++x) {
                if ((x - 640) * (x - 640) + (y - 633) * (y - 633) > 60 * 60) continue;
                const eng::Color4B c = f->pixel(x, y); // y counted down from the top
                const int r = c.r, g = c.g, b = c.b;
                out.buttonLuma += 0.2126 * r + 0.7152 * g + 0.0722 * b;
                ++n;
                if (y > 633 + 15 && r > 200 && g > 200 && b > 200) ++out.labelWhite;
            }
        out.buttonLuma /= static_cast<double>(n);
        // The stage picture's upper half, above its name band: design y 320..600.
        for (int y = 120; y < 400; ++y)
            for (int x = 300; x < 980; ++x) {
                const eng::Color4B c = f->pixel(x, y);
                const int r = c.r, g = c.g, b = c.b;
                if (r > 220 && g > 170 && b < 110) ++out.lockGold;
                if (r > 220 && g < 130 && b < 130) ++out.lockRed;
            }
        return out;
    }
};

TEST_F(StageSelectLook, ALockedStageShowsItsPadlockAndADimmedStartButton) {
    seed("nowIndex", 3);
    HelloWorld* hw = open();
    const Look open3 = look();
    EXPECT_GT(open3.labelWhite, 400);
    EXPECT_LT(open3.lockGold + open3.lockRed, 50);

    down(); // stage 4, locked
    ASSERT_TRUE(grey(hw));
    const Look locked4 = look();
    EXPECT_LT(locked4.buttonLuma, open3.buttonLuma * 0.5);
    EXPECT_EQ(locked4.labelWhite, 0);
    EXPECT_GT(locked4.lockGold, 400);
    EXPECT_GT(locked4.lockRed, 50);

    up(); // open again: the button lights up and the padlock goes
    const Look again = look();
    EXPECT_NEAR(again.buttonLuma, open3.buttonLuma, 2.0);
    EXPECT_EQ(again.labelWhite, open3.labelWhite);
    EXPECT_LT(again.lockGold + again.lockRed, 50);
}

} // namespace
