/*
 * Reads a picture's format and size from its raw bytes and decides whether decoding may go ahead.
 * The leading signature selects a branch; PNG and JPEG have their own helpers, which also look for
 * the closing bytes, while the other formats are read in place. All recognised formats then meet
 * the same size limits, and a refusal leaves its reason in `why`.
 */
#include "engine/assets/PictureCheck.h"

#include <cstring>

namespace eng {

namespace {

unsigned be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }
unsigned long be32(const unsigned char* p) {
    return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
           (static_cast<unsigned long>(p[2]) << 8) | p[3];
}
unsigned le16(const unsigned char* p) { return p[0] | (unsigned(p[1]) << 8); }
// Going through int keeps the sign where long is 64 bits: FF FF FF FF gives -1, not 4294967295.
long le32s(const unsigned char* p) {
    return static_cast<long>(static_cast<int>(p[0] | (unsigned(p[1]) << 8) | (unsigned(p[2]) << 16) |
                                              (unsigned(p[3]) << 24)));
}
unsigned long le24(const unsigned char* p) { return p[0] | (unsigned(p[1]) << 8) | (static_cast<unsigned long>(p[2]) << 16); }

bool png(const unsigned char* b, std::size_t n, PictureInfo& info, std::string& why) {
    info.format = "PNG";
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4.
    if (n < 33 || std::memcmp(b + 12, "IHDR", 4) != 0) {
        why = "PNG header cut short";
        return false;
    }
    unsigned long w = be32(b + 16), h = be32(b + 20);
    // Clamped so that a huge unsigned side stays positive as an int and is still refused by the
    // size limit.
    info.width = w > 0x7fffffffUL ? 0x7fffffff : static_cast<int>(w);
    info.height = h > 0x7fffffffUL ? 0x7fffffff : static_cast<int>(h);
    // IEND carries no data, so its length, type and checksum are the same in every PNG.
    static const unsigned char iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    if (n < 45 || std::memcmp(b + n - 12, iend, 12) != 0) {
        why = "truncated PNG (no closing IEND chunk)";
        return false;
    }
    return true;
}

bool jpeg(const unsigned char* b, std::size_t n, PictureInfo& info, std::string& why) {
    info.format = "JPEG";
    // Walk the markers up to the frame header (SOF0..SOF15 but DHT, JPG and DAC).
    std::size_t i = 2;
    bool found = false;
    while (i + 4 <= n) {
        if (b[i] != 0xFF) break;
        const unsigned char m = b[i + 1];
        if (m == 0xFF) {
            ++i; // fill byte
            continue;
        }
        // These markers stand alone with no length field, so only their two bytes are skipped.
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2;
            continue;
        }
        const unsigned len = be16(b + i + 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (len < 2) break;
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (i + 9 > n) break;
            // After the marker, length and a precision byte comes the height, then the width.
            info.height = static_cast<int>(be16(b + i + 5));
            info.width = static_cast<int>(be16(b + i + 7));
            found = true;
            break;
        }
        // A segment at 2 with length 16 puts the next marker at 2 + 2 + 16 = 20.
        i += 2 + len;
    }
    if (!found) {
        why = "JPEG without a readable frame header";
        return false;
    }
    // The end marker, allowing for padding some writers leave after it.
    std::size_t end = n;
    while (end > 2 && (b[end - 1] == 0x00 || b[end - 1] == 0xFF) && !(b[end - 2] == 0xFF && b[end - 1] == 0xD9)) --end;
    if (end < 4 || b[end - 2] != 0xFF || b[end - 1] != 0xD9) {
        why = "truncated JPEG (no end marker)";
        return false;
    }
    return true;
}

} // namespace

bool checkPicture(const unsigned char* b, std::size_t n, PictureInfo& info, std::string& why) {
    info = {};
    bool ok;
    // Each branch's minimum length covers the furthest byte it reads: WebP reads up to b[29],
    // hence 30.
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) {
        ok = png(b, n, info, why);
    } else if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        ok = jpeg(b, n, info, why);
    } else if (n >= 10 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) {
        info = {"GIF", static_cast<int>(le16(b + 6)), static_cast<int>(le16(b + 8))};
        ok = true;
    } else if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
        long w = le32s(b + 18), h = le32s(b + 22);
        // A negative BMP height means rows stored top down, so its magnitude is used: -600 gives
        // 599 + 1 = 600. A negative width becomes a value the size limit refuses.
        info = {"BMP", w < 0 ? 0x7fffffff : static_cast<int>(w), h < 0 ? static_cast<int>(-(h + 1)) + 1 : static_cast<int>(h)};
        ok = true;
    } else if (n >= 30 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) {
        info.format = "WebP";
        ok = true;
        if (std::memcmp(b + 12, "VP8X", 4) == 0) {
            // The extended form stores each side less one, in 24 bits.
            info.width = static_cast<int>(le24(b + 24) + 1);
            info.height = static_cast<int>(le24(b + 27) + 1);
        } else if (std::memcmp(b + 12, "VP8L", 4) == 0) {
            // Lossless WebP packs both sides, less one, into 14 bits each: 802915 is 99 + (49 <<
            // 14), so 100 x 50.
            const unsigned long bits = static_cast<unsigned long>(le32s(b + 21)) & 0xffffffffUL;
            info.width = static_cast<int>((bits & 0x3FFF) + 1);
            info.height = static_cast<int>(((bits >> 14) & 0x3FFF) + 1);
        } else if (std::memcmp(b + 12, "VP8 ", 4) == 0) {
            // The top two bits of each field are a scaling hint, not part of the size.
            info.width = static_cast<int>(le16(b + 26) & 0x3FFF);
            info.height = static_cast<int>(le16(b + 28) & 0x3FFF);
        } else {
            why = "WebP of an unknown kind";
            ok = false;
        }
    } else {
        // Formats whose size cannot be read before decoding are not decoded.
        why = "not a PNG, JPEG, GIF, BMP or WebP picture";
        return false;
    }
    // A damaged file whose size is known goes on, so being oversized replaces the damage as the
    // reason given; otherwise the helper's own reason stands.
    if (!ok && (info.width == 0 || info.height == 0)) return false;
    if (info.width > kMaxPictureSide || info.height > kMaxPictureSide) {
        why = std::string(info.format) + " of " + std::to_string(info.width) + " x " + std::to_string(info.height) +
              " pixels, more than the " + std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide) +
              " allowed";
        return false;
    }
    if (!ok) return false;
    if (info.width <= 0 || info.height <= 0) {
        why = std::string(info.format) + " of no size";
        return false;
    }
    return true;
}

} // namespace eng
