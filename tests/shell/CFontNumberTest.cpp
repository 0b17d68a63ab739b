// Digit counters: set-up from the strip, and the placement of each digit.
#include "ShellFixture.h"
#include "engine/assets/TextureCache.h"
#include "shell/CFontNumber.h"

namespace {

// Tests assign the counter they create to font, and shown() turns its sprites back into digits and
// positions for comparison.
class CFontNumberTest : public ShellTest {
protected:
    // The counter is released before the base class takes the shell down. The check covers tests
    // that never created one.
    void TearDown() override {
        if (font) font->release();
        ShellTest::TearDown();
    }
    // Visible slots as (digit shown, x), slot 0 first.
    std::vector<std::pair<int, float>> shown() const {
        std::vector<std::pair<int, float>> out;
        for (int i = 0; i < CFontNumber::kSlots; ++i) {
            eng::Sprite* s = font->digit(i);
            // Slots beyond the number's length are hidden, not removed, so they have to be skipped
            // here.
            if (!s->isVisible()) continue;
            const eng::Rect r = s->getTextureRect();
            // The strip holds the digits side by side from 0, so the cut's left edge tells the
            // digit: 63 / 21 = 3.
            out.emplace_back(static_cast<int>(r.origin.x) / font->cellWidth, s->getPositionX());
            EXPECT_FLOAT_EQ(s->getPositionY(), 0);
        }
        return out;
    }
    CFontNumber* font = nullptr;
};

using Digits = std::vector<std::pair<int, float>>;

TEST_F(CFontNumberTest, SetUpMeasuresTheStripAndShowsZero) {
    font = CFontNumber::FontNumber("WinOrLoseLayer/shuzi.png"); // 210 x 26
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->pictureWidth, 210);
    // The strip is ten digits wide, so one cell is 210 / 10 = 21.
    EXPECT_EQ(font->cellWidth, 21);
    EXPECT_EQ(font->cellHeight, 26);
    EXPECT_EQ(font->getChildrenCount(), 10u);
    EXPECT_EQ(font->digit(0)->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(shown(), (Digits{{0, 0}}));
}

// Slot 0 holds the last digit and sits at half the number's width, and each further slot is one
// cell to the left. For 1234 that is 42, 21, 0 and -21. Zero, and a negative value shown as zero,
// sits at 0 and not at 10.
TEST_F(CFontNumberTest, DigitsSpreadLeftFromHalfTheWidth) {
    font = CFontNumber::FontNumber("WinOrLoseLayer/shuzi.png");
    ASSERT_NE(font, nullptr);
    struct Case { int value; Digits digits; };
    const Case cases[] = {
        {0, {{0, 0}}},
        {7, {{7, 10}}},                                // half = 21 / 2 = 10
        {1234, {{4, 42}, {3, 21}, {2, 0}, {1, -21}}},  // half = 84 / 2
        {-5, {{0, 0}}},
        {10, {{0, 21}, {1, 0}}},
        {2147483647, {{7, 105}, {4, 84}, {6, 63}, {3, 42}, {8, 21}, {4, 0}, {7, -21}, {4, -42}, {1, -63}, {2, -84}}},
    };
    // One counter goes through all the values, so a short number after a long one, such as -5
    // after 1234, also proves that the slots no longer needed are hidden.
    for (const Case& c : cases) {
        font->SetNumber(c.value);
        EXPECT_EQ(shown(), c.digits) << c.value;
    }
}

TEST_F(CFontNumberTest, OverwrittenCellSizeCutsFixedSteps) {
    font = CFontNumber::FontNumber("WinOrLoseLayer/shuzi02.png"); // 242 x 31: 24 x 31 cells
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->cellWidth, 24);
    // The cell size is read when a number is set. With 21 in place of 242 / 10 = 24, digit 5 is
    // cut at 5 * 21 = 105 and digit 9 at 9 * 21 = 189.
    font->cellWidth = 21;
    font->cellHeight = 26;
    font->SetNumber(95);
    EXPECT_EQ(font->digit(0)->getTextureRect(), eng::Rect(105, 0, 21, 26));
    EXPECT_EQ(font->digit(1)->getTextureRect(), eng::Rect(189, 0, 21, 26));
    EXPECT_FLOAT_EQ(font->digit(0)->getPositionX(), 21);
    EXPECT_FLOAT_EQ(font->digit(1)->getPositionX(), 0);
    EXPECT_FALSE(font->digit(2)->isVisible());
}

TEST_F(CFontNumberTest, MissingStripFailsCleanly) {
    EXPECT_EQ(CFontNumber::FontNumber("WinOrLoseLayer/no-such-strip.png"), nullptr);
    // Built directly and not through FontNumber, so it has no digit sprites at all.
    CFontNumber plain;
    plain.SetNumber(12); // never set up: nothing to show, no crash
    EXPECT_EQ(plain.digit(0), nullptr);
}

} // namespace
