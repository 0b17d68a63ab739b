#pragma once
// The rasteriser's kernels built for AVX2 (SoftwareRasterAvx2.cpp), for SoftwareRaster.cpp to
// call when the processor has AVX2.
#include "engine/render/SoftwareRaster.h"

namespace eng::raster {

// drawQuad past its checks (a target with pixels and a clip, a picture with texels).
using WideDraw = void (*)(const Target& t, const Vertex q[4], const Image* img, Color4B colour, Blend blend);

// The AVX2 build of the kernels; nullptr where this build has none (not x86-64).
WideDraw wideDraw();

} // namespace eng::raster
