#include "engine/assets/PngDecode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <SDL.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#if __has_include(<libdeflate.h>) && !defined(__EMSCRIPTEN__)
#include <libdeflate.h>
#define SKYFRONT_HAVE_LIBDEFLATE 1
#endif

namespace eng {

namespace {
// An RGBA32 surface of w x h over `pixels` (from SDL_malloc, pitch w * 4) that frees them
// with itself; null, the pixels freed, when SDL cannot make one.
SDL_Surface* ownRgbaPixels(void* pixels, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        SDL_free(pixels);
        return nullptr;
    }
    s->flags &= ~SDL_PREALLOC; // the surface owns the buffer now: SDL_FreeSurface frees it
    return s;
}
} // namespace

SDL_Surface* createRgbaSurfaceUnset(int w, int h) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    void* pixels = SDL_malloc(std::size_t(w) * std::size_t(h) * 4);
    return pixels ? ownRgbaPixels(pixels, w, h) : nullptr;
}

#ifndef SKYFRONT_HAVE_LIBDEFLATE
SDL_Surface* decodePngFast(const unsigned char*, std::size_t) { return nullptr; }
SDL_Surface* decodePngFileFast(const std::string&) { return nullptr; }
#else

SDL_Surface* decodePngFileFast(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return decodePngFast(bytes.data(), bytes.size());
}

namespace {

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Paeth on RGBA rows, one pixel per step (each depends on the one to its left), the
// four channels at once in 16-bit lanes.
void unpaeth4(unsigned char* row, const unsigned char* prev, std::size_t n) {
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero;
    for (std::size_t i = 0; i < n; i += 4) {
        std::uint32_t up, cur;
        std::memcpy(&up, prev + i, 4);
        std::memcpy(&cur, row + i, 4);
        const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(up)), zero);
        const __m128i x = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(cur)), zero);
        // pa = |b - c|, pb = |a - c|, pc = |a + b - 2c|
        __m128i pa = _mm_sub_epi16(b, c), pb = _mm_sub_epi16(a, c);
        __m128i pc = _mm_add_epi16(pa, pb);
        pa = _mm_max_epi16(pa, _mm_sub_epi16(zero, pa));
        pb = _mm_max_epi16(pb, _mm_sub_epi16(zero, pb));
        pc = _mm_max_epi16(pc, _mm_sub_epi16(zero, pc));
        // a where pa <= pb and pa <= pc, else b where pb <= pc, else c
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i useC = _mm_cmpgt_epi16(pb, pc);
        const __m128i bc = _mm_or_si128(_mm_and_si128(useC, c), _mm_andnot_si128(useC, b));
        const __m128i pick = _mm_or_si128(_mm_and_si128(notA, bc), _mm_andnot_si128(notA, a));
        const __m128i out = _mm_and_si128(_mm_add_epi16(x, pick), _mm_set1_epi16(0xff));
        const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(out, zero));
        std::memcpy(row + i, &packed, 4);
        a = out;
        c = b;
    }
#else
    for (std::size_t i = 0; i < n; ++i) {
        const int left = i >= 4 ? row[i - 4] : 0, corner = i >= 4 ? prev[i - 4] : 0;
        row[i] = static_cast<unsigned char>(row[i] + paeth(left, prev[i], corner));
    }
#endif
}

// Undoes one row's filter in place; `prev` is the row above (already undone) or null.
bool unfilter(int type, unsigned char* row, const unsigned char* prev, std::size_t n, int bpp) {
    if (type == 4 && prev && bpp == 4) {
        unpaeth4(row, prev, n);
        return true;
    }
    switch (type) {
    case 0: return true;
    case 1:
        for (std::size_t i = static_cast<std::size_t>(bpp); i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
        return true;
    case 2:
        if (prev)
            for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<unsigned char>(row[i] + prev[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < n; ++i) {
            const int left = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0, up = prev ? prev[i] : 0;
            row[i] = static_cast<unsigned char>(row[i] + ((left + up) >> 1));
        }
        return true;
    case 4:
        if (!prev) { // the row above counts as zeros: Paeth is then Sub
            for (std::size_t i = static_cast<std::size_t>(bpp); i < n; ++i)
                row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
            return true;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(bpp); ++i) row[i] = static_cast<unsigned char>(row[i] + prev[i]);
        for (std::size_t i = static_cast<std::size_t>(bpp); i < n; ++i)
            row[i] = static_cast<unsigned char>(row[i] + paeth(row[i - bpp], prev[i], prev[i - bpp]));
        return true;
    default: return false;
    }
}

} // namespace

SDL_Surface* decodePngFast(const unsigned char* data, std::size_t size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return nullptr;
    std::uint32_t w = 0, h = 0;
    int bpp = 0;
    std::vector<unsigned char> z; // the IDAT chunks joined
    bool header = false, end = false;
    for (std::size_t p = 8; p + 12 <= size && !end;) {
        const std::uint32_t len = be32(data + p);
        if (len > size - p - 12) return nullptr;
        const unsigned char* type = data + p + 4;
        const unsigned char* body = data + p + 8;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len != 13) return nullptr;
            w = be32(body);
            h = be32(body + 4);
            const int depth = body[8], colour = body[9], interlace = body[12];
            if (depth != 8 || interlace != 0 || body[10] != 0 || body[11] != 0) return nullptr;
            if (colour == 6) bpp = 4;
            else if (colour == 2) bpp = 3;
            else return nullptr;
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!header) return nullptr;
            z.insert(z.end(), body, body + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0 || std::memcmp(type, "PLTE", 4) == 0) {
            return nullptr; // transparency keys and palettes: the general decoder
        } else if (!(type[0] & 0x20)) {
            return nullptr; // an unknown chunk the decoder must understand
        }
        p += 12 + len;
    }
    if (!header || !end || z.empty() || w == 0 || h == 0 || w > 16384 || h > 16384) return nullptr;

    const std::size_t stride = std::size_t(w) * bpp, rawSize = (stride + 1) * h;
    // One buffer holds the inflated rows and, for RGBA, becomes the surface's pixels:
    // each row is unfiltered where it landed and moved down over the filter bytes, so a
    // sheet costs its own size once (peak memory) and no copy. Not zeroed first: the
    // inflater writes every byte.
    auto* raw = static_cast<unsigned char*>(SDL_malloc(rawSize));
    if (!raw) return nullptr;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::size_t got = 0;
    const bool inflated = d && libdeflate_zlib_decompress(d, z.data(), z.size(), raw, rawSize, &got) ==
                                   LIBDEFLATE_SUCCESS && got == rawSize;
    if (d) libdeflate_free_decompressor(d);
    bool ok = inflated;
    const unsigned char* prev = nullptr;
    for (std::uint32_t y = 0; ok && y < h; ++y) {
        unsigned char* row = raw + std::size_t(y) * (stride + 1);
        ok = unfilter(row[0], row + 1, prev, stride, bpp);
        if (bpp == 4) { // the row above was moved already and is not overwritten here
            unsigned char* dest = raw + std::size_t(y) * stride;
            std::memmove(dest, row + 1, stride);
            prev = dest;
        } else {
            prev = row + 1;
        }
    }
    if (!ok) {
        SDL_free(raw);
        return nullptr;
    }
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    if (bpp == 4) return ownRgbaPixels(raw, iw, ih); // the rows were moved into place
    SDL_Surface* s = createRgbaSurfaceUnset(iw, ih);
    for (std::uint32_t y = 0; s && y < h; ++y) {
        const unsigned char* in = raw + std::size_t(y) * (stride + 1) + 1;
        auto* out = static_cast<unsigned char*>(s->pixels) + std::size_t(y) * s->pitch;
        for (std::uint32_t x = 0; x < w; ++x) {
            out[4 * x] = in[3 * x];
            out[4 * x + 1] = in[3 * x + 1];
            out[4 * x + 2] = in[3 * x + 2];
            out[4 * x + 3] = 255;
        }
    }
    SDL_free(raw);
    return s;
}

#endif

} // namespace eng
