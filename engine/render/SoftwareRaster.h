#pragma once
// The offscreen renderer's own rasteriser: textured and solid quads straight into an RGBA32
// surface. Each quad is filled with one affine map from screen to texture when it is a
// parallelogram (every sprite under an affine transform), else as its two triangles
// (0, 1, 3) and (1, 2, 3). Pixel centres sit at +0.5 and coverage is half-open (a pixel
// belongs to a shape when its centre lies on or right of the left edge and left of the
// right edge, on or below the top and above the bottom), so shapes sharing an edge never
// leave a gap or cover a pixel twice. Texels are sampled nearest, clamped to the quad's
// texture rectangle and to the texture.
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"

struct SDL_Surface;

namespace eng {

namespace raster {

// A picture to draw from: straight-alpha texels, bytes R, G, B, A in memory, as decoded.
// Texels are premultiplied as they are read, so the decoded pixels are never changed.
struct Image {
    std::vector<uint32_t> texels; // w * h, rows top to bottom (a copy, see viewOf)
    const uint32_t* shared = nullptr; // or the surface's own pixels, read only
    const uint32_t* data() const { return shared ? shared : texels.data(); }
    int w = 0, h = 0;
    bool opaque = false; // every texel has alpha 255
    // A copy of any SDL surface (converted to RGBA32 when needed); nullptr when it cannot.
    static Image* fromSurface(SDL_Surface* s);
    // Draws from the surface's own pixels when they are unpadded RGBA32 rows (no second
    // copy of a sheet; the surface must outlive the image), else fromSurface.
    static Image* viewOf(SDL_Surface* s);
};

// Where to draw: 32-bit pixels, bytes R, G, B, A in memory (or B, G, R, A when `bgra`, the
// order of an X11 window's surface, so a window can be drawn into without converting a
// copy), and the clip rectangle [x0, x1) x [y0, y1). Either order holds the same colours.
struct Target {
    uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    int stride = 0; // in pixels
    bool bgra = false;
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    // True for the surface formats a target can draw into: 32-bit with red and blue in
    // either byte order.
    static bool drawsInto(uint32_t sdlPixelFormat);
    // The whole of `s` (a format drawsInto accepts, locked or needing no lock while
    // drawing); no pixels when it is another format.
    static Target of(SDL_Surface* s);
    void setClip(int x0, int y0, int x1, int y1);
};

// A corner in target pixels (origin top left) with texture coordinates in texels.
struct Vertex {
    float x = 0, y = 0, u = 0, v = 0;
};

enum class Blend : uint8_t {
    Normal,   // dst = src * a + dst * (1 - a); dstA = a + dstA * (1 - a)
    Additive, // dst = src * a + dst, clamped; dstA unchanged
};

// Draws the quad q[0..3] (corners in order around it) from `img` modulated by `colour`
// (rgb tint, a opacity), or filled with `colour` when `img` is null.
void drawQuad(const Target& t, const Vertex q[4], const Image* img, Color4B colour, Blend blend);

// Upright quads (any scale, mirrored or not) are filled as rectangles, without tracing
// their edges row by row; the pixels are the same either way. Off draws every quad the
// general way (for tests and benchmarks that compare the two).
void setRectanglePath(bool on);

// Spans are blended eight pixels at a time where the processor has AVX2 (the default), else
// four at a time (SSE2); the pixels are the same either way. Off keeps to four (for tests
// and benchmarks that compare the two). Returns whether eight-pixel spans are in use.
bool setWideVectors(bool on);

// The rows [y0, y1) whose every pixel inside the clip drawQuad(t, q, img, colour, blend)
// overwrites with an opaque pixel (an opaque picture or colour drawn plainly as an upright
// rectangle as wide as the clip, such as a background); false when it is no such quad.
bool opaqueRows(const Target& t, const Vertex q[4], const Image* img, Color4B colour, Blend blend, int& y0, int& y1);

// Overwrites [x0, x1) x [y0, y1) (cut to the target, not to its clip) with an opaque colour.
void fillRect(const Target& t, int x0, int y0, int x1, int y1, Color3B colour);

} // namespace raster
} // namespace eng
