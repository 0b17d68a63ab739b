// One battle frame under load: stage 3 with firepower 9 and the autopilot-free plane
// sitting still, invincible, so that enemies, turrets, bullets, wingmen and the plane's
// special weapon are all live. Logic only, and logic plus offscreen rendering.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "battle/GameLayer.h"
#include "engine/assets/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "shell/GameRuntime.h"
#include "shell/Global.h"
#include "shell/Globals.h"

namespace {

std::string assetDir() { return eng::findAssetRoot(); }

// Starts a game on a throw-away profile and opens the battle, `warm` frames in.
GameLayer* openBusyBattle(int plane, bool render, int warm) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    eng::setLogQuiet(true);
    std::string store = (std::filesystem::temp_directory_path() /
                         ("skyfront-bench-" + std::to_string(getpid()) + ".sqlite")).string();
    std::filesystem::remove(store);
    skyfront::RuntimeOptions ro;
    ro.assetDir = assetDir();
    ro.storePath = store;
    ro.offscreen = render;
    if (!skyfront::startGame(ro)) return nullptr;
    auto& st = eng::SettingsStore::instance();
    st.setInteger("selectIndex", 3);
    st.setInteger("nowIndex", 3);
    st.setInteger("HL_LV", 9);
    st.flush();
    HL_LV = 9;
    FlyType = plane;
    eng::seedRandom(3);
    eng::Director::instance().replaceScene(GameLayer::scene());
    GameLayer* g = Singleton<Global>::instance()->p_GameLayer;
    if (!g) return nullptr;
    g->simInvincible = true;
    skyfront::runFrames(warm);
    return g;
}

void BM_BattleFrame(benchmark::State& state) {
    const int plane = static_cast<int>(state.range(0));
    const bool render = state.range(1) != 0;
    GameLayer* g = openBusyBattle(plane, render, 900);
    if (!g) {
        state.SkipWithError("battle could not be built");
        return;
    }
    for (auto _ : state) skyfront::runFrames(1);
    state.counters["enemies"] = static_cast<double>(g->enemyList.size());
    state.counters["bullets"] = static_cast<double>(g->pzdList.size() + g->nzdList.size());
    skyfront::stopGame();
}
BENCHMARK(BM_BattleFrame)
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->ArgNames({"plane", "render"})
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
