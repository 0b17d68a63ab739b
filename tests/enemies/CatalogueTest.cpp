// Every one of the forty enemy kinds placed on a battle: picture, layer order, shadow,
// hit points on stages 1, 4 and 9 with and without the membership, and its turrets.
#include <cmath>
#include <vector>

#include "EnemyFixture.h"
#include "engine/assets/SpriteFrameCache.h"

namespace {

struct KindRow {
    int kind;
    const char* picture;
    char cls;            // 'a' air, 'g' ground, 'b' boss
    float hp1, hp4, hp9; // starting hit points on stages 1, 4 and 9
    int turrets;
};

// Written out from the design tables, independently of the catalogue in enemies/.
const KindRow kRows[] = {
    {1, "feiji1.png", 'a', 2, 4, 50, 0},       {2, "tanke1.png", 'g', 25, 50, 180, 0},
    {3, "cuan1.png", 'g', 15, 70, 70, 1},      {4, "cuan2.png", 'g', 15, 70, 70, 1},
    {5, "cuan3.png", 'g', 20, 20, 20, 2},      {6, "tanke2.png", 'g', 25, 180, 180, 1},
    {7, "tanke3.png", 'g', 40, 1300, 300, 1},  {8, "tanke4.png", 'g', 40, 300, 300, 1},
    {9, "feiji2.png", 'a', 2, 4, 50, 0},       {10, "feiji3.png", 'a', 25, 260, 600, 0},
    {11, "feiji4.png", 'a', 25, 260, 600, 0},  {12, "boss1.png", 'b', 480, 480, 480, 11},
    {13, "feiji5.png", 'a', 2, 4, 50, 0},      {14, "feiji6.png", 'a', 2, 4, 50, 0},
    {15, "tanke5.png", 'g', 40, 350, 350, 1},  {16, "boss2.png", 'b', 1700, 1700, 1700, 3},
    {17, "junjian1.png", 'g', 300, 300, 300, 6}, {18, "feiji5.png", 'a', 2, 4, 50, 0},
    {19, "feiji6.png", 'a', 2, 4, 50, 0},      {20, "boss3.png", 'b', 2400, 2400, 2400, 12},
    {21, "feiji7_1.png", 'a', 2, 4, 30, 0},    {22, "feiji7_1.png", 'a', 2, 4, 30, 0},
    {23, "feiji7_1.png", 'a', 2, 4, 50, 0},    {24, "tanke1.png", 'g', 25, 50, 180, 0},
    {25, "boss4.png", 'b', 3120, 3120, 3120, 2}, {26, "feiji8.png", 'g', 25, 260, 600, 0},
    {27, "feiji9.png", 'g', 25, 260, 600, 0},  {28, "feiji10.png", 'g', 25, 300, 2000, 0},
    {29, "boss5.png", 'b', 4500, 4500, 4500, 4}, {30, "feiji11.png", 'g', 2, 2, 2, 0},
    {31, "feiji12.png", 'g', 25, 260, 1800, 0}, {32, "boss6.png", 'b', 5500, 5500, 5500, 2},
    {33, "feiji13.png", 'g', 25, 260, 1800, 0}, {34, "boss7.png", 'b', 6500, 6500, 6500, 3},
    {35, "feiji14.png", 'g', 25, 260, 1000, 0}, {36, "boss8.png", 'b', 35000, 35000, 35000, 6},
    {37, "feiji3.png", 'a', 25, 260, 600, 0},  {38, "feiji4.png", 'a', 25, 260, 600, 0},
    {39, "cuan1.png", 'g', 15, 70, 70, 1},     {40, "boss1.png", 'g', 5, 5, 5, 0},
};

eng::Sprite* shadowOf(enemySprite* e) {
    for (eng::Node* c : e->getChildren())
        if (c->getZOrder() == -1) return dynamic_cast<eng::Sprite*>(c);
    return nullptr;
}

} // namespace

class CatalogueTest : public EnemyTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(CatalogueTest, EveryKindIsPlacedAsItsRowSays) {
    const int stage = std::get<0>(GetParam());
    const bool vip = std::get<1>(GetParam());
    GameLayer* g = quietBattle(stage, vip);
    ASSERT_NE(g, nullptr);
    for (const KindRow& row : kRows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        const std::size_t turretsBefore = g->paotongList.size();
        const int spawnsBefore = g->spawnCount;
        g->create_enemy(row.kind, 0, 5, {400, 300}, {400, 300});
        EXPECT_EQ(g->spawnCount, spawnsBefore + 1);
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->kind, row.kind);

        eng::SpriteFrame* f = eng::SpriteFrameCache::instance().spriteFrameByName(row.picture);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(e->isFrameDisplayed(f)) << row.picture;
        EXPECT_EQ(e->getParent(), g->enemyBatch);
        EXPECT_EQ(e->getZOrder(), row.cls == 'a' ? 1 : 0);

        const float expectHp = (stage == 1 ? row.hp1 : stage == 4 ? row.hp4 : row.hp9) * (vip ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(e->hp, expectHp);
        EXPECT_EQ(e->state, 0);
        if (row.cls == 'b') {
            EXPECT_FLOAT_EQ(e->hpUnit, expectHp / 100);
        }

        eng::Sprite* sh = shadowOf(e);
        ASSERT_NE(sh, nullptr);
        const eng::Size c = e->getContentSize();
        eng::Vec2 off{c.width / 2 + 10, c.height / 2 - 10};
        if (row.cls == 'a') off = {c.width / 2 + 25, c.height / 2 - 50};
        if (row.kind == 16 || row.kind == 20) off = {c.width / 2 + 20, c.height / 2 - 20};
        EXPECT_FLOAT_EQ(sh->getPositionX(), off.x);
        EXPECT_FLOAT_EQ(sh->getPositionY(), off.y);
        EXPECT_FLOAT_EQ(sh->getScale(), (row.cls == 'a' || row.kind == 31) ? 0.6f : 1.0f);
        EXPECT_EQ(sh->getColor(), eng::kBlack);
        EXPECT_EQ(sh->getOpacity(), 100);
        const char* shadowPic = (row.kind >= 21 && row.kind <= 23) ? "feiji7_2.png" : row.picture;
        EXPECT_TRUE(sh->isFrameDisplayed(eng::SpriteFrameCache::instance().spriteFrameByName(shadowPic)));

        EXPECT_EQ(g->paotongList.size() - turretsBefore, static_cast<std::size_t>(row.turrets));
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, CatalogueTest,
                         ::testing::Combine(::testing::Values(1, 4, 9), ::testing::Bool()));

TEST_F(EnemyTest, KindsOutsideTheCatalogueMakeNothingButAreCounted) {
    GameLayer* g = quietBattle(3);
    ASSERT_NE(g, nullptr);
    const int before = g->spawnCount;
    g->create_enemy(0, 0, 1, {400, 300}, {400, 300});
    g->create_enemy(41, 0, 1, {400, 300}, {400, 300});
    EXPECT_EQ(g->spawnCount, before + 2);
    EXPECT_EQ(g->spawnByKind[0], 2);
    EXPECT_TRUE(g->enemyList.empty());
}

TEST_F(EnemyTest, TurretsSitAtTheirOffsetsAtStartAndEnd) {
    GameLayer* g = quietBattle(1);
    ASSERT_NE(g, nullptr);
    // The stage 1 boss and its eleven turrets, in order of creation.
    const eng::Vec2 offs[11] = {{0, 20},     {0, -55},    {0, -97},   {-147, -87}, {-147, -142}, {-187, 104},
                                {187, 104},  {-187, 160}, {187, 160}, {147, -87},  {147, -142}};
    const int kinds[11] = {8, 9, 9, 10, 12, 10, 11, 12, 13, 11, 13};
    g->create_enemy(12, 0, 0.5f, {600, 300}, {600, 400});
    ASSERT_EQ(g->paotongList.size(), 11u);
    for (int i = 0; i < 11; ++i) {
        paotongSprite* t = g->paotongList[static_cast<std::size_t>(i)];
        EXPECT_EQ(t->kind, kinds[i]);
        EXPECT_EQ(t->getPosition(), eng::Vec2(600, 300) + offs[i]);
        EXPECT_EQ(t->isFlipX(), kinds[i] == 11 || kinds[i] == 13);
    }
    frames(60 + 31 + 2); // wait 1 s, move 0.5 s
    enemySprite* boss = lastEnemy(g);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getPosition(), eng::Vec2(600, 400));
    // Kind 8 does not fire or slide; it arrives with its carrier.
    EXPECT_EQ(g->paotongList[0]->getPosition(), eng::Vec2(600, 420));
}

TEST_F(EnemyTest, PosesByVariant) {
    GameLayer* g = quietBattle(3);
    ASSERT_NE(g, nullptr);
    struct Pose { int kind, variant; float rotation; };
    const Pose poses[] = {{2, 2, -40},  {2, 0, 0},     {15, 2, 66},  {24, 0, 150}, {24, 5, 150},
                          {31, 2, -142.4f}, {31, 3, -51.7f}, {35, 1, 40}, {35, 2, -40}, {21, 0, -30},
                          {22, 0, 30}, {23, 0, 0}};
    for (const Pose& p : poses) {
        g->create_enemy(p.kind, p.variant, 5, {300, 300}, {300, 300});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->getRotation(), p.rotation) << "kind " << p.kind << " variant " << p.variant;
        EXPECT_EQ(e->variant, p.variant);
    }
    g->create_enemy(31, 7, 1, {300, 300}, {300, 300});
    EXPECT_TRUE(shadowOf(lastEnemy(g))->isFlipX());
    g->create_enemy(31, 8, 1, {300, 300}, {300, 300});
    EXPECT_FALSE(shadowOf(lastEnemy(g))->isFlipX());
}

TEST_F(EnemyTest, BossesAnnounceThemselvesAndStartTheCountdownSixSecondsLater) {
    GameLayer* g = quietBattle(1);
    ASSERT_NE(g, nullptr);
    g->create_enemy(12, 0, 56, {600, 2760}, {600, 3300});
    EXPECT_FALSE(g->bossTimerShown);
    frames(355);
    EXPECT_FALSE(g->bossTimerShown);
    frames(10);
    EXPECT_TRUE(g->bossTimerShown);
    enemySprite* boss = lastEnemy(g);
    ASSERT_NE(boss->hpBar, nullptr);
    EXPECT_FLOAT_EQ(boss->hpBar->getContentSize().width, 266);
}
