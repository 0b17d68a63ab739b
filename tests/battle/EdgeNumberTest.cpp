// Battle sums at the limits of int: a full purse stays full, a life count read from a
// damaged profile cannot wrap, and the last stage number cannot unlock past itself.
#include <climits>
#include <cstdio>

#include "BattleFixture.h"
#include "battle/BattleCommon.h"
#include "battle/jinbiSprite.h"

// Each test starts a battle through open(), drives a number at the limits of int through the layer
// or a label, and compares the result exactly.
class EdgeNumberTest : public BattleTest {
protected:
    GameLayer* open(int lives = 3) {
        store().setInteger("fiyici_game", 1);
        store().setInteger("Lifenum", lives);
        store().setInteger("pl_hp", -1);
        GameLayer* g = openBattle(3, 1, false);
        runUntilStarted(g);
        return g;
    }
};

TEST_F(EdgeNumberTest, ACoinIntoAFullPurseKeepsItFull) {
    store().setInteger("jinbi_num", INT_MAX);
    GameLayer* g = open();
    g->simInvincible = true;
    // The stored purse is already full, but this count has room for exactly one more, so the two
    // checks cover both sides of the limit.
    g->coinsCollected = INT_MAX - 1;
    eng::Vec2 from = g->planeMapPos() + eng::Vec2(0, 300);
    g->create_jinbi(2, from, from);
    frames(60);
    EXPECT_EQ(store().getInteger("jinbi_num"), INT_MAX);
    EXPECT_EQ(g->coinsCollected, INT_MAX);
}

TEST_F(EdgeNumberTest, CountersReadAsPrintfWouldWriteThem) {
    GameLayer* g = open();
    ASSERT_TRUE(g->lifeLabel);
    // The widths matter as well as the limits: 7 gives "7", " 7" and "007", -1 under %03d gives
    // "-01", and 100 outgrows %2d.
    for (int v : {INT_MIN, -10, -1, 0, 7, 10, 99, 100, INT_MAX})
        for (const char* fmt : {"%d", "%2d", "%03d"}) {
            char want[32];
            std::snprintf(want, sizeof want, fmt, v);
            battle::setLabelNumber(g->lifeLabel, fmt, v);
            EXPECT_EQ(g->lifeLabel->getString(), want) << fmt << " " << v;
        }
}

TEST_F(EdgeNumberTest, LivesAtTheLowerLimitEndTheGame) {
    // One life less than INT_MIN would wrap to INT_MAX, a huge positive count.
    GameLayer* g = open(INT_MIN);
    g->PL_hit(g->planeMapPos());
    EXPECT_TRUE(g->gameOver);
    EXPECT_EQ(store().getInteger("Lifenum"), 0);
}

TEST_F(EdgeNumberTest, WinningTheHighestStageNumberStaysThere) {
    GameLayer* g = open();
    // Set after open(), which starts the battle on stage 3.
    LEVEL = INT_MAX;
    store().setInteger("nowIndex", INT_MAX);
    g->bossSeconds = 5;
    g->levelup();
    EXPECT_EQ(store().getInteger("nowIndex"), INT_MAX);
}
