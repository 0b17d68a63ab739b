// Pictures are measured before they are decoded: a file of a few bytes that claims a huge
// picture is refused with one line naming it, and a truncated PNG or JPEG is named.
#include <string>

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>

#include "EngbTestUtil.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/PictureCheck.h"
#include "engine/assets/TextureCache.h"
#include "engine/core/Ref.h"

namespace {

// Builds tiny picture files in memory whose headers claim chosen sizes, then checks that
// checkPicture reads the size and refuses what is too large, cut short or of an unknown kind. The
// byte helpers write numbers in the order each format wants, and the two builders assemble PNG and
// JPEG headers from them. The second test writes such files to a scratch folder and loads them
// through the shared TextureCache, so it must put the asset root back afterwards.
std::string be32(unsigned v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string le16(unsigned v) { return {char(v), char(v >> 8)}; }
std::string le32(unsigned v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
const std::string kIend("\0\0\0\0IEND\xAE\x42\x60\x82", 12);

// A PNG header claiming w x h, one empty data chunk and the closing chunk.
std::string pngClaiming(unsigned w, unsigned h, bool closed = true) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // The header chunk's 13 bytes are two 4-byte sizes and five more. The checksums are written as
    // zero, so the accepted cases also show that checkPicture does not verify them.
    s += be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
    s += be32(0) + "IDAT" + be32(0);
    if (closed) s += kIend;
    return s;
}
// A JPEG start, a frame header claiming w x h, and the end marker.
std::string jpegClaiming(unsigned w, unsigned h, bool closed = true) {
    std::string s("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x0B\x08", 13);
    // A JPEG frame header stores the height before the width, the reverse of PNG.
    s += {char(h >> 8), char(h), char(w >> 8), char(w)};
    s += std::string("\x01\x01\x11\x00", 4);
    if (closed) s += "\xFF\xD9";
    return s;
}

TEST(PictureCheck, HeadersAreMeasuredAndHugeOrTruncatedPicturesRefused) {
    struct Case { std::string bytes; bool ok; int w, h; const char* why; };
    // Either side above 4096 is enough for refusal, as 4097 x 1 shows. A PNG width of 0xFFFFFFFF
    // is reported as 0x7fffffff to fit an int. The 20-byte PNG ends after the width, so neither
    // side is reported. The BMP height 0xFFFF0000 is -65536 as a signed number, which marks a
    // top-down picture and is reported as 65536. WebP stores each side less one, so 0xFFFF means
    // 65536.
    const Case cases[] = {
        {pngClaiming(30000, 30000), false, 30000, 30000, "PNG of 30000 x 30000 pixels, more than the 4096 x 4096"},
        {pngClaiming(4096, 4096), true, 4096, 4096, ""},
        {pngClaiming(4097, 1), false, 4097, 1, "more than the 4096 x 4096"},
        {pngClaiming(0xFFFFFFFFu, 2), false, 0x7fffffff, 2, "more than"},
        {pngClaiming(64, 64, false), false, 64, 64, "truncated PNG (no closing IEND chunk)"},
        {pngClaiming(64, 64).substr(0, 20), false, 0, 0, "PNG header cut short"},
        {jpegClaiming(65500, 65500), false, 65500, 65500, "JPEG of 65500 x 65500 pixels"},
        {jpegClaiming(1280, 720), true, 1280, 720, ""},
        {jpegClaiming(1280, 720, false), false, 1280, 720, "truncated JPEG (no end marker)"},
        {jpegClaiming(1280, 720) + std::string(16, '\0'), true, 1280, 720, ""},
        {"GIF89a" + le16(60000) + le16(2) + "xxxx", false, 60000, 2, "GIF of 60000 x 2"},
        {"BM" + std::string(16, '\0') + le32(2) + le32(0xFFFF0000u) + "xx", false, 2, 65536, "BMP of 2 x 65536"},
        {"RIFF" + le32(30) + "WEBPVP8X" + le32(10) + std::string(4, '\0') + std::string("\xFF\xFF\x00\x01\x00\x00", 6) + "xx",
         false, 65536, 2, "WebP of 65536 x 2"},
        {"P6\n1 1\n255\nxxx", false, 0, 0, "not a PNG, JPEG, GIF, BMP or WebP"},
        {"", false, 0, 0, "not a PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        eng::PictureInfo info;
        std::string why;
        EXPECT_EQ(eng::checkPicture(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), info, why),
                  c.ok);
        // The size is filled in for refused pictures too, as long as the header could be read.
        EXPECT_EQ(info.width, c.w);
        EXPECT_EQ(info.height, c.h);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(PictureCheck, TheCacheRefusesWithOneLineNamingTheFileAndLoadsTheLargestAllowed) {
    engtest::ScratchDir dir;
    eng::setLogQuiet(true);
    // FileUtils is shared by the whole process, so the old root is kept for restoring at the end.
    const std::string oldRoot = eng::FileUtils::instance().assetRoot();
    eng::FileUtils::instance().setAssetRoot(dir.path());
    engtest::writeFile(dir.file("huge.png"), pngClaiming(30000, 30000));
    engtest::writeFile(dir.file("huge.jpg"), jpegClaiming(65500, 65500));
    // Exactly 4096 wide, the largest side that is still accepted.
    SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, 4096, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_EQ(IMG_SavePNG(wide, dir.file("wide.png").c_str()), 0);
    SDL_FreeSurface(wide);
    // Clears the history so that the counts below cover only the loads in this test.
    eng::clearLogHistory();
    auto& cache = eng::TextureCache::instance();
    // The second round must add no log lines: a refused file is reported once, not at every
    // request.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(cache.addImage("huge.png"), nullptr);
        EXPECT_EQ(cache.addImage("huge.jpg"), nullptr);
    }
    EXPECT_EQ(eng::logWarningCount(), 2);
    EXPECT_EQ(engtest::logLinesWith("huge.png (refused: PNG of 30000 x 30000 pixels"), 1);
    EXPECT_EQ(engtest::logLinesWith("huge.jpg (refused: JPEG of 65500 x 65500 pixels"), 1);
    eng::Texture2D* t = cache.addImage("wide.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelsWide(), 4096);
    // Empties the shared cache and drains the pool, so wide.png does not live on into later tests.
    cache.removeAll();
    eng::AutoreleasePool::instance().drain();
    eng::FileUtils::instance().setAssetRoot(oldRoot);
}

} // namespace
