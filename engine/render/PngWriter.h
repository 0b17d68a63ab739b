#pragma once
// Writes a surface as a PNG file so that a reader never finds half a picture: the PNG is
// encoded in memory, written to a temporary file beside the target, synced and renamed
// over it only when every write and the close succeeded. A target that is not a regular
// file (a device such as /dev/full, a pipe) is written in place, since renaming would
// replace the device; every write and the close are still checked. False, with `why`
// set, on any failure; no temporary file is left behind.
#include <string>

struct SDL_Surface;

namespace eng {

bool writePngFile(SDL_Surface* surface, const std::string& path, std::string& why);

} // namespace eng
