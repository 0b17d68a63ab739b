// What a player reads on the battle screens, checked on frames drawn offscreen: the coin
// counter at every balance clear of the coin and lives icons, the boss warning's subtitle
// clear of its sliding stripes, and the letter heights of the HUD, the warning, the pause
// panel and the result panel (printed as a table, each at least 20 px on the 1280 x 720
// frame).
//
// What an element draws is found by drawing the same paused moment with it and without
// it. Letters are the connected patches of its light fill: every text of ours has a dark
// stroke around a light fill, so one letter or digit is one patch and its height is the
// glyph's height.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "engine/render/Renderer.h"
#include "progression/WinOrLoseLayer.h"
#include "screens/StopLayer.h"
#include "shell/CFontNumber.h"
#include "tests/support/Patches.h"

namespace {

constexpr int kW = 1280, kH = 720;

struct Frame {
    std::vector<eng::Color4B> px;
    const eng::Color4B& at(int x, int y) const { return px[y * kW + x]; }
};

Frame grab() {
    Frame f;
    f.px.resize(kW * kH);
    eng::OffscreenRenderer* r = skyfront::offscreenRenderer();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) f.px[y * kW + x] = r->pixel(x, y);
    return f;
}

double luma(const eng::Color4B& c) { return (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255.0; }

using Mask = std::vector<unsigned char>;

Mask difference(const Frame& a, const Frame& b) {
    Mask m(kW * kH, 0);
    for (int i = 0; i < kW * kH; ++i) {
        const auto &p = a.px[i], &q = b.px[i];
        m[i] = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 24;
    }
    return m;
}

// The paused moment drawn again.
Frame redraw() {
    skyfront::runFrames(1);
    return grab();
}

// What `nodes` draw at this paused moment, with `hidden` (for example whatever lies over
// them) left out of both pictures.
Mask inkOf(std::vector<eng::Node*> nodes, std::vector<eng::Node*> hidden = {}) {
    for (eng::Node* n : hidden) n->setVisible(false);
    const Frame with = redraw();
    for (eng::Node* n : nodes) n->setVisible(false);
    const Frame without = redraw();
    for (eng::Node* n : nodes) n->setVisible(true);
    for (eng::Node* n : hidden) n->setVisible(true);
    return difference(with, without);
}

struct Box {
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1; // pixels, origin top left, inclusive
    bool empty() const { return x1 < x0; }
    int height() const { return y1 - y0 + 1; }
    void add(int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

Box boxOf(const Mask& m) {
    Box b;
    for (int i = 0; i < kW * kH; ++i)
        if (m[i]) b.add(i % kW, i / kW);
    return b;
}

// Letters: 4-connected patches of light fill (luma above `light`) inside `ink`.
std::vector<Box> letters(const Frame& f, const Mask& ink, double light) {
    Mask fill(kW * kH, 0);
    for (int i = 0; i < kW * kH; ++i) fill[i] = ink[i] && luma(f.px[i]) > light;
    std::vector<Box> out;
    for (const testsupport::Patch& p : testsupport::patches4(fill, kW, kH)) {
        Box b;
        b.add(p.x0, p.y0);
        b.add(p.x1, p.y1);
        const int area = p.area;
        // A glyph is at most twice as wide as tall and fills a good part of its box; panel
        // rims, bars and sheens do not.
        const int w = b.x1 - b.x0 + 1, h = b.height();
        if (h >= 6 && h <= 100 && area >= 12 && w <= 2 * h && area * 6 >= w * h) out.push_back(b);
    }
    return out;
}

// One line of text: its letters and their height (the median of the patches at least
// three quarters as tall as the tallest, so dots and dashes do not count).
struct Line {
    Box box;
    int count = 0;
    int capHeight = 0;
};

// Letters side by side on one baseline, less than a letter's height apart, make a line.
std::vector<Line> linesOf(const std::vector<Box>& ls) {
    std::vector<int> group(ls.size());
    for (std::size_t i = 0; i < ls.size(); ++i) group[i] = int(i);
    auto root = [&](int i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (std::size_t i = 0; i < ls.size(); ++i)
        for (std::size_t j = i + 1; j < ls.size(); ++j) {
            const Box &a = ls[i], &b = ls[j];
            const int overlap = std::min(a.y1, b.y1) - std::max(a.y0, b.y0) + 1;
            const int gap = std::max(a.x0, b.x0) - std::min(a.x1, b.x1) - 1;
            const int h = std::max(a.height(), b.height());
            if (overlap * 4 >= std::min(a.height(), b.height()) * 3 && gap <= h) group[root(int(i))] = root(int(j));
        }
    std::vector<Line> out;
    for (std::size_t r = 0; r < ls.size(); ++r) {
        if (root(int(r)) != int(r)) continue;
        Line l;
        int tallest = 0;
        for (std::size_t i = 0; i < ls.size(); ++i)
            if (root(int(i)) == int(r)) {
                l.box.add(ls[i].x0, ls[i].y0);
                l.box.add(ls[i].x1, ls[i].y1);
                tallest = std::max(tallest, ls[i].height());
                ++l.count;
            }
        std::vector<int> h;
        for (std::size_t i = 0; i < ls.size(); ++i)
            if (root(int(i)) == int(r) && ls[i].height() * 4 >= tallest * 3) h.push_back(ls[i].height());
        std::nth_element(h.begin(), h.begin() + h.size() / 2, h.end());
        l.capHeight = h[h.size() / 2];
        out.push_back(l);
    }
    std::sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.box.y0 < b.box.y0; });
    return out;
}

class HudLegibility : public BattleTest {
protected:
    bool drawsFrames() const override { return true; }

    // Shows the boss warning and returns its sprites in the order they were added: plate,
    // caption, blinking overlay, the two stripes.
    static std::vector<eng::Node*> showWarning(GameLayer* g) {
        const std::vector<eng::Node*> before = g->getChildren();
        g->SHOW_JingGao();
        std::vector<eng::Node*> added;
        for (eng::Node* n : g->getChildren())
            if (std::find(before.begin(), before.end(), n) == before.end()) added.push_back(n);
        return added;
    }

    // Prints every line of text (at least `minLetters` letters side by side) that `nodes`
    // draw in fill lighter than `light`, and checks each is at least 20 px tall.
    void checkText(const char* what, std::vector<eng::Node*> nodes, double light, std::vector<eng::Node*> hidden = {},
                   int minLetters = 2) {
        const Mask ink = inkOf(nodes, hidden);
        for (eng::Node* n : hidden) n->setVisible(false);
        const Frame f = redraw();
        for (eng::Node* n : hidden) n->setVisible(true);
        std::vector<Line> lines = linesOf(letters(f, ink, light));
        std::erase_if(lines, [&](const Line& l) { return l.count < minLetters; });
        EXPECT_FALSE(lines.empty()) << what << ": no text found";
        for (const Line& l : lines) {
            std::printf("text %-28s letters %2d  cap height %2d px  at x %4d..%4d y %3d..%3d\n", what, l.count,
                        l.capHeight, l.box.x0, l.box.x1, l.box.y0, l.box.y1);
            EXPECT_GE(l.capHeight, 20) << what << " at y " << l.box.y0;
        }
    }
};

// The counter grows right from x 231 and the lives icon sits at x 291..351: every balance a
// profile can hold is drawn clear of both icons, on screen, one patch per digit, 20 px tall.
TEST_F(HudLegibility, CoinCounterClearsTheIconsAtEveryBalance) {
    for (int plane = 1; plane <= 3; ++plane)
        for (int coins : {0, 7, 99999, 9999999, 2147483647}) {
            SCOPED_TRACE("plane " + std::to_string(plane) + ", " + std::to_string(coins) + " coins");
            store().setInteger("jinbi_num", coins);
            store().flush();
            jinbi_num = coins; // as the front end leaves it
            GameLayer* g = openBattle(1, plane);
            ASSERT_NE(g, nullptr);
            ASSERT_NE(jinbiFont, nullptr);
            frames(2);
            ASSERT_EQ(jinbiFont->number(), coins);
            eng::Director::instance().pause();
            // The counter with both icons hidden, so digits under an icon count too; the
            // icons with the counter hidden.
            const Mask counter = inkOf({jinbiFont}, {g->coinIcon, g->lifeIcon});
            const Mask coin = inkOf({g->coinIcon}, {jinbiFont});
            const Mask life = inkOf({g->lifeIcon}, {jinbiFont});
            int touching = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    if (!counter[y * kW + x]) continue;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int xx = x + dx, yy = y + dy;
                            if (xx < 0 || yy < 0 || xx >= kW || yy >= kH) continue;
                            touching += coin[yy * kW + xx] || life[yy * kW + xx];
                        }
                }
            EXPECT_EQ(touching, 0) << "the counter's ink touches an icon";
            for (int slot = 0; slot < CFontNumber::kSlots; ++slot) {
                eng::Sprite* d = jinbiFont->digit(slot);
                if (!d || !d->isVisible()) continue;
                const eng::Rect r = d->worldBox();
                EXPECT_TRUE(r.origin.x >= 0 && r.origin.y >= 0 && r.origin.x + r.size.width <= kW &&
                            r.origin.y + r.size.height <= kH)
                    << "digit slot " << slot << " leaves the screen";
            }
            for (eng::Node* n : {static_cast<eng::Node*>(g->coinIcon), static_cast<eng::Node*>(g->lifeIcon)})
                n->setVisible(false);
            const Frame f = redraw();
            g->coinIcon->setVisible(true);
            g->lifeIcon->setVisible(true);
            const std::vector<Line> lines = linesOf(letters(f, counter, 0.4));
            ASSERT_EQ(lines.size(), 1u);
            const int digits = coins == 0 ? 1 : int(std::to_string(coins).size());
            EXPECT_EQ(lines[0].count, digits) << "digits run into each other";
            EXPECT_GE(lines[0].capHeight, 20);
            if (plane == 1)
                std::printf("coins %10d: ink x %d..%d, %d px tall, %d digits\n", coins, lines[0].box.x0,
                            lines[0].box.x1, lines[0].capHeight, lines[0].count);
            eng::Director::instance().resume();
        }
}

// The warning's stripes slide in for 2 s and stay for 1 s more; over all 3 s nothing of
// theirs comes within 2 px of the subtitle, which stays 20 px tall.
TEST_F(HudLegibility, BossWarningSubtitleStaysClearOfTheStripes) {
    GameLayer* g = openBattle(1);
    ASSERT_NE(g, nullptr);
    runUntilStarted(g);
    const std::vector<eng::Node*> added = showWarning(g);
    ASSERT_EQ(added.size(), 5u);
    frames(1);
    eng::Node* caption = added[1];
    eng::Node* overlay = added[2];
    std::vector<eng::Node*> stripes = {added[3], added[4]};
    int samples = 0;
    for (int frame = 0; frame < 178; frame += 6) {
        SCOPED_TRACE("frame " + std::to_string(frame) + " of the warning");
        eng::Director::instance().pause();
        // The caption's own ink (stripes and overlay hidden); its lowest band of rows is
        // the subtitle.
        const Mask ink = inkOf({caption}, {overlay, stripes[0], stripes[1]});
        std::vector<int> rows;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (ink[y * kW + x]) {
                    rows.push_back(y);
                    break;
                }
        ASSERT_FALSE(rows.empty());
        int top = rows.back();
        for (std::size_t i = rows.size() - 1; i > 0 && rows[i - 1] == rows[i] - 1; --i) top = rows[i - 1];
        Mask sub(kW * kH, 0);
        for (int i = top * kW; i < (rows.back() + 1) * kW; ++i) sub[i] = ink[i];
        const Box s = boxOf(sub);
        ASSERT_LT(s.y0, rows.back());
        ASSERT_GT(s.y0, rows.front()) << "the caption has no line under its title";
        const Mask stripe = inkOf(stripes);
        int covered = 0;
        for (int y = std::max(0, s.y0 - 2); y <= std::min(kH - 1, s.y1 + 2); ++y)
            for (int x = std::max(0, s.x0 - 2); x <= std::min(kW - 1, s.x1 + 2); ++x) covered += stripe[y * kW + x];
        EXPECT_EQ(covered, 0) << "stripe pixels around the subtitle at x " << s.x0 << ".." << s.x1 << " y " << s.y0
                              << ".." << s.y1;
        const Frame f = redraw();
        const std::vector<Line> lines = linesOf(letters(f, sub, 0.5));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_GE(lines[0].capHeight, 20);
        if (frame == 0)
            std::printf("warning subtitle: x %d..%d y %d..%d, %d px tall\n", s.x0, s.x1, s.y0, s.y1, lines[0].capHeight);
        eng::Director::instance().resume();
        frames(6);
        ++samples;
    }
    EXPECT_EQ(samples, 30);
}

// Letter heights of every text our art draws on the battle screen, the boss warning, the
// pause panel and the result panel.
TEST_F(HudLegibility, TextOnTheBattleScreensIsTwentyPixelsTall) {
    store().setInteger("jinbi_num", 99999);
    store().setInteger("DaZhao_num", 0); // the empty badge shows
    store().setInteger("Lifenum", 12);
    store().flush();
    GameLayer* g = openBattle(1);
    ASSERT_NE(g, nullptr);
    runUntilStarted(g);
    frames(30);
    const std::vector<eng::Node*> warning = showWarning(g);
    ASSERT_EQ(warning.size(), 5u);
    frames(130); // stripes in place
    g->SHOW_BOSS_DJS();
    frames(2);
    eng::Director::instance().pause();
    checkText("coin counter", {jinbiFont}, 0.4, {g->lifeIcon});
    checkText("lives", {g->lifeLabel}, 0.4, {g->lifeIcon});
    checkText("empty-bomb badge", {g->bujiBomb}, 0.6);
    checkText("right panel", {g->hudRight}, 0.3, {g->btnArmour->getParent()});
    checkText("boss countdown", {g->bossSecLabel, g->bossColonLabel, g->bossFrameLabel}, 0.5);
    {
        // The separator's cell overlaps both numbers' cells; its glyph stays between their digits.
        const Mask sep = inkOf({g->bossColonLabel}, {g->bossSecLabel, g->bossFrameLabel});
        const Mask digits = inkOf({g->bossSecLabel, g->bossFrameLabel}, {g->bossColonLabel});
        int shared = 0;
        for (int i = 0; i < kW * kH; ++i) shared += sep[i] && digits[i];
        EXPECT_EQ(shared, 0) << "the countdown's separator runs into its digits";
    }
    checkText("warning caption", {warning[1]}, 0.15, {warning[2], warning[3], warning[4]});
    eng::Director::instance().resume();
    for (eng::Node* n : warning) n->removeFromParent();

    g->enterClick(); // the pause panel
    frames(1);
    auto* stop = Singleton<Global>::instance()->p_StopLayer;
    ASSERT_NE(stop, nullptr);
    checkText("pause panel", {stop}, 0.75);
    stop->downClick(); // the give-up item lit
    checkText("pause panel, give up lit", {stop->giveUpItem}, 0.75);
    stop->backClick();
    frames(2);

    g->PL_SW(); // the result panel
    frames(90);  // counted up
    auto* result = Singleton<Global>::instance()->p_WinOrLoseLayer;
    ASSERT_NE(result, nullptr);
    checkText("result panel", {result}, 0.4);
}

} // namespace
