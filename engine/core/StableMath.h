#pragma once
// Elementary functions that give the same bits on every processor and C library.
//
// The C library's sin, cos, atan2, pow... are not required to round alike: glibc picks
// FMA variants at run time on some x86-64 processors, and other architectures use other
// code. Anything that feeds the game state (positions, headings, collisions) uses these
// instead. They are built from +, -, *, / and operations that are exact by IEEE 754
// (floor, frexp, ldexp), so with -ffp-contract=off the result depends only on the input.
// Accuracy: within a few units in the last place (about 5e-16 relative) of the true value;
// sin, cos and tan for |x| below 1.6e6 (beyond, the turn is reduced by 2*pi in double
// precision); pow to about 2e-16 * |y log x|.
//
// The float overloads compute in double and round once, as the float functions of the
// C library do at best.
namespace eng::stable {

double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double exp(double x);
double log(double x);
double pow(double x, double y);

inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
inline float tan(float x) { return static_cast<float>(tan(static_cast<double>(x))); }
inline float atan(float x) { return static_cast<float>(atan(static_cast<double>(x))); }
inline float atan2(float y, float x) {
    return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float pow(float x, float y) {
    return static_cast<float>(pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace eng::stable
