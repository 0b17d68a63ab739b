#pragma once
// A fast path for the game's sprite sheets: 8-bit RGBA or RGB PNGs, not interlaced,
// decoded with libdeflate (a few times faster than zlib on these sheets) straight into
// an RGBA32 surface. Anything else, and any fault in the file, gives null: the caller
// then decodes through SDL2_image, which reports what is wrong.
#include <cstddef>
#include <string>

struct SDL_Surface;

namespace eng {

// The file's bytes; the surface is RGBA32 (R, G, B, A in memory), alpha 255 for RGB.
SDL_Surface* decodePngFast(const unsigned char* data, std::size_t size);
// The same from a file (null when it cannot be read). Safe on any thread.
SDL_Surface* decodePngFileFast(const std::string& path);
// An RGBA32 surface of w x h (pitch w * 4) that owns its pixels, left unset (not cleared
// first, as SDL's own surfaces are): for a decoder that writes every pixel.
SDL_Surface* createRgbaSurfaceUnset(int w, int h);

} // namespace eng
