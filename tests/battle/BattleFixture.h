#pragma once
// A real game started headless (dummy audio, no renderer) on a fresh settings store in
// a temp folder and the real assets; helpers open a battle and run frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "battle/GameLayer.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "shell/GameRuntime.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "tests/support/TestTempDir.h"

inline std::string battleAssetDir() {
    if (const char* env = std::getenv("SKYFRONT_ASSETS"); env && *env) return env;
    return std::string(SKYFRONT_SOURCE_DIR) + "/assets";
}

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        namespace fs = std::filesystem;
        dir_ = testsupport::freshTestDir("battle");
        skyfront::RuntimeOptions ro;
        ro.assetDir = battleAssetDir();
        ro.storePath = (dir_ / "profile.sqlite").string();
        ro.offscreen = drawsFrames();
        ASSERT_TRUE(skyfront::startGame(ro));
    }
    // Fixtures that look at drawn frames attach the offscreen renderer.
    virtual bool drawsFrames() const { return false; }
    void TearDown() override {
        skyfront::stopGame();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    eng::SettingsStore& store() { return eng::SettingsStore::instance(); }

    // Builds the battle of `stage` with `plane` (the way the front-end hands them over)
    // and runs the frame that swaps it in. Profile keys should be set before.
    GameLayer* openBattle(int stage, int plane = 1, bool invincible = true) {
        store().setInteger("selectIndex", stage);
        if (store().getInteger("nowIndex") == 0) store().setInteger("nowIndex", stage);
        store().flush();
        FlyType = plane;
        eng::seedRandom(7);
        eng::Director::instance().replaceScene(GameLayer::scene());
        GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
        if (g) g->simInvincible = invincible;
        skyfront::runFrames(1);
        return g;
    }
    // Runs frames until the entry animation has handed over control (at most 200).
    int runUntilStarted(GameLayer* g) {
        int n = 0;
        while (!g->started && n < 200) {
            skyfront::runFrames(1);
            ++n;
        }
        return n;
    }
    void frames(int n) { skyfront::runFrames(n); }

    std::filesystem::path dir_;
};
