// One trip through the front end with the remote alone: logo, menu, stage select with the
// daily reward, plane select, upgrades, battle, pause, give up, stage select, menu.
#include "battle/GameLayer.h"
#include "progression/LevelupLayer.h"
#include "screens/HelloWorld.h"
#include "screens/MenuLayer.h"
#include "screens/SelectScene.h"
#include "screens/StopLayer.h"
#include "tests/screens/ScreenFixture.h"

namespace {

using JourneyTest = ScreenFixture;

TEST_F(JourneyTest, LogoToBattleAndBackToTheMenuWithKeysAlone) {
    enter(); // keys during the logo do nothing
    frames(125);
    ASSERT_EQ(jiemianID, screenid::mainMenu);
    ASSERT_FALSE(reg().p_MenuLayer->revealed);

    enter(); // reveal
    enter(); // start
    frames(1);
    ASSERT_NE(front<HelloWorld>(), nullptr);
    ASSERT_EQ(jiemianID, screenid::dailyReward); // the day's reward
    enter();                 // claim it
    frames(120);
    ASSERT_EQ(jiemianID, screenid::stageSelect);

    enter(); // stage 1
    frames(1);
    ASSERT_NE(front<SelectScene>(), nullptr);
    enter();
    right();
    enter(); // launch
    frames(30);
    ASSERT_NE(front<LevelupLayer>(), nullptr);
    ASSERT_EQ(jiemianID, screenid::upgrade);
    up(); // row 1 wraps to "next"
    enter();
    frames(2);
    ASSERT_NE(front<GameLayer>(), nullptr);
    ASSERT_EQ(jiemianID, screenid::battle);
    EXPECT_EQ(FlyType, 1);
    frames(120);

    back(); // pause
    ASSERT_EQ(jiemianID, screenid::pause);
    down();
    enter(); // give up
    frames(1);
    ASSERT_NE(front<HelloWorld>(), nullptr);
    ASSERT_EQ(jiemianID, screenid::stageSelect);
    EXPECT_FALSE(eng::Director::instance().isPaused());

    back();
    frames(1);
    ASSERT_NE(front<MenuLayer>(), nullptr);
    EXPECT_EQ(jiemianID, screenid::mainMenu);
    EXPECT_EQ(onDisk("nowIndex"), 1);
    EXPECT_EQ(onDisk("selectIndex"), 1);
}

} // namespace

namespace {

// With no pictures at all the screens still build, say what is missing, and answer keys.
class NoAssetsTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        skyfront::stopGame();
        const auto empty = dir_ / "no-assets";
        std::filesystem::create_directories(empty);
        skyfront::RuntimeOptions o;
        o.assetDir = empty.string();
        o.storePath = (dir_ / "profile.sqlite").string();
        o.offscreen = true;
        ASSERT_TRUE(skyfront::startGame(o));
    }
};

TEST_F(NoAssetsTest, FrontEndScreensBuildAndTakeKeysWithoutPictures) {
    eng::clearLogHistory();
    show(MenuLayer::scene());
    ASSERT_EQ(jiemianID, screenid::mainMenu);
    EXPECT_GT(eng::logWarningCount(), 0);
    enter();
    left();
    enter(); // help
    EXPECT_EQ(jiemianID, screenid::help);
    enter();
    right();
    right();
    enter(); // settings
    EXPECT_EQ(jiemianID, screenid::settings);
    enter();
    back();
    right();
    enter(); // about
    EXPECT_EQ(jiemianID, screenid::about);
    back();
    frames(2);

    show(HelloWorld::scene());
    ASSERT_EQ(jiemianID, screenid::stageSelect);
    up();
    down();
    enter();
    frames(2);
    SelectScene* s = front<SelectScene>();
    ASSERT_NE(s, nullptr);
    right();
    tap(640, 313);
    enter();
    right();
    back();
    frames(2);
    EXPECT_NE(front<HelloWorld>(), nullptr);
}

} // namespace
