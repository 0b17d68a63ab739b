// Ground units on ground that fits them: every tank path of every stage script runs over
// land and every boat path over water, checked against the stage's background pictures.
//
// The paths come from playing each stage's script over the whole scroll (both the first
// play and later plays, several random seeds so every column choice comes up). A unit sits
// on the map node, so its path in map coordinates is the straight move from its start to
// its end point, where it then stands; the picture under map point (x, y) is row
// 1749 - y of the first picture, or row 3499 - y of the second above it.
//
// With SKYFRONT_GROUND_PATHS=FILE the test also writes the paths there, one per line
// ("stage land|water x0 y0 x1 y1"); the background generator paints its ground along the
// copy in tools/assets/ground_paths.txt.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/core/Platform.h"
#include "enemies/StageScripts.h"

namespace {

enum class Ground { Land, Water };

// Tanks drive on land; boats and the warship sail on water. Other kinds fly.
bool groundOf(int kind, Ground& g) {
    switch (kind) {
    case 2: case 6: case 7: case 8: case 15: case 24: g = Ground::Land; return true;
    case 3: case 4: case 5: case 17: case 39: g = Ground::Water; return true;
    default: return false;
    }
}

struct Path {
    Ground ground;
    int x0, y0, x1, y1;
    bool operator<(const Path& o) const {
        return std::tie(ground, x0, y0, x1, y1) < std::tie(o.ground, o.x0, o.y0, o.x1, o.y1);
    }
};

// Every distinct ground path the script of `stage` makes over a whole battle.
std::set<Path> pathsOf(int stage) {
    std::set<Path> out;
    auto spawn = [&](const enemies::SpawnCall& c) {
        Ground g;
        if (!groundOf(c.kind, g)) return;
        const eng::Vec2 end = (c.end.x == 0 && c.end.y == 0) ? c.start : c.end; // (0, 0): stands
        out.insert({g, int(std::lround(c.start.x)), int(std::lround(c.start.y)), int(std::lround(end.x)),
                    int(std::lround(end.y))});
    };
    for (bool firstPlay : {true, false}) {
        for (long seed = 1; seed <= 12; ++seed) {
            eng::seedRandom(seed);
            enemies::ScriptState st;
            float mapY = 0;
            // The entry (the map waits at 0), the scroll to its limit, then the boss fight
            // with the map standing; stage 9 runs on its clock through two full rounds.
            const int frames = stage == 9 ? 12000 : 90 + 5560 + 3600;
            for (int f = 0; f < frames; ++f) {
                if (f >= 90) mapY = std::max(-2780.0f, mapY - 0.5f);
                if (enemies::runStageScript(stage, st, mapY, firstPlay, spawn)) mapY = -1;
            }
        }
    }
    return out;
}

class Background {
public:
    explicit Background(int stage) {
        for (int i = 0; i < 2; ++i) {
            const char* root = std::getenv("SKYFRONT_ASSETS");
            const std::string file = (root ? std::string(root) : std::string(SKYFRONT_SOURCE_DIR) + "/assets") +
                                     "/bj_" + std::to_string(stage) + std::to_string(i + 1) + ".jpg";
            SDL_Surface* s = IMG_Load(file.c_str());
            if (s) pic_[i] = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Background() {
        for (SDL_Surface* s : pic_) SDL_FreeSurface(s);
    }
    bool loaded() const { return pic_[0] && pic_[1]; }
    // False outside both pictures.
    bool at(int x, int y, SDL_Color& c) const {
        const int i = y < 1750 ? 0 : 1;
        const int row = (i == 0 ? 1749 : 3499) - y;
        SDL_Surface* s = pic_[i];
        if (x < 0 || x >= s->w || row < 0 || row >= s->h || y < 0) return false;
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + row * s->pitch + x * 4;
        c = {p[0], p[1], p[2], 255};
        return true;
    }
private:
    SDL_Surface* pic_[2] = {nullptr, nullptr};
};

// Water is blue: far more blue than red, and about as blue as green or more. Snow, sand,
// grass, rock, roads and grey roofs are not. (The background generator uses the same rule.)
bool looksLikeWater(SDL_Color c) { return c.b > c.r + 40 && c.b + 15 >= c.g; }

TEST(GroundTerrain, TanksDriveOnLandAndBoatsSailOnWater) {
    ASSERT_EQ(IMG_Init(IMG_INIT_JPG) & IMG_INIT_JPG, IMG_INIT_JPG);
    std::ofstream dump;
    if (const char* f = std::getenv("SKYFRONT_GROUND_PATHS")) dump.open(f);
    int checked = 0;
    for (int stage = 1; stage <= 9; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        Background bg(stage);
        ASSERT_TRUE(bg.loaded());
        int wrong = 0;
        std::ostringstream first;
        for (const Path& p : pathsOf(stage)) {
            if (dump) dump << stage << (p.ground == Ground::Land ? " land " : " water ") << p.x0 << ' ' << p.y0 << ' '
                           << p.x1 << ' ' << p.y1 << '\n';
            const float len = std::hypot(float(p.x1 - p.x0), float(p.y1 - p.y0));
            const int steps = std::max(1, int(len / 4));
            for (int s = 0; s <= steps; ++s) {
                const float t = float(s) / float(steps);
                const int cx = int(std::lround(p.x0 + (p.x1 - p.x0) * t));
                const int cy = int(std::lround(p.y0 + (p.y1 - p.y0) * t));
                // The unit's middle and four points 16 px around it.
                const int off[5][2] = {{0, 0}, {16, 0}, {-16, 0}, {0, 16}, {0, -16}};
                for (const auto& o : off) {
                    SDL_Color c;
                    if (!bg.at(cx + o[0], cy + o[1], c)) continue;
                    ++checked;
                    if (looksLikeWater(c) == (p.ground == Ground::Water)) continue;
                    if (wrong++ == 0)
                        first << (p.ground == Ground::Land ? "tank" : "boat") << " path (" << p.x0 << ", " << p.y0
                              << ") -> (" << p.x1 << ", " << p.y1 << ") at (" << cx + o[0] << ", " << cy + o[1]
                              << ") over rgb " << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "first: " << first.str();
    }
    EXPECT_GT(checked, 1000);
}

} // namespace
