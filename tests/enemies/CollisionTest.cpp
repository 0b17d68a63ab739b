// The collision passes, rewards and the kill-ratio bar, called directly on a quiet
// battle (map at Y -1, so screen Y = map Y - 1).
#include <cmath>

#include "EnemyFixture.h"
#include "battle/MainRoleBullet.h"
#include "battle/penSprite.h"
#include "battle/pzdSprite.h"
#include "enemies/txSprite.h"

using eng::Vec2;

namespace {

Vec2 onScreen(GameLayer* g, eng::Node* n) { return n->getPosition() + g->mapNode->getPosition(); }

pzdSprite* shoot(GameLayer* g, int type, Vec2 at) {
    g->create_pzd(type, 0, 0, 0, 1, 1, at, at);
    return g->pzdList.empty() ? nullptr : g->pzdList[g->pzdList.size() - 1];
}

int itemsOfKind(GameLayer* g, int kind) {
    int n = 0;
    for (penSprite* p : g->djList)
        if (p->kind == kind) ++n;
    return n;
}

} // namespace

TEST_F(EnemyTest, SmallPlaneTakesTwoBulletsOnStageOneAndOneWithTheMembership) {
    for (bool vip : {false, true}) {
        SCOPED_TRACE(vip ? "member" : "no membership");
        GameLayer* g = quietBattle(1, vip);
        g->create_enemy(1, 0, 0, {640, 400}, {});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        shoot(g, 1, onScreen(g, e));
        g->isHitPZD_N();
        EXPECT_TRUE(g->pzdList.empty()); // used up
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
        EXPECT_FLOAT_EQ(g->killRatio, 80.0f / 259);
        frames(2);
        EXPECT_FALSE(g->enemyList.contains(e));
        TearDown();
        SetUp();
    }
}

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
    g->bossTimerShown = true;
    shoot(g, 47, at);
    g->isHitPZD_N();
    EXPECT_FLOAT_EQ(boss->hp, 480 - 6); // type 47 does 6
}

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
    t->hp = 1;
    shoot(g, 1, onScreen(g, t));
    g->isHitPZD_NPT();
    EXPECT_EQ(t->state, 4);
    frames(2);
    EXPECT_TRUE(g->paotongList.empty());
}

TEST_F(EnemyTest, KillRatioSteps) {
    struct Row { int stage, plane, firepower; float start, after1, after2; };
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
        FlyType = r.plane;
        HL_LV = r.firepower;
        g->killRatio = r.start;
        g->AddJianDiLv();
        EXPECT_NEAR(g->killRatio, r.after1, 1e-4);
        g->AddJianDiLv();
        EXPECT_NEAR(g->killRatio, r.after2, 1e-4);
        EXPECT_NEAR(g->jdlBar->getContentSize().width, g->killRatio * 2.02f, 1e-3);
        TearDown();
        SetUp();
    }
    GameLayer* g = quietBattle(1);
    g->killRatio = 95;
    g->AddJianDiLv1();
    EXPECT_FLOAT_EQ(g->killRatio, 105);
    g->AddJianDiLv1();
    EXPECT_FLOAT_EQ(g->killRatio, 100);
}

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
        frames(15);
        for (int i = 0; i < 4; ++i) g->isHitPDZ_N();
        EXPECT_FLOAT_EQ(e->hp, 1);
        EXPECT_EQ(e->state, 3);
        g->isHitPDZ_N();
        EXPECT_EQ(e->state, 4);
        EXPECT_EQ(itemsOfKind(g, 3), 1);
        EXPECT_TRUE(g->isScheduled("create_tx2"));
        EXPECT_FLOAT_EQ(g->killRatio, 0); // not a kill on the bar
        EXPECT_EQ(g->bonusPoint, Vec2(640, 500));
    }
}

TEST_F(EnemyTest, ABulletOverTwoEnemiesHurtsOnlyTheFirst) {
    GameLayer* g = quietBattle(3);
    g->create_enemy(10, 0, 0, {640, 400}, {});
    g->create_enemy(10, 0, 0, {650, 400}, {});
    ASSERT_GT(g->enemyList.size(), 0u);
    enemySprite* first = g->enemyList[0];
    ASSERT_GT(g->enemyList.size(), 1u);
    enemySprite* second = g->enemyList[1];
    shoot(g, 41, {645, 399});
    g->isHitPZD_N();
    EXPECT_FLOAT_EQ(first->hp, 110 - 1);
    EXPECT_FLOAT_EQ(second->hp, 110);
}

TEST_F(EnemyTest, RemovingDestroyedBossesDuringThePassSkipsNobody) {
    GameLayer* g = quietBattle(2);
    g->create_enemy(16, 0, 66, {300, 400}, {300, 400});
    g->create_enemy(16, 0, 66, {700, 400}, {700, 400});
    g->create_enemy(1, 0, 0, {1000, 400}, {});
    g->bossTimerShown = true;
    ASSERT_GT(g->enemyList.size(), 0u);
    enemySprite* a = g->enemyList[0];
    ASSERT_GT(g->enemyList.size(), 1u);
    enemySprite* b = g->enemyList[1];
    ASSERT_GT(g->enemyList.size(), 2u);
    enemySprite* plane = g->enemyList[2];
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
    EXPECT_FLOAT_EQ(plane->hp, 4 - 1);
    EXPECT_TRUE(g->pzdList.empty());
    EXPECT_EQ(g->killCount, 2);
    EXPECT_FLOAT_EQ(g->killRatio, 20);
    EXPECT_TRUE(STOP); // a destroyed boss freezes the battle and hides the turrets
    for (paotongSprite* t : g->paotongList) EXPECT_FALSE(t->isVisible());
}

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

TEST_F(EnemyTest, TouchingThePlaneHurtsOnlyFromFlyingKinds) {
    GameLayer* g = quietBattle(3);
    g->simInvincible = false;
    const Vec2 pl = g->plane->getPosition();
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
    g->isHitPL_NZD();
    EXPECT_TRUE(g->nzdList.empty());
    EXPECT_EQ(store().getInteger("pl_hp"), armour - 2);
    // the simulator's invincibility keeps both passes harmless
    g->simInvincible = true;
    g->creat_nzd(1, 7, 0, 0, mapPl, mapPl);
    g->isHitPL_NZD();
    g->isHitPL_N();
    EXPECT_EQ(g->nzdList.size(), 1u);
    EXPECT_EQ(store().getInteger("pl_hp"), armour - 2);
}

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

TEST_F(EnemyTest, ChargeItemFromASmallEnemyOnExactlyTheListedResidue) {
    // Destroying a small enemy draws twelve debris offsets, then the charge-item draw.
    auto chargeDrawFor = [](long seed) {
        eng::seedRandom(seed);
        for (int i = 0; i < 12; ++i) lrand48();
        return lrand48() % 76;
    };
    long hit = -1, miss = -1;
    for (long s = 1; s < 5000 && (hit < 0 || miss < 0); ++s) {
        const long r = chargeDrawFor(s);
        if (r == 6 && hit < 0) hit = s;
        if (r == 7 && miss < 0) miss = s;
    }
    ASSERT_GT(hit, 0);
    ASSERT_GT(miss, 0);
    for (long seed : {hit, miss}) {
        GameLayer* g = quietBattle(3);
        g->create_enemy(13, 0, 0, {640, 400}, {});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        e->hp = 1;
        shoot(g, 1, onScreen(g, e));
        eng::seedRandom(seed);
        g->isHitPZD_N();
        EXPECT_EQ(itemsOfKind(g, 20), seed == hit ? 1 : 0) << "seed " << seed;
        TearDown();
        SetUp();
    }
}

TEST_F(EnemyTest, OverlapTestsAgainstHandComputedBoxes) {
    GameLayer* g = quietBattle(3);
    g->create_enemy(1, 0, 0, {400, 300}, {});  // small plane
    g->create_enemy(12, 0, 56, {800, 300}, {800, 300}); // a boss
    ASSERT_GT(g->enemyList.size(), 0u);
    enemySprite* small = g->enemyList[0];
    ASSERT_GT(g->enemyList.size(), 1u);
    enemySprite* boss = g->enemyList[1];
    const eng::Size se = small->getContentSize(), sb = boss->getContentSize();
    auto box = [](float w, float h) {
        eng::Sprite* s = eng::Sprite::create();
        s->setContentSize({w, h});
        return s;
    };
    eng::Sprite* b = box(10, 20);
    const Vec2 smallScr = onScreen(g, small), bossScr = onScreen(g, boss);
    struct Case { const char* what; Vec2 at; bool hit; };
    const float hx = 5 + se.width / 2, hy = 10 + se.height / 2;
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
    EXPECT_TRUE(enemySprite::EvadeRect_pzd(b, small, 2));
    b->setPosition(smallScr + Vec2(hx + 1, hy + 1));
    EXPECT_FALSE(enemySprite::EvadeRect_pzd(b, small, 2));

    // The plane: a quarter of its size, centred (w/4, -w/4) off its middle.
    eng::Sprite* pl = box(100, 80);
    const Vec2 c = smallScr - Vec2(25, -25); // plane box centre on the enemy
    pl->setPosition(c);
    EXPECT_TRUE(enemySprite::EvadeRect_pl(pl, small, 0));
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
    b->setPosition(onScreen(g, t) + Vec2(tx + 2, 0));
    EXPECT_FALSE(enemySprite::EvadeRect_pzd_paoTong(b, t, 0));
    EXPECT_TRUE(enemySprite::EvadeRect_pzd_paoTong(b, t, 3));
    // Bomb and enemy bullet both on the map, scale counted.
    eng::Sprite* bomb = box(100, 100);
    bomb->setScale(1.5f);
    bomb->setPosition({600, 600});
    eng::Sprite* bullet = box(10, 10);
    bullet->setPosition({600 + 75 + 5 - 0.01f, 600});
    EXPECT_TRUE(enemySprite::EvadeRect_pdz_nzd(bomb, bullet, 0));
    bullet->setPosition({600 + 75 + 5 + 0.01f, 600});
    EXPECT_FALSE(enemySprite::EvadeRect_pdz_nzd(bomb, bullet, 0));
}

TEST_F(EnemyTest, MissilesTakeTenAndNeverFinishABossOrTheWarship) {
    GameLayer* g = quietBattle(3);
    g->create_enemy(10, 0, 0, {300, 400}, {});             // 110 hit points on stage 3
    g->create_enemy(17, 0, 1000, {800, 400}, {800, 400});  // the warship
    ASSERT_GT(g->enemyList.size(), 0u);
    enemySprite* plane = g->enemyList[0];
    ASSERT_GT(g->enemyList.size(), 1u);
    enemySprite* ship = g->enemyList[1];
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
    EXPECT_FLOAT_EQ(ship->hp, -5 + 2);
    EXPECT_EQ(ship->state, 3);
    // A plain enemy at its last points falls, with a kill on the bar.
    plane->hp = 10;
    fireAt(plane);
    g->isHitZuiZhong_n();
    EXPECT_EQ(plane->state, 4);
    EXPECT_EQ(g->killCount, 1);
    EXPECT_GT(g->killRatio, 0);
}
