#pragma once
// Looks at a picture file's bytes before it is decoded: its size as the header states it
// (PNG, JPEG, GIF, BMP, WebP), refused above kMaxPictureSide on either side so that a
// few bytes claiming a huge picture never make the decoder ask for gigabytes; and a PNG
// without its closing chunk or a JPEG without its end marker, which would decode to a
// partly grey picture without a word. The largest picture the game uses is 1280 x 1750.
#include <cstddef>
#include <string>

namespace eng {

inline constexpr int kMaxPictureSide = 4096;

struct PictureInfo {
    const char* format = "";
    int width = 0, height = 0;
};

// True when the picture may be decoded; otherwise `why` says what is wrong with it.
bool checkPicture(const unsigned char* bytes, std::size_t n, PictureInfo& info, std::string& why);

} // namespace eng
