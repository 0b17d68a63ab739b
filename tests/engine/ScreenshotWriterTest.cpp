// Screenshots are written whole or not at all, and a failure is reported as one.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <SDL.h>
#include <SDL_image.h>

#include "EngbTestUtil.h"
#include "engine/render/PngWriter.h"

namespace fs = std::filesystem;

namespace {

// Checks the PNG writer from outside: a solid picture held by Surface goes through
// eng::writePngFile, and the tests then look at the return value, the error text and what is left
// on disk. The good case loads the file back, while the failing ones use paths that cannot take a
// picture and a small tmpfs filled until writes fail. Leftover files show up through the entry
// counts from filesIn.
struct Surface {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_RGBA32);
    Surface() { SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 90, 255)); }
    ~Surface() { SDL_FreeSurface(s); }
};

// Counts direct entries only, folders included, so a lone empty folder gives 1.
int filesIn(const std::string& dir) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++n;
    }
    return n;
}

TEST(ScreenshotWriter, WritesAWholePictureAndLeavesNothingElse) {
    engtest::ScratchDir dir;
    Surface pic;
    std::string why;
    const std::string p = dir.file("shot.png");
    ASSERT_TRUE(eng::writePngFile(pic.s, p, why)) << why;
    ASSERT_TRUE(eng::writePngFile(pic.s, p, why)) << why; // over an older one
    SDL_Surface* back = IMG_Load(p.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 320);
    EXPECT_EQ(back->h, 180);
    SDL_FreeSurface(back);
    EXPECT_EQ(filesIn(dir.path()), 1); // no temporary file left
}

TEST(ScreenshotWriter, FailuresAreReported) {
    engtest::ScratchDir dir;
    Surface pic;
    fs::create_directories(dir.file("afolder"));
    struct Case { std::string path; const char* what; };
    for (const Case& c : {Case{"/dev/full", "a device with no room"},
                          Case{dir.file("missing/shot.png"), "a missing folder"},
                          Case{dir.file("afolder"), "a folder in the way"}}) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(eng::writePngFile(pic.s, c.path, why));
        EXPECT_FALSE(why.empty());
    }
    // A writer that renamed a finished temporary file over the path would leave a regular file
    // here, so the device node itself is checked.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)); // written in place, never replaced
    // The one entry is afolder: the missing folder was not created and no partial file stayed
    // behind.
    EXPECT_EQ(filesIn(dir.path()), 1);
}

TEST(ScreenshotWriter, AFullDiskKeepsTheOldPictureAndLeavesNoPart) {
    engtest::ScratchDir dir;
    const std::string disk = dir.file("disk");
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    Surface pic;
    std::string why;
    const std::string p = disk + "/shot.png";
    ASSERT_TRUE(eng::writePngFile(pic.s, p, why)) << why;
    const std::string before = engtest::readFile(p);
    {
        // Most of the rest taken: room for less than another picture.
        std::FILE* f = std::fopen((disk + "/filler").c_str(), "wb");
        std::string block(4096, 'x');
        // Flushing after each block makes a full disk show up inside the loop, not only at fclose.
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {}
        std::fclose(f);
    }
    EXPECT_FALSE(eng::writePngFile(pic.s, p, why));
    EXPECT_EQ(engtest::readFile(p), before);
    EXPECT_EQ(filesIn(disk), 2); // the old picture and the filler only
    ::umount2(disk.c_str(), MNT_DETACH);
}

} // namespace
