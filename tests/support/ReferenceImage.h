#pragma once
// Compares a rendered frame with a committed reference picture (the pictures in docs/ are
// the references). A frame matches when at most `maxFraction` of its pixels differ from the
// reference by more than `channel` in any of R, G, B, A: small enough to catch a moved or
// missing element, loose enough for rounding that differs between builds.
//
// On a mismatch the frame, the reference and a difference picture (differing pixels in red
// over a dimmed reference) are written to <build>/reference-diffs/<name>-{actual,expected,diff}.png.
// With SKYFRONT_REFRESH_REFERENCES=1 the frame is written over the reference instead and the
// check passes: scripts/refresh-references runs the suites that way, then once more to check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

namespace testsupport {

struct ReferenceTolerance {
    int channel = 8;            // a pixel differs when a channel is off by more than this
    double maxFraction = 0.0002; // share of pixels allowed to differ (0.02 %: 184 of 1280 x 720)
    int shift = 0;              // a pixel also matches a reference pixel this many pixels away
                                // (edges and texel boundaries that fall a pixel apart)
};

inline bool refreshingReferences() {
    const char* v = std::getenv("SKYFRONT_REFRESH_REFERENCES");
    return v && *v && std::string(v) != "0";
}

inline std::filesystem::path referenceDiffDir() {
    return std::filesystem::path(SKYFRONT_BINARY_DIR) / "reference-diffs";
}

namespace detail {
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

inline Surface rgba(SDL_Surface* s) {
    if (!s) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
}
inline const uint32_t* row(const SDL_Surface* s, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
}
inline int channelDiff(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int k = 0; k < 32; k += 8) {
        const int d = static_cast<int>((a >> k) & 255) - static_cast<int>((b >> k) & 255);
        worst = std::max(worst, d < 0 ? -d : d);
    }
    return worst;
}
} // namespace detail

// Compares two frames (any SDL surfaces) within `tol`; on a mismatch writes
// <name>-{actual,expected,diff}.png to referenceDiffDir(). `hint` ends the failure message.
inline ::testing::AssertionResult compareFrames(SDL_Surface* actualFrame, SDL_Surface* expectedFrame,
                                                const std::string& name, ReferenceTolerance tol = {},
                                                const std::string& hint = {}) {
    namespace fs = std::filesystem;
    detail::Surface actual = detail::rgba(actualFrame), expected = detail::rgba(expectedFrame);
    if (!actual || !expected) return ::testing::AssertionFailure() << name << ": a frame cannot be read: " << SDL_GetError();
    const fs::path out = referenceDiffDir();
    fs::create_directories(out);
    auto save = [&](SDL_Surface* s, const char* what) {
        IMG_SavePNG(s, (out / (name + "-" + what + ".png")).string().c_str());
    };
    if (expected->w != actual->w || expected->h != actual->h) {
        save(actual.get(), "actual");
        return ::testing::AssertionFailure() << name << ": the frame is " << actual->w << "x" << actual->h
                                             << ", the reference " << expected->w << "x" << expected->h << hint;
    }
    const int w = actual->w, h = actual->h;
    detail::Surface diff(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    long differing = 0;
    int worst = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* a = detail::row(actual.get(), y);
        const uint32_t* e = detail::row(expected.get(), y);
        auto* d = const_cast<uint32_t*>(detail::row(diff.get(), y));
        for (int x = 0; x < w; ++x) {
            int dc = detail::channelDiff(a[x], e[x]);
            for (int dy = -tol.shift; dy <= tol.shift && dc > tol.channel; ++dy)
                for (int dx = -tol.shift; dx <= tol.shift && dc > tol.channel; ++dx)
                    if (y + dy >= 0 && y + dy < h && x + dx >= 0 && x + dx < w)
                        dc = std::min(dc, detail::channelDiff(a[x], detail::row(expected.get(), y + dy)[x + dx]));
            worst = std::max(worst, dc);
            if (dc > tol.channel) {
                ++differing;
                d[x] = 0xFF0000FFu; // opaque red
            } else {
                d[x] = 0xFF000000u | ((e[x] >> 2) & 0x003F3F3Fu); // the reference, dimmed
            }
        }
    }
    const long allowed = static_cast<long>(tol.maxFraction * static_cast<double>(w) * static_cast<double>(h));
    if (differing <= allowed) return ::testing::AssertionSuccess();
    save(actual.get(), "actual");
    save(expected.get(), "expected");
    save(diff.get(), "diff");
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ by more than " << tol.channel
                                         << " (at most " << allowed << " may; largest difference " << worst
                                         << "); actual, expected and diff pictures are in " << out << hint;
}

// Compares `frame` with the PNG at `referencePath` (or rewrites it, when refreshing).
inline ::testing::AssertionResult matchesReference(SDL_Surface* frame, const std::filesystem::path& referencePath,
                                                   const std::string& name, ReferenceTolerance tol = {}) {
    namespace fs = std::filesystem;
    if (refreshingReferences()) {
        detail::Surface actual = detail::rgba(frame);
        fs::create_directories(referencePath.parent_path());
        if (!actual || IMG_SavePNG(actual.get(), referencePath.string().c_str()) != 0)
            return ::testing::AssertionFailure() << "cannot write " << referencePath << ": " << IMG_GetError();
        return ::testing::AssertionSuccess();
    }
    detail::Surface expected(IMG_Load(referencePath.string().c_str()));
    if (!expected) {
        fs::create_directories(referenceDiffDir());
        IMG_SavePNG(frame, (referenceDiffDir() / (name + "-actual.png")).string().c_str());
        return ::testing::AssertionFailure() << name << ": no reference picture " << referencePath
                                             << " (scripts/refresh-references makes it); the frame is in "
                                             << referenceDiffDir();
    }
    return compareFrames(frame, expected.get(), name, tol, "; after an intended change run scripts/refresh-references");
}

// The same against docs/<folder>/<name>.png of the source tree.
inline ::testing::AssertionResult matchesDocsPicture(SDL_Surface* frame, const std::string& folder,
                                                     const std::string& name, ReferenceTolerance tol = {}) {
    const std::filesystem::path ref = std::filesystem::path(SKYFRONT_SOURCE_DIR) / "docs" / folder / (name + ".png");
    return matchesReference(frame, ref, name, tol);
}

} // namespace testsupport
