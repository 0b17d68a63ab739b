// `skyfront simulate`: builds one battle headless, skips the front-end, runs it and
// prints what happened as one JSON object.
#include "hosts/desktop/Simulate.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/GameLayer.h"
#include "engine/assets/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/store/SettingsStore.h"
#include "hosts/desktop/StopSignals.h"
#include "shell/GameRuntime.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/KeyEntries.h"
#include "shell/StateHash.h"
#include "shell/TestAssist.h"

namespace fs = std::filesystem;

namespace {

long peakRssKb() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss; // kilobytes on Linux
}

// Whole values are printed without decimals, others with three: 3.0 gives "3", 0.12345 gives
// "0.123".
std::string num(double v) {
    char b[64];
    if (std::fabs(v - std::round(v)) < 1e-9) std::snprintf(b, sizeof b, "%.0f", v);
    else std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

} // namespace

namespace skyfront {

// Returns 1 when the run cannot be set up and 0 once a summary is printed, whatever the battle's
// outcome.
int runSimulate(const SimOptions& o) {
    stopsignals::install();
    // The last argument 0 keeps a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    eng::setLogQuiet(!o.verbose);

    // A throw-away profile unless one was given.
    std::string storePath = o.store;
    bool tempStore = false;
    if (storePath.empty()) {
        std::error_code ec;
        fs::path dir = fs::temp_directory_path(ec);
        if (ec) dir = "/tmp";
        storePath = (dir / ("skyfront-sim-" + std::to_string(getpid()) + ".sqlite")).string();
        // A file left by an earlier process with the same id would otherwise be opened as this
        // run's profile.
        fs::remove(storePath, ec);
        tempStore = true;
    }
    if (!o.shots.empty()) {
        std::error_code ec;
        fs::create_directories(o.shots, ec);
        if (ec) {
            std::fprintf(stderr, "simulate: cannot create %s: %s\n", o.shots.c_str(), ec.message().c_str());
            return 1;
        }
    }

    skyfront::RuntimeOptions ro;
    ro.assetDir = eng::findAssetRoot(o.assets);
    ro.storePath = storePath;
    // Drawing is set up only when screenshots are wanted.
    ro.offscreen = !o.shots.empty();
    if (!skyfront::startGame(ro)) {
        skyfront::stopGame();
        std::fprintf(stderr, "simulate: the game could not start\n");
        return 1;
    }

    // The hand-over the front-end would make: stage, plane, upgrade levels.
    auto& st = eng::SettingsStore::instance();
    st.setInteger("selectIndex", o.stage);
    // A profile given by the caller keeps its own "nowIndex"; only the throw-away one is written.
    if (tempStore) {
        st.setInteger("nowIndex", o.stage);
    }
    if (o.levelsGiven) {
        const char* keys[5] = {"HL_LV", "HJ_LV", "LJ_LV", "DZ_LV", "XL_LV"};
        int* globals[5] = {&HL_LV, &HJ_LV, &LJ_LV, &DZ_LV, &XL_LV};
        // Each level goes to both the store and its global, so the two agree when the battle is
        // built.
        for (int i = 0; i < 5; ++i) {
            st.setInteger(keys[i], o.levels[i]);
            *globals[i] = o.levels[i];
        }
    }
    st.flush();
    FlyType = o.plane;
    // Seeded before the scene is built, so random numbers drawn while building it follow from the
    // seed too.
    eng::seedRandom(o.seed);

    eng::Scene* scene = GameLayer::scene();
    // Read after GameLayer::scene(), the call that builds the battle.
    GameLayer* game = Singleton<Global>::instance()->p_GameLayer;
    if (!scene || !game) {
        std::fprintf(stderr, "simulate: the battle could not be built\n");
        skyfront::stopGame();
        return 1;
    }
    eng::RefPtr<GameLayer> keep(game); // stays readable after the battle scene is left
    game->simInvincible = o.invincible;
    game->simNoFire = o.noFire;
    eng::Director::instance().replaceScene(scene);
    setTestAssist(o.autopilot, o.invincible);

    // A negative count means the default limit; 0 runs no frame and still prints a summary.
    const long limit = o.frames >= 0 ? o.frames : 20000;
    std::vector<double> times;
    // The reservation is capped at 1,048,576 entries, so a huge limit does not claim its memory up
    // front; the vector still grows past that if needed.
    times.reserve(static_cast<std::size_t>(std::min(limit, 1L << 20)));
    // Stays "running" when the frame limit comes before a win, a loss or a stop signal.
    std::string outcome = "running";
    long frame = 0;
    int shots = 0;
    while (frame < limit) {
        // Checked between frames: the frame under way is finished, and the summary and clean-up
        // below still happen.
        if (stopsignals::requested()) {
            outcome = "stopped";
            break;
        }
        if (o.skills && game->xuliFull && jiemianID == screenid::battle) sendHostKey(HostKey::YinDown);
        // The clock covers the game frame alone, not the writing of a screenshot.
        auto t0 = std::chrono::steady_clock::now();
        skyfront::runFrames(1);
        auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++frame;
        // o.every is a divisor here, so it must not be 0 when screenshots are wanted.
        if (!o.shots.empty() && frame % o.every == 0 && skyfront::offscreenRenderer()) {
            char name[64];
            // Zero-padded so names sort in frame order: frame 120 gives sim_000120.png.
            std::snprintf(name, sizeof name, "sim_%06ld.png", frame);
            if (skyfront::offscreenRenderer()->savePNG((fs::path(o.shots) / name).string())) ++shots;
        }
        // A win shows as the p_FanPaiLayer layer or as a pending scene other than this battle. The
        // battle's own scene may still be pending from replaceScene() above, hence the comparison.
        // This test comes before the loss test, so a frame that meets both counts as won.
        if (Singleton<Global>::instance()->p_FanPaiLayer != nullptr ||
            (eng::Director::instance().pendingScene() != nullptr &&
             eng::Director::instance().pendingScene() != scene)) {
            outcome = "won";
            break;
        }
        if (PopupLayer_boll || jiemianID == screenid::result || game->bossEscaped) {
            outcome = "lost";
            break;
        }
    }

    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double q) {
        if (sorted.empty()) return 0.0;
        // Picks the nearest sample without interpolating: with 5 samples, 0.5 gives index 2 and
        // 0.99 gives 4 (3.96 + 0.5, cut down). No samples give 0.
        std::size_t i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(i, sorted.size() - 1)];
    };
    std::string byKind;
    // Kinds 0 to 40 are read, so spawnByKind needs at least 41 entries. Kinds that never spawned
    // are left out of the JSON.
    for (int k = 0; k <= 40; ++k) {
        if (game->spawnByKind[k] == 0) continue;
        if (!byKind.empty()) byKind += ",";
        byKind += "\"" + std::to_string(k) + "\":" + std::to_string(game->spawnByKind[k]);
    }
    // Without a map node, the layer's own mapY stands in.
    const float mapY = game->mapNode ? game->mapNode->getPositionY() : game->mapY;
    const int lives = st.getInteger("Lifenum");
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "{\"stage\":%d,\"plane\":%d,\"frames\":%ld,\"outcome\":\"%s\",\"mapY\":%s,"
                  "\"spawned\":{\"total\":%d,\"by_kind\":{%s}},\"kills\":%d,\"kill_ratio\":%s,\"coins\":%d,"
                  "\"lives\":%d,\"frame_us\":{\"median\":%s,\"p99\":%s,\"max\":%s},\"peak_rss_kb\":%ld,\"state_hash\":\"%s\"}",
                  o.stage, o.plane, frame, outcome.c_str(), num(mapY).c_str(), game->spawnCount, byKind.c_str(),
                  game->killCount, num(game->killRatio).c_str(), game->coinsCollected, lives,
                  num(pct(0.5)).c_str(), num(pct(0.99)).c_str(), num(sorted.empty() ? 0 : sorted.back()).c_str(),
                  peakRssKb(), skyfront::battleStateHashHex().c_str());
    if (o.json) std::printf("%s\n", buf);
    else std::printf("%s\n(%d screenshots)\n", buf, shots);

    // Our reference is dropped before stopGame() takes the game down, so `game` must not be used
    // from here on.
    keep.reset();
    setTestAssist(false, false);
    skyfront::stopGame();
    // Removed only after the game has stopped. SQLite may keep -wal and -shm files beside the
    // database, so those go too; a missing one is no error.
    if (tempStore) {
        std::error_code ec;
        fs::remove(storePath, ec);
        fs::remove(storePath + "-wal", ec);
        fs::remove(storePath + "-shm", ec);
    }
    return 0;
}

} // namespace skyfront
