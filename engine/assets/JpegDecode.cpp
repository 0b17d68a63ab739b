#include "engine/assets/JpegDecode.h"

#if __has_include(<jpeglib.h>) && !defined(__EMSCRIPTEN__)
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>
#if defined(JCS_EXTENSIONS) || defined(LIBJPEG_TURBO_VERSION)
#define SKYFRONT_HAVE_JPEG_RGBA 1
#endif
#endif

#include <SDL.h>

#include "engine/assets/PngDecode.h"

namespace eng {

#ifndef SKYFRONT_HAVE_JPEG_RGBA
SDL_Surface* decodeJpegFast(const unsigned char*, std::size_t) { return nullptr; }
#else

namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to
// the decoder with the fault. A warning (corrupt data it would paper over with grey) is
// treated as a fault too, so that the general decoder handles the file.
struct Failure {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
};

[[noreturn]] void onError(j_common_ptr c) { std::longjmp(reinterpret_cast<Failure*>(c->err)->back, 1); }

void onMessage(j_common_ptr c, int level) {
    if (level < 0) std::longjmp(reinterpret_cast<Failure*>(c->err)->back, 1);
}

void quiet(j_common_ptr) {}

// Everything that must survive a jump back lives outside the function that sets it.
struct Decode {
    jpeg_decompress_struct info;
    Failure failure;
    SDL_Surface* surface = nullptr;
};

bool run(Decode& d, const unsigned char* data, std::size_t size) {
    if (setjmp(d.failure.back)) return false;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
    if (d.info.num_components != 3 || (d.info.jpeg_color_space != JCS_YCbCr && d.info.jpeg_color_space != JCS_RGB))
        return false; // grey, CMYK and the rest: the general decoder
    d.info.out_color_space = JCS_EXT_RGBA;
    d.info.quantize_colors = FALSE;
    jpeg_start_decompress(&d.info);
    if (d.info.output_components != 4) return false;
    d.surface = createRgbaSurfaceUnset(static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height));
    if (!d.surface) return false;
    auto* pixels = static_cast<unsigned char*>(d.surface->pixels);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = pixels + static_cast<std::size_t>(d.info.output_scanline) * static_cast<std::size_t>(d.surface->pitch);
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

SDL_Surface* decodeJpegFast(const unsigned char* data, std::size_t size) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return nullptr;
    Decode d;
    d.info.err = jpeg_std_error(&d.failure.mgr);
    d.failure.mgr.error_exit = onError;
    d.failure.mgr.emit_message = onMessage;
    d.failure.mgr.output_message = quiet;
    const bool ok = run(d, data, size);
    jpeg_destroy_decompress(&d.info);
    if (ok) return d.surface;
    if (d.surface) SDL_FreeSurface(d.surface);
    return nullptr;
}

#endif

} // namespace eng
