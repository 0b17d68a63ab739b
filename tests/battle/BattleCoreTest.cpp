// Battle screen build, frame step, scroll, entry animation and plane control.
#include "battle/PlaneSprite.h"
#include "battle/pzdSprite.h"
#include "tests/battle/BattleFixture.h"
#include "engine/input/TouchDispatcher.h"
#include "shell/KeyEntries.h"

using eng::Vec2;

// Stage 3 on a fresh profile. The values are read after the single frame openBattle runs, so they
// show what the build leaves behind before the entry animation has handed over. HL_LV goes into
// the store first because the build copies it to the global of the same name.
TEST_F(BattleTest, BuildSetsGlobalsAndHud) {
    store().setInteger("HL_LV", 4);
    GameLayer* g = openBattle(3, 2);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(jiemianID, screenid::battle);
    EXPECT_EQ(CanvasIndex, 1);
    EXPECT_EQ(LEVEL, 3);
    EXPECT_EQ(HL_LV, 4);
    EXPECT_EQ(g->bossSeconds, 30);
    EXPECT_EQ(g->bossFrames, 60);
    // The limit applies to mapNode2, which starts at 1750. It may therefore travel 1750 + 1030 =
    // 2780 points down before the scroll ends.
    EXPECT_FLOAT_EQ(g->scrollLimit, -1030);
    EXPECT_FLOAT_EQ(g->mapNode2->getPositionY(), 1750);
    ASSERT_NE(g->plane, nullptr);
    EXPECT_FLOAT_EQ(g->plane->getPositionX(), 640);
    // The centre sits one full plane height above the bottom, which leaves half a height of space
    // under the plane.
    EXPECT_FLOAT_EQ(g->plane->getPositionY(), g->plane->getContentSize().height);
    ASSERT_NE(g->planeShadow, nullptr);
    EXPECT_EQ(g->planeShadow->getOpacity(), 100);
    // first battle ever: 8 armour points and the bubble
    EXPECT_EQ(store().getInteger("pl_hp"), 8);
    EXPECT_EQ(store().getInteger("fiyici_game"), 1);
    EXPECT_TRUE(g->armourOn);
    EXPECT_EQ(g->armourList.size(), 1u);
    // a stored 0 lives becomes 1
    EXPECT_EQ(store().getInteger("Lifenum"), 1);
    EXPECT_TRUE(g->cloud != nullptr); // stage 3 has a cloud
    EXPECT_FALSE(g->started);
}

// With fiyici_game already 1 the first-battle gift of 8 points is not given, but a stored armour
// of exactly 0 is still raised to 1. Only a negative value starts a battle without armour, as
// HudBadgesShowEmptyStocks does.
TEST_F(BattleTest, LaterBattleWithNoArmourStartsWithOnePoint) {
    store().setInteger("fiyici_game", 1);
    store().setInteger("pl_hp", 0);
    store().setInteger("Lifenum", 3);
    GameLayer* g = openBattle(2);
    EXPECT_EQ(store().getInteger("pl_hp"), 1);
    EXPECT_TRUE(g->armourOn);
    EXPECT_TRUE(g->hpSeg[0]->isVisible());
    EXPECT_FALSE(g->hpSeg[1]->isVisible());
    EXPECT_EQ(g->cloud, nullptr); // no cloud on stage 2
}

TEST_F(BattleTest, EntryAnimationHandsOverAfterAboutOneAndAHalfSeconds) {
    GameLayer* g = openBattle(5);
    // The frame openBattle runs for the scene swap is not in n. The helper gives up after 200
    // frames, so an entry that never hands over fails the upper bound below instead of hanging.
    int n = runUntilStarted(g);
    EXPECT_GE(n, 86);
    EXPECT_LE(n, 92);
    // The HUD halves have arrived at their corners.
    EXPECT_FLOAT_EQ(g->hudLeft->getPositionX(), g->hudLeft->getContentSize().width / 2);
    EXPECT_FLOAT_EQ(g->hudRight->getPositionX(), 1280 - g->hudRight->getContentSize().width / 2);
    EXPECT_FLOAT_EQ(g->btnBomb->getScale(), 1);
}

// The map moves half a point per frame, and mapY keeps its own count from 0. That is why the first
// scroll overwrites the parked -1 with -0.5 rather than continuing from it to -1.5.
TEST_F(BattleTest, ScrollStopsAtTheLimitAndStays) {
    GameLayer* g = openBattle(1);
    g->simNoFire = true; // the boss must not fall (its wreck freezes the battle)
    runUntilStarted(g);
    // The script parked the map at -1 after its first wave; the first scroll writes -0.5.
    EXPECT_FLOAT_EQ(g->mapNode->getPositionY(), -1);
    frames(1);
    EXPECT_FLOAT_EQ(g->mapNode->getPositionY(), -0.5f);
    // With the frame above this makes 5560 steps of 0.5, which is exactly 2780 points. mapNode2
    // goes from 1750 to -1030 over the same distance, so both pictures reach their end in the same
    // frame.
    frames(5559);
    EXPECT_FLOAT_EQ(g->mapY, -2780);
    EXPECT_FLOAT_EQ(g->mapNode2->getPositionY(), -1030);
    // A scroll that only checked the limit once, or overshot and corrected itself, would show up
    // in these extra frames.
    frames(100);
    EXPECT_FLOAT_EQ(g->mapNode->getPositionY(), -2780);
    EXPECT_FLOAT_EQ(g->mapNode2->getPositionY(), -1030);
}

// 600 frames at half a point bring mapY to -300, while mapNode2 keeps the 1750 it was built with.
// Code that works out stage progress from mapNode2 would see none here.
TEST_F(BattleTest, StageEightMovesOnlyTheFirstPicture) {
    GameLayer* g = openBattle(8);
    runUntilStarted(g);
    frames(600);
    EXPECT_FLOAT_EQ(g->mapNode2->getPositionY(), 1750);
    EXPECT_FLOAT_EQ(g->mapY, -300);
}

TEST_F(BattleTest, FrozenFrameStepOnlyRefreshesTheBombCount) {
    GameLayer* g = openBattle(3);
    runUntilStarted(g);
    frames(10);
    // STOP freezes the world, yet the frame step still runs and reads the bomb stock from the
    // store. The new count of 7 is written to the store alone and must reach the label within one
    // frame.
    STOP = true;
    float y = g->mapNode->getPositionY();
    float bar = g->xuliLevel;
    std::size_t bullets = g->pzdList.size();
    store().setInteger("DaZhao_num", 7);
    frames(1);
    EXPECT_EQ(g->bombLabel->getString(), "7");
    // Taken after the first frozen frame, unlike y and bar, so the three counters are compared
    // over the next 30 frames only. Comparing their sum is enough as long as they do not change in
    // opposite directions.
    int timer = g->volleyCount + g->timerCount + g->sparkCount;
    frames(30);
    EXPECT_FLOAT_EQ(g->mapNode->getPositionY(), y);
    EXPECT_FLOAT_EQ(g->xuliLevel, bar);
    EXPECT_EQ(g->volleyCount + g->timerCount + g->sparkCount, timer);
    // bullets already fired fly on and leave; no new ones come
    EXPECT_LE(g->pzdList.size(), bullets);
}

TEST_F(BattleTest, ChargeBarFillsInFirstGameTime) {
    GameLayer* g = openBattle(3);
    int n = 0;
    // Counting starts right after the scene swap, so the bar already fills during the entry
    // animation. The cap of 3000 turns a bar that never fills into a failed expectation instead of
    // an endless loop.
    while (!g->xuliFull && n < 3000) {
        frames(1);
        ++n;
    }
    // 73 / 0.04 = 1825 frames of the frame step (the first runs in the swap frame)
    EXPECT_NEAR(n, 1824, 2);
    EXPECT_EQ(store().getInteger("one_game"), 1);
    EXPECT_TRUE(g->btnXuLi->isEnabled());
}

// ---------------------------------------------------------------- control

TEST_F(BattleTest, KeysMoveBeforeStartedAndReleaseStops) {
    // Keys steer the plane by 10 points per frame from the first frame on, while a drag has to
    // wait for started. Only 8 frames run in this test, far short of the roughly 90 the entry
    // takes, so started is still false at the end.
    GameLayer* g = openBattle(3);
    float x0 = g->plane->getPositionX();
    sendHostKey(HostKey::Right1);
    frames(1);
    EXPECT_FLOAT_EQ(g->plane->getPositionX(), x0 + 10);
    sendHostKey(HostKey::Right1); // pressing twice does not double the speed
    frames(1);
    EXPECT_FLOAT_EQ(g->plane->getPositionX(), x0 + 20);
    sendHostKey(HostKey::Right2);
    frames(3);
    EXPECT_FLOAT_EQ(g->plane->getPositionX(), x0 + 20);
    // a release with no press only logs
    sendHostKey(HostKey::Left2);
    frames(2);
    EXPECT_FLOAT_EQ(g->plane->getPositionX(), x0 + 20);
    EXPECT_FALSE(g->started);
}

TEST_F(BattleTest, HoldingRightPinsTheCentreAtTheEdge) {
    GameLayer* g = openBattle(3);
    sendHostKey(HostKey::Right1);
    sendHostKey(HostKey::Up1);
    // 200 frames at 10 points is 2000 points, more than the screen measures either way, so both
    // axes must end at their clamp. Holding two keys moves the plane on both axes at once.
    frames(200);
    float halfW = g->plane->getContentSize().width / 2, halfH = g->plane->getContentSize().height / 2;
    EXPECT_FLOAT_EQ(g->plane->getPositionX(), 1280 - halfW);
    EXPECT_FLOAT_EQ(g->plane->getPositionY(), 720 - halfH);
}

TEST_F(BattleTest, DragIsAbsoluteFromTouchDownAndClamped) {
    GameLayer* g = openBattle(3);
    auto& td = eng::TouchDispatcher::instance();
    Vec2 p0 = g->plane->getPosition();
    // before started: a drag does nothing
    td.dispatch(eng::TouchPhase::Began, 1, Vec2(600, 300));
    // The move is ignored for now but the touch stays anchored at (600, 300). After the handover
    // the full offset from there counts: (700, 350) gives +100 and +50, not just the part dragged
    // since started.
    td.dispatch(eng::TouchPhase::Moved, 1, Vec2(650, 320));
    frames(1);
    EXPECT_EQ(g->plane->getPosition(), p0);
    runUntilStarted(g);
    // the same touch continues: relative to where the plane was at touch-down
    td.dispatch(eng::TouchPhase::Moved, 1, Vec2(700, 350));
    frames(1);
    EXPECT_FLOAT_EQ(g->plane->getPositionX(), p0.x + 100);
    EXPECT_FLOAT_EQ(g->plane->getPositionY(), p0.y + 50);
    // far outside: the edge of the move rectangle; coming back moves at once
    td.dispatch(eng::TouchPhase::Moved, 1, Vec2(5000, -4000));
    frames(1);
    EXPECT_FLOAT_EQ(g->plane->getPositionX(), g->moveRect.getMaxX());
    EXPECT_FLOAT_EQ(g->plane->getPositionY(), g->moveRect.getMinY());
    // Clamping must not shift the anchor. With the finger back at its touch-down point the offset
    // is zero and the plane returns exactly to p0, without first using up the distance dragged
    // outside.
    td.dispatch(eng::TouchPhase::Moved, 1, Vec2(600, 300));
    frames(1);
    EXPECT_EQ(g->plane->getPosition(), p0);
    td.dispatch(eng::TouchPhase::Ended, 1, Vec2(600, 300));
    // a new touch re-anchors: touching elsewhere does not move the plane
    td.dispatch(eng::TouchPhase::Began, 2, Vec2(100, 100));
    frames(1);
    EXPECT_EQ(g->plane->getPosition(), p0);
    td.dispatch(eng::TouchPhase::Ended, 2, Vec2(100, 100));
}

TEST_F(BattleTest, DraggingBanksThePlaneAndItLevelsOut) {
    GameLayer* g = openBattle(3);
    runUntilStarted(g);
    auto& td = eng::TouchDispatcher::instance();
    td.dispatch(eng::TouchPhase::Began, 1, Vec2(640, 300));
    // Eight frames of 5 points to the right. tiltCount ends at 6, not 8, so it is capped, and the
    // cap goes with bank stage 3 and a rotation of 12.
    for (int i = 1; i <= 8; ++i) {
        td.dispatch(eng::TouchPhase::Moved, 1, Vec2(640.0f + 5 * i, 300));
        frames(1);
    }
    EXPECT_EQ(g->tiltCount, 6);
    EXPECT_EQ(g->bankStage, 3);
    // The picture banks; the plane node itself (and what hangs on it) stays level.
    auto* banked = dynamic_cast<battle::PlaneSprite*>(g->plane);
    ASSERT_NE(banked, nullptr);
    EXPECT_FLOAT_EQ(banked->bankRotation(), 12);
    EXPECT_LT(banked->bankSquash(), 1);
    EXPECT_FLOAT_EQ(g->plane->getRotation(), 0);
    // The finger is still down but no longer moves. Levelling out therefore depends on the lack of
    // movement, not on the end of the touch, and takes at most one frame per tilt count.
    frames(6);
    EXPECT_EQ(g->tiltCount, 0);
    EXPECT_FLOAT_EQ(banked->bankRotation(), 0);
    EXPECT_FLOAT_EQ(banked->bankSquash(), 1);
    td.dispatch(eng::TouchPhase::Ended, 1, Vec2(680, 300));
}

TEST_F(BattleTest, BackThisTouchStopsAHeldKey) {
    GameLayer* g = openBattle(3);
    sendHostKey(HostKey::Left1);
    frames(2);
    float x = g->plane->getPositionX();
    // This must also forget that the key is down. A second press of a held key adds nothing, so
    // without that the Left1 below, sent with no release in between, would not move the plane.
    g->BackThisTouch();
    frames(3);
    EXPECT_FLOAT_EQ(g->plane->getPositionX(), x);
    sendHostKey(HostKey::Left1);
    frames(1);
    EXPECT_FLOAT_EQ(g->plane->getPositionX(), x - 10);
}

// ---------------------------------------------------------------- guns

namespace {
// One bullet of a volley: its type, its start as an offset from the plane's centre, its sideways
// step per frame and its rotation.
struct Expected {
    int type;
    float ox, oy, dx, rot;
};
// The shots stand in firing order, because the test compares them with pzdList index by index.
struct VolleyCase {
    int plane, level;
    std::vector<Expected> shots;
};

// The six shots run in pairs from the straight middle pair outwards, and the first `strong` of
// them change from type 41 to 43. With 2 only the middle pair changes, with 4 also the pair with
// dx -1 and 1. `strong` must not exceed 6, since the index is not checked.
std::vector<Expected> p1base3(int strong) {
    std::vector<Expected> v = {{41, -13, 20, 0, 0},  {41, 14, 20, 0, 0},  {41, -13, -20, -1, -5},
                               {41, 14, -20, 1, 5},  {41, -13, -40, -2, -10}, {41, 14, -40, 2, 10}};
    for (int i = 0; i < strong; ++i) v[i].type = 43;
    return v;
}
std::vector<Expected> p2base3(int strong) {
    std::vector<Expected> v = {{46, -9, 30, 0, 0},  {46, 10, 30, 0, 0},  {46, -24, -10, -1, 5},
                               {46, 26, -10, 1, 5}, {46, -24, -10, -2, -10}, {46, 26, -10, 2, 10}};
    for (int i = 0; i < strong; ++i) v[i].type = 47;
    return v;
}
// Plane 3 has its six-shot base one firepower level earlier than the other two, so its last pair
// changes type at 5 instead of 6.
std::vector<Expected> p3base2(int strong) {
    std::vector<Expected> v = {{44, -11, 30, 0, 0},  {44, 12, 30, 0, 0},  {44, -28, -10, 0, 0},
                               {44, 30, -10, 0, 0},  {44, -11, -10, -2, -10}, {44, 12, -10, 2, 10}};
    for (int i = 0; i < strong; ++i) v[i].type = 45;
    return v;
}

// Ten firepower levels, 0 to 9, for each of three planes. Above the level where all six shots are
// the strong type the volley stays the same, which the loops spell out so that a change at 7, 8 or
// 9 is noticed.
std::vector<VolleyCase> volleyCases() {
    std::vector<VolleyCase> c;
    c.push_back({1, 0, {{41, -17, 30, 0, 0}, {41, 19, 30, 0, 0}}});
    c.push_back({1, 1, {{41, -17, 30, 0, 0}, {41, 19, 30, 0, 0}, {41, -17, -20, -0.5f, -5}, {41, 19, -20, 0.5f, 5}}});
    c.push_back({1, 2,
                 {{41, -17, 30, 0, 0}, {41, 19, 30, 0, 0}, {41, -17, -20, -0.5f, -5}, {41, 19, -20, 0.5f, 5},
                  {41, -17, -20, -1, -10}, {41, 19, -20, 1, 10}}});
    c.push_back({1, 3, p1base3(0)});
    c.push_back({1, 4, p1base3(2)});
    c.push_back({1, 5, p1base3(4)});
    for (int lv = 6; lv <= 9; ++lv) c.push_back({1, lv, p1base3(6)});
    c.push_back({2, 0, {{46, -14, 30, 0, 0}, {46, 15, 30, 0, 0}}});
    c.push_back({2, 1, {{46, -11, 30, 0, 0}, {46, 12, 30, 0, 0}, {46, -28, -10, 0, 0}, {46, 30, -10, 0, 0}}});
    c.push_back({2, 2,
                 {{46, -9, 30, 0, 0}, {46, 10, 30, 0, 0}, {46, -24, -10, 0, 0}, {46, 26, -10, 0, 0},
                  {46, -24, -10, -1, -10}, {46, 26, -10, 1, 10}}});
    c.push_back({2, 3, p2base3(0)});
    c.push_back({2, 4, p2base3(2)});
    c.push_back({2, 5, p2base3(4)});
    for (int lv = 6; lv <= 9; ++lv) c.push_back({2, lv, p2base3(6)});
    c.push_back({3, 0, {{44, -14, 30, 0, 0}, {44, 15, 30, 0, 0}}});
    c.push_back({3, 1, {{44, -11, 30, 0, 0}, {44, 12, 30, 0, 0}, {44, -28, -10, 0, 0}, {44, 30, -10, 0, 0}}});
    c.push_back({3, 2, p3base2(0)});
    c.push_back({3, 3, p3base2(2)});
    c.push_back({3, 4, p3base2(4)});
    for (int lv = 5; lv <= 9; ++lv) c.push_back({3, lv, p3base2(6)});
    return c;
}
} // namespace

TEST_F(BattleTest, EveryPlaneAndFirepowerFiresItsVolley) {
    for (const VolleyCase& vc : volleyCases()) {
        SCOPED_TRACE("plane " + std::to_string(vc.plane) + " firepower " + std::to_string(vc.level));
        store().setInteger("HL_LV", vc.level);
        GameLayer* g = openBattle(3, vc.plane);
        ASSERT_NE(g, nullptr);
        HL_LV = vc.level;
        g->liaojiMade = true; // no wingmen in this count
        // Drops what the build frame may have fired, so that the list holds this one volley and
        // its indices match the table.
        g->pzdList.clear();
        // one frame before the volley: the next pzd_zl fires it
        g->timerCount = 6;
        g->volleyCount = 6;
        // Plane 1 fires its first type 43 shots at firepower 4, the same level from which this
        // counter has to be preset as well.
        g->sparkCount = vc.plane == 1 && vc.level >= 4 ? 5 : 0;
        Vec2 c = g->plane->getPosition();
        // Called directly, with no frame run afterwards, so the plane is still at c. For plane 1
        // at firepower 0 the first bullet starts at c.x - 17 and c.y + 30.
        g->pzd_zl();
        ASSERT_EQ(g->pzdList.size(), vc.shots.size());
        for (std::size_t i = 0; i < vc.shots.size(); ++i) {
            const pzdSprite* b = g->pzdList[i];
            const Expected& e = vc.shots[i];
            EXPECT_EQ(b->type, e.type) << "bullet " << i;
            EXPECT_FLOAT_EQ(b->start.x, c.x + e.ox) << "bullet " << i;
            EXPECT_FLOAT_EQ(b->start.y, c.y + e.oy) << "bullet " << i;
            EXPECT_FLOAT_EQ(b->speed, 15) << "bullet " << i;
            EXPECT_FLOAT_EQ(b->dx, e.dx) << "bullet " << i;
            EXPECT_FLOAT_EQ(b->rotation, e.rot) << "bullet " << i;
        }
    }
}

namespace {
// Frames (1-based) in which a volley left, over `n` calls of pzd_zl.
std::vector<int> volleyFrames(GameLayer* g, int n) {
    std::vector<int> at;
    for (int f = 1; f <= n; ++f) {
        // No frame runs between the calls, so fired bullets do not fly off and a longer list means
        // a new volley.
        std::size_t before = g->pzdList.size();
        g->pzd_zl();
        if (g->pzdList.size() > before) at.push_back(f);
    }
    return at;
}
} // namespace

TEST_F(BattleTest, VolleyRhythmsNormalAndDuringTheChargeShot) {
    // `interval` is the value put into fireInterval and `period` the calls between two volleys.
    // The counter has to pass the interval, so 6 gives 7 and 2 gives 3. Plane 3 is the exception:
    // it keeps 7 even at interval 2.
    struct Case {
        int plane, level;
        float interval;
        int period;
    } cases[] = {{1, 0, 6, 7}, {1, 0, 2, 3}, {1, 5, 6, 7}, {1, 5, 2, 3}, {2, 3, 6, 7},
                 {2, 3, 2, 3}, {3, 0, 6, 7}, {3, 0, 2, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE("plane " + std::to_string(k.plane) + " interval " + std::to_string(k.interval));
        store().setInteger("HL_LV", k.level);
        GameLayer* g = openBattle(3, k.plane);
        HL_LV = k.level;
        g->liaojiMade = true;
        g->fireInterval = k.interval;
        std::vector<int> at = volleyFrames(g, 40);
        ASSERT_GE(at.size(), 3u);
        // Only the gaps are compared, because the first volley depends on where the counters stood
        // after the build. A period of 7 still fits at least five volleys into 40 calls.
        for (std::size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], k.period);
    }
}

TEST_F(BattleTest, SlantedBulletLeavesSidewaysAndGoesOnlyPastY800) {
    GameLayer* g = openBattle(3);
    g->pzdList.clear();
    // A step of 15 up and 2 to the right: after 20 frames x is 1270 + 40 = 1310, beyond the right
    // edge, and the bullet must still be in play.
    g->create_pzd(41, 15, 2, 10, 1, 1, Vec2(1270, 100), Vec2(0, 0));
    ASSERT_EQ(g->pzdList.size(), 1u);
    pzdSprite* b = g->pzdList[0];
    // Leaving the list and the map can drop the last references, so this one keeps b valid for the
    // checks after its removal. The release at the end pairs with it.
    b->retain();
    frames(20);
    EXPECT_GT(b->getPositionX(), 1280);
    EXPECT_TRUE(g->pzdList.contains(b));
    frames(26); // y = 100 + 46 x 15 = 790
    EXPECT_TRUE(g->pzdList.contains(b));
    // This step takes y to 805, past 800.
    frames(1);
    EXPECT_FALSE(g->pzdList.contains(b));
    EXPECT_EQ(b->getParent(), nullptr);
    b->release();
}

// Plane 2's volley no longer changes after firepower 6, so the lasers are what this level adds.
// They are expected one frame after the handover, without waiting for a firing interval.
TEST_F(BattleTest, PlaneTwoLasersOutFromTheFirstFrameAtFirepowerSeven) {
    store().setInteger("HL_LV", 7);
    GameLayer* g = openBattle(3, 2);
    runUntilStarted(g);
    frames(1);
    EXPECT_EQ(g->laserList.size(), 2u);
    EXPECT_TRUE(g->laserDone[0]);
}

TEST_F(BattleTest, DragAppliesFirstThenAHeldKeyAddsItsStep) {
    GameLayer* g = openBattle(3);
    runUntilStarted(g);
    auto& td = eng::TouchDispatcher::instance();
    Vec2 p0 = g->plane->getPosition();
    sendHostKey(HostKey::Up1);
    td.dispatch(eng::TouchPhase::Began, 1, Vec2(640, 300));
    td.dispatch(eng::TouchPhase::Moved, 1, Vec2(700, 300));
    // Both inputs act in the same frame. The drag sets an absolute position, so if the key were
    // applied first its 10 points up would be overwritten and y would stay at p0.y.
    frames(1);
    EXPECT_FLOAT_EQ(g->plane->getPositionX(), p0.x + 60);
    EXPECT_FLOAT_EQ(g->plane->getPositionY(), p0.y + 10);
    sendHostKey(HostKey::Up2);
    td.dispatch(eng::TouchPhase::Ended, 1, Vec2(700, 300));
}

TEST_F(BattleTest, HudBadgesShowEmptyStocks) {
    store().setInteger("fiyici_game", 1);
    // Negative values stand for empty stocks here: an armour of 0 would be raised to 1 by the
    // build. The bomb count of -2 must come out as 0 in the global.
    store().setInteger("pl_hp", -1);
    store().setInteger("DaZhao_num", -2);
    GameLayer* g = openBattle(3);
    frames(1);
    EXPECT_FALSE(g->armourOn);
    EXPECT_TRUE(g->armourList.empty());
    EXPECT_TRUE(g->bujiArmour->isVisible());
    EXPECT_TRUE(g->bujiBomb->isVisible());
    EXPECT_FALSE(g->bombLabel->isVisible());
    EXPECT_EQ(DaZhao_num, 0);
    // Only the store changes. The next frame has to swap the empty badge for the number, so the
    // two are never shown together.
    store().setInteger("DaZhao_num", 3);
    frames(1);
    EXPECT_FALSE(g->bujiBomb->isVisible());
    EXPECT_TRUE(g->bombLabel->isVisible());
    EXPECT_EQ(g->bombLabel->getString(), "3");
}
