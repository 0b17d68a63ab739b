/*
 * Turns UTF-16 code units into UTF-8 by joining surrogate pairs into code points and encoding each
 * one in one to four bytes. The Java entry point only copies the units out and hands them to the
 * same converter.
 */
#include "engine/host/JavaStrings.h"

#include <vector>

namespace eng {

namespace {

// The lead byte carries the top bits and each following byte six more: U+20AC gives E2 82 AC.
void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

std::string utf8FromUtf16(const char16_t* units, std::size_t n) {
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (isHigh(u) && i + 1 < n && isLow(units[i + 1])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            append(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (isHigh(u) || isLow(u)) {
            // Only this unit is consumed, so a valid pair right after a stray high half is still
            // joined.
            append(out, 0xFFFD);
        } else {
            append(out, u);
        }
    }
    return out;
}

#ifndef SKYFRONT_NO_JNI
std::string utf8FromJava(JNIEnv* env, jstring s) {
    if (!env || !s) return {};
    const jsize n = env->GetStringLength(s);
    std::vector<jchar> units(static_cast<std::size_t>(n));
    if (n > 0) env->GetStringRegion(s, 0, n, units.data());
    // A pending exception would upset later JNI calls, so it is cleared and the result is empty.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    static_assert(sizeof(jchar) == sizeof(char16_t));
    return utf8FromUtf16(reinterpret_cast<const char16_t*>(units.data()), units.size());
}
#endif

} // namespace eng
