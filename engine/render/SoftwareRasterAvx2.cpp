// The rasteriser's kernels once more, built for AVX2 on x86-64 (GCC): spans blend eight
// pixels at a time. Only the kernels are built for AVX2 (the standard library's inline
// functions stay plain x86-64), and they are called only when the processor has AVX2.
#include "engine/render/SoftwareRasterWide.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")
#define SKY_RASTER_WIDE 1 // the kernels' eight-pixel steps

namespace eng::raster {

#include "engine/render/SoftwareRasterKernels.inc"

WideDraw wideDraw() { return &drawChecked; }

} // namespace eng::raster

#pragma GCC pop_options

#else

eng::raster::WideDraw eng::raster::wideDraw() { return nullptr; }

#endif
