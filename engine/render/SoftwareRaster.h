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

class Texture2D;

namespace raster {

// A picture ready to draw from: premultiplied texels, bytes R, G, B, A in memory.
struct Image {
    std::vector<uint32_t> texels; // w * h, rows top to bottom
    // imageFor draws from a texture's own pixels, premultiplied in place, when their
    // layout allows (no second copy of a sheet); `texels` then stays empty.
    const uint32_t* shared = nullptr;
    const uint32_t* data() const { return shared ? shared : texels.data(); }
    int w = 0, h = 0;
    bool opaque = false; // every texel has alpha 255
    // Reads any SDL surface (converted to RGBA32 when needed); nullptr when it cannot.
    static Image* fromSurface(SDL_Surface* s);
};

// The prepared picture of a texture for rasterising (its own pixels, premultiplied in
// place and the texture marked `premultiplied`, when they are plain RGBA32 rows). It is kept on the texture as its
// renderer handle, tagged with the renderer generation `generation` (a handle of any other
// kind is released first; one of ours is kept, the pixels being the same). nullptr when
// the texture has no readable pixels.
const Image* imageFor(Texture2D* tex, unsigned generation);

// Where to draw: RGBA32 pixels (bytes R, G, B, A) and the clip rectangle [x0, x1) x [y0, y1).
struct Target {
    uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    int stride = 0; // in pixels
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    // The whole of `s` (which must be RGBA32 and stay locked or need no lock while drawing).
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

// Overwrites [x0, x1) x [y0, y1) (cut to the target, not to its clip) with an opaque colour.
void fillRect(const Target& t, int x0, int y0, int x1, int y1, Color3B colour);

} // namespace raster
} // namespace eng
