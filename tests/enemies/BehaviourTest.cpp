// What enemies do after they are made: movement programs, per-frame movers, their own
// fire, the hit flash, leaving the map and a boss running out of time.
#include <cmath>
#include <set>

#include "EnemyFixture.h"
#include "engine/assets/SpriteFrameCache.h"
#include "progression/WinOrLoseLayer.h"

using eng::Vec2;

namespace {

// Compares the address only. Where the enemy may already have been removed, the caller needs its
// own reference to it.
bool listed(GameLayer* g, enemySprite* e) { return g->enemyList.contains(e); }

// The two members grow together: the set tells whether a bullet was met before, and the vector
// holds a reference to each one met.
struct Seen {
    std::set<nzdSprite*> ptrs;
    std::vector<eng::RefPtr<nzdSprite>> keep; // no address is reused while we watch
};
// Returns how many bullets in the list were not there at earlier calls with the same Seen. The
// first call therefore counts everything present, and a bullet that comes and goes between two
// calls is missed, so call it after each frame.
int countBulletsFiredIn(GameLayer* g, Seen& seen) {
    int n = 0;
    for (nzdSprite* b : g->nzdList)
        if (seen.ptrs.insert(b).second) {
            seen.keep.emplace_back(b);
            ++n;
        }
    return n;
}

} // namespace

TEST_F(EnemyTest, MoveToReachesTheEndAfterSpeedSeconds) {
    GameLayer* g = quietBattle(3);
    // The third argument is the duration here: 2 s for 120 points, or one point a frame.
    g->create_enemy(2, 0, 2, {300, 300}, {300, 420});
    enemySprite* e = lastEnemy(g);
    ASSERT_NE(e, nullptr);
    frames(60);
    // Halfway through the move, 300 + 60. The tolerance allows for a frame or two of offset at the
    // start.
    EXPECT_NEAR(e->getPositionY(), 360, 2.5);
    // 121 frames in all, one past the 120 of the move, so the end point can be compared exactly.
    frames(61);
    EXPECT_EQ(e->getPosition(), Vec2(300, 420));
    frames(60);
    EXPECT_EQ(e->getPosition(), Vec2(300, 420)); // then stands
}

TEST_F(EnemyTest, HeavyTankWaitsTenSecondsBeforeItMoves) {
    GameLayer* g = quietBattle(3);
    g->create_enemy(7, 0, 1, {300, 300}, {300, 360});
    enemySprite* e = lastEnemy(g);
    ASSERT_NE(e, nullptr);
    // Two frames short of the 600 that make ten seconds.
    frames(598);
    EXPECT_EQ(e->getPosition(), Vec2(300, 300));
    // Frame 633 is inside the one-second move; the 40 frames after it lead past its end at about
    // 660.
    frames(35);
    EXPECT_GT(e->getPositionY(), 300);
    frames(40);
    EXPECT_EQ(e->getPosition(), Vec2(300, 360));
}

TEST_F(EnemyTest, LoopFiguresEndWithRemoval) {
    struct Loop { int stage, kind; float lowest; float endDx; };
    // Lowest point below the start, and where the figure ends relative to it.
    const Loop loops[] = {{3, 18, -750, 500}, {3, 19, -750, -500}, {9, 18, -850, 500}, {3, 26, -650, 500}};
    for (const Loop& l : loops) {
        SCOPED_TRACE("stage " + std::to_string(l.stage) + " kind " + std::to_string(l.kind));
        GameLayer* g = quietBattle(l.stage);
        g->create_enemy(l.kind, 0, 0, {640, 1000}, {});
        // A counted reference, because the enemy is removed during the loop and its position and
        // parent are read afterwards.
        eng::RefPtr<enemySprite> e(lastEnemy(g));
        ASSERT_TRUE(e);
        float lowest = 1000;
        int frame = 0;
        // The limit of 600 frames makes a figure that never ends fail the checks below instead of
        // hanging the test.
        while (listed(g, e.get()) && frame < 600) {
            frames(1);
            ++frame;
            lowest = std::min(lowest, e->getPositionY());
            // Sampled just before the removal at about frame 303, while the enemy is still near
            // the end of its path; hence the wide tolerance of 80.
            if (frame == 5 * 60) {
                EXPECT_NEAR(e->getPositionX(), 640 + l.endDx, 80);
            }
        }
        EXPECT_FALSE(listed(g, e.get()));
        EXPECT_EQ(e->getParent(), nullptr);
        // The lowest point is tracked over the whole flight. For the first row it is 1000 - 750 =
        // 250.
        EXPECT_NEAR(lowest, 1000 + l.lowest, 1.0);
        // Kind 18 and 19 last 1 + 3 x 0.35 + 3 s; kind 26 the same with its 3 s turn.
        EXPECT_NEAR(frame, 303, 4);
        // The framework prepares the fixture once per test, so each row closes its battle and
        // opens a clean one; otherwise enemies and flags of one row would carry over to the next.
        TearDown();
        SetUp();
    }
}

TEST_F(EnemyTest, BossSwaysAHundredPointsEachSideOfItsEnd) {
    GameLayer* g = quietBattle(4);
    // The entrance takes 2 s and does not stop at X 620: it runs on to 720, the right end of the
    // sway. Each swing of 200 points then takes another 2 s.
    g->create_enemy(25, 0, 2, {20, 500}, {620, 500});
    enemySprite* e = lastEnemy(g);
    ASSERT_NE(e, nullptr);
    // Loose in X, where a frame more or less shifts the boss by a few points, and strict in Y,
    // because the sway is level.
    auto near = [](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 3 && std::fabs(a.y - b.y) < 1e-3; };
    frames(121);
    EXPECT_TRUE(near(e->getPosition(), Vec2(720, 500))) << e->getPositionX();
    frames(120);
    EXPECT_TRUE(near(e->getPosition(), Vec2(520, 500))) << e->getPositionX();
    frames(120);
    EXPECT_TRUE(near(e->getPosition(), Vec2(720, 500))) << e->getPositionX();
    // its turrets run the same sway about their own end points, in step with it
    ASSERT_EQ(g->paotongList.size(), 2u);
    // Measured against the boss and not the map, so the offset holds only if turret and boss swing
    // together.
    EXPECT_EQ(g->paotongList[0]->getPosition() - e->getPosition(), Vec2(-90.5f, 73));
}

TEST_F(EnemyTest, PerFrameMoversByVariant) {
    // step is the movement expected in one frame, in points, while the rotation is the total after
    // ten frames.
    struct Mover { int stage, kind, variant; float speed; Vec2 step; float rotationAfter10; bool flip; };
    // Taking the row for kind 1, variant 7: ten steps of (-0.4, -2) lead from (640, 500) to (636,
    // 480), with the picture turned by 0.8 degrees.
    const Mover rows[] = {
        {3, 1, 2, 2, {0, -2}, 0, false},
        {3, 1, 3, 2, {-2, 0}, 90, false},
        {3, 1, 4, 2, {2, 0}, -90, false},
        {3, 28, 3, 2, {-2, 0}, 0, false},      // kinds 28 and 31 do not turn when going left
        {3, 33, 4, 2, {2, 0}, 0, false},       // kinds 28 and 33 do not turn when going right
        {3, 1, 7, 2, {-0.4f, -2}, 0.8f, false},
        {3, 1, 8, 2, {0.4f, -2}, -0.8f, false},
        {3, 1, 9, 2, {-0.4f, 2}, -0.8f, false},
        {3, 1, 10, 2, {0.4f, 2}, -0.8f, false},
        {3, 9, 7, 1, {-2, -1}, 2, false},
        {3, 13, 8, 1, {2, -1}, 0, false},
        {2, 13, 8, 1, {4, -1}, 0, false},       // faster side step on stage 2
        {3, 11, 7, 1.5f, {-1.5f, -1.5f}, 0, false},
        {5, 11, 7, 1.5f, {-1.5f, -1.5f}, 40, false}, // fixed bank on stages 5 and 9
        {9, 11, 10, 1.5f, {1.5f, 1.5f}, -140, false},
        {3, 31, 7, 1, {0.7f, -1}, 1, true},     // kind 31 mirrors and drifts the other way
        {3, 31, 8, 1, {-0.7f, -1}, -1, false},
        {3, 1, 0, 2, {0, 0}, 0, false},
        {3, 1, 5, 2, {0, 0}, 0, false},
    };
    for (const Mover& m : rows) {
        SCOPED_TRACE("stage " + std::to_string(m.stage) + " kind " + std::to_string(m.kind) + " variant " +
                     std::to_string(m.variant));
        GameLayer* g = quietBattle(m.stage);
        // The end point is left at zero: these movers go by variant and speed. The rows with
        // variants 0 and 5 expect the enemy to stay where it was made.
        g->create_enemy(m.kind, m.variant, m.speed, {640, 500}, {});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        frames(10);
        EXPECT_NEAR(e->getPositionX(), 640 + 10 * m.step.x, 1e-3);
        EXPECT_NEAR(e->getPositionY(), 500 + 10 * m.step.y, 1e-3);
        EXPECT_NEAR(e->getRotation(), m.rotationAfter10, 1e-3);
        EXPECT_EQ(e->isFlipX(), m.flip);
        TearDown();
        SetUp();
    }
}

TEST_F(EnemyTest, OwnFireRhythms) {
    // firstFrame and period are in frames, and offsets lists the bullets of one volley in the
    // order they are fired. An empty list means that this variant must not fire at all.
    struct Fire { int kind, variant, firstFrame, period; int dir; float step; std::vector<Vec2> offsets; };
    const Fire rows[] = {
        {27, 0, 7, 7, 2, 2, {{40, 0}, {-20, 0}}},
        {28, 0, 7, 7, 0, 2, {{10, 0}, {-10, 0}, {20, 0}, {-20, 0}}},
        {37, 0, 7, 7, 2, 4, {{-26, -7}, {26, -7}, {42, -7}, {-42, -7}}},
        {38, 0, 7, 7, 2, 4, {{35, -85}, {-38, -85}, {62, -77}, {-65, -77}}},
        {35, 1, 21, 21, 2, 4, {{-48, -12}, {-46, -37}, {-27, -52}, {-3, -50}}},
        {35, 2, 21, 21, 2, 4, {{-4, -50}, {29, -52}, {46, -36}, {49, -12}}},
        {35, 0, 0, 0, 0, 0, {}},
        {35, 3, 0, 0, 0, 0, {}},
    };
    for (const Fire& f : rows) {
        SCOPED_TRACE("kind " + std::to_string(f.kind) + " variant " + std::to_string(f.variant));
        GameLayer* g = quietBattle(3);
        // variant 0 / 1: a per-frame mover stands still and still fires
        g->create_enemy(f.kind, f.variant, 0.01f, {640, 400}, {640, 400});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        Seen seen;
        std::vector<int> fired;
        // Fifty frames are enough for two volleys even at the slowest rhythm, at frames 21 and 42.
        for (int frame = 1; frame <= 50; ++frame) {
            const std::size_t before = g->nzdList.size();
            const Vec2 from = e->getPosition(); // P kinds fire before they move
            frames(1);
            const int n = countBulletsFiredIn(g, seen);
            if (!n) continue;
            fired.push_back(frame);
            ASSERT_EQ(static_cast<std::size_t>(n), f.offsets.size());
            // Later volleys only add their frame number, which is all the period check needs.
            if (fired.size() > 1) continue;
            // The first volley, in order: offsets from the enemy, direction, step, aimed at the plane.
            ASSERT_GE(g->nzdList.size(), before + f.offsets.size());
            // The plane's position is on the screen and the bullets live on the map, so the map's
            // offset is taken off before comparing.
            const Vec2 target = g->plane->getPosition() - g->mapNode->getPosition();
            for (std::size_t i = 0; i < f.offsets.size(); ++i) {
                // New bullets are appended, so a volley of four is the last four entries, in
                // firing order.
                nzdSprite* b = g->nzdList[g->nzdList.size() - f.offsets.size() + i];
                EXPECT_NEAR(b->from.x - from.x, f.offsets[i].x, 1e-3) << "bullet " << i;
                EXPECT_NEAR(b->from.y - from.y, f.offsets[i].y, 1e-3) << "bullet " << i;
                EXPECT_EQ(b->direction, f.dir);
                EXPECT_FLOAT_EQ(b->step, f.step);
                EXPECT_EQ(b->moveMode, 1);
                EXPECT_EQ(b->to, target);
            }
        }
        if (f.offsets.empty()) {
            EXPECT_TRUE(fired.empty());
        } else {
            // Two volleys are needed before a period can be measured, and reading fired[1] without
            // the second would run past the end.
            ASSERT_GE(fired.size(), 2u);
            EXPECT_EQ(fired[0], f.firstFrame);
            EXPECT_EQ(fired[1] - fired[0], f.period);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(EnemyTest, FlashingEnemyCostsEachTurretItCoversOnePointPerFrame) {
    GameLayer* g = quietBattle(2);
    g->create_enemy(3, 0, 1, {300, 300}, {300, 300}); // a boat with a turret at (10, 0)
    enemySprite* boat = lastEnemy(g);
    ASSERT_NE(boat, nullptr);
    ASSERT_GT(g->paotongList.size(), 0u);
    paotongSprite* gun = g->paotongList[0];
    const int hp0 = gun->hp; // 60 on stage 2
    // One hit: the flash is seen in the frame of the hit and in the next one, where it ends.
    boat->state = 3;
    frames(1);
    EXPECT_EQ(boat->getColor(), (eng::Color3B{255, 0, 0}));
    // The boat's flash passes on to the turret it covers, which goes into the same state.
    EXPECT_EQ(gun->state, 3);
    frames(1);
    EXPECT_EQ(boat->state, 0);
    EXPECT_EQ(boat->getColor(), eng::kWhite);
    frames(2);
    // The single hit costs two points, one for each frame in which the flash is seen.
    EXPECT_EQ(gun->hp, hp0 - 2);
    EXPECT_EQ(gun->state, 0);
    EXPECT_EQ(gun->getColor(), eng::kWhite);
    // Hit in every frame: one point a frame.
    for (int i = 0; i < 5; ++i) {
        // Set again before each frame, so the flash never runs out during the loop.
        boat->state = 3;
        frames(1);
    }
    EXPECT_EQ(gun->hp, hp0 - 2 - 5);
    // With no new hits the loss stops; three further frames change nothing.
    frames(3);
    EXPECT_EQ(gun->hp, hp0 - 2 - 5);
    // A second boat on the same spot: the turret under both flashing boats loses two a frame.
    g->create_enemy(3, 0, 1, {300, 300}, {300, 300});
    enemySprite* boat2 = lastEnemy(g);
    ASSERT_NE(boat2, nullptr);
    frames(1);
    // Read again after the second boat has joined, so that the loss below is counted from here: 3
    // frames x 2 boats = 6.
    const int hp1 = gun->hp;
    for (int i = 0; i < 3; ++i) {
        boat->state = 3;
        boat2->state = 3;
        frames(1);
    }
    EXPECT_EQ(gun->hp, hp1 - 6);
}

TEST_F(EnemyTest, DestroyedCarrierTakesItsTurretsAndLeaves) {
    GameLayer* g = quietBattle(2);
    g->create_enemy(6, 0, 1, {300, 300}, {300, 300});
    // Both the carrier and its turret leave the battle's lists below, so references keep them
    // valid for the checks.
    eng::RefPtr<enemySprite> tank(lastEnemy(g));
    ASSERT_TRUE(tank);
    ASSERT_GT(g->paotongList.size(), 0u);
    eng::RefPtr<paotongSprite> gun(g->paotongList[0]);
    // State 4 marks the enemy as destroyed; its removal and that of its turret follow within the
    // next frames.
    tank->state = 4;
    frames(3);
    EXPECT_FALSE(g->enemyList.contains(tank.get()));
    EXPECT_FALSE(g->paotongList.contains(gun.get()));
    EXPECT_EQ(tank->getParent(), nullptr);
}

TEST_F(EnemyTest, LeavingTheMapRemovesAllButTheExemptKinds) {
    GameLayer* g = quietBattle(3);
    // The cases sit on both sides of the limits: for kind 1, X 1500 is out and 1499 still in, -201
    // is out and -200 still in.
    struct Case { int kind; Vec2 at; bool removed; };
    const Case cases[] = {{1, {1500, 300}, true},  {1, {-201, 300}, true}, {1, {640, -202}, true},
                          {1, {1499, 300}, false}, {1, {-200, 300}, false}, {2, {1600, 300}, true},
                          {15, {1600, 300}, false}, {12, {1600, 300}, false}, {36, {-300, 300}, false},
                          {17, {640, -300}, true}};
    // Filled in the order of the cases, so the same index finds an enemy and its expected outcome,
    // even once it has been removed.
    std::vector<eng::RefPtr<enemySprite>> made;
    for (const Case& c : cases) {
        g->create_enemy(c.kind, 0, 100, c.at, c.at);
        made.emplace_back(lastEnemy(g));
    }
    frames(3);
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(!listed(g, made[i].get()), cases[i].removed) << "case " << i;
}

TEST_F(EnemyTest, BossRunningOutOfTimeLeavesAndOpensTheResultOnce) {
    GameLayer* g = quietBattle(1);
    // Two bosses are on the map, so that two escapes could each try to open a result screen.
    g->create_enemy(12, 0, 56, {600, 1300}, {600, 3300});
    g->create_enemy(16, 0, 66, {300, 1300}, {300, 3300});
    ASSERT_GT(g->enemyList.size(), 0u);
    enemySprite* up = g->enemyList[0];
    // The time is up only when seconds and frames are both 0.
    g->bossSeconds = 0;
    g->bossFrames = 0;
    frames(1);
    EXPECT_TRUE(STOP);
    EXPECT_TRUE(PL_WD);
    for (paotongSprite* t : g->paotongList) EXPECT_FALSE(t->isVisible());
    // The exit starts in the same frame, at 10 points a frame, and takes the place of the slow
    // move given at creation.
    EXPECT_FLOAT_EQ(up->getPositionY(), 1310);
    EXPECT_FALSE(g->bossEscaped);
    // It is gone once its map Y passes 1520 minus the map's Y (-1).
    frames(21); // 1300 + 22 x 10 = 1520: not yet past
    EXPECT_FALSE(g->bossEscaped);
    // The limit is 1520 + 1 = 1521. The boss stood at 1520 and now reaches 1530, so this is the
    // frame in which it counts as escaped.
    frames(1);
    EXPECT_TRUE(g->bossEscaped);
    EXPECT_EQ(up->state, 4);
    frames(5);
    // Counts the result layers among the scene's children; the extra frames before this give a
    // second one the time to appear.
    int results = 0;
    for (eng::Node* c : eng::Director::instance().getRunningScene()->getChildren())
        if (dynamic_cast<WinOrLoseLayer*>(c)) {
            ++results;
            EXPECT_EQ(c->getTag(), 1);
        }
    EXPECT_EQ(results, 1);
    EXPECT_TRUE(listed(g, up)); // an escaped boss stays on the map
}

TEST_F(EnemyTest, BoatsAndTheWarshipTrailTheirWakes) {
    // slot says which of wake1 to wake3 is expected, counted from 1, and 0 means none. offset is
    // measured from the enemy's start.
    struct Row { int stage, kind, slot; Vec2 offset; bool flip; float rotation; const char* frame; };
    const Row rows[] = {
        {1, 3, 1, {-47, 0}, true, 0, "bowen001.png"}, {2, 3, 0, {}, false, 0, nullptr}, // none on stage 2
        {2, 39, 1, {47, 0}, false, 0, "bowen001.png"}, {1, 4, 2, {0, 94}, true, 90, "bowen001.png"},
        {1, 17, 3, {0, 327}, true, -90, "bowen01.png"}, {1, 5, 0, {}, false, 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("stage " + std::to_string(r.stage) + " kind " + std::to_string(r.kind));
        GameLayer* g = quietBattle(r.stage);
        g->create_enemy(r.kind, 0, 1, {300, 300}, {300, 400});
        enemySprite* e = lastEnemy(g);
        ASSERT_NE(e, nullptr);
        eng::Sprite* slots[3] = {e->wake1, e->wake2, e->wake3};
        // Checks all three, so a wake in the wrong slot or one too many fails as well.
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(slots[i - 1] != nullptr, i == r.slot) << "wake" << i;
        if (r.slot) {
            // Keeps the wake valid after it leaves the map, for the parent check at the end.
            eng::RefPtr<eng::Sprite> w(slots[r.slot - 1]);
            EXPECT_EQ(w->getParent(), g->mapNode);
            EXPECT_EQ(w->getPosition(), Vec2(300, 300) + r.offset);
            EXPECT_EQ(w->isFlipX(), r.flip);
            EXPECT_FLOAT_EQ(w->getRotation(), r.rotation);
            EXPECT_TRUE(w->isFrameDisplayed(eng::SpriteFrameCache::instance().spriteFrameByName(r.frame)));
            // Half of the one-second move over 100 points, so the boat and its wake have each
            // risen about 50.
            frames(30);
            EXPECT_NEAR(w->getPositionY(), 350 + r.offset.y, 2.5); // moves with its boat
            frames(35);
            EXPECT_EQ(w->getParent(), nullptr); // gone at the end of its move
            // The enemy must also forget its wakes; a pointer left behind would refer to a sprite
            // that is gone.
            EXPECT_EQ(e->wake1 || e->wake2 || e->wake3, false);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(EnemyTest, BossBarShowsHitPointsLeft) {
    struct Row { bool vip; float hpSet; float width; };
    // 480 hit points (240 with the membership): the bar is 266 wide when full.
    const Row rows[] = {{false, 480, 266}, {false, 240, 133}, {true, 240, 266}, {true, 120, 133}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.vip ? "member " : "") + std::to_string(r.hpSet));
        GameLayer* g = quietBattle(1, r.vip);
        g->create_enemy(12, 0, 56, {600, 500}, {600, 500});
        enemySprite* boss = lastEnemy(g);
        ASSERT_NE(boss, nullptr);
        ASSERT_NE(boss->hpBar, nullptr);
        EXPECT_EQ(boss->hpBarBatch->getParent(), g->mapNode);
        EXPECT_EQ(boss->hpBarBatch->getZOrder(), 100);
        boss->hp = r.hpSet;
        frames(1);
        EXPECT_NEAR(boss->hpBar->getContentSize().width, r.width, 1e-3);
        EXPECT_EQ(boss->hpBar->getPosition(), Vec2(600, 500 - boss->getContentSize().height / 2));
        boss->hp = -3;
        frames(1);
        EXPECT_EQ(boss->hpBar, nullptr);
        EXPECT_FLOAT_EQ(boss->hp, 0);
        TearDown();
        SetUp();
    }
}

TEST_F(EnemyTest, EscapingBossesLeaveUpOrLeft) {
    struct Row { int kind; Vec2 start; Vec2 step; int lastFrameIn; };
    // Up: gone once its map Y passes 1520 minus the map's Y (-1); left: once X passes -500.
    const Row rows[] = {{12, {600, 1300}, {0, 10}, 22}, {16, {600, 1300}, {0, 10}, 22}, {34, {600, 1300}, {0, 10}, 22},
                        {20, {-300, 400}, {-10, 0}, 20}, {25, {-300, 400}, {-10, 0}, 20}, {29, {-300, 400}, {-10, 0}, 20},
                        {32, {-300, 400}, {-10, 0}, 20}, {36, {-300, 400}, {-10, 0}, 20}};
    for (const Row& r : rows) {
        SCOPED_TRACE("kind " + std::to_string(r.kind));
        GameLayer* g = quietBattle(4);
        g->create_enemy(r.kind, 0, 2, r.start, r.start + Vec2(300, 300));
        enemySprite* boss = lastEnemy(g);
        ASSERT_NE(boss, nullptr);
        g->bossSeconds = 0;
        g->bossFrames = 0;
        frames(r.lastFrameIn);
        EXPECT_EQ(boss->getPosition(), r.start + r.step * static_cast<float>(r.lastFrameIn));
        EXPECT_FALSE(g->bossEscaped);
        frames(1);
        EXPECT_TRUE(g->bossEscaped);
        EXPECT_EQ(boss->state, 4);
        TearDown();
        SetUp();
    }
}
