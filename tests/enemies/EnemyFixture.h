#pragma once
// A real battle on a fresh temp store and the real assets, with the stage script held
// still (map at Y -1, where no stage has a trigger; the stage-9 clock far below its
// first window; the entry animation stopped so the map never scrolls), so a test can
// place enemies, turrets and bullets itself and watch them frame by frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "battle/GameLayer.h"
#include "enemies/enemySprite.h"
#include "enemies/nzdSprite.h"
#include "enemies/paotongSprite.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "shell/GameRuntime.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "tests/support/TestTempDir.h"

inline std::string enemyAssetDir() {
    if (const char* env = std::getenv("SKYFRONT_ASSETS"); env && *env) return env;
    return std::string(SKYFRONT_SOURCE_DIR) + "/assets";
}

class EnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        namespace fs = std::filesystem;
        dir_ = testsupport::freshTestDir("enemies");
        skyfront::RuntimeOptions ro;
        ro.assetDir = enemyAssetDir();
        ro.storePath = (dir_ / "profile.sqlite").string();
        ro.offscreen = offscreen_;
        ASSERT_TRUE(skyfront::startGame(ro));
    }
    void TearDown() override {
        skyfront::stopGame();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    eng::SettingsStore& store() { return eng::SettingsStore::instance(); }

    // A running battle of `stage` whose script makes nothing and whose map stands still.
    GameLayer* quietBattle(int stage, bool vip = false) {
        store().setInteger("selectIndex", stage);
        store().setInteger("nowIndex", stage);
        store().setInteger("boolVIP", vip ? 1 : 0);
        store().setInteger("one_game", 1);
        store().flush();
        FlyType = 1;
        eng::seedRandom(7);
        eng::Director::instance().replaceScene(GameLayer::scene());
        GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
        if (!g) return nullptr;
        g->simInvincible = true;
        skyfront::runFrames(1);
        if (g->hudLeft) g->hudLeft->stopAllActions();
        g->mapNode->setPositionY(-1);
        g->zlClock = -1e9f;
        clearEnemies(g);
        skyfront::runFrames(1);
        g->stopAllActions(); // no boss countdown pending from a first group
        return g;
    }

    void clearEnemies(GameLayer* g) {
        while (!g->enemyList.empty()) g->enemyList[0]->_remove();
        while (!g->paotongList.empty()) {
            paotongSprite* t = g->paotongList[0];
            t->removeFromParentAndCleanup(true);
            g->paotongList.erase(0);
        }
        while (!g->nzdList.empty()) g->nzdList[0]->removeBullet();
    }

    // The last enemy made.
    enemySprite* lastEnemy(GameLayer* g) { return g->enemyList.empty() ? nullptr : g->enemyList[g->enemyList.size() - 1]; }

    void frames(int n) { skyfront::runFrames(n); }

    std::filesystem::path dir_;
    bool offscreen_ = false; // draw every frame into an offscreen picture
};
