// The stage 1 boss under sustained fire, drawn offscreen frame by frame: without reduced
// flashing it turns red and back several times a second; with it, hits show as a steady
// tint. A flash is a swing of the boss area's mean redness (red minus the mean of green
// and blue) by more than 20 % of full scale from one frame to the next.
#include <algorithm>
#include <cstdio>

#include "enemies/EnemyCatalogue.h"
#include "enemies/enemySprite.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "shell/TestAssist.h"
#include "tests/battle/BattleFixture.h"

namespace {

class BossFlashing : public BattleTest {
protected:
    bool drawsFrames() const override { return true; }
    void TearDown() override {
        skyfront::setReducedFlashing(false);
        skyfront::setTestAssist(false, false);
        BattleTest::TearDown();
    }

    // Flashes per second over 4 s of fire once the boss is in view and being hit.
    double flashRate(bool reduced) {
        skyfront::setReducedFlashing(reduced);
        GameLayer* g = openBattle(1);
        EXPECT_NE(g, nullptr);
        if (!g) return -1;
        skyfront::setTestAssist(true, true);
        runUntilStarted(g);
        skyfront::setRendering(false);
        enemySprite* boss = nullptr;
        for (int f = 0; f < 9000 && !boss; ++f) {
            frames(1);
            for (enemySprite* e : g->enemyList)
                if (enemies::isBossKind(e->kind) && e->getPositionY() + g->mapNode->getPositionY() < 560) boss = e;
        }
        EXPECT_NE(boss, nullptr) << "no boss in view";
        if (!boss) return -1;
        boss->retain();
        boss->hp = 1e6f; // the autopilot would bring it down before the measurement ends
        skyfront::setRendering(true);
        const int kFrames = 240;
        std::vector<double> redness;
        int hitFrames = 0;
        for (int f = 0; f < kFrames; ++f) {
            frames(1);
            hitFrames += boss->getColor() == eng::Color3B{255, 0, 0};
            const eng::Rect box = boss->getBoundingBox();
            const eng::Vec2 o = g->mapNode->getPosition();
            const int x0 = std::max(0, int(box.getMinX() + o.x)), x1 = std::min(1279, int(box.getMaxX() + o.x));
            const int y0 = std::max(0, int(box.getMinY() + o.y)), y1 = std::min(719, int(box.getMaxY() + o.y));
            double sum = 0;
            int n = 0;
            for (int y = y0; y <= y1; y += 2)
                for (int x = x0; x <= x1; x += 2) {
                    const eng::Color4B c = skyfront::offscreenRenderer()->pixel(x, 719 - y);
                    sum += c.r - (c.g + c.b) / 2.0;
                    ++n;
                }
            redness.push_back(n ? sum / n : 0);
        }
        boss->release();
        EXPECT_GT(hitFrames, kFrames / 8) << "the boss was not under sustained fire";
        // A flash is a swing up and back: count swings, two make one flash.
        int swings = 0;
        for (std::size_t i = 1; i < redness.size(); ++i) swings += std::abs(redness[i] - redness[i - 1]) > 51;
        const double rate = swings / 2.0 / (kFrames / 60.0);
        std::printf("reduced flashing %s: %d hit frames of %d, %.1f flashes a second\n", reduced ? "on" : "off",
                    hitFrames, kFrames, rate);
        return rate;
    }
};

TEST_F(BossFlashing, ReducedFlashingKeepsTheBossUnderThreeFlashesASecond) {
    EXPECT_GT(flashRate(false), 3.0); // the measurement sees the flashing it is meant to remove
    EXPECT_LE(flashRate(true), 3.0);
}

} // namespace
