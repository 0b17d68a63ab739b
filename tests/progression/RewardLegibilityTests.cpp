// What the reward screens draw, read off rendered frames: the card flip's amounts sit on
// the ribbons drawn for them, the chosen card stays marked, the cards lie on a lit table and
// the way out is never stretched; the daily tiles keep their words inside their borders,
// clear of today's marker, and large enough for a TV.
#include "ProgressionFixture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Labels.h"
#include "engine/scene/Menu.h"
#include "progression/FanPaiLayer.h"
#include "progression/MeiRiJiangLi.h"
#include "screens/HelloWorld.h"

namespace {

constexpr int kW = 1280, kH = 720;

using Frame = std::vector<eng::Color4B>;

struct Box {
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1; // window pixels, inclusive
    bool empty() const { return x1 < x0; }
    void add(int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

bool differs(const eng::Color4B& a, const eng::Color4B& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
}

// The card flip's ribbons are dark red.
bool ribbonRed(const eng::Color4B& c) { return c.r > 50 && c.r >= 2 * c.g && c.r >= 2 * c.b; }
// Gold, pale yellow and white ink: the mark round the chosen card, the tiles' words.
bool brightInk(const eng::Color4B& c) { return c.r > 200 && c.g > 150; }

long seedFor(int prize) {
    for (long seed = 1;; ++seed) {
        eng::seedRandom(seed);
        if ((::lrand48() % 6 + 1) * 100 == prize) return seed;
    }
}

} // namespace

class RewardFrames : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        skyfront::stopGame();
        start(true);
        ASSERT_NE(skyfront::offscreenRenderer(), nullptr);
    }
    void TearDown() override {
        eng::Director::instance().resume();
        ProgressionTest::TearDown();
    }
    // The frame as drawn now; the director is paused, so nothing moves between grabs.
    static Frame grab() {
        eng::Director::instance().pause();
        frames(1);
        Frame f(static_cast<size_t>(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) f[static_cast<size_t>(y) * kW + x] = skyfront::offscreenRenderer()->pixel(x, y);
        return f;
    }
    static const eng::Color4B& at(const Frame& f, int x, int y) { return f[static_cast<size_t>(y) * kW + x]; }
    // Where `node` draws: the pixels that change when it alone is hidden.
    static Box inkOf(eng::Node* node, const Frame& with, Frame* without = nullptr, int* count = nullptr) {
        node->setVisible(false);
        Frame w = grab();
        node->setVisible(true);
        Box b;
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (differs(at(with, x, y), at(w, x, y))) {
                    b.add(x, y);
                    ++n;
                }
        if (without) *without = std::move(w);
        if (count) *count = n;
        return b;
    }
    // Pixels of `box` grown by `margin` that are not ribbon red, in `f`.
    static int offRibbon(const Frame& f, Box box, int margin) {
        int bad = 0;
        for (int y = std::max(0, box.y0 - margin); y <= std::min(kH - 1, box.y1 + margin); ++y)
            for (int x = std::max(0, box.x0 - margin); x <= std::min(kW - 1, box.x1 + margin); ++x)
                if (!ribbonRed(at(f, x, y))) ++bad;
        return bad;
    }
};

TEST_F(RewardFrames, CardAmountsSitOnTheirRibbonsAndTheChosenCardStaysMarked) {
    struct Case { int card, prize; };
    for (const Case c : {Case{1, 600}, Case{3, 100}, Case{6, 500}}) {
        SCOPED_TRACE(::testing::Message() << "card " << c.card << ", prize " << c.prize);
        eng::Director::instance().resume();
        show(FanPaiLayer::scene());
        FanPaiLayer* l = runningLayer<FanPaiLayer>();
        ASSERT_NE(l, nullptr);
        for (int i = 1; i < c.card; ++i) press(HostKey::Right2);
        if (c.card == 1) {
            // The cards lie on a lit table, not on bare black: under the row of cards most
            // pixels carry some light and they are far from one flat colour.
            frames(10);
            const Frame table = grab();
            eng::Director::instance().resume();
            int lit = 0, all = 0;
            for (int y = 540; y < 680; ++y)
                for (int x = 200; x < 1080; ++x, ++all) {
                    const eng::Color4B& p = at(table, x, y);
                    if (p.r + p.g + p.b > 40) ++lit;
                }
            EXPECT_GT(lit, all / 2);
        }
        eng::seedRandom(seedFor(c.prize));
        press(HostKey::Enter);

        // The large card, at rest at 1.5: its amount on the sash.
        frames(100);
        ASSERT_NE(l->bigCard, nullptr);
        eng::Node* bigAmount = nullptr;
        for (eng::Node* child : l->bigCard->getChildren())
            if (dynamic_cast<eng::LabelTTF*>(child)) bigAmount = child;
        ASSERT_NE(bigAmount, nullptr);
        Frame shown = grab();
        Frame bare;
        const Box big = inkOf(bigAmount, shown, &bare);
        ASSERT_FALSE(big.empty());
        EXPECT_EQ(offRibbon(bare, big, 3), 0);
        EXPECT_GE(big.y1 - big.y0 + 1, 24); // 26 pt digits at 1.5

        // Every card face up: each amount on its banner.
        eng::Director::instance().resume();
        frames(200);
        ASSERT_FALSE(l->busy);
        shown = grab();
        for (int n = 1; n <= 6; ++n) {
            SCOPED_TRACE(::testing::Message() << "amount of card " << n);
            ASSERT_NE(l->numberLabel[n - 1], nullptr);
            int count = 0;
            const Box ink = inkOf(l->numberLabel[n - 1], shown, &bare, &count);
            ASSERT_GT(count, 40);
            EXPECT_EQ(offRibbon(bare, ink, 3), 0);
        }

        // The chosen card, and only it, has a gold frame along both sides.
        for (int n = 1; n <= 6; ++n) {
            const int cx = static_cast<int>(FanPaiLayer::cardPosition(n).x);
            int goldPx = 0, all = 0;
            for (int y = 360 - 100; y <= 360 + 100; ++y)
                for (int dx = 88; dx <= 92; ++dx)
                    for (int x : {cx - dx, cx + dx}) {
                        ++all;
                        if (brightInk(at(shown, x, y))) ++goldPx;
                    }
            if (n == c.card) {
                EXPECT_GT(goldPx, all / 2) << "card " << n;
            } else {
                EXPECT_LT(goldPx, all / 50) << "card " << n;
            }
        }
        // The way out is drawn from a picture made for its size: through its breathing it
        // is never shown above 1:1 (a 1.6x stretched bitmap turns jagged on a TV).
        eng::Director::instance().resume();
        eng::MenuItemSprite* back = nullptr;
        for (eng::Node* child : l->getChildren())
            if (child->getZOrder() == 99999999 && !child->getChildren().empty())
                back = dynamic_cast<eng::MenuItemSprite*>(child->getChildren().front());
        ASSERT_NE(back, nullptr);
        float most = 0;
        for (int f = 0; f < 60; ++f) {
            frames(1);
            float s = 1;
            for (eng::Node* n = back->getNormalImage(); n; n = n->getParent()) s *= n->getScale();
            most = std::max(most, s);
        }
        EXPECT_LE(most, 1.0001f);
        EXPECT_GE(most, 0.999f);
        press(HostKey::Back);
        frames(2);
    }
}

TEST_F(RewardFrames, DailyTilesKeepTheirWordsInsideAndClearOfTodaysMarker) {
    // Today in the top row, today in the bottom row with covers after it, and day 6 with none.
    for (const int streak : {0, 2, 4, 5}) {
        SCOPED_TRACE(::testing::Message() << "streak " << streak);
        eng::Director::instance().resume();
        store().setInteger(skey::continue_, streak);
        store().setInteger(skey::year, 0);
        store().flush();
        show(HelloWorld::scene());
        auto* panel = MeiRiJiangLi::create();
        ASSERT_NE(panel, nullptr);
        running()->addChild(panel, 100, 1);
        frames(20);
        ASSERT_TRUE(panel->shown);

        const Frame shown = grab();
        Frame unmarked;
        int markerPx = 0;
        const Box markerBox = inkOf(panel->marker, shown, &unmarked, &markerPx);
        ASSERT_GT(markerPx, 100);

        const int today = MeiRiJiangLi::todayTile(streak);
        for (int day = 1; day <= 6; ++day) {
            SCOPED_TRACE(::testing::Message() << "day " << day);
            eng::Sprite* tile = panel->dayTile[day - 1];
            const eng::Size sz = tile->getContentSize();
            const int x0 = static_cast<int>(tile->getPosition().x - sz.width / 2);
            const int y0 = static_cast<int>(kH - tile->getPosition().y - sz.height / 2);
            const int w = static_cast<int>(sz.width), h = static_cast<int>(sz.height);
            // The tile's border is 6 px; a sprite at a half point may land a pixel either way.
            constexpr int border = 7, edge = 7;
            // Words are bright ink (white and gold); the border is cyan. No word reaches into
            // the border, and the marker draws nothing inside it.
            int inkInBorder = 0, markerInside = 0;
            std::vector<bool> whiteRow(static_cast<size_t>(h), false);
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x) {
                    const bool inside = x >= x0 + border && x < x0 + w - border && y >= y0 + border && y < y0 + h - border;
                    const bool rim = x < x0 + edge || x >= x0 + w - edge || y < y0 + edge || y >= y0 + h - edge;
                    if (rim && brightInk(at(unmarked, x, y)) && !panel->dayCover[day - 1]->isVisible()) ++inkInBorder;
                    if (inside && differs(at(shown, x, y), at(unmarked, x, y))) ++markerInside;
                    const eng::Color4B& p = at(unmarked, x, y);
                    if (inside && p.r > 200 && p.g > 200 && p.b > 200) whiteRow[static_cast<size_t>(y - y0)] = true;
                }
            EXPECT_EQ(inkInBorder, 0);
            EXPECT_EQ(markerInside, 0);
            // "DAY n" in white across the top, the first white rows: capitals of at least 20 px.
            if (!panel->dayCover[day - 1]->isVisible()) {
                const auto first = std::find(whiteRow.begin(), whiteRow.end(), true);
                const auto end = std::find(first, whiteRow.end(), false);
                EXPECT_GE(end - first, 20);
            }
            if (day == today) {
                // The marker rings this tile: it reaches past all four sides of the inside.
                EXPECT_LE(markerBox.x0, x0 + border);
                EXPECT_GE(markerBox.x1, x0 + w - border);
                EXPECT_LE(markerBox.y0, y0 + border);
                EXPECT_GE(markerBox.y1, y0 + h - border);
            }
        }
        eng::Director::instance().resume();
        running()->removeChildByTag(1);
        frames(1);
    }
}
