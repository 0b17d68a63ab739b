#pragma once
// A fast path for the stage backgrounds: baseline or progressive colour JPEGs decoded by
// libjpeg straight into an RGBA32 surface, with the same decoder settings SDL2_image uses
// (so the same pixels), but without its RGB surface and the conversion after it. Anything
// else (grey, CMYK), and any fault or warning in the file, gives null: the caller then
// decodes through SDL2_image, which reports what is wrong.
#include <cstddef>

struct SDL_Surface;

namespace eng {

// The file's bytes; the surface is RGBA32 (R, G, B, A in memory), alpha 255. Safe on any
// thread.
SDL_Surface* decodeJpegFast(const unsigned char* data, std::size_t size);

} // namespace eng
