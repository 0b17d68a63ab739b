#include "engine/core/StableMath.h"

#include <cmath>
#include <limits>

// Only +, -, *, / and the exact operations fabs, floor, fmod, frexp, ldexp, copysign are
// used below: the results are the same on every IEEE 754 machine. Series coefficients are
// the correctly rounded Taylor coefficients; the arguments are first reduced far enough
// that the series converge well below one unit in the last place.
namespace eng::stable {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// pi/2 in three 33-bit parts: k * part is exact for |k| < 2^20.
constexpr double kPio2Part1 = 0x1.921fb54400000p+0;
constexpr double kPio2Part2 = 0x1.0b4611a600000p-34;
constexpr double kPio2Part3 = 0x1.3198a2e000000p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPiHi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
constexpr double kPio2Hi = 0x1.921fb54442d18p+0, kPio2Lo = 0x1.1a62633145c07p-54;
constexpr double kPio4 = 0x1.921fb54442d18p-1;
// ln 2 with a 32-bit high part: k * high part is exact for the exponents exp sees.
constexpr double kLn2Hi = 0x1.62e42fee00000p-1, kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;

// A value carried as an unevaluated sum hi + lo.
struct Pair {
    double hi, lo;
};

double horner(const double* c, int n, double z) {
    double p = c[n - 1];
    for (int i = n - 2; i >= 0; --i) p = c[i] + z * p;
    return p;
}

// -1/3!, 1/5!, -1/7!, ...
constexpr double kSinCoeff[] = {-0x1.5555555555555p-3, 0x1.1111111111111p-7, -0x1.a01a01a01a01ap-13,
                                0x1.71de3a556c734p-19, -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
                                -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49, -0x1.2f49b46814157p-57};
// 1/4!, -1/6!, 1/8!, ...
constexpr double kCosCoeff[] = {0x1.5555555555555p-5,  -0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-16,
                                -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29, -0x1.93974a8c07c9dp-37,
                                0x1.ae7f3e733b81fp-45, -0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62};

// sin and cos of r = hi + lo, |r| <= about pi/4.
double sinKernel(Pair r) {
    const double z = r.hi * r.hi;
    return r.hi + (r.lo + r.hi * z * horner(kSinCoeff, 9, z));
}
double cosKernel(Pair r) {
    const double z = r.hi * r.hi;
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    // (1 - w) - hz recovers what the rounding of w lost.
    return w + (((1.0 - w) - hz) + (z * z * horner(kCosCoeff, 9, z) - r.hi * r.lo));
}

// x = k * pi/2 + r; returns r as a pair and k mod 4.
Pair reduceQuarterTurns(double x, int& quadrant) {
    quadrant = 0;
    if (std::fabs(x) <= kPio4) return {x, 0.0};
    // Far arguments are first brought into one turn: exact, but the turn is 2*pi rounded.
    if (std::fabs(x) > 1.6e6) x = std::fmod(x, 2.0 * kPiHi);
    const double k = std::floor(x * kTwoOverPi + 0.5);
    const double a = x - k * kPio2Part1;  // exact
    const double b = k * kPio2Part2;      // exact
    // Two-sum: s + e == a - b exactly.
    const double s = a - b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (-b - bb);
    const double tail = e - k * kPio2Part3;
    const double hi = s + tail;
    quadrant = static_cast<int>(static_cast<long long>(k) & 3);
    return {hi, (s - hi) + tail};
}

// 1/8 steps of atan: atan(k/8) as hi + lo.
constexpr Pair kAtanSteps[] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
// -1/3, 1/5, -1/7, ...
constexpr double kAtanCoeff[] = {-0x1.5555555555555p-2, 0x1.999999999999ap-3, -0x1.2492492492492p-3,
                                 0x1.c71c71c71c71cp-4,  -0x1.745d1745d1746p-4, 0x1.3b13b13b13b14p-4,
                                 -0x1.1111111111111p-4, 0x1.e1e1e1e1e1e1ep-5};

// atan(t) for 0 <= t <= 1: atan(t) = atan(c) + atan((t - c) / (1 + t c)) with c the
// nearest eighth, which leaves |u| <= 1/16 for the series.
Pair atanUnit(double t) {
    const double k = std::floor(t * 8.0 + 0.5);
    const double c = k * 0.125;
    const double u = (t - c) / (1.0 + t * c);
    const double u2 = u * u;
    const double series = u + u * u2 * horner(kAtanCoeff, 8, u2);
    const Pair& step = kAtanSteps[static_cast<int>(k)];
    return {step.hi, step.lo + series};
}
double sum(Pair p) { return p.hi + p.lo; }

// atan(a / b) for 0 <= a, b finite, not both zero, as a pair.
Pair atanRatio(double a, double b) {
    if (a <= b) return atanUnit(a / b);
    const Pair r = atanUnit(b / a);
    return {kPio2Hi - r.hi, kPio2Lo - r.lo};
}

// 1/2!, 1/3!, ... 1/18!
constexpr double kExpCoeff[] = {0x1.0000000000000p-1,  0x1.5555555555555p-3, 0x1.5555555555555p-5,
                                0x1.1111111111111p-7,  0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-13,
                                0x1.a01a01a01a01ap-16, 0x1.71de3a556c734p-19, 0x1.27e4fb7789f5cp-22,
                                0x1.ae64567f544e4p-26, 0x1.1eed8eff8d898p-29, 0x1.6124613a86d09p-33,
                                0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-41, 0x1.ae7f3e733b81fp-45,
                                0x1.952c77030ad4ap-49, 0x1.6827863b97d97p-53};
// 1/3, 1/5, ... 1/23
constexpr double kLogCoeff[] = {0x1.5555555555555p-2, 0x1.999999999999ap-3, 0x1.2492492492492p-3,
                                0x1.c71c71c71c71cp-4, 0x1.745d1745d1746p-4, 0x1.3b13b13b13b14p-4,
                                0x1.1111111111111p-4, 0x1.e1e1e1e1e1e1ep-5, 0x1.af286bca1af28p-5,
                                0x1.8618618618618p-5, 0x1.642c8590b2164p-5};

// Exact products without a fused multiply-add (Dekker): a * b == p + e.
Pair twoProduct(double a, double b) {
    auto split = [](double v) {
        const double c = 134217729.0 * v;  // 2^27 + 1
        const double hi = c - (c - v);
        return Pair{hi, v - hi};
    };
    const double p = a * b;
    const Pair as = split(a), bs = split(b);
    const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
}
Pair multiply(Pair x, Pair y) {
    const Pair p = twoProduct(x.hi, y.hi);
    const double e = p.lo + (x.hi * y.lo + x.lo * y.hi);
    const double hi = p.hi + e;
    return {hi, e - (hi - p.hi)};
}

// x^n for a whole n by squaring in double-double: exact whenever the result is
// representable (pow(-2, 3) is -8, not one step beside it). False when a square grows
// past the range where the split products stay exact.
bool powWhole(double x, double n, double& out) {
    unsigned long long k = static_cast<unsigned long long>(std::fabs(n));
    Pair result{1.0, 0.0}, base{x, 0.0};
    for (;;) {
        if (k & 1) result = multiply(result, base);
        k >>= 1;
        if (!k) break;
        base = multiply(base, base);
        if (std::fabs(base.hi) > 0x1p480 || std::fabs(result.hi) > 0x1p480) return false;
    }
    if (n >= 0) {
        out = result.hi + result.lo;
    } else {
        const double q = 1.0 / result.hi;
        out = q - q * (result.lo * q);
    }
    return true;
}

bool isOddInteger(double y) {
    if (std::floor(y) != y || std::fabs(y) >= 0x1p53) return false;
    return std::fmod(y, 2.0) != 0.0;
}

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return x - x;
    if (x == 0) return x;  // keeps the sign of zero
    int q;
    const Pair r = reduceQuarterTurns(x, q);
    switch (q) {
    case 0: return sinKernel(r);
    case 1: return cosKernel(r);
    case 2: return -sinKernel(r);
    default: return -cosKernel(r);
    }
}

double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    int q;
    const Pair r = reduceQuarterTurns(x, q);
    switch (q) {
    case 0: return cosKernel(r);
    case 1: return -sinKernel(r);
    case 2: return -cosKernel(r);
    default: return sinKernel(r);
    }
}

double tan(double x) {
    if (!std::isfinite(x)) return x - x;
    if (x == 0) return x;
    int q;
    const Pair r = reduceQuarterTurns(x, q);
    const double s = sinKernel(r), c = cosKernel(r);
    return (q & 1) ? -c / s : s / c;
}

double atan(double x) {
    if (std::isnan(x)) return x + x;
    const double ax = std::fabs(x);
    const double a = std::isinf(ax) ? kPio2Hi : sum(atanRatio(ax, 1.0));
    return std::copysign(a, x);
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool left = std::signbit(x);
    double a;
    if (ay == 0) {
        a = left ? kPiHi : 0.0;
    } else if (std::isinf(ax) && std::isinf(ay)) {
        a = left ? 3 * kPio4 : kPio4;
    } else if (ax == 0 || std::isinf(ay)) {
        a = kPio2Hi;
    } else if (std::isinf(ax)) {
        a = left ? kPiHi : 0.0;
    } else {
        const Pair r = atanRatio(ay, ax);
        a = left ? (kPiHi - r.hi) + (kPiLo - r.lo) : sum(r);
    }
    return std::copysign(a, y);
}

double exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.782712893384) return kInf;
    if (x < -745.1332191019412) return 0.0;
    // x = k ln2 + r, |r| <= ln2 / 2; exp(x) = 2^k exp(r).
    const double k = std::floor(x * kInvLn2 + 0.5);
    const double hi = x - k * kLn2Hi;
    const double lo = k * kLn2Lo;
    const double r = hi - lo;
    const double tail = r * r * horner(kExpCoeff, 17, r);
    return std::ldexp(1.0 + (r + tail), static_cast<int>(k));
}

double log(double x) {
    if (std::isnan(x)) return x;
    if (x < 0) return kNaN;
    if (x == 0) return -kInf;
    if (std::isinf(x)) return x;
    // x = m 2^e with sqrt(1/2) <= m < sqrt(2); log(m) = 2 atanh(s), s = (m - 1) / (m + 1).
    int e;
    double m = std::frexp(x, &e);
    if (m < kSqrtHalf) {
        m *= 2;
        e -= 1;
    }
    const double f = m - 1.0;  // exact
    const double s = f / (2.0 + f);
    const double s2 = s * s;
    const double logm = 2.0 * s + 2.0 * s * s2 * horner(kLogCoeff, 11, s2);
    const double de = static_cast<double>(e);
    return de * kLn2Hi + (logm + de * kLn2Lo);
}

double pow(double x, double y) {
    if (y == 0 || x == 1) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (x == 0) {
        const double r = y > 0 ? 0.0 : kInf;
        return (std::signbit(x) && isOddInteger(y)) ? -r : r;
    }
    if (x < 0) {
        if (std::isinf(y)) return pow(-x, y);
        if (std::floor(y) != y) return kNaN;
        const double r = pow(-x, y);
        return isOddInteger(y) ? -r : r;
    }
    double whole;
    if (std::floor(y) == y && std::fabs(y) <= 1024 && powWhole(x, y, whole)) return whole;
    return exp(y * log(x));
}

}  // namespace eng::stable
