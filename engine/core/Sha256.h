#pragma once
// SHA-256 (FIPS 180-4), fed piece by piece. Used where a file must show that it was not
// edited (a recording's digest line); it proves integrity, not who wrote the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class Sha256 {
public:
    Sha256();
    void update(std::string_view bytes);
    // The digest as 64 lower-case hex digits; ends the computation.
    std::string hexDigest();
    static std::string hex(std::string_view bytes) {
        Sha256 h;
        h.update(bytes);
        return h.hexDigest();
    }

private:
    void block(const unsigned char* p);
    std::uint32_t state_[8];
    unsigned char buffer_[64];
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0; // bytes
};

} // namespace eng
