// SHA-256 against the standard's test vectors, whole and fed in uneven pieces (the
// padding crosses a block boundary at 56 bytes).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Sha256.h"

// Hashes each text twice, in one call and through a fresh object fed piece by piece, and holds
// both to the same digest.
TEST(Sha256, StandardVectorsWholeAndInPieces) {
    const struct {
        std::string text;
        const char* want;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::Sha256::hex(c.text), c.want) << c.text.size() << " bytes";
        eng::Sha256 pieces;
        // Steps run 1, 4, 13, 40, 24 and stay within 1 to 97, so the loop always advances. substr
        // cuts the last piece short: 56 bytes go in as 1, 4, 13 and 38. Empty text gets no update
        // at all.
        for (std::size_t at = 0, step = 1; at < c.text.size(); at += step, step = step * 3 % 97 + 1)
            pieces.update(std::string_view(c.text).substr(at, step));
        EXPECT_EQ(pieces.hexDigest(), c.want) << c.text.size() << " bytes in pieces";
    }
}
