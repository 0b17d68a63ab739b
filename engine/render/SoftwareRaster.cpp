/*
 * Turns SDL surfaces into pictures and draw targets, and passes quads on to the pixel kernels.
 * drawQuad rejects what cannot draw, then calls the kernel in g_wide, or drawChecked when that
 * pointer is null. opaqueRows runs the rectangle path's geometry without writing a pixel, so its
 * tests have to agree with what drawQuad does. The two setters change globals that later calls
 * read.
 */
#include "engine/render/SoftwareRaster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <SDL.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Log.h"
#include "engine/render/SoftwareRasterWide.h"

namespace eng::raster {

bool g_rectanglePath = true;

#include "engine/render/SoftwareRasterKernels.inc"

namespace {

// The eight-pixel kernels when this processor has them (see setWideVectors).
WideDraw wideKernel() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init(); // this may run among the static constructors, before the library's own
    if (__builtin_cpu_supports("avx2")) return wideDraw();
#endif
    return nullptr;
}
// Null until this initialiser has run, so a quad drawn earlier during static construction takes
// drawChecked.
WideDraw g_wide = wideKernel();

} // namespace

// The caller owns the returned image; the surface stays the caller's and may be freed afterwards.
Image* Image::fromSurface(SDL_Surface* s) {
    if (!s) return nullptr;
    SDL_Surface* rgba = s;
    if (s->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba) return nullptr;
    }
    auto* img = new Image;
    img->w = rgba->w;
    img->h = rgba->h;
    img->texels.resize(static_cast<std::size_t>(img->w) * static_cast<std::size_t>(img->h));
    const bool lock = SDL_MUSTLOCK(rgba);
    if (lock) SDL_LockSurface(rgba);
    bool opaque = true;
    for (int y = 0; y < img->h; ++y) {
        // Source rows are stepped by pitch, in bytes, because they may be padded; the copy is
        // packed. With w = 3 and pitch 16, row 1 starts at byte 16 here but at texel 3 in the
        // copy.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) +
                                                            static_cast<std::ptrdiff_t>(y) * rgba->pitch);
        uint32_t* out = img->texels.data() + static_cast<std::ptrdiff_t>(y) * img->w;
        std::memcpy(out, row, static_cast<std::size_t>(img->w) * 4);
        // Scanning stops at the first texel whose alpha is below 255, while the row copies carry
        // on.
        for (int x = 0; x < img->w && opaque; ++x) opaque = (row[x] >> 24) == 255;
    }
    if (lock) SDL_UnlockSurface(rgba);
    if (rgba != s) SDL_FreeSurface(rgba);
    img->opaque = opaque;
    return img;
}

Image* Image::viewOf(SDL_Surface* s) {
    // The pitch must equal w * 4 because an Image has no stride: its texels are read as one packed
    // run.
    if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(s) || s->pitch != s->w * 4 || s->w <= 0 ||
        s->h <= 0)
        return fromSurface(s);
    const auto* px = static_cast<const uint32_t*>(s->pixels);
    const std::size_t n = static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h);
    auto* img = new Image;
    img->w = s->w;
    img->h = s->h;
    img->opaque = std::all_of(px, px + n, [](uint32_t p) { return (p >> 24) == 255; });
    img->shared = px;
    return img;
}

bool Target::drawsInto(uint32_t f) {
    return f == SDL_PIXELFORMAT_RGBA32 || f == SDL_PIXELFORMAT_XBGR8888 || f == SDL_PIXELFORMAT_BGRA32 ||
           f == SDL_PIXELFORMAT_XRGB8888;
}

Target Target::of(SDL_Surface* s) {
    Target t;
    // The null pixels of this default target are what drawQuad, opaqueRows and fillRect test for.
    if (!s || !drawsInto(s->format->format)) return t;
    t.bgra = s->format->format == SDL_PIXELFORMAT_BGRA32 || s->format->format == SDL_PIXELFORMAT_XRGB8888;
    t.pixels = static_cast<uint32_t*>(s->pixels);
    t.w = s->w;
    t.h = s->h;
    t.stride = s->pitch / 4;
    t.setClip(0, 0, t.w, t.h);
    return t;
}

// The far edges are clamped against the near ones, so a reversed clip becomes empty: with w = 100,
// x0 = 80 and x1 = 20 give [80, 80).
void Target::setClip(int x0, int y0, int x1, int y1) {
    clipX0 = std::clamp(x0, 0, w);
    clipY0 = std::clamp(y0, 0, h);
    clipX1 = std::clamp(x1, clipX0, w);
    clipY1 = std::clamp(y1, clipY0, h);
}

void drawQuad(const Target& t, const Vertex q[4], const Image* img, Color4B c, Blend blend) {
    // Zero alpha leaves the target unchanged under either blend, so nothing needs drawing.
    if (!t.pixels || c.a == 0 || t.clipX0 >= t.clipX1 || t.clipY0 >= t.clipY1) return;
    if (img && (img->w <= 0 || img->h <= 0)) return;
    if (g_wide) g_wide(t, q, img, c, blend);
    else drawChecked(t, q, img, c, blend);
}

bool opaqueRows(const Target& t, const Vertex q[4], const Image* img, Color4B c, Blend blend, int& y0, int& y1) {
    // The quads drawQuad fills with a plain copy, by the rectangle path.
    if (!t.pixels || blend != Blend::Normal || c.a != 255 || !g_rectanglePath || !isUprightRectangle(q) ||
        !isParallelogram(q))
        return false;
    if (img) {
        Map m;
        if (!img->opaque || img->w <= 0 || img->h <= 0 || c.r != 255 || c.g != 255 || c.b != 255 ||
            !affineMap(q[0], q[1], q[3], m))
            return false;
    }
    bool wide = false;
    y0 = y1 = 0;
    // An upright rectangle has the same span on each row, so the first full-width row sets y0 and
    // later rows only move y1. Rows 10 to 19 give y0 = 10, y1 = 20.
    scanRectangle(t, q, [&](int y, int x0, int x1) {
        if (!wide) {
            wide = x0 == t.clipX0 && x1 == t.clipX1;
            y0 = y;
        }
        y1 = y + 1;
    });
    return wide && y0 < y1;
}

void setRectanglePath(bool on) { g_rectanglePath = on; }

bool setWideVectors(bool on) {
    g_wide = on ? wideKernel() : nullptr;
    return g_wide != nullptr;
}

void fillRect(const Target& t, int x0, int y0, int x1, int y1, Color3B c) {
    if (!t.pixels) return;
    x0 = std::clamp(x0, 0, t.w);
    x1 = std::clamp(x1, x0, t.w);
    y0 = std::clamp(y0, 0, t.h);
    y1 = std::clamp(y1, y0, t.h);
    // Swapping first lets one packing serve both byte orders: r 0x11, g 0x22, b 0x33 packs to
    // 0xFF332211, or to 0xFF112233 for bgra.
    if (t.bgra) std::swap(c.r, c.b);
    const uint32_t v = uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16) | 0xFF000000u;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.stride;
        std::fill(row + x0, row + x1, v);
    }
}

} // namespace eng::raster
