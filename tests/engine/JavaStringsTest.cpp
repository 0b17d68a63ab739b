// Java's UTF-16 strings become real UTF-8 (not JNI's modified UTF-8).
#include <string>

#include <gtest/gtest.h>

#include "engine/host/JavaStrings.h"

// Runs UTF-16 samples through utf8FromUtf16 and compares the bytes, covering each encoded length,
// an embedded NUL and broken surrogate pairs.
TEST(JavaStrings, Utf16BecomesRealUtf8) {
    struct Case { std::u16string in; std::string out; const char* what; };
    const Case cases[] = {
        {u"shot.png", "shot.png", "ASCII"},
        {u"t\u00e9st\U0001F600.png", "t\xC3\xA9st\xF0\x9F\x98\x80.png", "two-byte and four-byte characters"},
        {u"\u20AC", "\xE2\x82\xAC", "three bytes"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3), "NUL is one byte"},
        {u"x\xD83D", "x\xEF\xBF\xBD", "a high surrogate at the end"},
        {u"\xDE00y", "\xEF\xBF\xBDy", "a low surrogate alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The length is passed separately, so the NUL inside a string does not end it.
        EXPECT_EQ(eng::utf8FromUtf16(c.in.data(), c.in.size()), c.out);
    }
}
