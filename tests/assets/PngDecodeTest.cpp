// The fast PNG path must give exactly SDL2_image's pixels for every picture the game
// ships (all five row filters occur in the sheets), and give up, never guess, on files
// it does not take or that are damaged, so the general decoder reports them.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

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

TEST(PngDecodeTest, EveryShippedPngGivesSdlImagesPixels) {
    IMG_Init(IMG_INIT_PNG);
    int taken = 0;
    for (const auto& e : fs::recursive_directory_iterator(SKYFRONT_SOURCE_DIR "/assets")) {
        if (e.path().extension() != ".png") continue;
        SCOPED_TRACE(e.path().string());
        const std::vector<unsigned char> bytes = fileBytes(e.path());
        SDL_Surface* fast = eng::decodePngFast(bytes.data(), bytes.size());
        if (!fast) continue; // a kind it leaves to SDL2_image
        ++taken;
        SDL_Surface* loaded = IMG_Load(e.path().c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* ref = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        EXPECT_EQ(fast->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
        EXPECT_EQ(firstDifferentRow(fast, ref), -1);
        SDL_FreeSurface(ref);
        SDL_FreeSurface(loaded);
        SDL_FreeSurface(fast);
    }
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

} // namespace
