// Skills, pickups, wingmen and the special weapons.
#include <cmath>

#include "battle/LiaoJi.h"
#include "battle/MainRoleBullet.h"
#include "battle/jinbiSprite.h"
#include "battle/penSprite.h"
#include "enemies/enemySprite.h"
#include "enemies/paotongSprite.h"
#include "battle/pzdSprite.h"
#include "tests/battle/BattleFixture.h"
#include "engine/input/TouchDispatcher.h"

using eng::Vec2;

namespace {
// Scans the map's children by type, so it finds the coins still in the scene. The result is a
// snapshot of plain pointers: call it again after frames have run, because collected coins leave
// the map.
std::vector<jinbiSprite*> coins(GameLayer* g) {
    std::vector<jinbiSprite*> v;
    for (eng::Node* c : g->mapNode->getChildren())
        if (auto* j = dynamic_cast<jinbiSprite*>(c)) v.push_back(j);
    return v;
}
} // namespace

class SkillsTest : public BattleTest {
protected:
    // Writes the stored values before the battle is opened. Any other key a test needs must be set
    // before this call, whereas Lifenum, pl_hp and DaZhao_num set earlier are overwritten here.
    GameLayer* open(int stage = 3, int plane = 1, int bombs = 0) {
        store().setInteger("fiyici_game", 1);
        store().setInteger("Lifenum", 3);
        store().setInteger("pl_hp", 2);
        store().setInteger("DaZhao_num", bombs);
        GameLayer* g = openBattle(stage, plane, true);
        runUntilStarted(g);
        return g;
    }
    // Stage 8 past its last spawn (-850) and short of its scroll limit (-1030), no enemies, no guns: only what the test makes.
    void quiet(GameLayer* g) {
        // The field and the node's position are set together so that they agree; standing() reads
        // the node's position when it converts screen points.
        g->mapY = -1000;
        g->mapNode->setPositionY(g->mapY);
        g->simNoFire = true;
        // Runs from the back, so an entry that leaves the list during its own removal cannot shift
        // the ones still to be visited. The test comes before the decrement, which makes an empty
        // list run zero times.
        for (std::size_t i = g->enemyList.size(); i-- > 0;) g->enemyList[i]->removeFromParent();
        g->enemyList.clear();
        for (std::size_t i = g->paotongList.size(); i-- > 0;) g->paotongList[i]->removeFromParent();
        g->paotongList.clear();
        for (std::size_t i = g->pzdList.size(); i-- > 0;) g->pzdList[i]->removeFromParent();
        g->pzdList.clear();
    }
    // A standing kind 40 enemy (5 hit points, never moves) at a screen point.
    enemySprite* standing(GameLayer* g, Vec2 screen, int kind = 40) {
        // Enemies are placed in map coordinates. With the map at Y -1000, a screen Y of 500
        // becomes map Y 1500.
        Vec2 m = screen - g->mapNode->getPosition();
        std::size_t before = g->enemyList.size();
        g->create_enemy(kind, 0, 1000, m, m);
        // The list's growth is the sign that an enemy was made. Without this check a failed
        // creation would hand back some older enemy, or index an empty list.
        if (g->enemyList.size() == before) return nullptr;
        return g->enemyList[g->enemyList.size() - 1];
    }
};

// ---------------------------------------------------------------- coins

TEST_F(SkillsTest, CoinFliesToThePlaneAndIsCounted) {
    // A total other than zero shows that the coin is added to what was stored: 10 + 2 = 12.
    store().setInteger("jinbi_num", 10);
    GameLayer* g = open();
    Vec2 from = g->planeMapPos() + Vec2(0, 300);
    g->create_jinbi(2, from, from);
    ASSERT_EQ(coins(g).size(), 1u);
    frames(60);
    EXPECT_TRUE(coins(g).empty());
    EXPECT_EQ(store().getInteger("jinbi_num"), 12);
    EXPECT_EQ(g->coinsCollected, 2);
}

TEST_F(SkillsTest, CoinStaysWhenGameOverAndDoesNotCountWhileStopped) {
    store().setInteger("jinbi_num", 10);
    GameLayer* g = open();
    // Set before the coin is made, so the coin has no frame in which it could start towards the
    // plane.
    g->gameOver = true;
    Vec2 from = g->planeMapPos() + Vec2(0, 300);
    g->create_jinbi(1, from, from);
    frames(40);
    ASSERT_EQ(coins(g).size(), 1u);
    EXPECT_EQ(coins(g)[0]->getPosition(), from);
    // The same coin is released with STOP set: it still flies in and disappears, but neither the
    // stored total nor the battle's own count goes up.
    g->gameOver = false;
    STOP = true;
    frames(60);
    EXPECT_TRUE(coins(g).empty());
    EXPECT_EQ(store().getInteger("jinbi_num"), 10);
    EXPECT_EQ(g->coinsCollected, 0);
}

TEST_F(SkillsTest, ReplayOfAClearedStagePaysNoCoins) {
    // The highest stage reached is 5 and the battle is stage 3, so this is a replay and
    // create_jinbi makes nothing.
    store().setInteger("nowIndex", 5);
    GameLayer* g = open(3);
    g->create_jinbi(3, Vec2(100, 100), Vec2(100, 100));
    EXPECT_TRUE(coins(g).empty());
}

// ---------------------------------------------------------------- items

TEST_F(SkillsTest, ItemsDriftDownAndSinkAway) {
    GameLayer* g = open();
    // Sixty points above the bottom of the screen. The 130 frames below move the item about 92
    // points, enough to take it off the screen.
    Vec2 at = Vec2(200, 60) - g->mapNode->getPosition();
    g->create_pentx(20, at);
    ASSERT_EQ(g->djList.size(), 1u);
    penSprite* item = g->djList[0];
    frames(30);
    EXPECT_LT(item->getPositionY(), at.y);
    frames(100); // about 0.71 points per frame on screen: gone below the edge
    EXPECT_TRUE(g->djList.empty());
    EXPECT_EQ(g->dropCount, 0);
    g->create_pentx(3, at);
    g->create_pentx(4, at);
    // The two kinds are counted apart: each counter reads 1, rather than one of them reading 2.
    EXPECT_EQ(g->dropCount, 1);
    EXPECT_EQ(g->bombDropCount, 1);
}

TEST_F(SkillsTest, ChargeItemStartsTheShotFromAHalfBar) {
    GameLayer* g = open();
    // Any level but 73 would do here; the 73 expected below then has to come from using the item.
    g->xuliLevel = 36;
    auto* item = penSprite::createPen("p01.png", 20);
    ASSERT_NE(item, nullptr);
    // The item was never put on the map. Calling use_dj directly tests its effect without the
    // drift or the contact with the plane.
    g->use_dj(item);
    EXPECT_TRUE(g->xuliActive);
    EXPECT_FLOAT_EQ(g->xuliLevel, 73);
    EXPECT_FLOAT_EQ(g->fireInterval, 2);
    EXPECT_FALSE(g->btnXuLi->isEnabled());
}

TEST_F(SkillsTest, ArmourItemInTheFirstGameTurnsArmourOnWithoutPoints) {
    GameLayer* g = open();
    // Written after open(), which stores 2 points. The frame that follows lets the HUD refresh
    // drop the armour picture before the item is used.
    store().setInteger("pl_hp", 0);
    store().setInteger("one_game", 0);
    frames(1);
    ASSERT_TRUE(g->armourList.empty());
    // Cleared by hand, so that finding it true afterwards proves the item switched it on.
    g->armourOn = false;
    auto* item = penSprite::createPen("d01.png", 3);
    g->use_dj(item);
    EXPECT_TRUE(g->armourOn);
    EXPECT_EQ(store().getInteger("pl_hp"), 0);
    EXPECT_EQ(g->armourList.size(), 1u);
    // With the stored points still 0, the next HUD refresh takes the new bubble away again.
    frames(1);
    EXPECT_TRUE(g->armourList.empty());
}

TEST_F(SkillsTest, ArmourRefillSurvivesTheHudRefresh) {
    // The level is set both in the global and in the store, so the battle sees 4 whichever of them
    // it reads.
    HJ_LV = 4;
    store().setInteger("HJ_LV", 4);
    GameLayer* g = open();
    ASSERT_TRUE(g->armourOn);
    auto* item = penSprite::createPen("d01.png", 3);
    g->use_dj(item);
    frames(1);
    EXPECT_EQ(pl_hp, 7);
    EXPECT_EQ(store().getInteger("pl_hp"), 7);
    // Segments count from 0: with 7 points, index 6 is the last one lit and index 7 the first one
    // dark.
    EXPECT_TRUE(g->hpSeg[6]->isVisible());
    EXPECT_FALSE(g->hpSeg[7]->isVisible());
}

// ---------------------------------------------------------------- bomb and charge

TEST_F(SkillsTest, NoBombWithoutStockAndNoSecondWhileActive) {
    GameLayer* g = open(3, 1, 0);
    g->Key_1();
    EXPECT_FALSE(g->bombActive);
    EXPECT_TRUE(g->bujiBomb->isVisible());
    // The stock changes in the middle of the battle; one frame runs before the key is tried again.
    store().setInteger("DaZhao_num", 2);
    store().flush();
    frames(1);
    g->Key_1();
    EXPECT_TRUE(g->bombActive);
    EXPECT_EQ(store().getInteger("DaZhao_num"), 1);
    EXPECT_FALSE(g->btnBomb->isEnabled());
    // A press during a running bomb must cost nothing, so the stock stays at 1.
    g->Key_1();
    EXPECT_EQ(store().getInteger("DaZhao_num"), 1);
    // The bomb needs 60 + 6 frames, which leaves 6 to spare.
    frames(60 + 12); // DZ_LV 0: 1 s, then 0.1 s to vanish
    EXPECT_FALSE(g->bombActive);
    EXPECT_TRUE(g->btnBomb->isEnabled());
}

TEST_F(SkillsTest, FullChargeAtTopLevelSpeedsTheGunFor380Frames) {
    XL_LV = 5;
    store().setInteger("XL_LV", 5);
    GameLayer* g = open();
    // The level runs down as the bar fills, so 0.01 is a charge one frame short of full.
    g->xuliLevel = 0.01f;
    frames(1);
    ASSERT_TRUE(g->xuliFull);
    g->Key_3();
    ASSERT_TRUE(g->xuliActive);
    EXPECT_FLOAT_EQ(g->fireInterval, 2);
    frames(380);
    EXPECT_FLOAT_EQ(g->fireInterval, 2);
    // Two frames of margin take the count past 380, where the interval returns from 2 to its usual
    // 6.
    frames(2);
    EXPECT_FLOAT_EQ(g->fireInterval, 6);
    EXPECT_FALSE(g->xuliActive);
}

TEST_F(SkillsTest, ChargeItemLateInTheCycleNeverSpeedsTheGun) {
    GameLayer* g = open();
    frames(200); // more than xuliDuration (180) frames since the battle began
    auto* item = penSprite::createPen("p01.png", 20);
    g->use_dj(item);
    EXPECT_TRUE(g->xuliActive);
    // The frame matters: right after use_dj the interval can still read 2, and it is the next
    // update that puts it back to 6 while the charge itself stays on.
    frames(1);
    EXPECT_FLOAT_EQ(g->fireInterval, 6);
    EXPECT_TRUE(g->xuliActive);
}

TEST_F(SkillsTest, KeyFiveChangesNothing) {
    // Two bombs are in stock, so an unchanged count means the key did nothing, not that there was
    // nothing to fire.
    GameLayer* g = open(3, 1, 2);
    g->Key_5();
    EXPECT_FALSE(g->bombActive);
    EXPECT_FALSE(g->xuliActive);
    EXPECT_EQ(store().getInteger("DaZhao_num"), 2);
}

// ---------------------------------------------------------------- wingmen

TEST_F(SkillsTest, WingmenFollowTheEllipseInDoublePrecision) {
    GameLayer* g = open();
    frames(1);
    ASSERT_EQ(g->liaojiList.size(), 2u);
    // The expected phases are kept in float and advanced by repeated addition, as rounding errors
    // must build up exactly as in the wingmen; multiplying 0.1 by the frame number would drift
    // away from them.
    float phase[2] = {0, 180};
    for (int f = 0; f < 300; ++f) {
        frames(1);
        for (int i = 0; i < 2; ++i) {
            phase[i] += 0.1f;
            if (phase[i] > 360) phase[i] = 0;
            LiaoJi* w = g->liaojiList[i];
            double px = g->plane->getPositionX(), py = g->plane->getPositionY();
            // The sum is done in double and narrowed once at the end. The phase is used as
            // radians, so one turn takes about 63 frames (6.283 / 0.1).
            float ex = static_cast<float>(px + 100.0 * std::cos(static_cast<double>(phase[i])));
            float ey = static_cast<float>(py + 31.622776601683793 * std::sin(static_cast<double>(phase[i])));
            ASSERT_FLOAT_EQ(w->phase, phase[i]);
            ASSERT_FLOAT_EQ(w->getPositionX(), ex);
            ASSERT_FLOAT_EQ(w->getPositionY(), ey);
        }
    }
}

// ---------------------------------------------------------------- special weapons

TEST_F(SkillsTest, MissileFliesStraightOffWithNoEnemies) {
    GameLayer* g = open(8);
    quiet(g);
    auto* m = MainRoleBullet2::create(g, Vec2(640, 200), 0, 8, 0, true);
    ASSERT_NE(m, nullptr);
    // The extra reference keeps the missile valid after the battle drops it, so its address can
    // still be looked up in the list.
    m->retain();
    frames(5);
    EXPECT_GT(m->getRotation(), -30);
    frames(30);
    // The early tilt is gone after 35 frames; from then on X must hold to within one point.
    EXPECT_NEAR(m->getRotation(), 0, 2);
    float x = m->getPositionX();
    frames(30);
    EXPECT_NEAR(m->getPositionX(), x, 1);
    frames(200);
    EXPECT_FALSE(g->missileList.contains(m));
    m->release();
}

TEST_F(SkillsTest, BeamOfStrengthThreeSweepsTo350AndStays) {
    GameLayer* g = open(8);
    quiet(g);
    g->fireBeam(270, 3);
    MainRoleBullet4* beam = nullptr;
    // fireBeam returns nothing to hold on to, so the beam is looked up among the plane's children
    // by type.
    for (eng::Node* c : g->plane->getChildren())
        if (auto* b = dynamic_cast<MainRoleBullet4*>(c)) beam = b;
    ASSERT_NE(beam, nullptr);
    beam->retain();
    frames(30);
    EXPECT_GT(beam->getRotation(), 350);
    // The sweep ends with the step that crosses 350, so the resting angle lies a little beyond it
    // and not exactly on it.
    EXPECT_LT(beam->getRotation(), 357);
    float r = beam->getRotation();
    frames(30);
    EXPECT_FLOAT_EQ(beam->getRotation(), r);
    frames(65); // gone after 2 s
    EXPECT_EQ(beam->getParent(), nullptr);
    beam->release();
}

TEST_F(SkillsTest, BeamNeverLocksRightOfX480) {
    GameLayer* g = open(8);
    quiet(g);
    Vec2 p = g->plane->getPosition();
    enemySprite* right = standing(g, Vec2(500, p.y + 300));
    ASSERT_NE(right, nullptr);
    g->fireBeam(0, 1);
    frames(20);
    EXPECT_FLOAT_EQ(right->hp, 5);
    // Ten points inside the limit. Its damage proves that the beam is working, so the right enemy
    // was spared by its position alone.
    enemySprite* left = standing(g, Vec2(470, p.y + 300));
    frames(20);
    EXPECT_LT(left->hp, 5);
    EXPECT_FLOAT_EQ(right->hp, 5);
}

TEST_F(SkillsTest, LaserHitsOnlyEnemiesAboveThePlane) {
    GameLayer* g = open(8, 2);
    quiet(g);
    // Raised to leave room on the screen for an enemy 30 points below the plane's centre.
    g->plane->setPosition(640, 400);
    enemySprite* below = standing(g, Vec2(640, 370)); // overlaps the laser, centre below the plane
    ASSERT_NE(below, nullptr);
    g->fireLaser(Vec2(g->plane->getContentSize().width / 2, g->plane->getContentSize().height / 2), 2, 0);
    frames(3);
    EXPECT_FLOAT_EQ(below->hp, 5);
    enemySprite* above = standing(g, Vec2(640, 600));
    // Held because the enemy is killed below and its address is still needed for the list check.
    above->retain();
    frames(3);
    EXPECT_LT(above->hp, 5);
    EXPECT_FLOAT_EQ(below->hp, 5);
    // one point a frame: the 5-point enemy falls and counts as a kill
    frames(4);
    EXPECT_FALSE(g->enemyList.contains(above));
    EXPECT_EQ(g->killCount, 1);
    EXPECT_GT(g->killRatio, 0);
    above->release();
}

// A drag banks the plane picture only: plane 2's laser stays upright and its hit box
// narrow, so it hits on its line and misses beside it exactly as with a level plane.
TEST_F(SkillsTest, BankedPlaneTwoLaserHitsExactlyWhatALevelOneHits) {
    auto& td = eng::TouchDispatcher::instance();
    // Plays one fresh battle and returns the enemy's remaining hit points, or -1 when no enemy
    // could be made.
    auto hpAfter = [&](bool banked, float dx) {
        GameLayer* g = open(8, 2);
        quiet(g);
        if (banked) {
            g->plane->setPosition(600, 300);
            td.dispatch(eng::TouchPhase::Began, 1, Vec2(600, 300));
            for (int i = 1; i <= 8; ++i) {
                // Eight moves of 5 points end at X 640, the spot where the level plane is put, so
                // both runs fire along the same line.
                td.dispatch(eng::TouchPhase::Moved, 1, Vec2(600.0f + 5 * i, 300));
                frames(1);
            }
            EXPECT_EQ(g->bankStage, 3);
        } else {
            g->plane->setPosition(640, 300);
        }
        EXPECT_EQ(g->plane->getPosition(), Vec2(640, 300));
        const eng::Size ps = g->plane->getContentSize();
        g->fireLaser(Vec2(ps.width / 2, ps.height / 2), 2, 0);
        enemySprite* e = standing(g, Vec2(640 + dx, 600));
        EXPECT_NE(e, nullptr);
        if (!e) return -1.0f;
        e->retain();
        // Four frames at one point each leave a hit enemy with 1 of its 5 points, so it is still
        // alive when read.
        for (int f = 0; f < 4; ++f) {
            if (banked) td.dispatch(eng::TouchPhase::Moved, 1, Vec2(640, 300)); // holds the bank
            frames(1);
        }
        if (banked) {
            EXPECT_EQ(g->bankStage, 3);
            // drawn upright too
            const eng::Affine m = g->laserList[0]->nodeToWorldTransform();
            // b and c are the transform's off-diagonal terms; both are zero only when the laser is
            // not turned.
            EXPECT_NEAR(m.b, 0, 1e-4);
            EXPECT_NEAR(m.c, 0, 1e-4);
            // Ends the touch so that it does not reach into the next battle.
            td.dispatch(eng::TouchPhase::Ended, 1, Vec2(640, 300));
        }
        const float hp = e->hp;
        e->release();
        return hp;
    };
    // On the laser's line, and a 440-point-wide enemy 260 points to the side of it, whose
    // left edge a laser leaning 12 degrees with the bank would have reached.
    for (float dx : {0.0f, 260.0f}) {
        SCOPED_TRACE(dx);
        const float level = hpAfter(false, dx);
        // Checks the level run itself first, since two misses would also compare equal. At 260 the
        // enemy's left edge is 260 - 220 = 40 points off the line; a 12 degree lean would shift
        // the laser about 64 points at this height of 300.
        EXPECT_EQ(level < 5, dx == 0);
        EXPECT_FLOAT_EQ(hpAfter(true, dx), level);
    }
}

TEST_F(SkillsTest, BeamsAndLasersNeverFinishABoss) {
    GameLayer* g = open(8, 2);
    quiet(g);
    g->plane->setPosition(640, 150);
    enemySprite* boss = standing(g, Vec2(640, 500), 12);
    ASSERT_NE(boss, nullptr);
    float start = boss->hp;
    g->fireLaser(Vec2(g->plane->getContentSize().width / 2, g->plane->getContentSize().height / 2), 2, 0);
    frames(10);
    EXPECT_FLOAT_EQ(boss->hp, start); // the countdown is not shown yet
    g->bossTimerShown = true;
    // Ten frames at a point each would be more than enough to use up 4 hit points, so only the
    // boss rule can keep it alive.
    boss->hp = 4;
    frames(10);
    EXPECT_GT(boss->hp, 0);
    EXPECT_TRUE(g->enemyList.contains(boss));
}

TEST_F(SkillsTest, BeamLockedOnABossHurtsOnlyOnceTheCountdownShowsAndNeverFinishesIt) {
    GameLayer* g = open(8, 1);
    quiet(g);
    // X 300 is left of 480, where the beam is able to lock.
    enemySprite* boss = standing(g, Vec2(300, 500), 12);
    ASSERT_NE(boss, nullptr);
    float start = boss->hp;
    g->fireBeam(0, 1);
    frames(30);
    EXPECT_FLOAT_EQ(boss->hp, start); // locked, but no countdown yet
    g->bossTimerShown = true;
    // 13 frames are about 0.217 s, which holds two ticks but not a third; each tick takes one
    // point.
    frames(13); // two ticks of 0.1 s
    EXPECT_FLOAT_EQ(boss->hp, start - 2);
    // One more full tick would finish it, and the next 30 frames have time for several.
    boss->hp = 1;
    frames(30);
    EXPECT_GT(boss->hp, 0);
    EXPECT_TRUE(g->enemyList.contains(boss));
    EXPECT_EQ(g->killCount, 0);
}
