// From the main menu through the daily reward, the upgrade screen and a won stage back
// to the stage select, with the remote alone.
#include "ProgressionFixture.h"

#include "battle/GameLayer.h"
#include "progression/FanPaiLayer.h"
#include "progression/LevelupLayer.h"
#include "progression/MeiRiJiangLi.h"
#include "screens/HelloWorld.h"
#include "screens/MenuLayer.h"
#include "screens/SelectScene.h"

TEST_F(ProgressionTest, MenuToDailyRewardToUpgradesToBattleAndTheCardFlip) {
    eng::setFixedDate({2026, 12, 23});
    frames(150); // the logo gives way to the main menu after 2 s
    ASSERT_NE(runningLayer<MenuLayer>(), nullptr);
    press(HostKey::Enter); // reveal the menu
    press(HostKey::Enter); // start
    frames(1);
    ASSERT_NE(runningLayer<HelloWorld>(), nullptr);
    ASSERT_EQ(jiemianID, screenid::dailyReward); // the day's reward is due
    press(HostKey::Enter);
    frames(90);
    EXPECT_EQ(jiemianID, screenid::stageSelect);
    EXPECT_EQ(get(skey::jinbi_num), 500);

    press(HostKey::Enter); // stage 1
    frames(1);
    ASSERT_NE(runningLayer<SelectScene>(), nullptr);
    press(HostKey::Enter);
    press(HostKey::Right2);
    press(HostKey::Enter); // launch
    frames(40);
    ASSERT_NE(runningLayer<LevelupLayer>(), nullptr);
    press(HostKey::Enter); // 500 coins do not buy firepower
    EXPECT_EQ(get(skey::HL_LV), 0);
    press(HostKey::Up2);
    press(HostKey::Enter); // next
    frames(1);
    GameLayer* battle = runningLayer<GameLayer>();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(LEVEL, 1);

    battle->levelup(); // the boss of stage 1 is down with time left
    frames(1);
    ASSERT_NE(runningLayer<FanPaiLayer>(), nullptr);
    EXPECT_EQ(get(skey::nowIndex), 2);
    press(HostKey::Enter);
    EXPECT_EQ(get(skey::selectIndex), 2);
    frames(300);
    const int prize = runningLayer<FanPaiLayer>()->prize;
    EXPECT_EQ(get(skey::jinbi_num), 500 + prize);
    press(HostKey::Back);
    frames(1);
    HelloWorld* stages = runningLayer<HelloWorld>();
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->selectIndex, 2);
    EXPECT_TRUE(stages->isUnlocked(2));
    EXPECT_EQ(jiemianID, screenid::stageSelect);
}
