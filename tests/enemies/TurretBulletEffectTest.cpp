// Turret timers and doors, enemy bullets by direction, and effect lifetimes.
#include <algorithm>
#include <cmath>
#include <set>

#include "EnemyFixture.h"
#include "battle/BattleCommon.h"
#include "enemies/txSprite.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/AudioService.h"
#include "shell/GameSound.h"

using eng::Vec2;

namespace {

// Frames (1-based) in which new enemy bullets appeared, and the steps they had.
struct FireLog {
    std::vector<int> frames;
    std::vector<float> steps;
    // Keyed by address: insert() reports true the first time a bullet is met, so one that flies on
    // for many frames is logged once, under the frame of its first sighting.
    std::set<nzdSprite*> seen;
    std::vector<eng::RefPtr<nzdSprite>> keep; // no address is reused while we watch
    // Call it right after each single frame. Bullets found in the same call share one frame
    // number, and one that came and went between two calls is not seen.
    void look(GameLayer* g, int frame) {
        for (nzdSprite* b : g->nzdList)
            if (seen.insert(b).second) {
                keep.emplace_back(b);
                frames.push_back(frame);
                steps.push_back(b->step);
            }
    }
};

} // namespace

TEST_F(EnemyTest, TurretTimersFollowTheStage) {
    // first is the frame of the first shot and period the gap to the second, both counted from the
    // frame after the turret was made.
    struct Row { int stage, kind, first, period; float step; };
    const Row rows[] = {{1, 1, 186, 186, 1}, {2, 1, 171, 171, 2}, {9, 1, 66, 66, 9}, {4, 14, 141, 141, 4},
                        {5, 15, 10, 10, 5},  {4, 23, 21, 21, 10}, {5, 24, 21, 21, 6}, {6, 25, 7, 7, 7},
                        {7, 26, 21, 21, 10}, {8, 29, 21, 21, 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE("stage " + std::to_string(r.stage) + " turret " + std::to_string(r.kind));
        GameLayer* g = quietBattle(r.stage);
        g->createPaoTong(r.kind, 0.01f, {300, 600}, {300, 600});
        ASSERT_EQ(g->paotongList.size(), 1u);
        FireLog log;
        // Long enough for two shots, as first and period are equal in these rows: the first row
        // runs 377 frames and expects shots in 186 and 372.
        for (int f = 1; f <= 2 * r.first + 5; ++f) {
            frames(1);
            log.look(g, f);
        }
        ASSERT_GE(log.frames.size(), 2u);
        EXPECT_EQ(log.frames[0], r.first);
        EXPECT_EQ(log.frames[1] - log.frames[0], r.period);
        EXPECT_FLOAT_EQ(log.steps[0], r.step);
        // Restarts the fixture so that the next row gets a battle without this turret or its
        // bullets. g must not be used past this point. The closing SetUp() leaves a live fixture
        // for the TearDown() that the test framework runs at the end.
        TearDown();
        SetUp();
    }
}

TEST_F(EnemyTest, BurstTurretFiresTenShotsEvery201Frames) {
    GameLayer* g = quietBattle(2);
    g->createPaoTong(16, 0.01f, {300, 600}, {300, 600});
    FireLog log;
    // 402 frames are two cycles of 201. The first burst runs from frame 10 to frame 100, ten shots
    // at an average of 10 frames apart, and the second opens at 10 + 201 = 211.
    for (int f = 1; f <= 402; ++f) {
        frames(1);
        log.look(g, f);
    }
    ASSERT_EQ(log.frames.size(), 20u);
    EXPECT_EQ(log.frames[0], 10);
    EXPECT_EQ(log.frames[9], 100);
    EXPECT_EQ(log.frames[10], 211);
}

TEST_F(EnemyTest, DoorsSlideAHundredPointsPerCycleAndFireBesideThemselves) {
    GameLayer* g = quietBattle(1);
    g->createPaoTong(10, 0.01f, {400, 500}, {400, 500}); // left door, threshold 200
    g->createPaoTong(13, 0.01f, {800, 500}, {800, 500}); // right door, threshold 320
    ASSERT_GT(g->paotongList.size(), 0u);
    // The list keeps the order of creation, so index 0 is the left door and index 1 the right one.
    paotongSprite* left = g->paotongList[0];
    ASSERT_GT(g->paotongList.size(), 1u);
    paotongSprite* right = g->paotongList[1];
    EXPECT_TRUE(right->isFlipX());
    FireLog log;
    std::vector<Vec2> from;
    for (int f = 1; f <= 205; ++f) {
        frames(1);
        const std::size_t before = log.frames.size();
        log.look(g, f);
        // Takes the newest bullet's start point, one entry for a frame with new bullets however
        // many there were. It has to be read in that same frame, while the bullet is surely the
        // last in the list.
        if (log.frames.size() > before) from.push_back(g->nzdList[g->nzdList.size() - 1]->from);
    }
    // One cycle of 205 frames takes the left door from 400 to 300. The single entry in from shows
    // that the right door, with its higher threshold, has not fired yet.
    EXPECT_FLOAT_EQ(left->getPositionX(), 300);
    ASSERT_EQ(from.size(), 1u);
    EXPECT_EQ(log.frames[0], 205);
    EXPECT_EQ(from[0], Vec2(400 - 80 + 25, 500)); // from where the door began the frame, 25 to its right
    // At frame 410 the left door has finished two cycles, 400 - 2 * 100 = 200, while the slower
    // right door has finished one, the other way: 800 + 100 = 900.
    frames(205);
    EXPECT_FLOAT_EQ(left->getPositionX(), 200);
    EXPECT_FLOAT_EQ(right->getPositionX(), 900);
    EXPECT_FALSE(left->isFlipX());
}

TEST_F(EnemyTest, BoatGunsLeaveTheRightHalfOfTheScreen) {
    GameLayer* g = quietBattle(2);
    // The two guns of kind 1 bracket the limit: after one frame the one from 700 must be gone and
    // the one from 681 must remain.
    g->createPaoTong(1, 1, {700, 300}, {700, 300});
    g->createPaoTong(1, 1, {681, 300}, {681, 300});
    g->createPaoTong(8, 1, {900, 300}, {900, 300}); // boss turrets are not checked
    ASSERT_GT(g->paotongList.size(), 0u);
    // This reference keeps the gun alive once the list and its parent have let go of it, so its
    // parent can still be asked for below.
    eng::RefPtr<paotongSprite> far(g->paotongList[0]);
    frames(1);
    EXPECT_FALSE(g->paotongList.contains(far.get()));
    EXPECT_EQ(far->getParent(), nullptr);
    EXPECT_EQ(g->paotongList.size(), 2u);
}

TEST_F(EnemyTest, TurretsAimAtThePlane) {
    GameLayer* g = quietBattle(3);
    const Vec2 pl = g->plane->getPosition();
    // The extra point in Y cancels the map's offset of -1. Without it the two side turrets would
    // stand a point off the plane's height and miss 90 degrees by about 0.19, far more than the
    // tolerance of 1e-3.
    g->createPaoTong(7, 0.01f, {pl.x, pl.y + 301}, {pl.x, pl.y + 301}); // straight above it (map Y -1)
    g->createPaoTong(7, 0.01f, {pl.x - 301, pl.y + 1}, {pl.x - 301, pl.y + 1}); // to its left
    g->createPaoTong(9, 0.01f, {pl.x + 301, pl.y + 1}, {pl.x + 301, pl.y + 1}); // to its right (kept there)
    frames(1);
    ASSERT_EQ(g->paotongList.size(), 3u);
    // At rotation 0 the barrel points down, which is right for a turret above the plane. From the
    // left it has to point right, -90, and from the right it points left, 90.
    EXPECT_NEAR(g->paotongList[0]->getRotation(), 0, 1e-3);
    EXPECT_NEAR(g->paotongList[1]->getRotation(), -90, 1e-3);
    EXPECT_NEAR(g->paotongList[2]->getRotation(), 90, 1e-3);
}

TEST_F(EnemyTest, EnemyBulletsByDirection) {
    GameLayer* g = quietBattle(3);
    // after1 is the place after one frame. Direction 0 goes step points towards to; the other
    // directions here are given an empty target.
    struct Row { int dir; Vec2 from, to; float step; Vec2 after1; };
    const Row rows[] = {
        {0, {500, 400}, {500, 100}, 3, {500, 397}},   // aimed straight down
        {0, {500, 400}, {800, 400}, 3, {503, 400}},   // aimed right
        {0, {500, 400}, {500, 400}, 3, {500, 403}},   // target on itself: straight up
        {1, {500, 400}, {}, 2, {500, 402}},
        {2, {500, 400}, {}, 2, {500, 398}},
        {3, {500, 400}, {}, 2, {498, 400}},
        {4, {500, 400}, {}, 2, {502, 400}},
        {10, {500, 400}, {}, 2, {510, 400}},           // circling: c = 0 first
        {7, {500, 400}, {}, 2, {500, 400}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("direction " + std::to_string(r.dir));
        g->creat_nzd(1, r.dir, 123, r.step, r.from, r.to);
        ASSERT_FALSE(g->nzdList.empty());
        // Bullets of earlier rows stay in the list and fly on, so the new one is picked from the
        // end.
        nzdSprite* b = g->nzdList[g->nzdList.size() - 1];
        frames(1);
        EXPECT_NEAR(b->getPositionX(), r.after1.x, 1e-3);
        EXPECT_NEAR(b->getPositionY(), r.after1.y, 1e-3);
        EXPECT_FLOAT_EQ(b->getRotation(), 15);
    }
    // circling: one radian per frame around its start
    ASSERT_GT(g->nzdList.size(), 7u);
    ASSERT_GT(g->nzdList.size(), 7u);
    // Index 7 is the circling row, which holds because no earlier bullet travels far enough to
    // leave. It has had two frames by now, its own row's and the last row's, at angles 0 and 1, so
    // the next one puts it at angle 2.
    nzdSprite* c = g->nzdList[7];
    frames(1);
    EXPECT_NEAR(c->getPositionX(), 500 + 10 * std::cos(2.0f), 1e-3);
    EXPECT_NEAR(c->getPositionY(), 400 + 10 * std::sin(2.0f), 1e-3);
}

TEST_F(EnemyTest, EnemyBulletsLeaveThePlayArea) {
    GameLayer* g = quietBattle(3);
    g->creat_nzd(1, 2, 0, 2, {500, 720}, {});   // falls 720 points of screen in 360 frames
    // Two points a frame: after 3 frames it is at map Y 801, screen 800, and after 4 at 803,
    // screen 802, which is out.
    g->creat_nzd(1, 1, 0, 2, {500, 795}, {});   // leaves above 800 (map Y -1)
    g->creat_nzd(1, 2, 0, 2, {500, -10}, {});   // below the bottom: at once
    ASSERT_GT(g->nzdList.size(), 0u);
    ASSERT_EQ(g->nzdList.size(), 3u);
    eng::RefPtr<nzdSprite> falling(g->nzdList[0]), rising(g->nzdList[1]), low(g->nzdList[2]);
    frames(1);
    EXPECT_FALSE(g->nzdList.contains(low.get()));
    EXPECT_TRUE(g->nzdList.contains(rising.get()));
    frames(2); // screen Y 800: still in
    EXPECT_TRUE(g->nzdList.contains(rising.get()));
    frames(1);
    EXPECT_FALSE(g->nzdList.contains(rising.get()));
    // 359 frames in all: 720 - 2 * 359 = 2, or 1 on the screen, so the bullet is still in. Two
    // more frames take it to -2, below the edge.
    frames(355);
    EXPECT_TRUE(g->nzdList.contains(falling.get()));
    frames(2);
    EXPECT_FALSE(g->nzdList.contains(falling.get()));
    EXPECT_EQ(falling->getParent(), nullptr);
}

TEST_F(EnemyTest, NoEnemyBulletWhileTheBattleIsFrozen) {
    GameLayer* g = quietBattle(3);
    const std::string file = GameSound::effectFile(13);
    // Counts logged requests for effect 13. It searches within the path, so a folder in front of
    // the file name does not matter.
    auto count13 = [&] {
        int n = 0;
        for (const auto& r : eng::AudioService::instance().requests())
            if (r.kind == eng::AudioRequest::PlayEffect && r.path.find(file) != std::string::npos) ++n;
        return n;
    };
    eng::AudioService::instance().clearRequests();
    const int before = count13();
    STOP = true;
    g->creat_nzd(1, 2, 0, 2, {500, 400}, {});
    EXPECT_TRUE(g->nzdList.empty());
    EXPECT_EQ(count13(), before);
    STOP = false;
    // The same call with STOP cleared makes a bullet and one sound, which proves that the freeze,
    // not the arguments, held the first one back.
    g->creat_nzd(1, 2, 0, 2, {500, 400}, {});
    EXPECT_EQ(g->nzdList.size(), 1u);
    EXPECT_EQ(count13(), before + 1);
}

TEST_F(EnemyTest, EffectLifetimes) {
    GameLayer* g = quietBattle(1);
    struct Row { int kind; eng::Node* parent; const char* first; float scale; int lifeFrames; eng::Color3B color; };
    const eng::Color3B white = eng::kWhite;
    const Row rows[] = {{1, g->txBatch, "OnceEffect_3_1.png", 1, 23, white},
                        {2, g->txBatch, "OnceEffect_3_1.png", 1.2f, 23, white},
                        {3, g->txBatch, "OnceEffect_5_1.png", 1, 36, white},
                        {4, g->txBatch, "OnceEffect_2_1.png", 1, 45, white},
                        {6, g->txBatch, "OnceEffect_3_1.png", 0.5f, 23, white},
                        {11, g->mapNode, "junjian1.png", 1, 1200, {100, 100, 100}},
                        {40, g->mapNode, "boss11.png", 1, 1200, white}};
    for (const Row& r : rows) {
        SCOPED_TRACE("effect " + std::to_string(r.kind));
        // A copy of the child list, taken because create_tx's result is not used here: the new
        // effect is found below as the child that is missing from it.
        const std::vector<eng::Node*> before = r.parent->getChildren();
        g->create_tx(r.kind, {500, 400});
        ASSERT_EQ(r.parent->getChildrenCount(), before.size() + 1);
        eng::RefPtr<eng::Node> fx;
        for (eng::Node* c : r.parent->getChildren())
            if (std::find(before.begin(), before.end(), c) == before.end()) fx.reset(c);
        ASSERT_TRUE(fx);
        auto* sprite = dynamic_cast<eng::Sprite*>(fx.get());
        ASSERT_NE(sprite, nullptr);
        // Picture, colour and scale are checked before any frame runs, while the effect still
        // shows its first picture.
        EXPECT_TRUE(sprite->isFrameDisplayed(eng::SpriteFrameCache::instance().spriteFrameByName(r.first))) << r.first;
        EXPECT_EQ(sprite->getColor(), r.color);
        EXPECT_EQ(fx->getPosition(), Vec2(500, 400));
        EXPECT_FLOAT_EQ(fx->getScale(), r.scale);
        // The end is checked within a small window: for 23 frames the effect must still be there
        // after 20 and gone after 25.
        frames(r.lifeFrames - 3);
        EXPECT_EQ(fx->getParent(), r.parent);
        frames(5);
        EXPECT_EQ(fx->getParent(), nullptr);
    }
    const std::size_t before = g->txBatch->getChildrenCount() + g->mapNode->getChildrenCount();
    // These kinds add no node to either parent. No frame runs between the two counts, so nothing
    // else can change them.
    for (int kind : {0, 5, 7, 12, 21, 39, 41}) g->create_tx(kind, {500, 400});
    EXPECT_EQ(g->txBatch->getChildrenCount() + g->mapNode->getChildrenCount(), before);
}

TEST_F(EnemyTest, BombSpinsItsFullTurnAndEndsByHandingTheButtonBack) {
    GameLayer* g = quietBattle(3);
    DZ_LV = 5; // a 2 s bomb
    g->bombActive = true;
    g->create_tx(20, {640, 300});
    ASSERT_EQ(g->bombList.size(), 1u);
    // A plain pointer without a reference: do not read the bomb after the last frames(12), when it
    // has left the list.
    auto* bomb = dynamic_cast<txSprite*>(g->bombList[0]);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->effectId, 20);
    EXPECT_EQ(g->bombCentre, Vec2(640, 450));
    // It rises from where it is dropped: half way up after 0.1 s of its 0.2 s climb.
    frames(6);
    EXPECT_NEAR(bomb->getPositionX(), 640, 1e-3);
    EXPECT_NEAR(bomb->getPositionY(), 375, 1e-2);
    frames(54);
    EXPECT_EQ(bomb->getPosition(), Vec2(640, 450));
    EXPECT_FLOAT_EQ(bomb->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(g->bombSeconds, 2.0f);
    // Frame 120: -720 * 2 - 360 = -1800 degrees, five full turns. Twelve frames later, at 132 or
    // 2.2 s, the climb and the 2 s are over and the bomb is gone.
    frames(60);
    EXPECT_NEAR(bomb->getRotation(), -720 * 2.0f - 360, 1e-2);
    frames(12);
    EXPECT_TRUE(g->bombList.empty());
    EXPECT_FALSE(g->bombActive);
    EXPECT_TRUE(g->btnBomb->isEnabled());
    // The button blinks again with the battle's tagged blink, the one the next bomb stops;
    // an untagged blink would pile up under every later bomb.
    EXPECT_NE(g->btnBomb->getActionByTag(battle::kTagBlink), nullptr);
    // With the tagged blink stopped nothing may be left running, which shows that there was one
    // blink and no untagged one beside it.
    g->btnBomb->stopActionByTag(battle::kTagBlink);
    EXPECT_EQ(g->btnBomb->numberOfRunningActions(), 0u);
}

TEST_F(EnemyTest, BonusSeriesLasts101FramesWithABurstEveryThirdFrame) {
    GameLayer* g = quietBattle(3);
    g->bonusPoint = {640, 500};
    // The loop below waits for this key to be unscheduled by the series itself; the limit of 200
    // frames keeps a series that never ends from hanging the test.
    g->schedule("create_tx2", [g](float dt) { g->create_tx2(dt); });
    // Each burst plays the explosion sound once.
    const std::string boom = GameSound::effectFile(3);
    int bursts = 0, frame = 0;
    while (g->isScheduled("create_tx2") && frame < 200) {
        // Cleared before each frame so that a burst is counted once. Bursts in frames 3, 6, ... 99
        // make 33, and frames 100 and 101 add none.
        eng::AudioService::instance().clearRequests();
        frames(1);
        ++frame;
        for (const auto& r : eng::AudioService::instance().requests())
            if (r.kind == eng::AudioRequest::PlayEffect && r.path.find(boom) != std::string::npos) ++bursts;
    }
    EXPECT_EQ(frame, 101);
    EXPECT_EQ(bursts, 33);
    // Both counters must be back at zero, so that the next series starts from its beginning.
    EXPECT_EQ(g->bonusTicks, 0);
    EXPECT_EQ(g->bonusBeat, 0);
}

TEST_F(EnemyTest, BossWreckByStageAndNoneOnStageNine) {
    GameLayer* g = quietBattle(1);
    const char* wrecks[9] = {"boss11.png", "boss21.png", "boss3.png",  "boss41.png", "boss51.png",
                             "boss61.png", "boss71.png", "boss81.png", nullptr};
    for (int stage = 1; stage <= 9; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        LEVEL = stage; // the wreck is picked when it is made
        const std::vector<eng::Node*> before = g->mapNode->getChildren();
        g->create_tx(10, {500, 400});
        // Stays null when create_tx adds nothing to the map, which is what stage 9 expects.
        eng::Node* made = nullptr;
        for (eng::Node* c : g->mapNode->getChildren())
            if (std::find(before.begin(), before.end(), c) == before.end()) made = c;
        if (!wrecks[stage - 1]) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        auto* wreck = dynamic_cast<eng::Sprite*>(made);
        ASSERT_NE(wreck, nullptr);
        EXPECT_TRUE(wreck->isFrameDisplayed(eng::SpriteFrameCache::instance().spriteFrameByName(wrecks[stage - 1])));
        EXPECT_EQ(wreck->getZOrder(), 0);
        EXPECT_EQ(wreck->getPosition(), Vec2(500, 400));
        wreck->removeFromParentAndCleanup(true); // before its 2 s are up and the stage ends
    }
    // LEVEL is global and the battle was set up for stage 1, so the value is put back after the
    // loop has left it at 9.
    LEVEL = 1;
}
