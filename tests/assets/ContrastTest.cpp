// Planes and bullets stand out on every stage: each stage's battle is drawn offscreen at
// three scroll positions with the plane at three spots (and the stage's cloud passing over
// the plane in the last scroll position),
// and for the plane (inside its armour bubble), its main-gun shots and the enemy bullets
// the contrast between the object's outline and the ground right around it is measured.
//
// The object's pixels are those that change when it alone is hidden. A copy is one
// connected patch of them. For each of its four outermost pixel rings the median WCAG
// contrast ratio between a ring pixel and the mean of the uncovered ground near it
// (within the ring's depth + 3 px) is taken; the copy's figure is its best ring, the
// contour the eye follows: a dark outline inside a light rim stands out on sand, the rim
// on dark sea. Every stage needs a mean of 2 for each object and 1.2 for nine copies in
// ten (a copy may sit on an explosion, a cloud edge or another object).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/GameLayer.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "tests/battle/BattleFixture.h"

namespace {

constexpr int kW = 1280, kH = 720;

struct Frame {
    std::vector<float> lum; // relative luminance per pixel
    std::vector<eng::Color4B> rgb;
};

double channel(int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Frame grab() {
    static double lut[256];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 256; ++i) lut[i] = channel(i);
        made = true;
    }
    Frame f;
    f.lum.resize(kW * kH);
    f.rgb.resize(kW * kH);
    eng::OffscreenRenderer* r = skyfront::offscreenRenderer();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const eng::Color4B c = r->pixel(x, y);
            f.rgb[y * kW + x] = c;
            f.lum[y * kW + x] = float(0.2126 * lut[c.r] + 0.7152 * lut[c.g] + 0.0722 * lut[c.b]);
        }
    return f;
}

double ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Contrast figure of every copy of the object shown in `with` and hidden in `without`.
std::vector<double> copies(const Frame& with, const Frame& without) {
    std::vector<unsigned char> mask(kW * kH, 0);
    for (int i = 0; i < kW * kH; ++i) {
        const auto& a = with.rgb[i];
        const auto& b = without.rgb[i];
        const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        // The corner panels of the HUD (200 x 150 at both bottom corners) lie over the play
        // area; what shows through them is measured against the panel, not the ground.
        const int x = i % kW, y = i / kW;
        const bool underHud = y >= kH - 150 && (x < 200 || x >= kW - 200);
        mask[i] = d > 40 && !underHud;
    }
    // Integral images of the uncovered ground's luminance and count.
    std::vector<double> sumL((kW + 1) * (kH + 1), 0), sumN((kW + 1) * (kH + 1), 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int i = y * kW + x, j = (y + 1) * (kW + 1) + x + 1;
            const double free = mask[i] ? 0 : 1;
            sumL[j] = free * without.lum[i] + sumL[j - 1] + sumL[j - kW - 1] - sumL[j - kW - 2];
            sumN[j] = free + sumN[j - 1] + sumN[j - kW - 1] - sumN[j - kW - 2];
        }
    auto box = [&](const std::vector<double>& s, int x0, int y0, int x1, int y1) {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, kW - 1), y1 = std::min(y1, kH - 1);
        auto at = [&](int x, int y) { return s[y * (kW + 1) + x]; };
        return at(x1 + 1, y1 + 1) - at(x0, y1 + 1) - at(x1 + 1, y0) + at(x0, y0);
    };
    auto inMask = [&](int x, int y) { return x >= 0 && y >= 0 && x < kW && y < kH && mask[y * kW + x]; };
    constexpr int kRings = 4;
    auto edgeDistance = [&](int x, int y) { // 1: outermost ring, 2: the next, ...
        for (int r = 1; r <= kRings; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (!inMask(x + dx, y + dy)) return r;
        return kRings + 1;
    };
    std::vector<unsigned char> seen(kW * kH, 0);
    std::vector<double> out;
    for (int start = 0; start < kW * kH; ++start) {
        if (!mask[start] || seen[start]) continue;
        std::vector<int> patch{start}, frontier{start};
        seen[start] = 1;
        while (!frontier.empty()) {
            const int i = frontier.back();
            frontier.pop_back();
            const int x = i % kW, y = i / kW;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!inMask(x + dx, y + dy)) continue;
                    const int j = (y + dy) * kW + x + dx;
                    if (seen[j]) continue;
                    seen[j] = 1;
                    patch.push_back(j);
                    frontier.push_back(j);
                }
        }
        if (patch.size() < 24) continue; // a sliver cut off by the screen edge or a neighbour
        std::vector<double> ring[kRings];
        for (int i : patch) {
            const int x = i % kW, y = i / kW;
            const int r = edgeDistance(x, y);
            if (r > kRings) continue;
            const int k = r + 3;
            const double n = box(sumN, x - k, y - k, x + k, y + k);
            if (n < 4) continue;
            ring[r - 1].push_back(ratio(with.lum[i], box(sumL, x - k, y - k, x + k, y + k) / n));
        }
        double best = 0;
        for (auto& v : ring) {
            if (v.size() < 8) continue;
            std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
            best = std::max(best, v[v.size() / 2]);
        }
        if (best > 0) out.push_back(best);
    }
    return out;
}

class Contrast : public BattleTest {
protected:
    bool drawsFrames() const override { return true; }
    // Draws the frame again with `node` hidden and returns the contrast of its copies.
    static std::vector<double> measure(eng::Node* node, const Frame& with) {
        if (!node || !node->isVisible()) return {};
        node->setVisible(false);
        skyfront::runFrames(1); // paused: draws the same moment again
        Frame without = grab();
        node->setVisible(true);
        return copies(with, without);
    }
};

struct Tally {
    std::vector<double> all;
    void add(const std::vector<double>& v) { all.insert(all.end(), v.begin(), v.end()); }
    double mean() const {
        double s = 0;
        for (double v : all) s += v;
        return all.empty() ? 0 : s / double(all.size());
    }
    // The figure nine copies in ten reach (a copy may sit on an explosion or another object).
    double low() const {
        if (all.empty()) return 0;
        std::vector<double> v = all;
        std::nth_element(v.begin(), v.begin() + v.size() / 10, v.end());
        return v[v.size() / 10];
    }
};

TEST_F(Contrast, PlanesAndBulletsStandOutOnEveryStage) {
    for (int stage = 1; stage <= 9; ++stage) {
        Tally plane[3], shots[3], enemyShots;
        for (int p = 1; p <= 3; ++p) {
            SCOPED_TRACE("stage " + std::to_string(stage) + " plane " + std::to_string(p));
            GameLayer* g = openBattle(stage, p);
            ASSERT_NE(g, nullptr);
            runUntilStarted(g);
            // The plane is put at three spots per sample (left, middle, right of the field)
            // so the figures do not depend on where a pilot happens to fly.
            const eng::Vec2 spots[3] = {{320, 220}, {640, 300}, {960, 220}};
            for (int sample = 0; sample < 3; ++sample) {
                frames(sample == 0 ? 240 : 600);
                for (const eng::Vec2& spot : spots) {
                    g->plane->setPosition(spot);
                    if (sample == 2 && g->cloud) // the cloud right over the plane
                        g->cloud->setPosition(spot - g->mapNode->getPosition() + eng::Vec2(0, 40));
                    frames(2); // the bubble and the wingmen follow the plane
                    eng::Director::instance().pause();
                    skyfront::runFrames(1);
                    const Frame with = grab();
                    // The plane without its shadow (a shadow is meant to be soft).
                    if (g->planeShadow) g->planeShadow->setVisible(false);
                    skyfront::runFrames(1);
                    plane[p - 1].add(measure(g->plane, grab()));
                    if (g->planeShadow) g->planeShadow->setVisible(true);
                    shots[p - 1].add(measure(g->pzdBatch, with));
                    enemyShots.add(measure(g->nzdBatch, with));
                    eng::Director::instance().resume();
                }
            }
        }
        auto report = [&](const char* what, const Tally& t) {
            std::printf("stage %d %-12s copies %3zu mean %.2f low %.2f\n", stage, what, t.all.size(), t.mean(), t.low());
            if (t.all.empty()) return;
            EXPECT_GE(t.mean(), 2.0) << "stage " << stage << " " << what;
            EXPECT_GE(t.low(), 1.2) << "stage " << stage << " " << what;
        };
        const char* names[3] = {"plane 1", "plane 2", "plane 3"};
        const char* shotNames[3] = {"shots 1", "shots 2", "shots 3"};
        for (int p = 0; p < 3; ++p) {
            ASSERT_FALSE(plane[p].all.empty()) << "stage " << stage;
            report(names[p], plane[p]);
            report(shotNames[p], shots[p]);
        }
        report("enemy shots", enemyShots);
    }
}

} // namespace
