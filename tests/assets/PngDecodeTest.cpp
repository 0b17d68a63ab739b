// The fast PNG and JPEG paths must give exactly SDL2_image's pixels for every picture the
// game ships (all five row filters occur in the sheets), and give up, never guess, on
// files they do not take or that are damaged, so the general decoder reports them.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/assets/JpegDecode.h"
#include "engine/assets/PngDecode.h"

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> fileBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Mismatching rows, or -1 when both pictures hold the same RGBA pixels.
int firstDifferentRow(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) return 0;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<char*>(a->pixels) + y * a->pitch, static_cast<char*>(b->pixels) + y * b->pitch,
                        static_cast<std::size_t>(a->w) * 4) != 0)
            return y;
    return -1;
}

// Decodes every shipped picture with the extension `ext` through `fast` and compares it
// with SDL2_image's; the number the fast path took.
int takenLikeSdlImage(const char* ext, SDL_Surface* (*fast)(const unsigned char*, std::size_t)) {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    int taken = 0;
    for (const auto& e : fs::recursive_directory_iterator(SKYFRONT_SOURCE_DIR "/assets")) {
        if (e.path().extension() != ext) continue;
        SCOPED_TRACE(e.path().string());
        const std::vector<unsigned char> bytes = fileBytes(e.path());
        SDL_Surface* mine = fast(bytes.data(), bytes.size());
        if (!mine) continue; // a kind it leaves to SDL2_image
        ++taken;
        SDL_Surface* loaded = IMG_Load(e.path().c_str());
        EXPECT_NE(loaded, nullptr);
        SDL_Surface* ref = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        EXPECT_EQ(mine->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
        if (ref) {
            EXPECT_EQ(firstDifferentRow(mine, ref), -1);
        }
        SDL_FreeSurface(ref);
        SDL_FreeSurface(loaded);
        SDL_FreeSurface(mine);
    }
    return taken;
}

TEST(PngDecodeTest, EveryShippedPngGivesSdlImagesPixels) {
    const int taken = takenLikeSdlImage(".png", eng::decodePngFast);
    // The big sheets are all 8-bit RGBA: the fast path must take them.
    EXPECT_GT(taken, 20);
    const std::vector<unsigned char> sheet = fileBytes(SKYFRONT_SOURCE_DIR "/assets/txes.png");
    SDL_Surface* s = eng::decodePngFast(sheet.data(), sheet.size());
    EXPECT_NE(s, nullptr);
    SDL_FreeSurface(s);
}

TEST(PngDecodeTest, DamagedOrForeignFilesAreLeftToTheGeneralDecoder) {
    const std::vector<unsigned char> good = fileBytes(SKYFRONT_SOURCE_DIR "/assets/zd/pzd.png");
    ASSERT_GT(good.size(), 100u);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"not a png", std::vector<unsigned char>(good.size(), 'x')});
    cases.push_back({"cut in the middle", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)});
    cases.push_back({"no end chunk", std::vector<unsigned char>(good.begin(), good.end() - 12)});
    auto flipped = good;
    flipped[good.size() / 2] ^= 0x5a; // compressed data no longer adds up
    cases.push_back({"damaged data", flipped});
    auto interlaced = good;
    interlaced[8 + 8 + 12] = 1; // IHDR interlace byte
    cases.push_back({"interlaced", interlaced});
    auto grey = good;
    grey[8 + 8 + 9] = 0; // IHDR colour type: grey
    cases.push_back({"grey", grey});
    auto huge = good;
    huge[8 + 8] = 0x7f; // IHDR width far beyond the data
    cases.push_back({"size beyond the data", huge});
    for (const Case& c : cases) {
        SDL_Surface* s = eng::decodePngFast(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(s, nullptr) << c.what;
        SDL_FreeSurface(s);
    }
    EXPECT_EQ(eng::decodePngFileFast(SKYFRONT_SOURCE_DIR "/assets/no-such-picture.png"), nullptr);
}

TEST(JpegDecodeTest, EveryShippedJpegGivesSdlImagesPixels) {
    // The game's pictures are all colour JPEGs: the two backgrounds of every stage at least.
    EXPECT_GE(takenLikeSdlImage(".jpg", eng::decodeJpegFast), 18);
}

TEST(JpegDecodeTest, DamagedFilesAreLeftToTheGeneralDecoder) {
    const std::vector<unsigned char> good = fileBytes(SKYFRONT_SOURCE_DIR "/assets/bj_11.jpg");
    ASSERT_GT(good.size(), 1000u);
    auto flipped = good;
    for (std::size_t i = good.size() / 2; i < good.size() / 2 + 64; ++i) flipped[i] = 0xFF; // markers amid the data
    const std::pair<const char*, std::vector<unsigned char>> cases[] = {
        {"empty", {}},
        {"not a jpeg", std::vector<unsigned char>(good.size(), 'x')},
        {"cut in the middle", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)},
        {"header only", std::vector<unsigned char>(good.begin(), good.begin() + 600)},
        {"damaged data", flipped},
    };
    for (const auto& [what, bytes] : cases) {
        SDL_Surface* s = eng::decodeJpegFast(bytes.data(), bytes.size());
        EXPECT_EQ(s, nullptr) << what;
        SDL_FreeSurface(s);
    }
}

} // namespace
