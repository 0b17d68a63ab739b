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

namespace eng::raster {

// Pixels are handled as 32-bit words: with bytes R, G, B, A in memory, red is the low byte
// and alpha the high one.
static_assert(std::endian::native == std::endian::little, "the rasteriser assumes little-endian pixels");

namespace {

constexpr uint32_t kRB = 0x00FF00FF; // red and blue lanes
constexpr uint32_t kGA = 0xFF00FF00; // green and alpha lanes

// x * f / 255 rounded, for bytes x, f.
inline uint32_t mul255(uint32_t x, uint32_t f) {
    const uint32_t t = x * f + 128;
    return (t + (t >> 8)) >> 8;
}

// Every byte of p times f / 255, rounded (two bytes per multiply).
inline uint32_t scale(uint32_t p, uint32_t f) {
    uint32_t rb = (p & kRB) * f + 0x00800080;
    rb = ((rb + ((rb >> 8) & kRB)) >> 8) & kRB;
    uint32_t ga = ((p >> 8) & kRB) * f + 0x00800080;
    ga = (ga + ((ga >> 8) & kRB)) & kGA;
    return rb | ga;
}

// A straight-alpha texel premultiplied: colour times alpha, rounded.
inline uint32_t premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    return a ? (scale(p, a) & 0x00FFFFFF) | (a << 24) : 0;
}

// Premultiplied source over the destination. Channels of a premultiplied pixel never
// exceed its alpha, so the sum stays within a byte.
inline void over(uint32_t& d, uint32_t s) {
    const uint32_t a = s >> 24;
    if (a == 255) d = s;
    else if (a) d = s + scale(d, 255 - a);
}

// A straight-alpha texel over the destination in one rounding: colour s a + d (255 - a),
// alpha 255 a + dA (255 - a), each divided by 255 (cheaper than premultiplying first).
inline void overStraight(uint32_t& d, uint32_t s) {
    const uint32_t a = s >> 24;
    if (a == 255) d = s;
    if (a == 0 || a == 255) return;
    const uint32_t na = 255 - a;
    uint32_t rb = (s & kRB) * a + (d & kRB) * na + 0x00800080;
    rb = ((rb + ((rb >> 8) & kRB)) >> 8) & kRB;
    uint32_t ga = ((s >> 8) & 0xFF) * a + (a * 255 << 16) + ((d >> 8) & kRB) * na + 0x00800080;
    ga = (ga + ((ga >> 8) & kRB)) & kGA;
    d = rb | ga;
}

// Premultiplied source added to the destination's colour, each channel clamped at 255;
// the destination keeps its alpha.
inline void add(uint32_t& d, uint32_t s) {
    uint32_t rb = (d & kRB) + (s & kRB);
    rb = (rb | (((rb >> 8) & 0x00010001) * 0xFF)) & kRB;
    uint32_t g = (d & 0xFF00) + (s & 0xFF00);
    g = (g | (((g >> 16) & 1) * 0xFF00)) & 0xFF00;
    d = rb | g | (d & 0xFF000000);
}

#if defined(__SSE2__)
// Four pixels at a time in 16-bit lanes; the same rounding as the scalar code, so both
// give identical pixels.
inline __m128i div255(__m128i x) { // x = a * b for bytes a, b: a * b / 255 rounded
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
inline __m128i alphas(__m128i px16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF); }
inline __m128i over4(__m128i d, __m128i s) {
    const __m128i z = _mm_setzero_si128(), k255 = _mm_set1_epi16(255);
    const __m128i sl = _mm_unpacklo_epi8(s, z), sh = _mm_unpackhi_epi8(s, z);
    const __m128i dl = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, z), _mm_sub_epi16(k255, alphas(sl))));
    const __m128i dh = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, z), _mm_sub_epi16(k255, alphas(sh))));
    return _mm_add_epi8(_mm_packus_epi16(dl, dh), s);
}
// overStraight() on four pixels, with the same rounding.
inline __m128i overStraight4(__m128i d, __m128i s) {
    const __m128i z = _mm_setzero_si128(), k255 = _mm_set1_epi16(255);
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    auto half = [&](__m128i s16, __m128i d16) {
        const __m128i a = alphas(s16);
        const __m128i sf = _mm_or_si128(_mm_and_si128(a, colourLanes), alphaLane); // a, a, a, 255
        return div255(_mm_add_epi16(_mm_mullo_epi16(s16, sf), _mm_mullo_epi16(d16, _mm_sub_epi16(k255, a))));
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(s, z), _mm_unpacklo_epi8(d, z)),
                            half(_mm_unpackhi_epi8(s, z), _mm_unpackhi_epi8(d, z)));
}
inline __m128i add4(__m128i d, __m128i s) { return _mm_adds_epu8(d, _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF))); }
inline __m128i modulate4(__m128i s, __m128i f) {
    const __m128i z = _mm_setzero_si128();
    return _mm_packus_epi16(div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, z), f)),
                            div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, z), f)));
}
// True when all four alphas are 0 (the colour bytes of a straight texel may be anything).
inline bool allClear(__m128i s) {
    const __m128i a = _mm_and_si128(s, _mm_set1_epi32(int(0xFF000000u)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF;
}
// premultiply() on four texels; opaque ones come out unchanged, clear ones as 0.
inline __m128i premultiply4(__m128i s) {
    const __m128i z = _mm_setzero_si128(), alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i sl = _mm_unpacklo_epi8(s, z), sh = _mm_unpackhi_epi8(s, z);
    const __m128i m = _mm_packus_epi16(div255(_mm_mullo_epi16(sl, alphas(sl))), div255(_mm_mullo_epi16(sh, alphas(sh))));
    return _mm_or_si128(_mm_andnot_si128(alphaMask, m), _mm_and_si128(s, alphaMask));
}
#endif

// How source texels reach the destination: `one` for a pixel, `four` for four (SSE2).
// A plain copy, for opaque pictures drawn untinted with normal blending.
struct BlendCopy {
    static constexpr bool kCopy = true;
    void one(uint32_t& d, uint32_t s) const { d = s; }
#if defined(__SSE2__)
    void four(uint32_t* d, __m128i s) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s); }
#endif
};

// Normal or additive blending, optionally modulated by the quad's colour: per channel
// factors, tint x opacity for colour and opacity for alpha. Sources are straight-alpha
// texels (kStraight, premultiplied as they are read) or an already premultiplied colour.
template <bool kAdd, bool kMod, bool kStraight = true>
struct BlendOp {
    static constexpr bool kCopy = false;
    uint32_t fr = 255, fg = 255, fb = 255, fa = 255;
    bool uniform = true;
#if defined(__SSE2__)
    __m128i f = _mm_set1_epi16(255);
#endif
    BlendOp() = default;
    explicit BlendOp(Color4B c)
        : fr(mul255(c.r, c.a)), fg(mul255(c.g, c.a)), fb(mul255(c.b, c.a)), fa(c.a) {
        uniform = fr == fa && fg == fa && fb == fa;
#if defined(__SSE2__)
        f = _mm_setr_epi16(short(fr), short(fg), short(fb), short(fa), short(fr), short(fg), short(fb), short(fa));
#endif
    }
    uint32_t mod(uint32_t s) const {
        if (uniform) return scale(s, fa);
        return mul255(s & 255, fr) | (mul255((s >> 8) & 255, fg) << 8) | (mul255((s >> 16) & 255, fb) << 16) |
               (mul255(s >> 24, fa) << 24);
    }
    // Plain normal blending of straight texels goes in one step.
    static constexpr bool kFused = kStraight && !kAdd && !kMod;
    void one(uint32_t& d, uint32_t s) const {
        if constexpr (kFused) {
            overStraight(d, s);
            return;
        }
        if (!(s >> 24)) return; // clear: nothing to add
        if constexpr (kStraight) s = premultiply(s);
        if constexpr (kMod) s = mod(s);
        if constexpr (kAdd) add(d, s);
        else over(d, s);
    }
#if defined(__SSE2__)
    void four(uint32_t* d, __m128i s) const {
        if (allClear(s)) return;
        auto* dp = reinterpret_cast<__m128i*>(d);
        if constexpr (kFused) {
            const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_set1_epi32(-1))) & 0x8888;
            _mm_storeu_si128(dp, opaque == 0x8888 ? s : overStraight4(_mm_loadu_si128(dp), s));
            return;
        }
        if constexpr (kStraight) s = premultiply4(s);
        if constexpr (kMod) s = modulate4(s, f);
        if constexpr (kAdd) {
            _mm_storeu_si128(dp, add4(_mm_loadu_si128(dp), s));
        } else {
            // Four opaque texels simply replace the destination.
            const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_set1_epi32(-1))) & 0x8888;
            _mm_storeu_si128(dp, opaque == 0x8888 ? s : over4(_mm_loadu_si128(dp), s));
        }
    }
#endif
};

// Red and blue exchanged: a texel read for a B, G, R, A target.
inline uint32_t swapRB(uint32_t p) { return (p & kGA) | ((p >> 16) & 0xFF) | ((p & 0xFF) << 16); }
#if defined(__SSE2__)
inline __m128i swapRB4(__m128i p) {
    const __m128i rb = _mm_and_si128(p, _mm_set1_epi32(int(kRB)));
    return _mm_or_si128(_mm_and_si128(p, _mm_set1_epi32(int(kGA))),
                        _mm_shufflehi_epi16(_mm_shufflelo_epi16(rb, 0xB1), 0xB1));
}
#endif

// Spans into a B, G, R, A target (`swap`) have each texel's red and blue exchanged as it
// is read, and are blended with the tint's red and blue exchanged (see drawQuad).
// Blending treats red and blue alike, so the pixels are those of an R, G, B, A target,
// reordered.

// A run of n pixels from n consecutive texels.
template <class B>
inline void spanRun(uint32_t* d, const uint32_t* s, int n, const B& b, bool swap) {
    int i = 0;
    if constexpr (B::kCopy) {
        if (!swap) {
            std::memcpy(d, s, static_cast<std::size_t>(n) * 4);
            return;
        }
#if defined(__SSE2__)
        for (; i + 8 <= n; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), swapRB4(a));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), swapRB4(b2));
        }
#endif
        for (; i < n; ++i) d[i] = swapRB(s[i]);
        return;
    }
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        b.four(d + i, swap ? swapRB4(t) : t);
    }
#endif
    for (; i < n; ++i) b.one(d[i], swap ? swapRB(s[i]) : s[i]);
}

// A run of n pixels whose texels `next()` gives in order.
template <class B, class Next>
inline void spanFetch(uint32_t* d, int n, Next&& next, const B& b, bool swap) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const uint32_t s0 = next(), s1 = next(), s2 = next(), s3 = next();
        const __m128i t = _mm_setr_epi32(int(s0), int(s1), int(s2), int(s3));
        b.four(d + i, swap ? swapRB4(t) : t);
    }
#endif
    for (; i < n; ++i) b.one(d[i], swap ? swapRB(next()) : next());
}

// Screen -> texture: u(x, y) = u0 + dudx (x - ox) + dudy (y - oy), likewise v.
struct Map {
    double ox = 0, oy = 0, u0 = 0, v0 = 0, dudx = 0, dudy = 0, dvdx = 0, dvdy = 0;
};

// The affine map that sends a, b, c to their texture coordinates; false when they are
// collinear (the shape covers nothing).
bool affineMap(const Vertex& a, const Vertex& b, const Vertex& c, Map& m) {
    const double e1x = double(b.x) - a.x, e1y = double(b.y) - a.y;
    const double e2x = double(c.x) - a.x, e2y = double(c.y) - a.y;
    const double det = e1x * e2y - e1y * e2x;
    if (det == 0 || !std::isfinite(det)) return false;
    const double du1 = double(b.u) - a.u, du2 = double(c.u) - a.u;
    const double dv1 = double(b.v) - a.v, dv2 = double(c.v) - a.v;
    m.ox = a.x;
    m.oy = a.y;
    m.u0 = a.u;
    m.v0 = a.v;
    m.dudx = (du1 * e2y - du2 * e1y) / det;
    m.dudy = (du2 * e1x - du1 * e2x) / det;
    m.dvdx = (dv1 * e2y - dv2 * e1y) / det;
    m.dvdy = (dv2 * e1x - dv1 * e2x) / det;
    return std::isfinite(m.dudx) && std::isfinite(m.dudy) && std::isfinite(m.dvdx) && std::isfinite(m.dvdy);
}

// Clamps a double into [lo, hi] and converts it.
inline int clampToInt(double v, int lo, int hi) {
    if (!(v > lo)) return lo; // also NaN
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

// ceil(v) clamped into [lo, hi], without a library call (this runs for every row).
inline int ceilClamped(double v, int lo, int hi) {
    if (!(v > lo)) return lo; // also NaN
    if (v >= hi) return hi;
    const int t = static_cast<int>(v); // v > lo >= 0 here: truncation is floor
    return t < v ? t + 1 : t;
}

// Calls fn(y, x0, x1) for every row of the convex polygon p[0..n) inside the target's
// clip, x0 < x1 being the pixels whose centres it covers.
template <class SpanFn>
void scanConvex(const Target& t, const Vertex* p, int n, SpanFn&& fn) {
    struct Edge {
        double x, y0, y1, dxdy; // x at the top end y0; y0 < y1
    } e[4];
    int m = 0;
    double ymin = p[0].y, ymax = p[0].y;
    for (int i = 0; i < n; ++i) {
        const Vertex& a = p[i];
        const Vertex& b = p[(i + 1) % n];
        if (!std::isfinite(a.x) || !std::isfinite(a.y)) return;
        ymin = std::min<double>(ymin, a.y);
        ymax = std::max<double>(ymax, a.y);
        if (a.y == b.y) continue;
        // The same edge gives the same x in every shape that has it: always from its top end.
        const Vertex& top = a.y < b.y ? a : b;
        const Vertex& bot = a.y < b.y ? b : a;
        e[m++] = {top.x, top.y, bot.y, (double(bot.x) - top.x) / (double(bot.y) - top.y)};
    }
    if (m < 2) return;
    // Rows whose centre y + 0.5 lies in [ymin, ymax).
    const int y0 = ceilClamped(ymin - 0.5, t.clipY0, t.clipY1);
    const int y1 = ceilClamped(ymax - 0.5, t.clipY0, t.clipY1);
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        double xl = 0, xr = 0;
        int hits = 0;
        for (int i = 0; i < m; ++i) {
            if (yc < e[i].y0 || yc >= e[i].y1) continue;
            const double x = e[i].x + (yc - e[i].y0) * e[i].dxdy;
            if (!hits++) xl = xr = x;
            else {
                xl = std::min(xl, x);
                xr = std::max(xr, x);
            }
        }
        if (hits < 2) continue;
        // Pixels whose centre x + 0.5 lies in [xl, xr).
        const int x0 = ceilClamped(xl - 0.5, t.clipX0, t.clipX1);
        const int x1 = ceilClamped(xr - 0.5, t.clipX0, t.clipX1);
        if (x0 < x1) fn(y, x0, x1);
    }
}

bool g_rectanglePath = true;

// True for an axis-aligned rectangle given corner by corner (either way round).
inline bool isUprightRectangle(const Vertex* p) {
    return (p[0].y == p[1].y && p[2].y == p[3].y && p[1].x == p[2].x && p[3].x == p[0].x) ||
           (p[0].x == p[1].x && p[2].x == p[3].x && p[1].y == p[2].y && p[3].y == p[0].y);
}

// scanConvex for an upright rectangle: the same rows and the same spans (its sides are
// vertical edges, whose x is the same on every row), without tracing the edges per row.
template <class SpanFn>
void scanRectangle(const Target& t, const Vertex* p, SpanFn&& fn) {
    double xmin = p[0].x, xmax = p[0].x, ymin = p[0].y, ymax = p[0].y;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return;
        xmin = std::min<double>(xmin, p[i].x);
        xmax = std::max<double>(xmax, p[i].x);
        ymin = std::min<double>(ymin, p[i].y);
        ymax = std::max<double>(ymax, p[i].y);
    }
    const int x0 = ceilClamped(xmin - 0.5, t.clipX0, t.clipX1);
    const int x1 = ceilClamped(xmax - 0.5, t.clipX0, t.clipX1);
    if (x0 >= x1) return;
    const int y0 = ceilClamped(ymin - 0.5, t.clipY0, t.clipY1);
    const int y1 = ceilClamped(ymax - 0.5, t.clipY0, t.clipY1);
    for (int y = y0; y < y1; ++y) fn(y, x0, x1);
}

// The rows of a convex polygon, upright rectangles by the short way.
template <class SpanFn>
void scanShape(const Target& t, const Vertex* p, int n, SpanFn&& fn) {
    if (n == 4 && g_rectanglePath && isUprightRectangle(p)) scanRectangle(t, p, fn);
    else scanConvex(t, p, n, fn);
}

// Texture coordinates walk in 32.32 fixed point. Coordinates (limit 2^24) and steps per
// pixel (limit 2^16) are bounded so that a whole span stays inside 64 bits.
constexpr double kOne = 4294967296.0;
constexpr double kCoordLimit = 16777216.0, kStepLimit = 65536.0;

inline int64_t toFixed(double v, double limit = kCoordLimit) {
    v = std::clamp(v, -limit, limit);
    const double f = v * kOne;
    const auto t = static_cast<int64_t>(f); // truncation; floor below
    return static_cast<double>(t) > f ? t - 1 : t;
}
inline int texel(int64_t f) { return static_cast<int>(f >> 32); }

// The texel range a quad may sample: its texture rectangle, within the texture.
struct TexelBounds {
    int ulo, uhi, vlo, vhi;
};

TexelBounds boundsOf(const Vertex* q, int n, const Image& img) {
    float umin = q[0].u, umax = q[0].u, vmin = q[0].v, vmax = q[0].v;
    for (int i = 1; i < n; ++i) {
        umin = std::min(umin, q[i].u);
        umax = std::max(umax, q[i].u);
        vmin = std::min(vmin, q[i].v);
        vmax = std::max(vmax, q[i].v);
    }
    // A rectangle's far side lies on a texel boundary: the texel past it is not its own.
    constexpr double kSlack = 1.0 / 1024;
    auto range = [](double lo, double hi, int size, int& outLo, int& outHi) {
        outLo = clampToInt(std::floor(lo + kSlack), 0, size - 1);
        outHi = clampToInt(std::ceil(hi - kSlack) - 1, 0, size - 1);
        if (outHi < outLo) outHi = outLo;
    };
    TexelBounds b{};
    range(umin, umax, img.w, b.ulo, b.uhi);
    range(vmin, vmax, img.h, b.vlo, b.vhi);
    return b;
}

// Fills the convex polygon p[0..n) from `img` through `map`.
template <class B>
void texturedConvex(const Target& t, const Vertex* p, int n, const Image& img, const Map& map, const TexelBounds& b,
                    const B& blend) {
    const int64_t du = toFixed(map.dudx, kStepLimit), dv = toFixed(map.dvdx, kStepLimit);
    const uint32_t* tex = img.data();
    const std::ptrdiff_t tw = img.w;
    scanShape(t, p, n, [&](int y, int x0, int x1) {
        uint32_t* d = t.pixels + static_cast<std::ptrdiff_t>(y) * t.stride + x0;
        const int cnt = x1 - x0;
        const double xc = x0 + 0.5 - map.ox, yc = y + 0.5 - map.oy;
        int64_t u = toFixed(map.u0 + map.dudx * xc + map.dudy * yc);
        int64_t v = toFixed(map.v0 + map.dvdx * xc + map.dvdy * yc);
        // Texel coordinates move linearly along the span: its two ends tell whether any
        // pixel needs clamping, and whether it stays on one texture row.
        const int us = texel(u), ue = texel(u + du * (cnt - 1));
        const int vs = texel(v), ve = texel(v + dv * (cnt - 1));
        const bool uInside = std::min(us, ue) >= b.ulo && std::max(us, ue) <= b.uhi;
        const bool vInside = std::min(vs, ve) >= b.vlo && std::max(vs, ve) <= b.vhi;
        if (vs == ve) {
            // One texture row (upright pictures, scaled or mirrored).
            const uint32_t* row = tex + std::clamp(vs, b.vlo, b.vhi) * tw;
            if (uInside && ue - us == cnt - 1 && du > 0 && du < 2 * static_cast<int64_t>(kOne)) {
                // ... one texel per pixel (each step moves at most one texel, and the ends
                // are cnt - 1 apart): a straight run of the row.
                spanRun(d, row + us, cnt, blend, t.bgra);
            } else if (uInside) {
                spanFetch(d, cnt, [&] { const uint32_t s = row[texel(u)]; u += du; return s; }, blend, t.bgra);
            } else {
                spanFetch(d, cnt, [&] { const uint32_t s = row[std::clamp(texel(u), b.ulo, b.uhi)]; u += du; return s; },
                          blend, t.bgra);
            }
            return;
        }
        if (uInside && vInside) {
            spanFetch(d, cnt, [&] {
                const uint32_t s = tex[texel(v) * tw + texel(u)];
                u += du;
                v += dv;
                return s;
            }, blend, t.bgra);
        } else {
            spanFetch(d, cnt, [&] {
                const uint32_t s = tex[std::clamp(texel(v), b.vlo, b.vhi) * tw + std::clamp(texel(u), b.ulo, b.uhi)];
                u += du;
                v += dv;
                return s;
            }, blend, t.bgra);
        }
    });
}

// A quad is drawn as one parallelogram when its corners (and texture coordinates) close
// up as one, else as its two triangles (0, 1, 3) and (1, 2, 3), each with its own map.
bool isParallelogram(const Vertex* q) {
    constexpr double kTolerance = 1.0 / 64;
    return std::fabs(double(q[0].x) + q[2].x - q[1].x - q[3].x) <= kTolerance &&
           std::fabs(double(q[0].y) + q[2].y - q[1].y - q[3].y) <= kTolerance &&
           std::fabs(double(q[0].u) + q[2].u - q[1].u - q[3].u) <= kTolerance &&
           std::fabs(double(q[0].v) + q[2].v - q[1].v - q[3].v) <= kTolerance;
}

template <class B>
void texturedQuad(const Target& t, const Vertex* q, const Image& img, const B& blend) {
    const TexelBounds b = boundsOf(q, 4, img);
    Map m;
    if (isParallelogram(q)) {
        if (affineMap(q[0], q[1], q[3], m)) texturedConvex(t, q, 4, img, m, b, blend);
        return;
    }
    const Vertex first[3] = {q[0], q[1], q[3]}, second[3] = {q[1], q[2], q[3]};
    if (affineMap(first[0], first[1], first[2], m)) texturedConvex(t, first, 3, img, m, b, blend);
    if (affineMap(second[0], second[1], second[2], m)) texturedConvex(t, second, 3, img, m, b, blend);
}

// Fills the quad with the premultiplied colour s.
template <class B>
void solidQuad(const Target& t, const Vertex* q, uint32_t s, const B& blend) {
    auto span = [&](int y, int x0, int x1) {
        uint32_t* d = t.pixels + static_cast<std::ptrdiff_t>(y) * t.stride + x0;
        if constexpr (B::kCopy) std::fill(d, d + (x1 - x0), s);
        else spanFetch(d, x1 - x0, [s] { return s; }, blend, false); // s is in the target's order already
    };
    if (isParallelogram(q)) {
        scanShape(t, q, 4, span);
        return;
    }
    const Vertex first[3] = {q[0], q[1], q[3]}, second[3] = {q[1], q[2], q[3]};
    scanConvex(t, first, 3, span);
    scanConvex(t, second, 3, span);
}

} // namespace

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
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) +
                                                            static_cast<std::ptrdiff_t>(y) * rgba->pitch);
        uint32_t* out = img->texels.data() + static_cast<std::ptrdiff_t>(y) * img->w;
        std::memcpy(out, row, static_cast<std::size_t>(img->w) * 4);
        for (int x = 0; x < img->w && opaque; ++x) opaque = (row[x] >> 24) == 255;
    }
    if (lock) SDL_UnlockSurface(rgba);
    if (rgba != s) SDL_FreeSurface(rgba);
    img->opaque = opaque;
    return img;
}

Image* Image::viewOf(SDL_Surface* s) {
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
    if (!s || !drawsInto(s->format->format)) return t;
    t.bgra = s->format->format == SDL_PIXELFORMAT_BGRA32 || s->format->format == SDL_PIXELFORMAT_XRGB8888;
    t.pixels = static_cast<uint32_t*>(s->pixels);
    t.w = s->w;
    t.h = s->h;
    t.stride = s->pitch / 4;
    t.setClip(0, 0, t.w, t.h);
    return t;
}

void Target::setClip(int x0, int y0, int x1, int y1) {
    clipX0 = std::clamp(x0, 0, w);
    clipY0 = std::clamp(y0, 0, h);
    clipX1 = std::clamp(x1, clipX0, w);
    clipY1 = std::clamp(y1, clipY0, h);
}

void drawQuad(const Target& t, const Vertex q[4], const Image* img, Color4B c, Blend blend) {
    if (!t.pixels || c.a == 0 || t.clipX0 >= t.clipX1 || t.clipY0 >= t.clipY1) return;
    if (t.bgra) std::swap(c.r, c.b); // the colour in the target's order; texels are swapped as read
    const bool additive = blend == Blend::Additive;
    if (!img) {
        const uint32_t s = mul255(c.r, c.a) | (mul255(c.g, c.a) << 8) | (mul255(c.b, c.a) << 16) |
                           (uint32_t(c.a) << 24);
        if (additive) solidQuad(t, q, s, BlendOp<true, false, false>{});
        else if (c.a == 255) solidQuad(t, q, s, BlendCopy{});
        else solidQuad(t, q, s, BlendOp<false, false, false>{});
        return;
    }
    if (img->w <= 0 || img->h <= 0) return;
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    if (plain && !additive && img->opaque) texturedQuad(t, q, *img, BlendCopy{});
    else if (plain && additive) texturedQuad(t, q, *img, BlendOp<true, false>{});
    else if (plain) texturedQuad(t, q, *img, BlendOp<false, false>{});
    else if (additive) texturedQuad(t, q, *img, BlendOp<true, true>{c});
    else texturedQuad(t, q, *img, BlendOp<false, true>{c});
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

void fillRect(const Target& t, int x0, int y0, int x1, int y1, Color3B c) {
    if (!t.pixels) return;
    x0 = std::clamp(x0, 0, t.w);
    x1 = std::clamp(x1, x0, t.w);
    y0 = std::clamp(y0, 0, t.h);
    y1 = std::clamp(y1, y0, t.h);
    if (t.bgra) std::swap(c.r, c.b);
    const uint32_t v = uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16) | 0xFF000000u;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.stride;
        std::fill(row + x0, row + x1, v);
    }
}

} // namespace eng::raster
