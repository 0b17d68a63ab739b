#pragma once
// A number drawn with digit cells cut from one picture strip (digits 0..9 left to
// right, digit d at x = d x cell width). Slot 0 shows the units digit, slot 1 the tens,
// and so on; the units digit sits at x = half and the number spreads leftwards, where
// half = (digits x cell width) / 2 in integers.
//
// Coin counters: `auto* f = new CFontNumber(); f->InitAttribute("WinOrLoseLayer/shuzi.png");
// f->cellWidth = 21; f->cellHeight = 26; f->SetNumber(n);` then add it as a child (the
// parent retains it; release your own reference or autorelease it).
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class CFontNumber : public eng::Layer {
public:
    static constexpr int kSlots = 10;

    CFontNumber() = default;
    // Allocates a widget and sets it up from `file`; null if that fails. The result is
    // not autoreleased: the caller holds its one reference.
    static CFontNumber* FontNumber(const char* file);
    // A screen's coin counter: the "WinOrLoseLayer/shuzi.png" digits in 21 x 26 cells,
    // anchored at its bottom centre on `pos`, showing `value`, added to `parent` at `z`
    // (which holds it). Null, with a log line naming `screen`, when the digit strip is
    // missing: the screen goes on without a counter.
    static CFontNumber* addCoinCounter(eng::Node* parent, const char* screen, eng::Vec2 pos, int z, int value);
    // Builds the ten digit sprites from `file`, measures the cell size and shows 0.
    // False when the picture cannot be loaded.
    bool InitAttribute(const char* file);
    // Shows `value` (negative values show 0).
    void SetNumber(int value);
    // Slot `slot` shows digit `digit` mod 10 and becomes visible.
    void SetOnceNumber(int digit, int slot);
    // Keeps the drawn number's right end within `points` of the widget's position (0: no
    // limit): a number that would reach further is drawn narrower (horizontal scale
    // only, so the digits keep their height). The digit layout itself does not change.
    void setRightLimit(float points);

    eng::Sprite* digit(int slot) const { return (slot >= 0 && slot < kSlots) ? m_digits[slot] : nullptr; }
    int number() const { return m_number; }

    // The ten digit sprites (children of the widget).
    eng::Sprite* m_digits[kSlots] = {};
    // The strip picture's size, from the first digit sprite.
    float pictureWidth = 0, pictureHeight = 0;
    // Digit cell size: picture width / 10 and picture height after set-up; callers may
    // overwrite both, every later layout uses them.
    int cellWidth = 0, cellHeight = 0;

private:
    void fitRightLimit(int digits);

    int m_number = 0;
    float m_rightLimit = 0;
};
