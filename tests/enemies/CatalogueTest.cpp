// Every one of the forty enemy kinds placed on a battle: picture, layer order, shadow,
// hit points on every stage with and without the membership, and its turrets; and the
// thirty turret kinds with their pictures and hit points.
#include <cmath>
#include <vector>

#include "EnemyFixture.h"
#include "engine/assets/SpriteFrameCache.h"

namespace {

// One expected enemy. The rows run in kind order from 1 to 40, and the placing test walks all of
// them in one battle, so a row describes what a single create_enemy call adds.
struct KindRow {
    int kind;
    // Frame name looked up in the sprite frame cache. The shadow shows the same frame, except for
    // kinds 21 to 23.
    const char* picture;
    char cls;     // 'a' air, 'g' ground, 'b' boss
    // Full values, without the membership. Index 0 is stage 1, so a stage is looked up as hp[stage
    // - 1].
    float hp[9];  // starting hit points on stages 1..9
    // How many turrets create_enemy puts into paotongList along with the enemy, 0 for a kind that
    // carries none.
    int turrets;
};

// Written out from the design tables, independently of the catalogue in enemies/.
const KindRow kRows[] = {
    {1, "feiji1.png", 'a', {2, 4, 4, 4, 4, 6, 6, 6, 50}, 0},
    {2, "tanke1.png", 'g', {25, 50, 50, 50, 50, 180, 180, 180, 180}, 0},
    {3, "cuan1.png", 'g', {15, 70, 70, 70, 70, 70, 70, 70, 70}, 1},
    {4, "cuan2.png", 'g', {15, 70, 70, 70, 70, 70, 70, 70, 70}, 1},
    {5, "cuan3.png", 'g', {20, 20, 20, 20, 20, 20, 20, 20, 20}, 2},
    {6, "tanke2.png", 'g', {25, 50, 50, 180, 180, 180, 180, 180, 180}, 1},
    {7, "tanke3.png", 'g', {40, 110, 110, 1300, 220, 300, 300, 300, 300}, 1},
    {8, "tanke4.png", 'g', {40, 110, 110, 300, 300, 300, 300, 300, 300}, 1},
    {9, "feiji2.png", 'a', {2, 4, 4, 4, 4, 6, 6, 6, 50}, 0},
    {10, "feiji3.png", 'a', {25, 110, 110, 260, 260, 300, 300, 300, 600}, 0},
    {11, "feiji4.png", 'a', {25, 110, 110, 260, 260, 300, 300, 300, 600}, 0},
    {12, "boss1.png", 'b', {480, 480, 480, 480, 480, 480, 480, 480, 480}, 11},
    {13, "feiji5.png", 'a', {2, 4, 4, 4, 4, 6, 6, 6, 50}, 0},
    {14, "feiji6.png", 'a', {2, 4, 4, 4, 4, 6, 6, 6, 50}, 0},
    {15, "tanke5.png", 'g', {40, 350, 350, 350, 350, 350, 350, 350, 350}, 1},
    {16, "boss2.png", 'b', {1700, 1700, 1700, 1700, 1700, 1700, 1700, 1700, 1700}, 3},
    {17, "junjian1.png", 'g', {300, 300, 300, 300, 300, 300, 300, 300, 300}, 6},
    {18, "feiji5.png", 'a', {2, 4, 4, 4, 4, 6, 6, 6, 50}, 0},
    {19, "feiji6.png", 'a', {2, 4, 4, 4, 4, 6, 6, 6, 50}, 0},
    {20, "boss3.png", 'b', {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}, 12},
    {21, "feiji7_1.png", 'a', {2, 4, 4, 4, 4, 6, 6, 6, 30}, 0},
    {22, "feiji7_1.png", 'a', {2, 4, 4, 4, 4, 6, 6, 6, 30}, 0},
    {23, "feiji7_1.png", 'a', {2, 4, 4, 4, 4, 6, 6, 6, 50}, 0},
    {24, "tanke1.png", 'g', {25, 50, 50, 50, 50, 180, 180, 180, 180}, 0},
    {25, "boss4.png", 'b', {3120, 3120, 3120, 3120, 3120, 3120, 3120, 3120, 3120}, 2},
    {26, "feiji8.png", 'g', {25, 110, 110, 260, 260, 300, 300, 300, 600}, 0},
    {27, "feiji9.png", 'g', {25, 110, 110, 260, 260, 300, 300, 300, 600}, 0},
    {28, "feiji10.png", 'g', {25, 110, 110, 300, 2000, 300, 300, 300, 2000}, 0},
    {29, "boss5.png", 'b', {4500, 4500, 4500, 4500, 4500, 4500, 4500, 4500, 4500}, 4},
    {30, "feiji11.png", 'g', {2, 2, 2, 2, 2, 2, 2, 2, 2}, 0},
    {31, "feiji12.png", 'g', {25, 110, 110, 260, 260, 600, 1600, 1800, 1800}, 0},
    {32, "boss6.png", 'b', {5500, 5500, 5500, 5500, 5500, 5500, 5500, 5500, 5500}, 2},
    {33, "feiji13.png", 'g', {25, 110, 110, 260, 260, 300, 1600, 1800, 1800}, 0},
    {34, "boss7.png", 'b', {6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500}, 3},
    {35, "feiji14.png", 'g', {25, 110, 110, 260, 260, 300, 300, 500, 1000}, 0},
    {36, "boss8.png", 'b', {35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000}, 6},
    {37, "feiji3.png", 'a', {25, 110, 110, 260, 260, 300, 300, 300, 600}, 0},
    {38, "feiji4.png", 'a', {25, 110, 110, 260, 260, 300, 300, 300, 600}, 0},
    {39, "cuan1.png", 'g', {15, 70, 70, 70, 70, 70, 70, 70, 70}, 1},
    {40, "boss1.png", 'g', {5, 5, 5, 5, 5, 5, 5, 5, 5}, 0},
};

// The thirty turret kinds: picture, mirrored, hit points on stages 1..9 (never halved
// by the membership).
struct TurretRow {
    // The number given to createPaoTong. Turret kinds are counted separately from enemy kinds:
    // enemy 3 carries turret 1.
    int kind;
    const char* picture;
    // Expected horizontal flip. Kinds 10 and 11 share one picture and the same hit points, so this
    // is what tells them apart, and likewise 12 and 13.
    bool mirrored;
    // Whole numbers are enough because nothing is halved here, and they are compared exactly.
    int hp[9];
};
// The rows cover kinds 1 to 30 without a gap, so 0 and 31 are the nearest kinds outside, and the
// placing test tries both.
const TurretRow kTurretRows[] = {
    {1, "paotong1.png", false, {10, 60, 60, 60, 60, 60, 60, 60, 60}},
    {2, "paotong1.png", false, {10, 60, 60, 60, 60, 60, 60, 60, 60}},
    {3, "paotong2.png", false, {18, 18, 18, 18, 18, 18, 18, 18, 18}},
    {4, "paotong3.png", false, {18, 18, 18, 18, 18, 18, 18, 18, 18}},
    {5, "paotong4.png", false, {5, 5, 5, 5, 5, 5, 50, 5, 5}},
    {6, "paotong5.png", false, {40, 110, 110, 1300, 220, 300, 300, 300, 300}},
    {7, "paotong6.png", false, {40, 110, 110, 300, 300, 300, 300, 300, 300}},
    {8, "paotong7.png", false, {580, 580, 580, 580, 580, 580, 580, 580, 580}},
    {9, "paotong8.png", false, {580, 580, 580, 580, 580, 580, 580, 580, 580}},
    {10, "boss1_men.png", false, {500, 500, 500, 500, 500, 500, 500, 500, 500}},
    {11, "boss1_men.png", true, {500, 500, 500, 500, 500, 500, 500, 500, 500}},
    {12, "boss1_men.png", false, {500, 500, 500, 500, 500, 500, 500, 500, 500}},
    {13, "boss1_men.png", true, {500, 500, 500, 500, 500, 500, 500, 500, 500}},
    {14, "paotong9.png", false, {40, 350, 350, 350, 350, 350, 350, 350, 350}},
    {15, "paotong10.png", false, {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}},
    {16, "paotong11.png", false, {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}},
    {17, "boss3_1.png", false, {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}},
    {18, "boss3_2.png", false, {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}},
    {19, "boss3_3.png", false, {2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}},
    {20, "junjian1_pao.png", false, {260, 260, 260, 260, 260, 260, 260, 260, 260}},
    {21, "junjian2_pao.png", false, {280, 280, 280, 280, 280, 280, 280, 280, 280}},
    {22, "junjian3_pao.png", false, {300, 300, 300, 300, 300, 300, 300, 300, 300}},
    {23, "boss4_1.png", false, {3120, 3120, 3120, 3120, 3120, 3120, 3120, 3120, 3120}},
    {24, "boss5_1.png", false, {4500, 4500, 4500, 4500, 4500, 4500, 4500, 4500, 4500}},
    {25, "boss6_1.png", false, {5500, 5500, 5500, 5500, 5500, 5500, 5500, 5500, 5500}},
    {26, "boss7_1.png", false, {6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500}},
    {27, "boss7_2.png", false, {6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500}},
    {28, "boss7_3.png", false, {6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500, 6500}},
    {29, "boss8_1.png", false, {35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000}},
    {30, "boss8_2.png", false, {35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000, 35000}},
};

// Finds an enemy's shadow by its layer: it is the first child at Z order -1. The result is null
// when no child lies there or when that child is not a sprite, so the placing test asserts on it
// before use.
eng::Sprite* shadowOf(enemySprite* e) {
    for (eng::Node* c : e->getChildren())
        if (c->getZOrder() == -1) return dynamic_cast<eng::Sprite*>(c);
    return nullptr;
}

} // namespace

// The parameter pair is the stage (1 to 9) and whether the membership is held.
class CatalogueTest : public EnemyTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

// All forty enemies and then all thirty turrets are piled into the same battle without clearing
// it. Totals therefore say nothing about a single row, and each count is compared with the one
// taken just before the call.
TEST_P(CatalogueTest, EveryKindIsPlacedAsItsRowSays) {
    const int stage = std::get<0>(GetParam());
    const bool vip = std::get<1>(GetParam());
    GameLayer* g = quietBattle(stage, vip);
    ASSERT_NE(g, nullptr);
    for (const KindRow& row : kRows) {
        // Names the row in any failure message, since every row runs through the same checks.
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        const std::size_t turretsBefore = g->paotongList.size();
        const int spawnsBefore = g->spawnCount;
        // Start and end are the same point, so the enemy has nowhere to travel and only its setup
        // is tested.
        g->create_enemy(row.kind, 0, 5, {400, 300}, {400, 300});
        EXPECT_EQ(g->spawnCount, spawnsBefore + 1);
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        // Earlier rows are still in the list. If this call had made nothing, lastEnemy could
        // return the previous row's enemy, and this check stops the test before that one is
        // measured.
        ASSERT_EQ(e->kind, row.kind);

        // Asserted before use, so that a name absent from the cache fails here rather than in the
        // comparison below.
        eng::SpriteFrame* f = eng::SpriteFrameCache::instance().spriteFrameByName(row.picture);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(e->isFrameDisplayed(f)) << row.picture;
        EXPECT_EQ(e->getParent(), g->enemyBatch);
        // Only the 'a' kinds lie one layer higher. Some plane pictures are classed 'g' and stay on
        // layer 0, for example kind 26 with feiji8.png.
        EXPECT_EQ(e->getZOrder(), row.cls == 'a' ? 1 : 0);

        // Kind 1 on stage 1 starts with 2 and with the membership 2 * 0.5 = 1. The same factor
        // applies to bosses: kind 12 drops from 480 to 240.
        const float expectHp = row.hp[stage - 1] * (vip ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(e->hp, expectHp);
        EXPECT_EQ(e->state, 0);
        // hpUnit is a hundredth of the starting hit points after any halving: for kind 12 it is
        // 4.8, or 2.4 with the membership. Kind 40 uses a boss picture but is classed 'g', so it
        // is not checked here.
        if (row.cls == 'b') {
            EXPECT_FLOAT_EQ(e->hpUnit, expectHp / 100);
        }

        eng::Sprite* sh = shadowOf(e);
        ASSERT_NE(sh, nullptr);
        // Shadow offsets are counted from half of the enemy's content size, so they hold for
        // pictures of any size.
        const eng::Size c = e->getContentSize();
        eng::Vec2 off{c.width / 2 + 10, c.height / 2 - 10};
        if (row.cls == 'a') off = {c.width / 2 + 25, c.height / 2 - 50};
        // Kinds 16 and 20 are bosses, so this never overrides the offset for air kinds set just
        // above.
        if (row.kind == 16 || row.kind == 20) off = {c.width / 2 + 20, c.height / 2 - 20};
        EXPECT_FLOAT_EQ(sh->getPositionX(), off.x);
        EXPECT_FLOAT_EQ(sh->getPositionY(), off.y);
        // Kind 31 mixes the two styles: its shadow is shrunk like that of an air kind but keeps
        // the near ground offset of +10, -10.
        EXPECT_FLOAT_EQ(sh->getScale(), (row.cls == 'a' || row.kind == 31) ? 0.6f : 1.0f);
        EXPECT_EQ(sh->getColor(), eng::kBlack);
        EXPECT_EQ(sh->getOpacity(), 100);
        // Kinds 21 to 23 are the exception: they show feiji7_1.png themselves and cast
        // feiji7_2.png.
        const char* shadowPic = (row.kind >= 21 && row.kind <= 23) ? "feiji7_2.png" : row.picture;
        EXPECT_TRUE(sh->isFrameDisplayed(eng::SpriteFrameCache::instance().spriteFrameByName(shadowPic)));

        // The list only grows during this test, so the unsigned subtraction cannot wrap.
        EXPECT_EQ(g->paotongList.size() - turretsBefore, static_cast<std::size_t>(row.turrets));
    }
    // Turrets are now made directly, without a carrier. The list already holds those that came
    // with the enemies, so the new one is found at index before.
    for (const TurretRow& row : kTurretRows) {
        SCOPED_TRACE("turret " + std::to_string(row.kind));
        const std::size_t before = g->paotongList.size();
        g->createPaoTong(row.kind, 5, {400, 300}, {400, 300});
        // Must hold before the next line indexes the list at before.
        ASSERT_EQ(g->paotongList.size(), before + 1);
        paotongSprite* t = g->paotongList[before];
        EXPECT_EQ(t->kind, row.kind);
        EXPECT_EQ(t->getParent(), g->enemyBatch);
        EXPECT_EQ(t->getZOrder(), 0);
        EXPECT_TRUE(t->isFrameDisplayed(eng::SpriteFrameCache::instance().spriteFrameByName(row.picture))) << row.picture;
        EXPECT_EQ(t->isFlipX(), row.mirrored);
        // No membership factor: the suite runs each stage with and without it, and both runs must
        // give the same number.
        EXPECT_EQ(t->hp, row.hp[stage - 1]);
    }
    // 0 and 31 lie just below and just above the valid range, and neither may add to the list.
    const std::size_t before = g->paotongList.size();
    g->createPaoTong(0, 5, {400, 300}, {400, 300});
    g->createPaoTong(31, 5, {400, 300}, {400, 300});
    EXPECT_EQ(g->paotongList.size(), before);
}

// Range leaves out its upper end, so the stages are 1 to 9, which keeps hp[stage - 1] inside the
// rows. With both membership values that makes 18 runs.
INSTANTIATE_TEST_SUITE_P(Stages, CatalogueTest,
                         ::testing::Combine(::testing::Range(1, 10), ::testing::Bool()));

// A kind outside 1 to 40 is counted as a spawn although no enemy appears.
TEST_F(EnemyTest, KindsOutsideTheCatalogueMakeNothingButAreCounted) {
    GameLayer* g = quietBattle(3);
    ASSERT_NE(g, nullptr);
    const int before = g->spawnCount;
    g->create_enemy(0, 0, 1, {400, 300}, {400, 300});
    g->create_enemy(41, 0, 1, {400, 300}, {400, 300});
    EXPECT_EQ(g->spawnCount, before + 2);
    // Both calls land in slot 0: kind 41 is counted there too, not in a slot of its own.
    EXPECT_EQ(g->spawnByKind[0], 2);
    EXPECT_TRUE(g->enemyList.empty());
}

// Every turret-carrying kind is made at (600, 300) with a move to (600, 400). Turret positions are
// checked before any frame runs, and for the boss of kind 12 one turret is checked again after the
// move.
TEST_F(EnemyTest, TurretsSitAtTheirOffsetsAtStartAndEnd) {
    GameLayer* g = quietBattle(1);
    // The offset is added to the carrier's own position. Kind 4's turret at {0, -31} therefore
    // starts at (600, 269).
    struct Mount { int kind; eng::Vec2 offset; };
    struct Carrier { int kind; std::vector<Mount> mounts; }; // in order of creation
    // Turrets are compared by index, so the mounts must be listed in the order create_enemy makes
    // them, even where several share a kind.
    const Carrier carriers[] = {
        {3, {{1, {10, 0}}}},
        {39, {{1, {10, 0}}}},
        {4, {{2, {0, -31}}}},
        {5, {{3, {0, -40}}, {4, {0, 60}}}},
        {6, {{5, {0, 0}}}},
        {7, {{6, {-13, 0}}}},
        {8, {{7, {0, -8}}}},
        {15, {{14, {-22, -28}}}},
        {16, {{15, {0, 5}}, {16, {-105, -113}}, {16, {105, -113}}}},
        {17, {{20, {-0.5f, 2}}, {22, {-1.5f, -204.5f}}, {22, {-0.5f, 102.5f}}, {22, {0.5f, 208.5f}},
              {21, {-37, -110}}, {21, {39, -111}}}},
        {20, {{17, {-177.5f, 26}}, {17, {-176.5f, -26}}, {17, {32.5f, 0}}, {17, {132.5f, 61}},
              {17, {192.5f, 61}}, {17, {259.5f, 60}}, {17, {132.5f, -61}}, {17, {192.5f, -61}},
              {17, {259.5f, -61}}, {18, {-65.5f, 36.5f}}, {18, {-65.5f, -33.5f}}, {19, {139.5f, 4}}}},
        {25, {{23, {-90.5f, 73}}, {23, {91.5f, 73}}}},
        {29, {{24, {-158, -50}}, {24, {-81, -35}}, {24, {73, -37}}, {24, {152, -48}}}},
        {32, {{25, {-96.5f, 77.5f}}, {25, {101.5f, 76.5f}}}},
        {34, {{26, {0, -35.5f}}, {27, {-135.5f, -130.5f}}, {28, {144.5f, -130.5f}}}},
        {36, {{29, {-111, 60}}, {29, {111, 60}}, {29, {-238, -73}}, {29, {239, -73}}, {30, {-127.5f, -42}},
              {30, {126.5f, -42}}}},
        // The stage 1 boss last: its turrets are followed to the end of its move below.
        {12, {{8, {0, 20}}, {9, {0, -55}}, {9, {0, -97}}, {10, {-147, -87}}, {12, {-147, -142}},
              {10, {-187, 104}}, {11, {187, 104}}, {12, {-187, 160}}, {13, {187, 160}}, {11, {147, -87}},
              {13, {147, -142}}}},
    };
    // Declared outside the loop because it is needed afterwards: it then holds the index of the
    // last carrier's first turret, the kind 8 one on the boss.
    std::size_t first = 0;
    for (const Carrier& c : carriers) {
        SCOPED_TRACE("enemy kind " + std::to_string(c.kind));
        first = g->paotongList.size();
        g->create_enemy(c.kind, 0, 0.5f, {600, 300}, {600, 400});
        // A wrong count has to stop the test here, since the loop below reads first + i for every
        // mount.
        ASSERT_EQ(g->paotongList.size() - first, c.mounts.size());
        for (std::size_t i = 0; i < c.mounts.size(); ++i) {
            paotongSprite* t = g->paotongList[first + i];
            EXPECT_EQ(t->kind, c.mounts[i].kind) << "turret " << i;
            EXPECT_EQ(t->getPosition(), eng::Vec2(600, 300) + c.mounts[i].offset) << "turret " << i;
            // home must start equal to the position.
            EXPECT_EQ(t->home, eng::Vec2(600, 300) + c.mounts[i].offset) << "turret " << i;
        }
    }
    for (enemySprite* e : g->enemyList) // all but the stage 1 boss stop here
        if (e->kind != 12) e->stopAllActions();
    // Counted at 60 frames a second: 60 for the wait, 30 for the move and 3 to spare.
    frames(60 + 31 + 2); // wait 1 s, move 0.5 s
    enemySprite* boss = lastEnemy(g);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getPosition(), eng::Vec2(600, 400));
    // Kind 8 does not fire or slide; it arrives with its carrier.
    EXPECT_EQ(g->paotongList[first]->getPosition(), eng::Vec2(600, 420));
}

// The variant picks the starting rotation for some kinds, while others have a fixed one.
TEST_F(EnemyTest, PosesByVariant) {
    GameLayer* g = quietBattle(3);
    ASSERT_NE(g, nullptr);
    struct Pose { int kind, variant; float rotation; };
    // Kind 24 shares its picture with kind 2 but is turned by 150 whatever the variant. Kinds 21,
    // 22 and 23 also share one picture and differ in rotation: -30, 30 and 0.
    const Pose poses[] = {{2, 2, -40},  {2, 0, 0},     {15, 2, 66},  {24, 0, 150}, {24, 5, 150},
                          {31, 2, -142.4f}, {31, 3, -51.7f}, {35, 1, 40}, {35, 2, -40}, {21, 0, -30},
                          {22, 0, 30}, {23, 0, 0}};
    for (const Pose& p : poses) {
        g->create_enemy(p.kind, p.variant, 5, {300, 300}, {300, 300});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->getRotation(), p.rotation) << "kind " << p.kind << " variant " << p.variant;
        // The variant is stored as given, even for kinds whose rotation ignores it.
        EXPECT_EQ(e->variant, p.variant);
    }
    // For kind 31 the variant also decides the shadow's flip: mirrored at 7, not at 8.
    g->create_enemy(31, 7, 1, {300, 300}, {300, 300});
    EXPECT_TRUE(shadowOf(lastEnemy(g))->isFlipX());
    g->create_enemy(31, 8, 1, {300, 300}, {300, 300});
    EXPECT_FALSE(shadowOf(lastEnemy(g))->isFlipX());
}

// Six seconds are 360 frames at 60 a second, so the flag is read a little before and a little
// after that point.
TEST_F(EnemyTest, BossesAnnounceThemselvesAndStartTheCountdownSixSecondsLater) {
    GameLayer* g = quietBattle(1);
    ASSERT_NE(g, nullptr);
    // The move takes 56 s, so the boss is still under way at both checks: the countdown follows
    // the time since it was made, not its arrival.
    g->create_enemy(12, 0, 56, {600, 2760}, {600, 3300});
    EXPECT_FALSE(g->bossTimerShown);
    frames(355);
    EXPECT_FALSE(g->bossTimerShown);
    // 355 + 10 = 365 frames, just past the 360.
    frames(10);
    EXPECT_TRUE(g->bossTimerShown);
    enemySprite* boss = lastEnemy(g);
    ASSERT_NE(boss->hpBar, nullptr);
    // Nothing has hit the boss yet, so this is the width of the full bar.
    EXPECT_FLOAT_EQ(boss->hpBar->getContentSize().width, 266);
}
