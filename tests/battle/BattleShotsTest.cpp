// Fixed battle frames drawn offscreen and compared with the references in docs/battle/
// (scripts/refresh-references rewrites them after an intended change): the stage 1 boss
// warning reached by scrolling through the stage, a bomb and a charge shot.
#include "BattleFixture.h"
#include "enemies/EnemyCatalogue.h"
#include "engine/render/Renderer.h"
#include "shell/TestAssist.h"
#include "tests/support/ReferenceImage.h"

namespace {

class BattleShots : public BattleTest {
protected:
    bool drawsFrames() const override { return true; }
    void TearDown() override {
        skyfront::setTestAssist(false, false);
        BattleTest::TearDown();
    }
    void shot(const std::string& name) {
        skyfront::setRendering(true);
        frames(1);
        EXPECT_TRUE(testsupport::matchesDocsPicture(skyfront::offscreenRenderer()->surface(), "battle", name));
    }
    static bool bossSpawned(const GameLayer* g) {
        for (int kind = 1; kind <= enemies::kEnemyKinds; ++kind)
            if (enemies::isBossKind(kind) && g->spawnByKind[kind] > 0) return true;
        return false;
    }
};

TEST_F(BattleShots, StageOneBossWarning) {
    GameLayer* g = openBattle(1);
    ASSERT_NE(g, nullptr);
    // Invincible, the plane holds its place and fires while the map scrolls to the boss
    // (no autopilot: the picture shows the rules and the script, not how a bot flies).
    skyfront::setTestAssist(false, true);
    skyfront::setRendering(false);        // drawn again for the picture only
    for (int f = 0; f < 20000 && !bossSpawned(g); ++f) frames(1);
    ASSERT_TRUE(bossSpawned(g)) << "stage 1 never reached its boss";
    frames(50); // the warning's stripes halfway in
    shot("boss_warning");
}

TEST_F(BattleShots, BombAndChargeShot) {
    store().setInteger("DaZhao_num", 2);
    store().flush();
    GameLayer* g = openBattle(1);
    ASSERT_NE(g, nullptr);
    runUntilStarted(g);
    frames(30);
    g->Key_1();
    ASSERT_TRUE(g->bombActive);
    frames(20);
    shot("bomb");
    frames(90); // the bomb is over
    g->xuliLevel = 0.01f;
    frames(1);
    ASSERT_TRUE(g->xuliFull);
    g->Key_3();
    ASSERT_TRUE(g->xuliActive);
    frames(30);
    shot("charge_shot");
}

} // namespace
