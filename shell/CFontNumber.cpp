#include "shell/CFontNumber.h"

#include "engine/core/Log.h"

namespace {

// Decimal digits of a non-negative value (0 has none).
int decimalDigits(int value) {
    int n = 0;
    for (int v = value; v > 0; v /= 10) ++n;
    return n;
}

} // namespace

CFontNumber* CFontNumber::FontNumber(const char* file) {
    auto* f = new CFontNumber();
    if (!f->InitAttribute(file)) {
        f->release();
        return nullptr;
    }
    return f;
}

CFontNumber* CFontNumber::addCoinCounter(eng::Node* parent, const char* screen, eng::Vec2 pos, int z, int value) {
    CFontNumber* font = FontNumber("WinOrLoseLayer/shuzi.png");
    if (!font) {
        // The picture's own line said it; this only says what is left out.
        eng::logf(eng::LogLevel::Debug, "%s: coin counter picture missing; the counter is left out", screen);
        return nullptr;
    }
    font->cellWidth = 21;
    font->cellHeight = 26;
    font->setAnchorPoint(eng::Vec2(0.5f, 0));
    font->setPosition(pos);
    font->SetNumber(value);
    parent->addChild(font, z);
    font->release(); // the parent holds it now
    return font;
}

bool CFontNumber::InitAttribute(const char* file) {
    // A zero-size widget: its anchor then moves nothing and the digits are placed
    // purely by SetNumber.
    setContentSize(eng::Size(0, 0));
    for (int i = 0; i < kSlots; ++i) {
        eng::Sprite* s = eng::Sprite::create(file ? file : "");
        if (!s) {
            // The texture cache has reported the picture once; no second line per counter.
            eng::logf(eng::LogLevel::Debug, "CFontNumber: cannot load digit strip %s", file ? file : "(null)");
            for (int j = 0; j < i; ++j) {
                removeChild(m_digits[j]);
                m_digits[j] = nullptr;
            }
            return false;
        }
        s->setAnchorPoint(eng::Vec2(0, 0));
        m_digits[i] = s;
        addChild(s);
    }
    const eng::Size size = m_digits[0]->getContentSize();
    pictureWidth = size.width;
    pictureHeight = size.height;
    cellWidth = static_cast<int>(pictureWidth / 10);
    cellHeight = static_cast<int>(pictureHeight);
    SetNumber(0);
    return true;
}

void CFontNumber::SetOnceNumber(int digit, int slot) {
    if (slot < 0 || slot >= kSlots || !m_digits[slot]) return;
    int d = digit % 10;
    // The remainder keeps the sign of its operand, so -7 gives -7 and is shown as 7.
    if (d < 0) d = -d;
    eng::Sprite* s = m_digits[slot];
    s->setTextureRect(eng::Rect(static_cast<float>(d * cellWidth), 0.0f, static_cast<float>(cellWidth),
                                static_cast<float>(cellHeight)));
    s->setVisible(true);
}

void CFontNumber::SetNumber(int value) {
    if (!m_digits[0]) return;
    if (value < 0) value = 0;
    m_number = value;
    const int n = decimalDigits(value);
    for (eng::Sprite* s : m_digits) s->setVisible(false);
    fitRightLimit(n);
    if (n == 0) {
        m_digits[0]->setVisible(true);
        m_digits[0]->setPosition(0, 0);
        SetOnceNumber(0, 0);
        return;
    }
    const int half = (n * cellWidth) / 2;
    for (int j = 0; j < n && j < kSlots; ++j) {
        SetOnceNumber(value % 10, j);
        m_digits[j]->setPosition(static_cast<float>(half - j * cellWidth), 0.0f);
        value /= 10;
    }
}

void CFontNumber::setRightLimit(float points) {
    m_rightLimit = points > 0 ? points : 0;
    if (m_rightLimit <= 0) setScaleX(1.0f);
    fitRightLimit(decimalDigits(m_number));
}

void CFontNumber::fitRightLimit(int digits) {
    if (m_rightLimit <= 0) return; // the caller's own scale stands
    // The units cell ends one cell right of half (0 is drawn in slot 0 at x 0).
    const float right = static_cast<float>(digits == 0 ? cellWidth : (digits * cellWidth) / 2 + cellWidth);
    setScaleX(right > m_rightLimit ? m_rightLimit / right : 1.0f);
}
