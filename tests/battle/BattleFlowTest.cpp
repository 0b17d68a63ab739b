// Battle flow: hits, armour, lives, the fly-in, game over, stage won, pause, boss countdown.
#include "battle/BattleCommon.h"
#include "battle/jinbiSprite.h"
#include "tests/battle/BattleFixture.h"
#include "shell/KeyEntries.h"

using eng::Vec2;

namespace {
int coinsOnMap(GameLayer* g) {
    int n = 0;
    for (eng::Node* c : g->mapNode->getChildren())
        if (dynamic_cast<jinbiSprite*>(c)) ++n;
    return n;
}
int childrenWithTag(eng::Node* n, int tag) {
    int k = 0;
    for (eng::Node* c : n->getChildren())
        if (c->getTag() == tag) ++k;
    return k;
}
} // namespace

class FlowTest : public BattleTest {
protected:
    // A later battle: no first-battle armour, `lives` lives and `armour` points (a
    // stored 0 would become 1 point; a negative value is empty armour).
    GameLayer* openWith(int lives, int armour, int stage = 3) {
        store().setInteger("fiyici_game", 1);
        store().setInteger("Lifenum", lives);
        store().setInteger("pl_hp", armour > 0 ? armour : -1);
        GameLayer* g = openBattle(stage, 1, false);
        runUntilStarted(g);
        return g;
    }
};

TEST_F(FlowTest, ArmourAbsorbsTheLastPointThenALifeGoes) {
    GameLayer* g = openWith(3, 1);
    ASSERT_TRUE(g->armourOn);
    g->PL_hit(g->planeMapPos());
    EXPECT_TRUE(PL_WD);
    EXPECT_EQ(store().getInteger("pl_hp"), 0);
    EXPECT_FALSE(g->armourOn);
    EXPECT_EQ(store().getInteger("Lifenum"), 3);
    EXPECT_FALSE(STOP);
    frames(1); // the HUD refresh takes the bubble away
    EXPECT_TRUE(g->armourList.empty());
    g->PL_hit(g->planeMapPos());
    EXPECT_EQ(store().getInteger("Lifenum"), 2);
    EXPECT_EQ(g->lifeLabel->getString(), " 2");
    EXPECT_TRUE(STOP);
    EXPECT_FLOAT_EQ(g->plane->getScale(), 0);
}

TEST_F(FlowTest, FlyInAfterALostLifeIsSteerableAndInvincible) {
    GameLayer* g = openWith(3, 0);
    ASSERT_FALSE(g->armourOn);
    g->PL_hit(g->planeMapPos());
    ASSERT_TRUE(STOP);
    float mapY = g->mapNode->getPositionY();
    frames(33);
    EXPECT_EQ(g->plane->getPosition(), Vec2(640, -440));
    EXPECT_FLOAT_EQ(g->mapNode->getPositionY(), mapY); // frozen world
    frames(1);
    EXPECT_FLOAT_EQ(g->plane->getScale(), 1);
    frames(2); // frame 36: play resumes while the plane still flies in
    EXPECT_FALSE(STOP);
    EXPECT_LT(g->plane->getPositionY(), 200);
    sendHostKey(HostKey::Right1);
    frames(2);
    EXPECT_GT(g->plane->getPositionX(), 640);
    sendHostKey(HostKey::Right2);
    // invincible for 180 frames of play from now on
    EXPECT_TRUE(PL_WD);
    frames(170);
    EXPECT_TRUE(PL_WD);
    frames(15);
    EXPECT_FALSE(PL_WD);
    EXPECT_EQ(g->plane->getOpacity(), 255);
    EXPECT_FALSE(g->isScheduled("wj_fh"));
}

TEST_F(FlowTest, LastLifeSpillsCoinsAndOpensOneResultScreen) {
    GameLayer* g = openWith(1, 0);
    int before = coinsOnMap(g);
    Vec2 at = g->planeMapPos() + Vec2(0, 100);
    g->PL_hit(at); // two hits in the same frame
    g->PL_hit(at);
    EXPECT_TRUE(g->gameOver);
    EXPECT_TRUE(STOP);
    EXPECT_EQ(store().getInteger("Lifenum"), 0);
    EXPECT_EQ(g->lifeLabel->getString(), " 0");
    EXPECT_EQ(coinsOnMap(g) - before, 20);
    frames(39);
    EXPECT_FALSE(PopupLayer_boll);
    frames(2);
    EXPECT_TRUE(PopupLayer_boll);
    EXPECT_EQ(jiemianID, screenid::result);
    eng::Scene* running = eng::Director::instance().getRunningScene();
    EXPECT_EQ(childrenWithTag(running, 1), 1);
    g->PL_SW();
    EXPECT_EQ(childrenWithTag(running, 1), 1);
    EXPECT_FALSE(g->btnBomb->isEnabled());
}

TEST_F(FlowTest, StageWonUnlocksOnlyFromTheHighestStageAndWithTimeLeft) {
    struct Case {
        int nowIndex, seconds, frames, expectNow;
    } cases[] = {{3, 10, 30, 4}, {5, 10, 30, 5}, {3, 0, 5, 4}, {3, 0, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nowIndex * 100 + c.seconds);
        store().setInteger("nowIndex", c.nowIndex);
        GameLayer* g = openWith(3, 0, 3);
        jinbi_num = 321;
        g->bossSeconds = c.seconds;
        g->bossFrames = c.frames;
        g->levelup();
        EXPECT_EQ(store().getInteger("nowIndex"), c.expectNow);
        if (c.expectNow != c.nowIndex) {
            EXPECT_EQ(store().getInteger("jinbi_num"), 321);
        }
        EXPECT_NE(eng::Director::instance().pendingScene(), nullptr);
        frames(1);
        EXPECT_NE(Singleton<Global>::instance()->p_FanPaiLayer, nullptr);
        Singleton<Global>::instance()->p_FanPaiLayer = nullptr;
    }
}

// The pause panel's continue stops the key movers only: the battle's own sequences on
// the plane (exit flight, fly-in, blink) carry on where the pause left them.
TEST_F(FlowTest, PauseDuringTheExitFlightStillEndsInTheCardFlip) {
    store().setInteger("nowIndex", 3);
    GameLayer* g = openWith(3, 0, 3);
    g->bossSeconds = 10;
    g->Delete_ALL_PAOTONG(); // the boss wreck freezes the battle
    g->create_tx(10, g->planeMapPos() + Vec2(0, 300));
    frames(120 + 60); // the wreck's 2 s, then a second of the 2 s exit flight
    const float y = g->plane->getPositionY();
    sendHostKey(HostKey::Back);
    ASSERT_TRUE(eng::Director::instance().isPaused());
    frames(30);
    sendHostKey(HostKey::Back); // continue
    ASSERT_FALSE(eng::Director::instance().isPaused());
    EXPECT_TRUE(STOP); // still frozen by the stage's end
    frames(30);
    EXPECT_GT(g->plane->getPositionY(), y + 100);
    frames(40);
    EXPECT_NE(Singleton<Global>::instance()->p_FanPaiLayer, nullptr);
    EXPECT_EQ(store().getInteger("nowIndex"), 4);
}

TEST_F(FlowTest, PauseDuringTheFlyInLetsItLandAndTheBlinkGoOn) {
    GameLayer* g = openWith(3, 0);
    g->PL_hit(g->planeMapPos());
    frames(40); // flying in since frame 34, play and the blink since frame 36
    ASSERT_FALSE(STOP);
    ASSERT_LT(g->plane->getPositionY(), 0);
    sendHostKey(HostKey::Back);
    ASSERT_TRUE(eng::Director::instance().isPaused());
    frames(20);
    sendHostKey(HostKey::Back);
    ASSERT_FALSE(eng::Director::instance().isPaused());
    int changes = 0;
    for (int f = 0; f < 40; ++f) {
        const int before = g->plane->getOpacity();
        frames(1);
        if (g->plane->getOpacity() != before) ++changes;
    }
    EXPECT_GT(changes, 30); // still blinking
    frames(40);
    EXPECT_NEAR(g->plane->getPositionX(), 640, 0.01);
    EXPECT_NEAR(g->plane->getPositionY(), 200, 0.01);
    EXPECT_TRUE(PL_WD);
    frames(120); // the invincibility ends with the blink
    EXPECT_FALSE(PL_WD);
    EXPECT_EQ(g->plane->getOpacity(), 255);
    EXPECT_EQ(g->plane->getActionByTag(battle::kTagBlink), nullptr);
}

TEST_F(FlowTest, BackPausesOnceAndNotAgainWhilePaused) {
    GameLayer* g = openWith(3, 0);
    (void)g;
    sendHostKey(HostKey::Back);
    EXPECT_TRUE(eng::Director::instance().isPaused());
    eng::Scene* running = eng::Director::instance().getRunningScene();
    EXPECT_EQ(childrenWithTag(running, 1), 1);
    jiemianID = screenid::battle; // even with the id back on the battle, a paused engine opens nothing more
    Singleton<Global>::instance()->p_GameLayer->enterClick();
    EXPECT_EQ(childrenWithTag(running, 1), 1);
    eng::Director::instance().resume();
}

TEST_F(FlowTest, BossCountdownRunsSecondsAndFramesDownToZero) {
    GameLayer* g = openWith(3, 0, 4); // stage 4: 20 seconds
    g->simInvincible = true;           // no lost life pausing the count
    g->SHOW_BOSS_DJS();
    EXPECT_TRUE(g->bossTimerShown);
    frames(1);
    EXPECT_EQ(g->bossSeconds, 20);
    EXPECT_EQ(g->bossFrames, 59);
    EXPECT_FLOAT_EQ(g->bossSecLabel->getPositionX(), 553);
    frames(59);
    EXPECT_EQ(g->bossSeconds, 19);
    EXPECT_EQ(g->bossFrames, 60);
    frames(60 * 10 + 1);
    EXPECT_EQ(g->bossSeconds, 9);
    EXPECT_FLOAT_EQ(g->bossSecLabel->getPositionX(), 563);
    frames(60 * 10 + 30);
    EXPECT_EQ(g->bossSeconds, 0);
    EXPECT_EQ(g->bossFrames, 0);
    EXPECT_EQ(g->bossFrameLabel->getString(), "0");
    EXPECT_FLOAT_EQ(g->bossFrameLabel->getPositionX(), 615);
}

TEST_F(FlowTest, StageNineShowsNoWarning) {
    store().setInteger("fiyici_game", 1);
    store().setInteger("Lifenum", 3);
    GameLayer* g = openBattle(9, 1, true);
    EXPECT_EQ(g->bossSeconds, 0);
    frames(3000);
    EXPECT_FALSE(g->bossTimerShown);
    EXPECT_EQ(g->bossSecLabel, nullptr);
}
