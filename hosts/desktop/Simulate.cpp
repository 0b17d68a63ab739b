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
#include "enemies/enemySprite.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/store/SettingsStore.h"
#include "shell/GameRuntime.h"
#include "shell/Global.h"
#include "shell/Globals.h"
#include "shell/KeyEntries.h"
#include "shell/StateHash.h"

namespace fs = std::filesystem;

namespace {

struct SimOptions {
    int stage = 1;
    int plane = 1;
    int levels[5] = {0, 0, 0, 0, 0};
    bool levelsGiven = false;
    long frames = -1;
    bool invincible = false;
    bool noFire = false;
    bool autopilot = false;
    bool skills = false; // fire the charge shot whenever the bar is full
    long seed = 1;
    std::string store;
    std::string shots;
    int every = 60;
    bool json = false;
    bool verbose = false;
    std::string assets;
};

void usage() {
    std::fprintf(stderr,
                 "usage: skyfront simulate --stage S [--plane P] [--levels HL,HJ,LJ,DZ,XL] [--frames N]\n"
                 "                         [--invincible] [--no-fire] [--autopilot] [--seed K] [--store FILE]\n"
                 "                         [--skills] [--shots DIR --every K] [--assets DIR] [--verbose] --json\n"
                 "  --autopilot  steer at key speed toward the nearest enemy above the plane\n"
                 "  --skills     press the charge key whenever the charge bar is full\n");
}

bool parseInt(const char* s, long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (*end != '\0') return false;
    out = v;
    return true;
}

bool parseArgs(int argc, char** argv, SimOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](long& out) {
            if (i + 1 >= argc || !parseInt(argv[i + 1], out)) {
                std::fprintf(stderr, "simulate: %s needs a number\n", a.c_str());
                return false;
            }
            ++i;
            return true;
        };
        long v = 0;
        if (a == "--stage") {
            if (!value(v)) return false;
            o.stage = static_cast<int>(v);
        } else if (a == "--plane") {
            if (!value(v)) return false;
            o.plane = static_cast<int>(v);
        } else if (a == "--frames") {
            if (!value(v)) return false;
            o.frames = v;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            o.seed = v;
        } else if (a == "--every") {
            if (!value(v)) return false;
            o.every = static_cast<int>(v);
        } else if (a == "--levels") {
            if (i + 1 >= argc) return false;
            int n = std::sscanf(argv[++i], "%d,%d,%d,%d,%d", &o.levels[0], &o.levels[1], &o.levels[2], &o.levels[3],
                                &o.levels[4]);
            if (n != 5) {
                std::fprintf(stderr, "simulate: --levels wants five numbers HL,HJ,LJ,DZ,XL\n");
                return false;
            }
            o.levelsGiven = true;
        } else if (a == "--store" || a == "--shots" || a == "--assets") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "simulate: %s needs a value\n", a.c_str());
                return false;
            }
            std::string s = argv[++i];
            if (a == "--store") o.store = s;
            else if (a == "--shots") o.shots = s;
            else o.assets = s;
        } else if (a == "--invincible") {
            o.invincible = true;
        } else if (a == "--no-fire") {
            o.noFire = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--skills") {
            o.skills = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else {
            std::fprintf(stderr, "simulate: unknown option %s\n", a.c_str());
            return false;
        }
    }
    if (o.stage < 1 || o.stage > 9) {
        std::fprintf(stderr, "simulate: --stage must be 1..9\n");
        return false;
    }
    if (o.plane < 1 || o.plane > 3) {
        std::fprintf(stderr, "simulate: --plane must be 1..3\n");
        return false;
    }
    if (o.every < 1) o.every = 1;
    return true;
}

std::string defaultAssets() {
    if (const char* env = std::getenv("SKYFRONT_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path candidate = exe.parent_path() / ".." / ".." / "assets";
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
    }
    return "assets";
}

// Holds one arrow key down through the real key entries, or lets it go.
struct HeldKey {
    HostKey press, release;
    bool down = false;
    void set(bool want) {
        if (want == down) return;
        sendHostKey(want ? press : release);
        down = want;
    }
};

// Steers at key speed toward the X of the nearest live enemy above the plane and keeps
// the plane near the bottom of the screen.
void autopilot(GameLayer* g, HeldKey& left, HeldKey& right, HeldKey& up, HeldKey& down) {
    if (!g->plane || jiemianID != screenid::battle) {
        left.set(false);
        right.set(false);
        up.set(false);
        down.set(false);
        return;
    }
    const eng::Vec2 p = g->plane->getPosition();
    const eng::Vec2 mapPos = g->mapNode ? g->mapNode->getPosition() : eng::Vec2();
    const enemySprite* best = nullptr;
    float bestD = 1e9f;
    for (enemySprite* e : g->enemyList) {
        if (e->state == 4 || e->hp <= 0) continue;
        eng::Vec2 w = e->getPosition() + mapPos;
        if (w.y <= p.y || w.y > 760 || w.x < 0 || w.x > 1280) continue;
        float d = w.distance(p);
        if (d < bestD) {
            bestD = d;
            best = e;
        }
    }
    bool goLeft = false, goRight = false;
    if (best) {
        float dx = best->getPositionX() + mapPos.x - p.x;
        goRight = dx > 8;
        goLeft = dx < -8;
    }
    left.set(goLeft);
    right.set(goRight);
    const float homeY = 130;
    up.set(p.y < homeY - 20);
    down.set(p.y > homeY + 20);
}

long peakRssKb() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss; // kilobytes on Linux
}

std::string num(double v) {
    char b[64];
    if (std::fabs(v - std::round(v)) < 1e-9) std::snprintf(b, sizeof b, "%.0f", v);
    else std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

} // namespace

int runSimulate(int argc, char** argv) {
    SimOptions o;
    if (!parseArgs(argc, argv, o)) {
        usage();
        return 2;
    }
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
    ro.assetDir = o.assets.empty() ? defaultAssets() : o.assets;
    ro.storePath = storePath;
    ro.offscreen = !o.shots.empty();
    if (!skyfront::startGame(ro)) {
        skyfront::stopGame();
        std::fprintf(stderr, "simulate: the game could not start\n");
        return 1;
    }

    // The hand-over the front-end would make: stage, plane, upgrade levels.
    auto& st = eng::SettingsStore::instance();
    st.setInteger("selectIndex", o.stage);
    if (tempStore) {
        st.setInteger("nowIndex", o.stage);
    }
    if (o.levelsGiven) {
        const char* keys[5] = {"HL_LV", "HJ_LV", "LJ_LV", "DZ_LV", "XL_LV"};
        int* globals[5] = {&HL_LV, &HJ_LV, &LJ_LV, &DZ_LV, &XL_LV};
        for (int i = 0; i < 5; ++i) {
            st.setInteger(keys[i], o.levels[i]);
            *globals[i] = o.levels[i];
        }
    }
    st.flush();
    FlyType = o.plane;
    eng::seedRandom(o.seed);

    eng::Scene* scene = GameLayer::scene();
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

    const long limit = o.frames >= 0 ? o.frames : 20000;
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(limit));
    HeldKey left{HostKey::Left1, HostKey::Left2}, right{HostKey::Right1, HostKey::Right2};
    HeldKey up{HostKey::Up1, HostKey::Up2}, down{HostKey::Down1, HostKey::Down2};
    std::string outcome = "running";
    long frame = 0;
    int shots = 0;
    while (frame < limit) {
        if (o.autopilot) autopilot(game, left, right, up, down);
        if (o.skills && game->xuliFull && jiemianID == screenid::battle) sendHostKey(HostKey::YinDown);
        auto t0 = std::chrono::steady_clock::now();
        skyfront::runFrames(1);
        auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++frame;
        if (!o.shots.empty() && frame % o.every == 0 && skyfront::offscreenRenderer()) {
            char name[64];
            std::snprintf(name, sizeof name, "sim_%06ld.png", frame);
            if (skyfront::offscreenRenderer()->savePNG((fs::path(o.shots) / name).string())) ++shots;
        }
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
        std::size_t i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(i, sorted.size() - 1)];
    };
    std::string byKind;
    for (int k = 0; k <= 40; ++k) {
        if (game->spawnByKind[k] == 0) continue;
        if (!byKind.empty()) byKind += ",";
        byKind += "\"" + std::to_string(k) + "\":" + std::to_string(game->spawnByKind[k]);
    }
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

    keep.reset();
    skyfront::stopGame();
    if (tempStore) {
        std::error_code ec;
        fs::remove(storePath, ec);
        fs::remove(storePath + "-wal", ec);
        fs::remove(storePath + "-shm", ec);
    }
    return 0;
}
