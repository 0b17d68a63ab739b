// Our elementary functions: the exact bits they give (the same on every architecture, so
// this table is checked under emulation too), their accuracy against the C library, and
// the special arguments.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/core/StableMath.h"

namespace st = eng::stable;

namespace {

// Bit patterns are compared because == on doubles takes -0.0 and 0.0 as equal and says nothing
// about which last bit differs. A result one step off in its last place fails here.
std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// Taken on x86-64; a different value on any machine means a battle can end differently there.
struct Trig {
    // Inputs are written as hex floats, so every bit of the argument is fixed and no decimal
    // conversion can move it.
    double x;
    std::uint64_t sin, cos, tan;
};
// Several rows sit where reducing the argument by multiples of pi is hardest. The input
// 0x1.921fb54442d18p-1 is the double nearest pi/4: sin and cos differ there by one last bit and
// tan falls just short of 1. Near -3pi/2 the cosine is only about -1.8e-16, so tan is about
// -5.4e15 and shows up any lost bit of the reduction.
constexpr Trig kTrig[] = {
    {0x1.12e0be826d695p-30, 0x3e112e0be826d695ull, 0x3ff0000000000000ull, 0x3e112e0be826d695ull},
    {0x1p-1, 0x3fdeaee8744b05f0ull, 0x3fec1528065b7d50ull, 0x3fe17b4f5bf3474aull},
    {-0x1.4p+0, 0xbfee5e14fe11418cull, 0x3fd42e3dd88bd952ull, 0xc008139943e231a8ull},
    {0x1.921fb54442d18p-1, 0x3fe6a09e667f3bccull, 0x3fe6a09e667f3bcdull, 0x3fefffffffffffffull},
    {0x1.921fb6p+1, 0xbe7777a5cf72cec6ull, 0xbfefffffffffffdeull, 0x3e7777a5cf72cedfull},
    {-0x1.2d97c7f3321d2p+2, 0x3ff0000000000000ull, 0xbcaa79394c9e8a00ull, 0xc333570efd76892bull},
    {0x1.9p+6, 0xbfe03425b78c4db8ull, 0x3feb981dbf665fdfull, 0xbfe2ca74d62b5d38ull},
    {0x1.67e6666666666p+8, 0x3fef7034ab73436cull, 0xbfc7e09b95e31cb5ull, 0xc01511069436eb36ull},
    {-0x1.34a456d5cfaadp+10, 0xbfb3fa00084ee3ddull, 0xbfefe7053dc31387ull, 0x3fb409a448794f2aull},
    {0x1.81cd6e9e1b08ap+16, 0x3fa5a0fd0d209b99ull, 0x3feff8afef125a18ull, 0x3fa5a5ef83cff793ull},
};
struct Angle {
    double y, x;
    // atanRatio is atan of the quotient y / x, which forgets the quadrant. For (-3, -4) atan2
    // gives about -2.498, while the quotient 0.75 gives about 0.6435, the same bits as the (3, 4)
    // row. The pair (0, -1) gives pi from atan2 but -0.0 from the quotient.
    std::uint64_t atan2, atanRatio;
};
constexpr Angle kAngle[] = {
    {0x1p+0, 0x0p+0, 0x3ff921fb54442d18ull, 0x3ff921fb54442d18ull},
    {0x0p+0, -0x1p+0, 0x400921fb54442d18ull, 0x8000000000000000ull},
    {0x1.8p+1, 0x1p+2, 0x3fe4978fa3269ee1ull, 0x3fe4978fa3269ee1ull},
    {-0x1.8p+1, 0x1p+2, 0xbfe4978fa3269ee1ull, 0xbfe4978fa3269ee1ull},
    {-0x1.8p+1, -0x1p+2, 0xc003fc176b7a8560ull, 0x3fe4978fa3269ee1ull},
    {0x1.ad7f29abcaf48p-24, -0x1.f4p+7, 0x400921fb54366ea8ull, 0xbdfb7cdfd9d7bdbaull},
    {-0x1.4p+9, 0x1p-1, 0xbff91ec8211be619ull, 0xbff91ec8211be619ull},
    {0x1.edp+6, -0x1.36p+6, 0x40010e98044d1251ull, 0xbff026c69fee358full},
};
struct ExpLog {
    double x;
    // The logarithm is taken of |x|, so a negative x can serve both functions: -2.5 checks
    // exp(-2.5), about 0.082, and log(2.5), about 0.916.
    std::uint64_t exp, logAbs;
};
// The last row, x = 709.5, gives a result with the largest finite exponent, just before exp
// overflows. The row for 1 requires log to be exactly +0.0.
constexpr ExpLog kExpLog[] = {
    {-0x1.5e4p+9, 0x00c4ff475c68ca02ull, 0x401a3509950c84a7ull},
    {-0x1.4p+1, 0x3fb50385c094f425ull, 0x3fed5240f0e0e078ull},
    {-0x1.19799812dea11p-40, 0x3fefffffffffdcd1ull, 0xc03ba18a998fffa0ull},
    {0x1.3333333333333p-2, 0x3ff599058c8c1a96ull, 0xbff34378fcbda721ull},
    {0x1p+0, 0x4005bf0a8b14576aull, 0x0000000000000000ull},
    {0x1.4cp+4, 0x41ce9c1c635f078aull, 0x400842a79b48ac0cull},
    {0x1.62cp+9, 0x7fe81e9b4b52d0c9ull, 0x401a421c25960b33ull},
};
struct Pow {
    double x, y;
    std::uint64_t pow;
};
// Exact cases stand beside rounded ones: 0.25^0.5 must be exactly 0.5 and 2^10 exactly 1024. In
// the last row -1.5 is raised to 33, an odd integer, so the result is negative.
constexpr Pow kPow[] = {
    {0x1p-2, 0x1p-1, 0x3fe0000000000000ull},
    {0x1.ccccccccccccdp-1, 0x1.5555555555555p-2, 0x3feee549fe7085e7ull},
    {0x1p+1, 0x1.4p+3, 0x4090000000000000ull},
    {0x1.4p+3, -0x1.cp+1, 0x3f34b96be9c2da2aull},
    {0x1.4484bfeebc2ap-100, 0x1.999999999999ap-2, 0x3d719799812dea16ull},
    {0x1.199999999999ap+0, 0x1.cp+2, 0x3fff2df1fb5a7ed7ull},
    {0x1.8p+1, -0x1p+2, 0x3f8948b0fcd6e9e0ull},
    {-0x1.8p+0, 0x1.08p+5, 0xc123bfefa65abb83ull},
};

TEST(StableMathTest, GivesTheRecordedBits) {
    for (const Trig& t : kTrig) {
        EXPECT_EQ(bits(st::sin(t.x)), t.sin) << "sin " << t.x;
        EXPECT_EQ(bits(st::cos(t.x)), t.cos) << "cos " << t.x;
        EXPECT_EQ(bits(st::tan(t.x)), t.tan) << "tan " << t.x;
    }
    for (const Angle& a : kAngle) {
        EXPECT_EQ(bits(st::atan2(a.y, a.x)), a.atan2) << "atan2 " << a.y << ", " << a.x;
        EXPECT_EQ(bits(st::atan(a.y / a.x)), a.atanRatio) << "atan " << a.y / a.x;
    }
    for (const ExpLog& e : kExpLog) {
        EXPECT_EQ(bits(st::exp(e.x)), e.exp) << "exp " << e.x;
        EXPECT_EQ(bits(st::log(std::fabs(e.x))), e.logAbs) << "log " << std::fabs(e.x);
    }
    for (const Pow& p : kPow) EXPECT_EQ(bits(st::pow(p.x, p.y)), p.pow) << "pow " << p.x << ", " << p.y;
}

// Relative error against the C library, with an absolute floor near zero.
double error(double ours, double libm) {
    // The floor keeps the division defined when the library gives 0: two zeros then give an error
    // of 0, and a real difference against zero becomes a huge one.
    return std::fabs(ours - libm) / std::fmax(std::fabs(libm), 1e-300);
}

TEST(StableMathTest, AgreesWithTheCLibraryOverTheGamesRange) {
    // A fixed seed makes the random arguments repeat. All loops below draw from this one stream,
    // so a new case or an extra draw shifts the arguments of everything after it.
    srand48(20);
    struct Case {
        const char* name;
        // The pointer type picks the double overloads, since the functions also have float forms.
        double (*ours)(double);
        double (*libm)(double);
        double lo, hi, tolerance;
    };
    // The ranges stay clear of places where a relative error means little. For tan, 1.5 is below
    // pi/2 (about 1.571), so no pole is met. For exp, 700 is below the overflow near 709.8, and
    // -700 still gives a normal number. The tolerance of 1e-15 is about 4.5 times the double
    // epsilon.
    const Case cases[] = {
        {"sin", st::sin, ::sin, -2000, 2000, 1e-15},  {"cos", st::cos, ::cos, -2000, 2000, 1e-15},
        {"tan", st::tan, ::tan, -1.5, 1.5, 1e-15},    {"atan", st::atan, ::atan, -1000, 1000, 1e-15},
        {"exp", st::exp, ::exp, -700, 700, 1e-15},    {"log", st::log, ::log, 1e-12, 1e12, 1e-15},
    };
    for (const Case& c : cases) {
        double worst = 0, at = 0;
        for (int i = 0; i < 20000; ++i) {
            const double x = c.lo + (c.hi - c.lo) * drand48();
            const double e = error(c.ours(x), c.libm(x));
            // Only the worst error and its argument are kept, so a bad function reports once
            // instead of up to 20000 times.
            if (e > worst) worst = e, at = x;
        }
        EXPECT_LT(worst, c.tolerance) << c.name << " at " << at;
    }
    double worst = 0;
    for (int i = 0; i < 20000; ++i) {
        // Every fifth x is shrunk by 1e-9 to at most 1.5e-6 in size, which puts most of those
        // angles very close to plus or minus pi/2.
        const double y = -1500 + 3000 * drand48(), x = (-1500 + 3000 * drand48()) * (i % 5 ? 1 : 1e-9);
        worst = std::fmax(worst, error(st::atan2(y, x), ::atan2(y, x)));
        // At the far corner, b near 10 and p near 8, |p log b| is about 18.4, so the allowed error
        // grows to about 1.9e-14.
        const double b = 10 * drand48(), p = -8 + 16 * drand48();
        // pow goes through exp(p log b): its error grows with |p log b|.
        EXPECT_LT(error(st::pow(b, p), ::pow(b, p)), 1e-15 * (1 + std::fabs(p * ::log(b)))) << b << "^" << p;
    }
    EXPECT_LT(worst, 1e-15);
    // The float forms round the double result once: at most one float step from the C library.
    for (int i = 0; i < 20000; ++i) {
        const float x = static_cast<float>(-400 + 800 * drand48()), y = static_cast<float>(-400 + 800 * drand48());
        // These bounds are absolute. Floats just above 1 are about 1.2e-7 apart, but between 2 and
        // 4 the gap is about 2.4e-7, so atan2, which reaches pi, gets the wider bound.
        EXPECT_LE(std::fabs(st::sin(x) - sinf(x)), 1.2e-7f) << x;
        EXPECT_LE(std::fabs(st::atan2(x, y) - atan2f(x, y)), 5e-7f) << x << ", " << y;
    }
}

TEST(StableMathTest, SpecialArgumentsFollowTheCLibrary) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double edge[] = {0.0, -0.0, 1.0, -1.0, inf, -inf, nan};
    // atan2 of every pair of zeros, infinities and units: the same value and the same sign.
    for (double y : edge) {
        for (double x : edge) {
            const double ours = st::atan2(y, x), libm = ::atan2(y, x);
            // NaN is unequal even to itself, so it needs its own branch.
            if (std::isnan(libm)) {
                EXPECT_TRUE(std::isnan(ours)) << y << ", " << x;
            } else {
                EXPECT_EQ(ours, libm) << y << ", " << x;
                // EXPECT_EQ accepts 0.0 for -0.0, so the sign is checked apart: atan2(-0.0, 1.0)
                // must be -0.0.
                EXPECT_EQ(std::signbit(ours), std::signbit(libm)) << y << ", " << x;
            }
        }
    }
    EXPECT_TRUE(std::signbit(st::sin(-0.0)));
    EXPECT_TRUE(std::signbit(st::tan(-0.0)));
    EXPECT_EQ(st::cos(-0.0), 1.0);
    EXPECT_TRUE(std::isnan(st::sin(inf)) && std::isnan(st::cos(-inf)) && std::isnan(st::sin(nan)));
    EXPECT_EQ(st::atan(inf), ::atan(inf));
    EXPECT_EQ(st::atan(-inf), ::atan(-inf));
    // The largest double is about e^709.78, so 710 must overflow to infinity. At the other end
    // e^-746 is less than half the smallest subnormal and must round to 0.
    EXPECT_EQ(st::exp(710.0), inf);
    EXPECT_EQ(st::exp(-746.0), 0.0);
    EXPECT_EQ(st::exp(-inf), 0.0);
    EXPECT_DOUBLE_EQ(st::exp(-740.0), ::exp(-740.0));  // a subnormal result
    EXPECT_EQ(st::log(0.0), -inf);
    EXPECT_TRUE(std::isnan(st::log(-1.0)));
    EXPECT_EQ(st::log(inf), inf);
    EXPECT_EQ(st::log(1.0), 0.0);
    // A negative base is defined only for whole exponents: an odd one keeps the sign, an even one
    // drops it, and 0.5 gives NaN.
    EXPECT_EQ(st::pow(-2.0, 3.0), -8.0);
    EXPECT_EQ(st::pow(-2.0, 2.0), 4.0);
    EXPECT_TRUE(std::isnan(st::pow(-2.0, 0.5)));
    EXPECT_EQ(st::pow(0.0, -1.0), inf);
    // An odd negative whole exponent carries the sign of the zero into the infinity.
    EXPECT_EQ(st::pow(-0.0, -3.0), -inf);
    // An exponent of zero gives 1 even for a NaN base, so this case has to be settled before NaN
    // is passed on.
    EXPECT_EQ(st::pow(nan, 0.0), 1.0);
    EXPECT_EQ(st::pow(0.5, inf), 0.0);
    EXPECT_EQ(st::pow(2.0, inf), inf);
    // The easing curve's float form at its ends.
    EXPECT_EQ(st::pow(1.0f, 0.5f), 1.0f);
    EXPECT_EQ(st::pow(0.0f, 0.5f), 0.0f);
}

}  // namespace
