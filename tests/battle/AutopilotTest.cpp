// The autopilot against small staged dangers: the quiet opening of stage 6 (nothing is
// made there before the map has scrolled 40 points), with bullets, a diving plane or
// an item put on the map by hand.
#include <cmath>
#include <functional>

#include "BattleFixture.h"
#include "battle/penSprite.h"
#include "enemies/nzdSprite.h"
#include "shell/TestAssist.h"

namespace {

class AutopilotTest : public BattleTest {
public:
    void TearDown() override {
        skyfront::setTestAssist(false, false);
        skyfront::resetTestAssist();
        BattleTest::TearDown();
    }
    // A started battle of stage 6 on a profile with `bombs` in stock, the plane at `at`.
    GameLayer* quietBattle(int bombs, eng::Vec2 at = {640, 200}) {
        store().setInteger("DaZhao_num", bombs);
        store().setInteger("one_game", 1);
        GameLayer* g = openBattle(6, 2, false);
        if (!g) return nullptr;
        runUntilStarted(g);
        g->plane->stopAllActions();
        g->plane->setPosition(at);
        return g;
    }
    eng::Vec2 mapPos(GameLayer* g) { return g->mapNode->getPosition(); }
    // A bullet given in screen coordinates.
    void bullet(GameLayer* g, int direction, float step, eng::Vec2 from, eng::Vec2 to = {}) {
        g->creat_nzd(0, direction, 0, step, from - mapPos(g), to - mapPos(g));
    }
};

struct Danger {
    const char* name;
    std::function<void(GameLayer*, AutopilotTest&)> make;
};

TEST_F(AutopilotTest, SteersClearOfWhatWouldHitAPlaneStandingStill) {
    // Each danger hits the plane where it stands (checked with the autopilot off); with
    // the autopilot on it passes by and the armour stays whole.
    const Danger dangers[] = {
        {"a bullet falling straight down", [](GameLayer* g, AutopilotTest& t) {
             t.bullet(g, 2, 8, {640, 560});
         }},
        {"an aimed bullet from the side", [](GameLayer* g, AutopilotTest& t) {
             t.bullet(g, 0, 7, {940, 500}, {640, 200});
         }},
        {"a falling row with a gap to one side", [](GameLayer* g, AutopilotTest& t) {
             for (float x = 460; x <= 820; x += 30)
                 if (x < 700 || x > 760) t.bullet(g, 2, 6, {x, 520});
         }},
        {"a plane diving onto it", [](GameLayer* g, AutopilotTest& t) {
             g->create_enemy(1, 2, 6, eng::Vec2(670, 560) - t.mapPos(g), {});
         }},
    };
    for (bool autopilot : {false, true})
        for (const Danger& d : dangers) {
            SCOPED_TRACE(std::string(d.name) + (autopilot ? ", autopilot" : ", standing still"));
            skyfront::stopGame();
            SetUp();
            GameLayer* g = quietBattle(0);
            ASSERT_NE(g, nullptr);
            ASSERT_EQ(pl_hp, 8);
            g->simNoFire = true; // the guns would shoot a diving plane down before it arrives
            skyfront::setTestAssist(autopilot, false);
            d.make(g, *this);
            frames(70);
            if (autopilot) EXPECT_EQ(pl_hp, 8) << "hit although it could get away";
            else EXPECT_LT(pl_hp, 8) << "the danger misses the plane anyway";
            skyfront::setTestAssist(false, false);
            skyfront::resetTestAssist();
        }
}

TEST_F(AutopilotTest, BombsOnlyWhenBulletsCloseInFromEverySide) {
    GameLayer* g = quietBattle(1);
    ASSERT_NE(g, nullptr);
    skyfront::setTestAssist(true, false);
    bullet(g, 2, 6, {300, 600}); // one far bullet is dodged, not bombed
    frames(40);
    EXPECT_EQ(store().getInteger("DaZhao_num"), 1);
    EXPECT_FALSE(g->bombActive);
    const eng::Vec2 p = g->plane->getPosition();
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 6;
        bullet(g, 0, 5, p + eng::Vec2(std::cos(a), std::sin(a)) * 110, p);
    }
    frames(10);
    EXPECT_EQ(store().getInteger("DaZhao_num"), 0);
    EXPECT_EQ(pl_hp, 8) << "the bomb cleared the ring";
}

TEST_F(AutopilotTest, FiresTheChargeShotOnceTheBarIsFull) {
    GameLayer* g = quietBattle(0);
    ASSERT_NE(g, nullptr);
    skyfront::setTestAssist(true, false);
    frames(5);
    EXPECT_FALSE(g->xuliActive);
    g->xuliLevel = 0.01f; // full in the next frame step
    frames(3);
    EXPECT_TRUE(g->xuliActive);
    EXPECT_FALSE(g->xuliFull);
}

TEST_F(AutopilotTest, FetchesItemsThatHelpAndLeavesArmourItWouldLose) {
    struct Case {
        int kind, armour;
        bool fetched;
    };
    // An armour item sets the armour to 3 at armour level 0: worth it only below that.
    for (const Case c : {Case{20, 8, true}, Case{3, 1, true}, Case{3, 8, false}}) {
        SCOPED_TRACE("item kind " + std::to_string(c.kind) + " with armour " + std::to_string(c.armour));
        skyfront::stopGame();
        SetUp();
        store().setInteger("fiyici_game", 1);
        store().setInteger("pl_hp", c.armour);
        GameLayer* g = quietBattle(0, {400, 140});
        ASSERT_NE(g, nullptr);
        skyfront::setTestAssist(true, false);
        g->create_pentx(c.kind, eng::Vec2(900, 300) - mapPos(g));
        ASSERT_EQ(g->djList.size(), 1u);
        frames(90);
        EXPECT_EQ(g->djList.empty(), c.fetched);
        skyfront::setTestAssist(false, false);
        skyfront::resetTestAssist();
    }
}

} // namespace
