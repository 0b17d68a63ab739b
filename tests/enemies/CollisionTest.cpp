// The collision passes, rewards and the kill-ratio bar, called directly on a quiet
// battle (map at Y -1, so screen Y = map Y - 1).
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "EnemyFixture.h"
#include "battle/MainRoleBullet.h"
#include "battle/jinbiSprite.h"
#include "battle/penSprite.h"
#include "battle/pzdSprite.h"
#include "enemies/EnemyCatalogue.h"
#include "enemies/txSprite.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/AudioService.h"
#include "shell/GameSound.h"

using eng::Vec2;

namespace {

// Enemies and turrets are placed on the map, the player's bullets on the screen. Adding the map's
// position converts one to the other: map Y 400 becomes screen Y 399. Bullets shot at unconverted
// map points would be slightly off.
Vec2 onScreen(GameLayer* g, eng::Node* n) { return n->getPosition() + g->mapNode->getPosition(); }

// Puts one bullet at a screen point, with start and end the same, and returns the last one in the
// list. The result is null when the list is empty.
pzdSprite* shoot(GameLayer* g, int type, Vec2 at) {
    g->create_pzd(type, 0, 0, 0, 1, 1, at, at);
    return g->pzdList.empty() ? nullptr : g->pzdList[g->pzdList.size() - 1];
}

// Counts the items lying in djList. The tests below use kind 3 for armour, 4 for a bomb and 20 for
// a charge item.
int itemsOfKind(GameLayer* g, int kind) {
    int n = 0;
    for (penSprite* p : g->djList)
        if (p->kind == kind) ++n;
    return n;
}

} // namespace

// A type 1 bullet takes one point. Kind 1 has 2 points on stage 1, so the first bullet only wounds
// it (state 3) and the second destroys it (state 4). With the membership it starts at 1 and the
// first bullet is enough.
TEST_F(EnemyTest, SmallPlaneTakesTwoBulletsOnStageOneAndOneWithTheMembership) {
    for (bool vip : {false, true}) {
        SCOPED_TRACE(vip ? "member" : "no membership");
        GameLayer* g = quietBattle(1, vip);
        g->create_enemy(1, 0, 0, {640, 400}, {});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        // The bullet is laid straight on the enemy and the pass is called by hand, so no frame has
        // to run for them to meet.
        shoot(g, 1, onScreen(g, e));
        g->isHitPZD_N();
        EXPECT_TRUE(g->pzdList.empty()); // used up
        // Only without the membership is there a wounded stage in between, and a second bullet to
        // fire.
        if (!vip) {
            EXPECT_FLOAT_EQ(e->hp, 1);
            EXPECT_EQ(e->state, 3);
            EXPECT_EQ(g->killCount, 0);
            shoot(g, 1, onScreen(g, e));
            g->isHitPZD_N();
        }
        EXPECT_LE(e->hp, 0);
        EXPECT_EQ(e->state, 4);
        EXPECT_EQ(g->killCount, 1);
        // One kill on stage 1 adds 80/259, about 0.31, with or without the membership.
        EXPECT_FLOAT_EQ(g->killRatio, 80.0f / 259);
        // The pass only marks the enemy as destroyed. It leaves the list during the frames that
        // follow, so e is used here just to be looked up, not read.
        frames(2);
        EXPECT_FALSE(g->enemyList.contains(e));
        // The framework sets the fixture up once per test. Rebuilding it by hand gives each round
        // a fresh battle, and the last SetUp leaves something for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

// While bossTimerShown is false the boss uses bullets up and goes into its hit state without
// losing points. Once it is true the same bullet counts in full: 480 - 6 = 474.
TEST_F(EnemyTest, BossLosesNothingBeforeTheCountdownShowsButStillFlashes) {
    GameLayer* g = quietBattle(1);
    g->create_enemy(12, 0, 56, {640, 400}, {640, 400});
    enemySprite* boss = lastEnemy(g);
    ASSERT_NE(boss, nullptr);
    const Vec2 at = onScreen(g, boss);
    shoot(g, 47, at);
    g->isHitPZD_N();
    EXPECT_FLOAT_EQ(boss->hp, 480);
    EXPECT_EQ(boss->state, 3);
    EXPECT_TRUE(g->pzdList.empty());
    // Set directly instead of running the six seconds of frames until the countdown appears.
    g->bossTimerShown = true;
    shoot(g, 47, at);
    g->isHitPZD_N();
    EXPECT_FLOAT_EQ(boss->hp, 480 - 6); // type 47 does 6
}

// Type 47 takes 6 points from an enemy but only 1 from a turret. Turret kind 7 starts with 110 on
// stage 2, so these two bullets leave 108.
TEST_F(EnemyTest, ATurretLosesOnePointPerBulletWhateverItsDamage) {
    GameLayer* g = quietBattle(2);
    g->createPaoTong(7, 1, {300, 400}, {300, 400});
    ASSERT_GT(g->paotongList.size(), 0u);
    paotongSprite* t = g->paotongList[0];
    const int hp0 = t->hp;
    shoot(g, 47, onScreen(g, t));
    shoot(g, 41, onScreen(g, t));
    g->isHitPZD_NPT();
    EXPECT_EQ(t->hp, hp0 - 2);
    EXPECT_EQ(t->state, 3);
    EXPECT_TRUE(g->pzdList.empty());
    // One point left, so the next bullet must destroy the turret instead of wounding it.
    t->hp = 1;
    shoot(g, 1, onScreen(g, t));
    g->isHitPZD_NPT();
    EXPECT_EQ(t->state, 4);
    // As with enemies, a destroyed turret is taken off the list during the following frames, not
    // inside the pass.
    frames(2);
    EXPECT_TRUE(g->paotongList.empty());
}

// AddJianDiLv adds one step per kill. The step depends on the stage and, as the stage 1 rows show,
// on the plane and its firepower.
TEST_F(EnemyTest, KillRatioSteps) {
    // after1 and after2 are the ratio after the first and the second call, both worked out from
    // start.
    struct Row { int stage, plane, firepower; float start, after1, after2; };
    // Below 90 a full step is added even if it overshoots: 89.5 + 1.6 = 91.1. The next call then
    // brings it back to 90. On stage 1, plane 2 gains 58/259 at firepower 9 and 75/259 at 8, and
    // plane 3 gains 75/259 and 80/259.
    const Row rows[] = {
        {6, 1, 0, 89.5f, 89.5f + 1.6f, 90},  // above 90 once, then held at 90
        {6, 1, 0, 0, 1.6f, 3.2f},
        {4, 1, 0, 0, 80.0f / 533, 160.0f / 533},
        {1, 2, 9, 0, 58.0f / 259, 116.0f / 259},
        {1, 2, 8, 0, 75.0f / 259, 150.0f / 259},
        {1, 3, 9, 0, 75.0f / 259, 150.0f / 259},
        {1, 3, 8, 0, 80.0f / 259, 160.0f / 259},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("stage " + std::to_string(r.stage) + " plane " + std::to_string(r.plane));
        GameLayer* g = quietBattle(r.stage);
        // FlyType and HL_LV are globals and not part of the battle, so every row sets both before
        // the first call.
        FlyType = r.plane;
        HL_LV = r.firepower;
        g->killRatio = r.start;
        g->AddJianDiLv();
        // Compared with a tolerance, because the expected fractions and the running sum can round
        // differently.
        EXPECT_NEAR(g->killRatio, r.after1, 1e-4);
        g->AddJianDiLv();
        EXPECT_NEAR(g->killRatio, r.after2, 1e-4);
        // The bar is 2.02 wide per point of ratio, so the held value of 90 gives 181.8.
        EXPECT_NEAR(g->jdlBar->getContentSize().width, g->killRatio * 2.02f, 1e-3);
        TearDown();
        SetUp();
    }
    GameLayer* g = quietBattle(1);
    g->killRatio = 95;
    // This variant adds 10 at once and may overshoot as well: 95 becomes 105, and the following
    // call sets it to 100 rather than 90.
    g->AddJianDiLv1();
    EXPECT_FLOAT_EQ(g->killRatio, 105);
    g->AddJianDiLv1();
    EXPECT_FLOAT_EQ(g->killRatio, 100);
}

// The same enemy is destroyed in two ways, each in its own battle. The gun pays a kill and a step
// on the bar but no item and no bonus series. The bomb pays an armour item and the bonus series
// but leaves the bar alone.
TEST_F(EnemyTest, KindFortyByBulletsGivesOnlyAKillAndByTheBombItsBonus) {
    {
        GameLayer* g = quietBattle(1);
        g->create_enemy(40, 0, 0, {640, 400}, {640, 400});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        e->hp = 1;
        shoot(g, 1, onScreen(g, e));
        g->isHitPZD_N();
        EXPECT_EQ(e->state, 4);
        EXPECT_EQ(g->killCount, 1);
        EXPECT_GT(g->killRatio, 0);
        EXPECT_EQ(itemsOfKind(g, 3), 0);
        // The bonus series runs as the scheduled callback create_tx2, so its absence shows that no
        // bonus was started.
        EXPECT_FALSE(g->isScheduled("create_tx2"));
    }
    TearDown();
    SetUp();
    {
        GameLayer* g = quietBattle(1);
        g->create_enemy(40, 0, 0, {640, 500}, {640, 500});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        g->create_tx(20, {640, 350}); // the bomb settles at (640, 500)
        // Gives the bomb time to travel the 150 points from where it was made to where the enemy
        // stands.
        frames(15);
        // Each bomb pass takes one point. Kind 40 starts with 5, so four passes leave 1 and the
        // fifth destroys it.
        for (int i = 0; i < 4; ++i) g->isHitPDZ_N();
        EXPECT_FLOAT_EQ(e->hp, 1);
        EXPECT_EQ(e->state, 3);
        g->isHitPDZ_N();
        EXPECT_EQ(e->state, 4);
        EXPECT_EQ(itemsOfKind(g, 3), 1);
        EXPECT_TRUE(g->isScheduled("create_tx2"));
        EXPECT_FLOAT_EQ(g->killRatio, 0); // not a kill on the bar
        // The series is centred on the place where the enemy was destroyed, in map coordinates.
        EXPECT_EQ(g->bonusPoint, Vec2(640, 500));
    }
}

// A bullet is used up by the first enemy in list order that it overlaps, so the order of creation
// decides who is hurt.
TEST_F(EnemyTest, ABulletOverTwoEnemiesHurtsOnlyTheFirst) {
    GameLayer* g = quietBattle(3);
    g->create_enemy(10, 0, 0, {640, 400}, {});
    g->create_enemy(10, 0, 0, {650, 400}, {});
    ASSERT_GT(g->enemyList.size(), 0u);
    enemySprite* first = g->enemyList[0];
    ASSERT_GT(g->enemyList.size(), 1u);
    enemySprite* second = g->enemyList[1];
    // The enemies stand at screen X 640 and 650 on Y 399, so this bullet lies midway and overlaps
    // both.
    shoot(g, 41, {645, 399});
    g->isHitPZD_N();
    EXPECT_FLOAT_EQ(first->hp, 110 - 1);
    EXPECT_FLOAT_EQ(second->hp, 110);
}

// A destroyed boss leaves enemyList during the pass itself, unlike other kinds. Two bosses in a
// row at the front, followed by a plane, show whether the pass still reaches the enemy that moved
// up after each removal.
TEST_F(EnemyTest, RemovingDestroyedBossesDuringThePassSkipsNobody) {
    GameLayer* g = quietBattle(2);
    g->create_enemy(16, 0, 66, {300, 400}, {300, 400});
    g->create_enemy(16, 0, 66, {700, 400}, {700, 400});
    g->create_enemy(1, 0, 0, {1000, 400}, {});
    // Without this the bosses would lose nothing and stay in the list.
    g->bossTimerShown = true;
    ASSERT_GT(g->enemyList.size(), 0u);
    enemySprite* a = g->enemyList[0];
    ASSERT_GT(g->enemyList.size(), 1u);
    enemySprite* b = g->enemyList[1];
    ASSERT_GT(g->enemyList.size(), 2u);
    enemySprite* plane = g->enemyList[2];
    // The bosses are read after the pass has taken them off the list and the battle, so these
    // references keep them alive until then.
    eng::RefPtr<enemySprite> keepA(a), keepB(b);
    a->hp = 1;
    b->hp = 1;
    shoot(g, 41, onScreen(g, a));
    shoot(g, 41, onScreen(g, b));
    shoot(g, 41, onScreen(g, plane));
    g->isHitPZD_N();
    ASSERT_EQ(g->enemyList.size(), 1u);
    EXPECT_EQ(g->enemyList[0], plane);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);
    // Proof that the plane was not skipped: it starts with 4 on stage 2 and its own bullet took 1.
    EXPECT_FLOAT_EQ(plane->hp, 4 - 1);
    EXPECT_TRUE(g->pzdList.empty());
    EXPECT_EQ(g->killCount, 2);
    // Each boss adds 10 to the ratio, far more than the step for an ordinary kill.
    EXPECT_FLOAT_EQ(g->killRatio, 20);
    EXPECT_TRUE(STOP); // a destroyed boss freezes the battle and hides the turrets
    for (paotongSprite* t : g->paotongList) EXPECT_FALSE(t->isVisible());
}

// Kind 6 carries a single gun. Only the enemy pass is run here, so the gun's state 4 comes from
// the tank's destruction and not from a bullet of its own.
TEST_F(EnemyTest, DestroyedTankTakesItsGunAndABoatGunOutlivesNothing) {
    GameLayer* g = quietBattle(2);
    g->create_enemy(6, 0, 0, {300, 400}, {300, 400});
    enemySprite* tank = lastEnemy(g);
    ASSERT_NE(tank, nullptr);
    ASSERT_GT(g->paotongList.size(), 0u);
    paotongSprite* gun = g->paotongList[0];
    tank->hp = 1;
    shoot(g, 1, onScreen(g, tank));
    g->isHitPZD_N();
    EXPECT_EQ(tank->state, 4);
    EXPECT_EQ(gun->state, 4);
}

// isHitPL_N tests bodies against the plane and isHitPL_NZD tests enemy bullets. The stored pl_hp
// counts the armour, and PL_WD turns true when a body has hurt the plane.
TEST_F(EnemyTest, TouchingThePlaneHurtsOnlyFromFlyingKinds) {
    GameLayer* g = quietBattle(3);
    g->simInvincible = false;
    const Vec2 pl = g->plane->getPosition();
    // The plane's position is on the screen, so the map's position is subtracted here, the reverse
    // of onScreen, to place enemies exactly under it.
    const Vec2 mapPl = pl - g->mapNode->getPosition();
    g->create_enemy(2, 0, 0, mapPl, mapPl); // a tank under the plane does nothing
    const int armour = store().getInteger("pl_hp");
    g->isHitPL_N();
    EXPECT_EQ(store().getInteger("pl_hp"), armour);
    EXPECT_FALSE(PL_WD);
    g->create_enemy(1, 0, 0, mapPl, {});
    g->isHitPL_N();
    EXPECT_TRUE(PL_WD);
    EXPECT_EQ(store().getInteger("pl_hp"), armour - 1);
    // an enemy bullet on the plane is one more hit and is used up
    g->creat_nzd(1, 7, 0, 0, mapPl, mapPl);
    // PL_WD is already true from the contact above, and yet the bullet costs another point of
    // armour.
    g->isHitPL_NZD();
    EXPECT_TRUE(g->nzdList.empty());
    EXPECT_EQ(store().getInteger("pl_hp"), armour - 2);
    // the simulator's invincibility keeps both passes harmless
    g->simInvincible = true;
    g->creat_nzd(1, 7, 0, 0, mapPl, mapPl);
    g->isHitPL_NZD();
    g->isHitPL_N();
    // An invincible plane does not use the bullet up either: it stays in the list.
    EXPECT_EQ(g->nzdList.size(), 1u);
    EXPECT_EQ(store().getInteger("pl_hp"), armour - 2);

    // Kind by kind: only these bodies hurt (the armour takes the hits, so the plane stays).
    clearEnemies(g);
    g->simInvincible = false;
    // These are all the kinds classed 'a' in the catalogue test plus 26, 27, 28, 30, 31, 33 and
    // 35, which are drawn on the ground layer but still hurt. Tanks, boats, bosses, the warship
    // and kind 40 do not.
    const std::set<int> hurts = {1, 9, 10, 11, 13, 14, 18, 19, 21, 22, 23, 26, 27, 28, 30, 31, 33, 35, 37, 38};
    for (int kind = 1; kind <= 40; ++kind) {
        // Armour, armourOn and PL_WD are set again for each kind. Otherwise a hit from the
        // previous kind would still show in PL_WD and count for this one.
        store().setInteger("pl_hp", 100);
        g->armourOn = true;
        PL_WD = false;
        g->create_enemy(kind, 0, 0, mapPl, mapPl);
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        g->isHitPL_N();
        EXPECT_EQ(PL_WD, hurts.count(kind) == 1) << "kind " << kind;
        // Taken away at once, so that this body does not touch the plane during the next kind's
        // pass.
        e->_remove();
    }
}

// The bomb settles at (640, 500). One enemy bullet lies there and one far off at (100, 100), so
// exactly one must remain. The turret, 20 points away on each axis, loses one point per pass.
TEST_F(EnemyTest, TheBombClearsEnemyBulletsAndWearsDownTurrets) {
    GameLayer* g = quietBattle(2);
    g->create_tx(20, {640, 350});
    frames(15);
    g->creat_nzd(1, 7, 0, 0, {640, 500}, {});
    g->creat_nzd(1, 7, 0, 0, {100, 100}, {});
    g->createPaoTong(7, 1, {620, 480}, {620, 480});
    ASSERT_GT(g->paotongList.size(), 0u);
    paotongSprite* t = g->paotongList[0];
    const int hp0 = t->hp;
    g->isHitPDZ_NZD();
    EXPECT_EQ(g->nzdList.size(), 1u);
    g->isHitPDZ_NPT();
    g->isHitPDZ_NPT();
    EXPECT_EQ(t->hp, hp0 - 2);
}

// Rewards are drawn from the random sequence in a fixed order. The test looks for a seed that puts
// chosen residues at those draws, then destroys an enemy with that seed and counts the items that
// appear.
TEST_F(EnemyTest, ItemChancesOnExactlyTheListedResidues) {
    // A destroyed enemy draws its debris (and coin) offsets first, then the charge-item
    // draw, then the item draw and, on a hit, the armour / bomb / nothing choice by mod 3.
    // Each row asks for a seed whose draws fall on the given residues.
    struct Row {
        const char* what;
        int kind;
        bool bomb;      // destroyed by the bomb
        // The 12 are two draws for each of six pieces of debris. Three coins bring it to 18 and
        // five to 22, while the single coin of the small class draws nothing.
        int pre;        // draws before the charge draw: 12 debris, 2 per coin to a random point
        // The charge draw is taken modulo 76 for small enemies, 88 when the bomb destroys them and
        // 66 for the larger ones. A charge of -1 asks for any miss, so that the item draw can be
        // studied alone.
        int chargeMod, charge;
        int itemMod, item; // item: wanted residue, or -1 for any miss of the listed one
        // Near misses also ask for a pick. With 67 of 100 and pick 0, an item draw wrongly taken
        // as a hit would drop armour and be noticed.
        int pick;          // wanted mod 3, or -1 for any
        int dropPreset;    // armour items already dropped (the stage 3 quota is 1)
        // Items expected afterwards, by kind: 20 for the charge item, 3 for armour, 4 for a bomb.
        int expect20, expect3, expect4;
    };
    const Row rows[] = {
        {"s: charge on 6 of 76", 13, false, 12, 76, 6, 100, -1, -1, 0, 1, 0, 0},
        {"s: 7 of 76 misses", 13, false, 12, 76, 7, 100, -1, -1, 0, 0, 0, 0},
        {"s bomb: charge on 6 of 88", 13, true, 12, 88, 6, 100, -1, -1, 0, 1, 0, 0},
        {"s bomb: 7 of 88 misses", 13, true, 12, 88, 7, 100, -1, -1, 0, 0, 0, 0},
        {"s: 66 of 100, armour", 13, false, 12, 76, -1, 100, 66, 0, 0, 0, 1, 0},
        {"s: 66 of 100, bomb item", 13, false, 12, 76, -1, 100, 66, 1, 0, 0, 0, 1},
        {"s: 66 of 100, nothing", 13, false, 12, 76, -1, 100, 66, 2, 0, 0, 0, 0},
        {"s: 66 of 100, armour quota used up", 13, false, 12, 76, -1, 100, 66, 0, 1, 0, 0, 0},
        {"s: 67 of 100 misses", 13, false, 12, 76, -1, 100, 67, 0, 0, 0, 0, 0},
        {"m: charge on 8 of 66", 4, false, 18, 66, 8, 20, -1, -1, 0, 1, 0, 0},
        {"m: 9 of 66 misses", 4, false, 18, 66, 9, 20, -1, -1, 0, 0, 0, 0},
        {"m: 6 of 20, armour", 4, false, 18, 66, -1, 20, 6, 0, 0, 0, 1, 0},
        {"m: 7 of 20 misses", 4, false, 18, 66, -1, 20, 7, 0, 0, 0, 0, 0},
        {"l: charge on 8 of 66", 10, false, 22, 66, 8, 20, -1, -1, 0, 1, 0, 0},
        {"l: 6 of 20, bomb item", 10, false, 22, 66, -1, 20, 6, 1, 0, 0, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The residue that counts as a hit, derived from the modulus. It is needed even in rows
        // that ask for a miss, so that the search can avoid it.
        const int cHit = r.chargeMod == 66 ? 8 : 6; // 6 of 76 (88 by the bomb); 8 of 66
        const int iHit = r.itemMod == 100 ? 66 : 6;  // 66 of 100; 6 of 20
        long seed = -1;
        // Tries seeds in turn and keeps the first that fits. If none fits, seed stays at -1 and
        // the assertion after the loop fails.
        for (long s = 1; s < 2000000 && seed < 0; ++s) {
            eng::seedRandom(s);
            // Throws away the draws that debris and coins will use, so the next one stands where
            // the charge draw will be.
            for (int i = 0; i < r.pre; ++i) lrand48();
            // The three values are initialised from left to right, so they are three consecutive
            // draws: charge, item, and the choice between armour, bomb and nothing.
            const long c = lrand48() % r.chargeMod, i1 = lrand48(), i2 = lrand48();
            // A wanted residue must match exactly, such as 7 of 76. With -1, any residue except
            // the hit is accepted.
            if (r.charge >= 0 ? c != r.charge : c == cHit) continue;
            if (c == cHit) {
                // an item made here draws its drift first: keep both possible item draws off
                if (i1 % r.itemMod == iHit || i2 % r.itemMod == iHit) continue;
            } else if (r.item >= 0 ? i1 % r.itemMod != r.item : i1 % r.itemMod == iHit) {
                continue;
            }
            // The choice is made by the draw right after a successful item draw: 0 gives armour, 1
            // a bomb and 2 nothing.
            if (r.pick >= 0 && i2 % 3 != r.pick) continue;
            seed = s;
        }
        ASSERT_GT(seed, 0);
        GameLayer* g = quietBattle(3);
        g->create_enemy(r.kind, 0, 0, {640, 400}, {640, 400});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        e->hp = 1;
        // Set after the battle is built. With 1 armour item already counted on stage 3, a draw
        // that would give armour gives nothing.
        g->dropCount = r.dropPreset;
        g->bombDropCount = 0;
        if (r.bomb) {
            g->create_tx(20, e->getPosition());
            // Seeded only after the bomb is in place, right before the pass, so that placing it
            // cannot use up draws and shift the sequence. The gun branch does the same after its
            // shot.
            eng::seedRandom(seed);
            g->isHitPDZ_N();
        } else {
            shoot(g, 1, onScreen(g, e));
            eng::seedRandom(seed);
            g->isHitPZD_N();
        }
        EXPECT_EQ(e->state, 4);
        EXPECT_EQ(itemsOfKind(g, 20), r.expect20);
        EXPECT_EQ(itemsOfKind(g, 3), r.expect3);
        EXPECT_EQ(itemsOfKind(g, 4), r.expect4);
        TearDown();
        SetUp();
    }
}

// The overlap helpers are called directly on boxes of known size, placed 0.01 inside or outside
// the computed edge, so each case fixes the edge to within 0.02.
TEST_F(EnemyTest, OverlapTestsAgainstHandComputedBoxes) {
    GameLayer* g = quietBattle(3);
    g->create_enemy(1, 0, 0, {400, 300}, {});  // small plane
    g->create_enemy(12, 0, 56, {800, 300}, {800, 300}); // a boss
    ASSERT_GT(g->enemyList.size(), 0u);
    enemySprite* small = g->enemyList[0];
    ASSERT_GT(g->enemyList.size(), 1u);
    enemySprite* boss = g->enemyList[1];
    const eng::Size se = small->getContentSize(), sb = boss->getContentSize();
    // Makes a plain sprite with a given size and no picture, so the sums do not depend on any
    // artwork.
    auto box = [](float w, float h) {
        eng::Sprite* s = eng::Sprite::create();
        s->setContentSize({w, h});
        return s;
    };
    eng::Sprite* b = box(10, 20);
    const Vec2 smallScr = onScreen(g, small), bossScr = onScreen(g, boss);
    struct Case { const char* what; Vec2 at; bool hit; };
    // Two boxes touch when their centres are half of one plus half of the other apart. The bullet
    // box is 10 by 20, which gives the 5 and the 10.
    const float hx = 5 + se.width / 2, hy = 10 + se.height / 2;
    // Touching at exactly hx is no hit, so the comparison has to be strict. The corner case shows
    // that both axes must overlap at once.
    const Case toSmall[] = {{"centres meet", smallScr, true},
                            {"just inside x", smallScr + Vec2(hx - 0.01f, 0), true},
                            {"at the edge x", smallScr + Vec2(hx, 0), false},
                            {"just inside y", smallScr + Vec2(0, -(hy - 0.01f)), true},
                            {"corner", smallScr + Vec2(hx - 0.01f, hy - 0.01f), true},
                            {"outside y", smallScr + Vec2(0, hy + 0.01f), false}};
    for (const Case& c : toSmall) {
        b->setPosition(c.at);
        EXPECT_EQ(enemySprite::EvadeRect_pzd(b, small, 0), c.hit) << c.what;
    }
    // Bosses: a quarter of the width and a sixth of the height come off.
    const float bx = 5 + sb.width / 2 - sb.width / 4, by = 10 + sb.height / 2 - sb.height / 6;
    b->setPosition(bossScr + Vec2(bx - 0.01f, 0));
    EXPECT_TRUE(enemySprite::EvadeRect_pzd(b, boss, 0));
    b->setPosition(bossScr + Vec2(bx + 0.01f, 0));
    EXPECT_FALSE(enemySprite::EvadeRect_pzd(b, boss, 0));
    b->setPosition(bossScr + Vec2(0, by + 0.01f));
    EXPECT_FALSE(enemySprite::EvadeRect_pzd(b, boss, 0));
    // The margin widens one axis at a time.
    b->setPosition(smallScr + Vec2(hx + 1, 0));
    // One point beyond the edge in X is covered by a margin of 2.
    EXPECT_TRUE(enemySprite::EvadeRect_pzd(b, small, 2));
    b->setPosition(smallScr + Vec2(hx + 1, hy + 1));
    // One point beyond in both X and Y is not: widening X leaves Y short, and widening Y leaves X
    // short.
    EXPECT_FALSE(enemySprite::EvadeRect_pzd(b, small, 2));

    // The plane: a quarter of its size, centred (w/4, -w/4) off its middle.
    eng::Sprite* pl = box(100, 80);
    // The plane is 100 wide, so its box is centred 25 right and 25 down of the sprite's position.
    // Subtracting that puts the box centre exactly on the enemy. The vertical shift is taken from
    // the width too, not from the height of 80.
    const Vec2 c = smallScr - Vec2(25, -25); // plane box centre on the enemy
    pl->setPosition(c);
    EXPECT_TRUE(enemySprite::EvadeRect_pl(pl, small, 0));
    // The quarter is the half size of the plane's box: 25 across and 20 up, so the box measures 50
    // by 40.
    pl->setPosition(c + Vec2(25 + se.width / 2 + 0.01f, 0));
    EXPECT_FALSE(enemySprite::EvadeRect_pl(pl, small, 0));
    pl->setPosition(c + Vec2(25 + se.width / 2 - 0.01f, 0));
    EXPECT_TRUE(enemySprite::EvadeRect_pl(pl, small, 0));
    pl->setPosition(c + Vec2(0, 20 + se.height / 2 + 0.01f));
    EXPECT_FALSE(enemySprite::EvadeRect_pl(pl, small, 0));

    // Turret tests add the integer extra to both half sizes.
    g->createPaoTong(8, 1, {200, 300}, {200, 300});
    ASSERT_FALSE(g->paotongList.empty());
    paotongSprite* t = g->paotongList[g->paotongList.size() - 1];
    const float tx = 5 + t->getContentSize().width / 2;
    // Two points past the edge: missed with an extra of 0, hit with an extra of 3.
    b->setPosition(onScreen(g, t) + Vec2(tx + 2, 0));
    EXPECT_FALSE(enemySprite::EvadeRect_pzd_paoTong(b, t, 0));
    EXPECT_TRUE(enemySprite::EvadeRect_pzd_paoTong(b, t, 3));
    // Bomb and enemy bullet both on the map, scale counted.
    eng::Sprite* bomb = box(100, 100);
    // Half of 100 scaled by 1.5 is 75. With the bullet's 5 the edge lies 80 from the bomb's
    // centre, at X 680. Without the scale it would lie at 655.
    bomb->setScale(1.5f);
    bomb->setPosition({600, 600});
    eng::Sprite* bullet = box(10, 10);
    bullet->setPosition({600 + 75 + 5 - 0.01f, 600});
    EXPECT_TRUE(enemySprite::EvadeRect_pdz_nzd(bomb, bullet, 0));
    bullet->setPosition({600 + 75 + 5 + 0.01f, 600});
    EXPECT_FALSE(enemySprite::EvadeRect_pdz_nzd(bomb, bullet, 0));
}

// A missile takes ten points: kind 10 drops from 110 to 100. The warship loses nothing before the
// countdown shows, and afterwards it is kept in state 3 even when its points run out.
TEST_F(EnemyTest, MissilesTakeTenAndNeverFinishABossOrTheWarship) {
    GameLayer* g = quietBattle(3);
    g->create_enemy(10, 0, 0, {300, 400}, {});             // 110 hit points on stage 3
    g->create_enemy(17, 0, 1000, {800, 400}, {800, 400});  // the warship
    ASSERT_GT(g->enemyList.size(), 0u);
    enemySprite* plane = g->enemyList[0];
    ASSERT_GT(g->enemyList.size(), 1u);
    enemySprite* ship = g->enemyList[1];
    // Aims a missile at an enemy by converting its map position to the screen and starting 10
    // above it. It returns what create gives, so a caller can check that a missile was made.
    auto fireAt = [&](enemySprite* e) {
        const Vec2 at = onScreen(g, e);
        return MainRoleBullet2::create(g, at + Vec2(0, 10), 0, 8, 0, true); // nose at its anchor
    };
    ASSERT_NE(fireAt(plane), nullptr);
    ASSERT_EQ(g->missileList.size(), 1u);
    g->isHitZuiZhong_n();
    EXPECT_TRUE(g->missileList.empty());
    EXPECT_FLOAT_EQ(plane->hp, 100);
    EXPECT_EQ(plane->state, 3);
    // The warship is guarded until the countdown shows, and then never finished off.
    fireAt(ship);
    g->isHitZuiZhong_n();
    EXPECT_FLOAT_EQ(ship->hp, 300);
    g->bossTimerShown = true;
    ship->hp = 5;
    fireAt(ship);
    g->isHitZuiZhong_n();
    // Ten points off the remaining 5 give -5, and 2 are given back, so the warship stands at -3
    // without being destroyed.
    EXPECT_FLOAT_EQ(ship->hp, -5 + 2);
    EXPECT_EQ(ship->state, 3);
    // A plain enemy at its last points falls, with a kill on the bar.
    plane->hp = 10;
    fireAt(plane);
    g->isHitZuiZhong_n();
    EXPECT_EQ(plane->state, 4);
    // Only the plane is counted. The warship's drop below zero was not a kill.
    EXPECT_EQ(g->killCount, 1);
    EXPECT_GT(g->killRatio, 0);
}

// Missile kills pay less than gun kills: a small plane still gives its six pieces of debris and
// one coin, but no explosion is added to txBatch.
TEST_F(EnemyTest, MissileKillsPayACoinAndDebrisExceptKindForty) {
    struct Row { int kind; std::size_t debris, coins; };
    const Row rows[] = {{1, 6, 1}, {40, 0, 0}}; // kind 40 gives nothing but the kill
    for (const Row& r : rows) {
        SCOPED_TRACE("kind " + std::to_string(r.kind));
        GameLayer* g = quietBattle(3);
        g->create_enemy(r.kind, 0, 0, {640, 400}, {640, 400});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        e->hp = 10;
        // Taken before the missile exists, so the differences below show only what the kill has
        // added.
        const std::size_t fx0 = g->txBatch->getChildrenCount(), map0 = g->mapNode->getChildrenCount();
        ASSERT_NE(MainRoleBullet2::create(g, onScreen(g, e) + Vec2(0, 10), 0, 8, 0, true), nullptr);
        g->isHitZuiZhong_n();
        EXPECT_EQ(e->state, 4);
        EXPECT_EQ(g->killCount, 1);
        // The step on stage 3 is 80/330, and kind 40 earns it as well.
        EXPECT_FLOAT_EQ(g->killRatio, 80.0f / 330);
        EXPECT_EQ(g->txBatch->getChildrenCount() - fx0, r.debris);
        EXPECT_EQ(g->mapNode->getChildrenCount() - map0, r.coins);
        TearDown();
        SetUp();
    }
}

// A destroyed enemy stays listed until its own update removes it. No frame runs in this test, so
// each weapon meets the wreck again, and none may be used up by it or be paid for it.
TEST_F(EnemyTest, ADestroyedEnemyPaysOnceWhileItWaitsToBeRemoved) {
    GameLayer* g = quietBattle(3);
    g->create_enemy(13, 0, 0, {640, 400}, {});
    enemySprite* e = lastEnemy(g);
    ASSERT_NE(e, nullptr);
    e->hp = 1;
    const Vec2 at = onScreen(g, e);
    shoot(g, 1, at);
    // The second bullet lies on the same spot, so in a single pass the first destroys the enemy
    // and this one finds a wreck.
    shoot(g, 1, at);
    const std::size_t map0 = g->mapNode->getChildrenCount();
    g->isHitPZD_N();
    EXPECT_EQ(e->state, 4);
    EXPECT_EQ(g->pzdList.size(), 1u); // the second bullet flies on past the wreck
    // Still listed: the next passes of the gun, the bomb and a missile leave it alone.
    g->isHitPZD_N();
    g->create_tx(20, e->getPosition());
    g->isHitPDZ_N();
    ASSERT_NE(MainRoleBullet2::create(g, at + Vec2(0, 10), 0, 8, 0, true), nullptr);
    g->isHitZuiZhong_n();
    EXPECT_TRUE(g->enemyList.contains(e));
    EXPECT_EQ(g->pzdList.size(), 1u);
    // The missile is still there, so it did not spend itself on the wreck.
    EXPECT_EQ(g->missileList.size(), 1u);
    EXPECT_EQ(g->killCount, 1);
    EXPECT_FLOAT_EQ(g->killRatio, 80.0f / 330);
    EXPECT_EQ(g->mapNode->getChildrenCount() - map0, 1u); // one coin
}

// Each kind is destroyed by one bullet in the same battle. The new effects, coins, wrecks and
// sounds are then sorted out and compared with the class to which the kind belongs.
TEST_F(EnemyTest, EveryKindPaysItsRewardClass) {
    // s: explosion 2, a coin of 1, sound 2; m: explosion 3, three coins of 2, sound 3;
    // l: sound 4, explosion 4, five coins of 3 (l5: sound 3 first); W: the grey wreck and
    // the bonus series; B: the boss wreck, the bonus series, gone from the list at once;
    // kind 40 by the gun: only the kill.
    struct Class { const char* blast; int coins, value; std::vector<int> sounds; const char* wreck; bool bonus; };
    // Later checks tell classes apart by address, as in cls == &s, so kinds must point to these
    // objects and not to copies.
    const Class s{"OnceEffect_3_1.png", 1, 1, {2}, nullptr, false}, m{"OnceEffect_5_1.png", 3, 2, {3}, nullptr, false},
        l{"OnceEffect_2_1.png", 5, 3, {4}, nullptr, false}, l5{"OnceEffect_2_1.png", 5, 3, {3, 4}, nullptr, false},
        w{nullptr, 0, 0, {}, "junjian1.png", true}, b{nullptr, 0, 0, {}, "boss11.png", true},
        none{nullptr, 0, 0, {}, nullptr, false};
    std::map<int, const Class*> byKind;
    for (int k : {1, 2, 3, 6, 9, 13, 14, 18, 19, 21, 22, 23, 24, 39}) byKind[k] = &s;
    for (int k : {4, 30}) byKind[k] = &m;
    for (int k : {7, 8, 10, 11, 15, 26, 27, 28, 31, 33, 35, 37, 38}) byKind[k] = &l;
    byKind[5] = &l5;
    byKind[17] = &w;
    for (int k : {12, 16, 20, 25, 29, 32, 34, 36}) byKind[k] = &b;
    byKind[40] = &none;
    // The keys lie between 1 and 40, so a size of 40 shows that every kind was given a class.
    ASSERT_EQ(byKind.size(), 40u);

    GameLayer* g = quietBattle(1);
    // Otherwise the bosses and the warship would lose nothing and never reach their rewards.
    g->bossTimerShown = true;
    // Reduces the recorded audio requests to effects 2, 3 and 4. Music and other effects are
    // ignored, and repeats are kept.
    auto effectsPlayed = [] {
        std::vector<int> ids;
        for (const auto& r : eng::AudioService::instance().requests())
            if (r.kind == eng::AudioRequest::PlayEffect)
                for (int id : {2, 3, 4})
                    if (r.path.find(GameSound::effectFile(id)) != std::string::npos) ids.push_back(id);
        return ids;
    };
    // Returns the children that were not in an earlier snapshot, so whatever was already on the
    // parent is left out.
    auto newChildren = [](eng::Node* parent, const std::vector<eng::Node*>& before) {
        std::vector<eng::Node*> out;
        for (eng::Node* c : parent->getChildren())
            if (std::find(before.begin(), before.end(), c) == before.end()) out.push_back(c);
        return out;
    };
    for (const auto& [kind, cls] : byKind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        g->create_enemy(kind, 0, 0, {640, 400}, {640, 400});
        // Bosses are removed within the pass, and this reference keeps the enemy valid for the
        // lookup at the end.
        eng::RefPtr<enemySprite> e(lastEnemy(g));
        ASSERT_TRUE(e);
        e->hp = 1;
        const std::vector<eng::Node*> fx0 = g->txBatch->getChildren(), map0 = g->mapNode->getChildren();
        const int kills = g->killCount;
        shoot(g, 1, onScreen(g, e.get()));
        // Cleared after the shot and just before the pass, so that a sound of firing cannot be
        // counted as a reward.
        eng::AudioService::instance().clearRequests();
        g->isHitPZD_N();
        EXPECT_EQ(g->killCount, kills + 1);
        // Boats and tanks (kinds 3 to 8 and 15) also take their guns along, sound 2 each.
        std::vector<int> sounds = cls->sounds, played = effectsPlayed();
        // The number of guns each of these kinds carries. Kind 5 has two, so its expected sounds
        // are 3 and 4 plus 2 and 2.
        const std::map<int, int> riders = {{3, 1}, {4, 1}, {5, 2}, {6, 1}, {7, 1}, {8, 1}, {15, 1}};
        if (riders.count(kind)) sounds.insert(sounds.end(), static_cast<std::size_t>(riders.at(kind)), 2);
        // Both lists are sorted, so the comparison covers which sounds were played and how often,
        // not their order.
        std::sort(sounds.begin(), sounds.end());
        std::sort(played.begin(), played.end());
        EXPECT_EQ(played, sounds);
        int debris = 0, blasts = 0;
        for (eng::Node* n : newChildren(g->txBatch, fx0)) {
            auto* fx = dynamic_cast<eng::Sprite*>(n);
            ASSERT_NE(fx, nullptr);
            // Debris is recognised by its scale of 0.5. Explosions are larger, 1.2 for the small
            // class and 1 for the others.
            if (fx->getScale() == 0.5f) {
                ++debris;
                continue;
            }
            ++blasts;
            ASSERT_NE(cls->blast, nullptr);
            EXPECT_TRUE(fx->isFrameDisplayed(eng::SpriteFrameCache::instance().spriteFrameByName(cls->blast)));
            EXPECT_FLOAT_EQ(fx->getScale(), cls == &s ? 1.2f : 1.0f);
            EXPECT_EQ(fx->getPosition(), Vec2(640, 400));
        }
        EXPECT_EQ(debris, cls->blast ? 6 : 0);
        EXPECT_EQ(blasts, cls->blast ? 1 : 0);
        int coins = 0, wrecks = 0;
        for (eng::Node* n : newChildren(g->mapNode, map0)) {
            // Coins are tried first, so that the general sprite test below is left with the
            // wrecks.
            if (auto* c = dynamic_cast<jinbiSprite*>(n)) {
                ++coins;
                EXPECT_EQ(c->value, cls->value);
            } else if (auto* wr = dynamic_cast<eng::Sprite*>(n)) {
                ++wrecks;
                ASSERT_NE(cls->wreck, nullptr);
                EXPECT_TRUE(wr->isFrameDisplayed(eng::SpriteFrameCache::instance().spriteFrameByName(cls->wreck)));
                wr->removeFromParentAndCleanup(true); // before a boss wreck ends the stage
            }
        }
        EXPECT_EQ(coins, cls->coins);
        EXPECT_EQ(wrecks, cls->wreck ? 1 : 0);
        EXPECT_EQ(g->isScheduled("create_tx2"), cls->bonus);
        // Stopped at once, because a series left running would make the next kind look as if it
        // had a bonus too.
        g->unschedule("create_tx2");
        if (cls->bonus) {
            EXPECT_EQ(g->bonusPoint, Vec2(640, 400));
        }
        EXPECT_EQ(g->enemyList.contains(e.get()), cls != &b); // others wait for their own update
        clearEnemies(g); // and their guns, so that none lies under the next kind
    }
}

// The gun pass works boxes out once per pass and skips enemies out of every bullet's
// reach; a crowded field must come out exactly as testing every pair in turn does.
// Each round fires a narrow column of bullets somewhere over the field, so enemies sit
// at the column's edges, just in and just out of reach.
TEST_F(EnemyTest, CrowdedGunPassMatchesPairByPairTesting) {
    // The field is a grid of 6 columns, 180 apart from X 120, and 4 rows, 110 apart from Y 150.
    // Each column holds one kind: the third is bosses at X 480 and the fifth small planes at X
    // 840.
    GameLayer* g = quietBattle(3);
    const int kinds[] = {10, 10, 16, 10, 1, 10};
    for (int i = 0; i < 24; ++i) {
        const Vec2 at(120.0f + 180.0f * static_cast<float>(i % 6), 150.0f + 110.0f * static_cast<float>(i / 6));
        g->create_enemy(kinds[i % 6], 0, 0, at, at);
    }
    ASSERT_EQ(g->enemyList.size(), 24u);
    g->bossTimerShown = false; // bosses soak bullets up but lose nothing, so none leaves the list
    std::vector<eng::RefPtr<enemySprite>> keep(g->enemyList.begin(), g->enemyList.end());
    // A fixed seed gives the same rounds on every run, so a failing round number can be
    // reproduced.
    eng::seedRandom(11);
    std::size_t hits = 0;
    for (int round = 0; round < 40; ++round) {
        // The corner of the column lies anywhere from 0 to 1099 across and 0 to 499 up. It is 20
        // to 139 wide and 20 to 269 high.
        const float x0 = static_cast<float>(lrand48() % 1100), y0 = static_cast<float>(lrand48() % 500);
        const float w = static_cast<float>(20 + lrand48() % 120), h = static_cast<float>(20 + lrand48() % 250);
        for (int i = 0; i < 30; ++i) {
            const Vec2 at(x0 + static_cast<float>(lrand48() % 1000) * w / 1000.0f,
                          y0 + static_cast<float>(lrand48() % 1000) * h / 1000.0f);
            pzdSprite* b = shoot(g, 41, at);
            // Bullets 0, 7, 14, 21 and 28 of each round get the type that enemies ignore, so both
            // ways of working must leave them in the list.
            if (b && i % 7 == 0) b->type = 2; // flies through enemies
        }
        // Reference: every enemy against every bullet still flying, in list order.
        std::vector<pzdSprite*> left(g->pzdList.begin(), g->pzdList.end());
        // Expected points are worked out on copies. Neither the enemies nor the real bullet list
        // changes until the pass itself is called.
        std::map<enemySprite*, float> wantHp;
        for (enemySprite* e : g->enemyList) {
            float hp = e->hp;
            const bool guarded = enemies::isBossKind(e->kind) && !g->bossTimerShown;
            // The index stays put after an erase, because the next bullet has moved into its
            // place. An enemy stops taking bullets once it has no points left, and the rest go on
            // to the enemies after it.
            for (std::size_t k = 0; k < left.size() && hp > 0 && e->state != 4;) {
                pzdSprite* b = left[k];
                if (b->type == 2 || !enemySprite::EvadeRect_pzd(b, e, 0)) {
                    ++k;
                    continue;
                }
                // The damage table starts at index 0 for type 1, so type 41 reads entry 40.
                if (!guarded) hp -= static_cast<float>(p_gjl[b->type - 1]);
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
                ++hits;
            }
            wantHp[e] = hp;
        }
        g->isHitPZD_N();
        // Same bullets in the same order, compared by pointer, so a pass that used up a
        // neighbouring bullet instead would also fail.
        ASSERT_EQ(std::vector<pzdSprite*>(g->pzdList.begin(), g->pzdList.end()), left) << "round " << round;
        // Exact equality is meant here: both sides subtract the same amounts from the same start.
        // No frames run between rounds, so destroyed enemies stay listed and are tested as wrecks
        // in later rounds.
        for (auto& e : keep) ASSERT_EQ(e->hp, wantHp[e.get()]) << "round " << round << ", kind " << e->kind;
        while (!g->pzdList.empty()) g->pzdList[0]->removeBullet();
    }
    // Of the 1200 bullets fired, 1000 are of the type that can hit. This guards against a layout
    // in which nearly all miss and the two methods agree without having been tested.
    EXPECT_GT(hits, 300u);
}
