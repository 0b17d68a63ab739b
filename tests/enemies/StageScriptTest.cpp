// The nine stage scripts: whole battles run headless (invincible, guns silent) against
// the stage table, and the trigger model checked on the interpreter itself.
#include <map>
#include <set>

#include "EnemyFixture.h"
#include "enemies/StageScripts.h"

namespace {

struct StageRow {
    int stage;
    int total;                    // spawnCount when the map reaches its limit (stage 9: after 11552 frames)
    std::map<int, int> telling;   // kinds whose counts the stage table pins
};

const StageRow kStages[] = {
    {1, 486, {{2, 1}, {12, 1}}}, // stage 1 as its tables give it
    {2, 244, {{15, 5}, {16, 1}}},
    {3, 422, {{17, 2}, {20, 1}}},
    {4, 858, {{18, 54}, {19, 54}, {23, 342}, {25, 1}}},
    {5, 226, {{29, 1}}},
    {6, 83, {{31, 64}, {32, 1}}},
    {7, 266, {{6, 11}, {15, 8}, {34, 1}}},
    {8, 101, {{35, 12}, {36, 1}}},
    {9, 2241, {{18, 794}, {19, 736}}},
};

// Kind counts of a stage played on the interpreter alone, over the same path the map
// takes in a battle (Y 0 while the entry runs, then down by 0.5 a frame to the limit;
// stage 9: 11552 frames of its clock).
std::map<int, int> scriptKinds(int stage) {
    enemies::ScriptState st;
    std::map<int, int> kinds;
    auto count = [&](const enemies::SpawnCall& c) { kinds[c.kind]++; };
    if (stage == 9) {
        for (int f = 0; f < 11552; ++f) enemies::runStageScript(9, st, 0, false, count);
        return kinds;
    }
    float y = 0;
    for (int f = 0; f < 90; ++f)
        if (enemies::runStageScript(stage, st, y, false, count)) y = -1;
    const float limit = (stage == 8) ? -1030.0f : -2780.0f;
    for (float my = -0.5f; my >= limit; my -= 0.5f) enemies::runStageScript(stage, st, my, false, count);
    if (stage == 7) kinds[6] += 8; // the standing tanks the battle screen makes
    return kinds;
}

} // namespace

class StageCountTest : public EnemyTest, public ::testing::WithParamInterface<StageRow> {};

TEST_P(StageCountTest, MakesTheStageTablesCounts) {
    const StageRow& row = GetParam();
    store().setInteger("selectIndex", row.stage);
    store().setInteger("nowIndex", row.stage);
    store().flush();
    FlyType = 1;
    eng::seedRandom(11);
    eng::Director::instance().replaceScene(GameLayer::scene());
    GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
    ASSERT_NE(g, nullptr);
    g->simInvincible = true;
    g->simNoFire = true;
    eng::RefPtr<GameLayer> keep(g);
    if (row.stage == 9) {
        frames(11552);
        for (int k = 1; k <= 40; ++k) {
            static const std::set<int> allowed = {1, 9, 10, 11, 13, 14, 18, 19, 21, 22, 23, 26, 27, 28, 31, 37, 38};
            if (!allowed.count(k)) {
                EXPECT_EQ(g->spawnByKind[k], 0) << "kind " << k;
            }
        }
    } else {
        frames(1);
        int n = 0;
        while (!g->started && n++ < 200) frames(1);
        ASSERT_TRUE(g->started);
        const float limit = (row.stage == 8) ? -1030.0f : -2780.0f;
        int scrolled = 0;
        while (g->mapNode->getPositionY() > limit && scrolled < 7000) {
            frames(1);
            ++scrolled;
        }
        EXPECT_EQ(scrolled, row.stage == 8 ? 2060 : 5560);
        frames(1); // the script's look at the final Y
    }
    EXPECT_EQ(g->spawnCount, row.total);
    for (const auto& [kind, count] : row.telling) EXPECT_EQ(g->spawnByKind[kind], count) << "kind " << kind;
    EXPECT_EQ(g->spawnByKind[0], 0);
    // The battle made exactly what its table says, kind by kind.
    const std::map<int, int> expected = scriptKinds(row.stage);
    for (int k = 1; k <= 40; ++k) {
        const auto it = expected.find(k);
        EXPECT_EQ(g->spawnByKind[k], it == expected.end() ? 0 : it->second) << "kind " << k;
    }
    if (row.stage != 9) {
        // Once the map stands at its limit nothing more is made.
        const int made = g->spawnCount;
        frames(600);
        EXPECT_EQ(g->spawnCount, made);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, StageCountTest, ::testing::ValuesIn(kStages),
                         [](const auto& info) { return "stage" + std::to_string(info.param.stage); });

TEST_F(EnemyTest, StageOneFirstPlayBringsTheFirstTankInSlower) {
    for (int oneGame : {0, 1}) {
        store().setInteger("selectIndex", 1);
        store().setInteger("one_game", oneGame);
        store().flush();
        eng::Director::instance().replaceScene(GameLayer::scene());
        GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
        frames(1);
        ASSERT_GE(g->enemyList.size(), 2u);
        ASSERT_GT(g->enemyList.size(), 0u);
        enemySprite* tank = g->enemyList[0];
        EXPECT_EQ(tank->kind, 2);
        EXPECT_FLOAT_EQ(tank->getRotation(), -40);
        EXPECT_FLOAT_EQ(g->mapNode->getPositionY(), -1); // the first group is made once
        EXPECT_EQ(g->spawnCount, 2);
        frames(30);
        EXPECT_EQ(g->spawnCount, 2); // nothing again while the map waits at -1
        frames(oneGame ? 5 * 60 - 25 : 2 * 60 - 25);
        EXPECT_EQ(tank->getPosition(), oneGame ? eng::Vec2(544, 131) : eng::Vec2(850, 425));
        TearDown();
        SetUp();
    }
}

namespace {

struct Spawned {
    float at; // map Y or clock
    enemies::SpawnCall call;
};

// Plays a Y stage's script over the map's path: Y 0 during the entry, then down by
// 0.5 a frame to the limit.
std::vector<Spawned> playScroll(int stage) {
    enemies::ScriptState st;
    std::vector<Spawned> out;
    float y = 0;
    for (int f = 0; f < 90; ++f) {
        if (enemies::runStageScript(stage, st, y, false, [&](const enemies::SpawnCall& c) { out.push_back({y, c}); }))
            y = -1;
    }
    for (float my = -0.5f; my >= -2780; my -= 0.5f)
        enemies::runStageScript(stage, st, my, false, [&](const enemies::SpawnCall& c) { out.push_back({my, c}); });
    return out;
}

} // namespace

TEST(StageScript, StageOneTrioFiresEarlyBecauseItsCounterCarriesOver) {
    const std::vector<Spawned> s = playScroll(1);
    float firstTrio = 0;
    for (const Spawned& x : s)
        if (x.call.kind == 13 && x.at < -1200 && x.at > -1450) {
            firstTrio = x.at;
            break;
        }
    // The first counter kept 27 of its 31 from the fan window: 14 more frames.
    EXPECT_FLOAT_EQ(firstTrio, -1207);
}

TEST(StageScript, LastSpawnsAndBossRowsMatchTheTable) {
    struct Row { int stage; float lastY; int boss; float bossY; eng::Vec2 start, end; float speed; };
    const Row rows[] = {
        {1, -1760, 12, -1760, {600, 2760}, {600, 3300}, 56}, {2, -2243.5f, 16, -1760, {618, 2860}, {618, 3300}, 66},
        {3, -2400, 20, -2400, {1369, 3200}, {640, 3200}, 5},  {4, -2500, 25, -2500, {20, 3180}, {620, 3180}, 2},
        {5, -2500, 29, -2500, {-300, 3180}, {620, 3180}, 2},  {6, -2500, 32, -2500, {-300, 3180}, {620, 3180}, 2},
        {7, -2650, 34, -2650, {626, 3900}, {626, 3213}, 4},   {8, -850, 36, -850, {-300, 1619}, {620, 1619}, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("stage " + std::to_string(r.stage));
        const std::vector<Spawned> s = playScroll(r.stage);
        ASSERT_FALSE(s.empty());
        EXPECT_FLOAT_EQ(s.back().at, r.lastY);
        int bosses = 0;
        for (const Spawned& x : s) {
            if (!(x.call.kind == 12 || x.call.kind == 16 || x.call.kind == 20 || x.call.kind == 25 ||
                  x.call.kind == 29 || x.call.kind == 32 || x.call.kind == 34 || x.call.kind == 36))
                continue;
            ++bosses;
            EXPECT_EQ(x.call.kind, r.boss);
            EXPECT_FLOAT_EQ(x.at, r.bossY);
            EXPECT_EQ(x.call.start, r.start);
            EXPECT_EQ(x.call.end, r.end);
            EXPECT_FLOAT_EQ(x.call.speed, r.speed);
        }
        EXPECT_EQ(bosses, 1);
    }
}

TEST(StageScript, TellingRows) {
    // Stage 3: the warship at Y -380.
    bool warship = false;
    for (const Spawned& x : playScroll(3))
        if (x.call.kind == 17 && x.at == -380) {
            warship = x.call.start == eng::Vec2(508, 1580) && x.call.end == eng::Vec2(508, 860) && x.call.speed == 3;
        }
    EXPECT_TRUE(warship);
    // Stage 4: the 3 x 3 block of heavy tanks moving up by 1040.
    int block = 0;
    for (const Spawned& x : playScroll(4))
        if (x.at == 0 && x.call.kind == 7) {
            ++block;
            EXPECT_EQ(x.call.end - x.call.start, eng::Vec2(0, 1040));
            EXPECT_FLOAT_EQ(x.call.speed, 45);
        }
    EXPECT_EQ(block, 9);
    // Stage 5: the random window, one of five columns at top+140.
    int random = 0;
    for (const Spawned& x : playScroll(5))
        if (x.call.kind == 10 && x.at < -230 && x.at > -400) {
            ++random;
            EXPECT_TRUE(std::set<float>({520, 320, 720, 920, 120}).count(x.call.start.x));
            EXPECT_FLOAT_EQ(x.call.start.y, 720 + 140 - x.at);
            EXPECT_FLOAT_EQ(x.call.speed, 6);
        }
    EXPECT_EQ(random, 4);
    // Stage 7: the kind 15 tanks start at Y -83.5.
    float firstTank = 0;
    for (const Spawned& x : playScroll(7))
        if (x.call.kind == 15) {
            firstTank = x.at;
            break;
        }
    EXPECT_FLOAT_EQ(firstTank, -83.5f);
    // Stage 8: from Y -10, groups of four kind 35 / 2 / 2 from (349, 770).
    std::vector<float> ends;
    for (const Spawned& x : playScroll(8))
        if (x.at == -10 && x.call.kind == 35) {
            EXPECT_EQ(x.call.start, eng::Vec2(349, 770));
            EXPECT_EQ(x.call.variant, 2);
            ends.push_back(x.call.end.y);
        }
    EXPECT_EQ(ends, (std::vector<float>{544, 630, 715, 801}));
    // Stage 2: five kind 15 tanks at Y 0, one position twice.
    std::map<std::pair<float, float>, int> tanks;
    for (const Spawned& x : playScroll(2))
        if (x.at == 0 && x.call.kind == 15) tanks[{x.call.start.x, x.call.start.y}]++;
    EXPECT_EQ(tanks.size(), 4u);
    int twice = 0;
    for (auto& [p, n] : tanks) twice += (n == 2);
    EXPECT_EQ(twice, 1);
}

TEST(StageScript, StageNineOpeningHappensOnceThenTheLoopRepeats) {
    enemies::ScriptState st;
    int opening = 0, later = 0;
    std::vector<int> perPass(3, 0);
    int pass = 0;
    for (int f = 0; f < 3 * 10281 + 10801; ++f) {
        const float before = st.clock;
        enemies::runStageScript(9, st, 0, false, [&](const enemies::SpawnCall&) {
            if (st.clock < 260) {
                if (pass == 0) ++opening;
                else ++later;
            }
            if (pass >= 1 && pass <= 3) perPass[static_cast<std::size_t>(pass - 1)]++;
        });
        if (st.clock < before) ++pass; // wrapped back to 260
    }
    EXPECT_GT(opening, 0);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(pass, 4);
    EXPECT_GT(perPass[0], 0);
    // Each pass of the loop brings the same waves (counts differ only by where the shared
    // counters happen to stand when a pass begins).
    EXPECT_NEAR(perPass[1], perPass[0], 10);
    EXPECT_NEAR(perPass[2], perPass[0], 10);
}

TEST(StageScript, TriggersFireAgainWhileTheMapStandsOnTheirValue) {
    enemies::ScriptState st;
    int made = 0;
    for (int f = 0; f < 3; ++f)
        enemies::runStageScript(1, st, -10, false, [&](const enemies::SpawnCall& c) {
            EXPECT_EQ(c.kind, 1);
            ++made;
        });
    EXPECT_EQ(made, 3);
    // Y -1 (where stages 1, 2 and 4 wait after their first group) and stages out of range
    // make nothing.
    for (int stage : {1, 2, 3, 4, 5, 6, 7, 8, 0, 10})
        EXPECT_FALSE(enemies::runStageScript(stage, st, -1, false, [&](const enemies::SpawnCall&) { ADD_FAILURE(); }));
}
