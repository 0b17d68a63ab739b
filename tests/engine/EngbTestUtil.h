#pragma once
// Helpers for the asset, render, store and audio tests: scratch folders, a generated
// test picture and log inspection.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Geometry.h"
#include "engine/core/Log.h"

namespace engtest {

// A fresh folder under the system temp directory, removed at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "skyfront-engb-XXXXXX").string();
        char* p = ::mkdtemp(tmpl.data());
        path_ = p ? p : "";
    }
    ~ScratchDir() {
        std::error_code ec;
        // Undo any permission changes a test made so the folder can go.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
private:
    std::string path_;
};

inline std::string fixture(const std::string& name) {
    return std::string(SKYFRONT_SOURCE_DIR) + "/tests/fixtures/engine/" + name;
}

inline void copyFile(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines of the log history containing `needle`.
inline int logLinesWith(const std::string& needle) {
    int n = 0;
    for (const std::string& l : eng::logHistory())
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

inline void fill(SDL_Surface* s, int x, int y, int w, int h, eng::Color4B c) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
}

inline constexpr eng::Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kOpaqueWhite{255, 255, 255, 255};

// The 64 x 32 test sheet of the plist fixtures:
//  - at (0,16), 8 x 4 upright: top-left quarter red, top-right green, bottom-left blue,
//    bottom-right white;
//  - at (16,0), the same picture stored turned 90 degrees clockwise (4 x 8 pixels).
//  - at (32,0), 16 x 16 plain white.
// Everything else is transparent.
inline SDL_Surface* makeSheetSurface() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    fill(s, 0, 16, 4, 2, kRed);
    fill(s, 4, 16, 4, 2, kGreen);
    fill(s, 0, 18, 4, 2, kBlue);
    fill(s, 4, 18, 4, 2, kOpaqueWhite);
    // Turned clockwise: the picture's left column becomes the stored top row.
    fill(s, 16, 0, 2, 4, kBlue);
    fill(s, 18, 0, 2, 4, kRed);
    fill(s, 16, 4, 2, 4, kOpaqueWhite);
    fill(s, 18, 4, 2, 4, kGreen);
    fill(s, 32, 0, 16, 16, kOpaqueWhite);
    return s;
}

inline bool writeSheetPng(const std::string& path) {
    SDL_Surface* s = makeSheetSurface();
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

} // namespace engtest
