// Remote keys at awkward moments: during the battle's entry animation, in the short
// window between the last life going and the result panel, while the chosen plane flies
// off, while the daily notice plays and while the cards turn. Whatever arrives then, the
// game must come out on the expected screen with a key that works there.
#include "ProgressionFixture.h"

#include <initializer_list>

#include "battle/GameLayer.h"
#include "progression/FanPaiLayer.h"
#include "progression/LevelupLayer.h"
#include "progression/MeiRiJiangLi.h"
#include "progression/WinOrLoseLayer.h"
#include "screens/HelloWorld.h"
#include "screens/MenuLayer.h"
#include "screens/SelectScene.h"

class OddMomentTest : public ProgressionTest {
protected:
    // Every key in `keys`, once each, then one frame.
    static void hammer(std::initializer_list<HostKey> keys) {
        for (HostKey k : keys) press(k);
        frames(1);
    }

    GameLayer* startedBattle() {
        put(skey::selectIndex, 3);
        put(skey::nowIndex, 3);
        put("fiyici_game", 1);
        put(skey::Lifenum, 1);
        put("pl_hp", -1);
        show(GameLayer::scene());
        GameLayer* g = runningLayer<GameLayer>();
        if (!g) return nullptr;
        for (int f = 0; f < 200 && !g->started; ++f) frames(1);
        return g;
    }
};

TEST_F(OddMomentTest, PauseDuringTheEntryAnimationThenContinueStillHandsOverControl) {
    show(GameLayer::scene());
    GameLayer* g = runningLayer<GameLayer>();
    ASSERT_NE(g, nullptr);
    frames(5);
    ASSERT_FALSE(g->started);
    press(HostKey::Back);
    EXPECT_EQ(jiemianID, screenid::pause);
    EXPECT_TRUE(eng::Director::instance().isPaused());
    frames(120); // paused: the entry animation waits
    EXPECT_FALSE(g->started);
    press(HostKey::Back);
    EXPECT_EQ(jiemianID, screenid::battle);
    EXPECT_FALSE(eng::Director::instance().isPaused());
    for (int f = 0; f < 200 && !g->started; ++f) frames(1);
    EXPECT_TRUE(g->started);
    // The battle answers again: Back pauses.
    press(HostKey::Back);
    EXPECT_EQ(jiemianID, screenid::pause);
}

TEST_F(OddMomentTest, PauseBetweenTheLastLifeAndTheResultStillEndsOnTheResult) {
    for (HostKey way : {HostKey::Back, HostKey::Enter}) {
        SCOPED_TRACE(hostKeyName(way));
        GameLayer* g = startedBattle();
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->started);
        g->PL_hit(g->planeMapPos());
        ASSERT_TRUE(g->gameOver);
        frames(10);
        press(HostKey::Back); // the pause panel opens over the dying battle
        ASSERT_EQ(jiemianID, screenid::pause);
        frames(60);
        press(way); // both continue (the selection starts on continue)
        ASSERT_EQ(jiemianID, screenid::battle);
        // The dying battle stays frozen: the destroyed plane does not fire again, and
        // it stays frozen under the result panel too.
        EXPECT_TRUE(STOP);
        const auto bullets = g->pzdList.size();
        WinOrLoseLayer* panel = nullptr;
        for (int f = 0; f < 120 && !panel; ++f) {
            frames(1);
            panel = dynamic_cast<WinOrLoseLayer*>(running()->getChildByTag(1));
        }
        ASSERT_NE(panel, nullptr);
        frames(30);
        EXPECT_TRUE(STOP);
        EXPECT_LE(g->pzdList.size(), bullets);
        EXPECT_EQ(jiemianID, screenid::result);
        press(HostKey::Enter);
        frames(1);
        ASSERT_NE(runningLayer<HelloWorld>(), nullptr);
        EXPECT_EQ(jiemianID, screenid::stageSelect);
        EXPECT_FALSE(PopupLayer_boll);
    }
}

TEST_F(OddMomentTest, KeysWhileThePlaneFliesOffLandOnTheUpgradeScreen) {
    show(SelectScene::scene());
    press(HostKey::Enter);
    press(HostKey::Right2);
    press(HostKey::Enter); // launch
    for (int f = 0; f < 90 && jiemianID == screenid::planeSelect; ++f)
        hammer({HostKey::Enter, HostKey::Back, HostKey::Up2, HostKey::Left2, HostKey::Right2, HostKey::Down2});
    frames(1);
    ASSERT_NE(runningLayer<LevelupLayer>(), nullptr);
    EXPECT_EQ(jiemianID, screenid::upgrade);
    press(HostKey::Back); // the upgrade screen answers: back to the plane select
    frames(1);
    EXPECT_NE(runningLayer<SelectScene>(), nullptr);
    EXPECT_EQ(jiemianID, screenid::planeSelect);
}

TEST_F(OddMomentTest, KeysDuringTheDailyNoticeClaimOnceAndHandTheKeysToTheStageSelect) {
    eng::setFixedDate({2026, 12, 24});
    put(skey::jinbi_num, 100);
    show(MenuLayer::scene());
    press(HostKey::Enter);
    press(HostKey::Enter);
    frames(1);
    ASSERT_EQ(jiemianID, screenid::dailyReward);
    press(HostKey::Enter); // claim
    for (int f = 0; f < 240 && jiemianID == screenid::dailyReward; ++f) hammer({HostKey::Enter, HostKey::Back, HostKey::Left2});
    ASSERT_EQ(jiemianID, screenid::stageSelect);
    EXPECT_EQ(get(skey::jinbi_num), 600);
    EXPECT_EQ(get(skey::continue_), 1);
    HelloWorld* hw = runningLayer<HelloWorld>();
    ASSERT_NE(hw, nullptr);
    const int before = hw->selectIndex;
    press(HostKey::Down2);
    EXPECT_NE(hw->selectIndex, before);
}

TEST_F(OddMomentTest, EveryKeyDuringTheCardTurnsIsIgnoredAndBackLeavesAfterwards) {
    put(skey::jinbi_num, 1000);
    show(FanPaiLayer::scene());
    FanPaiLayer* l = runningLayer<FanPaiLayer>();
    ASSERT_NE(l, nullptr);
    frames(10);
    press(HostKey::Enter);
    ASSERT_TRUE(l->busy);
    int turning = 0;
    for (; turning < 400 && l->busy; ++turning)
        hammer({HostKey::Enter, HostKey::Back, HostKey::Left2, HostKey::Right2, HostKey::Up2, HostKey::Down2,
                HostKey::Menu, HostKey::YinUp, HostKey::YinDown, HostKey::ShouB});
    ASSERT_FALSE(l->busy);
    EXPECT_EQ(jiemianID, screenid::cardFlip);
    EXPECT_GE(l->prize, 100);
    EXPECT_EQ(get(skey::jinbi_num), 1000 + l->prize); // credited once
    press(HostKey::Enter); // revealed: Enter changes nothing
    frames(1);
    EXPECT_EQ(jiemianID, screenid::cardFlip);
    press(HostKey::Back);
    frames(1);
    EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
    EXPECT_EQ(jiemianID, screenid::stageSelect);
}

TEST_F(OddMomentTest, PauseDuringTheWinFreezeKeepsTheBattleFrozen) {
    GameLayer* g = startedBattle();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->started);
    press(HostKey::Back); // a pause over the running battle: continue unfreezes as before
    press(HostKey::Back);
    EXPECT_FALSE(STOP);
    g->Delete_ALL_PAOTONG(); // the boss is down: the battle freezes for its fly-off
    ASSERT_TRUE(STOP);
    press(HostKey::Back);
    ASSERT_EQ(jiemianID, screenid::pause);
    press(HostKey::Back);
    EXPECT_EQ(jiemianID, screenid::battle);
    EXPECT_TRUE(STOP);
    const eng::Vec2 before = g->plane->getPosition();
    sendHostKey(HostKey::Left1); // frozen: the keys do not steer the plane
    frames(20);
    sendHostKey(HostKey::Left2);
    EXPECT_EQ(g->plane->getPositionX(), before.x);
}
