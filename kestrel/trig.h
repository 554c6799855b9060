// The unit's sine and cosine, its own, so that the .gau and the Linux build
// turn the ground velocity into the body frame to the same bit. The C
// runtimes do not agree: glibc rounds sin and cos correctly, while the
// mingw-w64 library linked into the .gau works them out with the x87's
// fsincos; about one heading in 370 comes out a bit apart, and the markers
// show it.
//
// Cody and Waite's reduction by pi/2 in up to three parts, then the minimax
// polynomials on [-pi/4, pi/4] as fdlibm has them: within one unit in the last
// place. Plain double arithmetic only (no library call, and nothing fused into
// multiply-adds, which ISO C++ mode leaves off).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace kestrel::trig {

// Below this the reduction is exact enough. A larger argument (a heading of
// some 90 million degrees) is first taken modulo 2pi as a double, which fmod
// does exactly: the same value in every build, though no longer the sine of
// the argument itself.
inline constexpr double kReducible = 0x1p20 * 0x1.921fb54442d18p0;
inline constexpr double kTwoPi = 0x1.921fb54442d18p2;
inline constexpr double kQuarterPi = 0x1.921fb54442d18p-1;

struct Reduced {
  double hi, lo;  // x - n pi/2 = hi + lo, |hi| <= pi/4 and a little
  int quadrant;   // n modulo 4
};

inline int exponentOf(double x) { return static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ff); }

inline Reduced reduce(double x) {
  constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
  // pi/2 in 33-bit pieces, each with the rest after it.
  constexpr double kPio2_1 = 0x1.921fb544p0, kPio2_1t = 0x1.0b4611a626331p-34;
  constexpr double kPio2_2 = 0x1.0b4611a6p-34, kPio2_2t = 0x1.3198a2e037073p-69;
  constexpr double kPio2_3 = 0x1.3198a2ep-69, kPio2_3t = 0x1.b839a252049c1p-104;
  constexpr double kRoundingShift = 0x1.8p52;
  const double n = (x * kTwoOverPi + kRoundingShift) - kRoundingShift;  // nearest whole number
  double r = x - n * kPio2_1;  // exact: n has at most 20 significant bits
  double w = n * kPio2_1t;
  double hi = r - w;
  const int e = exponentOf(x);
  if (e - exponentOf(hi) > 16) {  // x near a multiple of pi/2: more of pi/2
    double t = r;
    w = n * kPio2_2;
    r = t - w;
    w = n * kPio2_2t - ((t - r) - w);
    hi = r - w;
    if (e - exponentOf(hi) > 49) {
      t = r;
      w = n * kPio2_3;
      r = t - w;
      w = n * kPio2_3t - ((t - r) - w);
      hi = r - w;
    }
  }
  const double lo = (r - hi) - w;
  return {hi, lo, static_cast<int>(static_cast<std::int64_t>(n) & 3)};
}

// sin(x + y) for |x| <= pi/4, y the tail of x.
inline double sinKernel(double x, double y, bool tail) {
  constexpr double S1 = -0x1.5555555555549p-3, S2 = 0x1.111111110f8a6p-7, S3 = -0x1.a01a019c161d5p-13,
                   S4 = 0x1.71de357b1fe7dp-19, S5 = -0x1.ae5e68a2b9cebp-26, S6 = 0x1.5d93a5acfd57cp-33;
  const double z = x * x;
  const double w = z * z;
  const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  const double v = z * x;
  if (!tail) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x| <= pi/4.
inline double cosKernel(double x, double y) {
  constexpr double C1 = 0x1.555555555554cp-5, C2 = -0x1.6c16c16c15177p-10, C3 = 0x1.a01a019cb159p-16,
                   C4 = -0x1.27e4f809c52adp-22, C5 = 0x1.1ee9ebdb4b1c4p-29, C6 = -0x1.8fae9be8838d4p-37;
  const double z = x * x;
  double w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

inline double sine(double x) {
  if (!(std::fabs(x) < kReducible)) {
    if (!std::isfinite(x)) return x - x;
    x = std::fmod(x, kTwoPi);
  }
  if (std::fabs(x) <= kQuarterPi) return std::fabs(x) < 0x1p-26 ? x : sinKernel(x, 0, false);
  const Reduced y = reduce(x);
  switch (y.quadrant) {
    case 0: return sinKernel(y.hi, y.lo, true);
    case 1: return cosKernel(y.hi, y.lo);
    case 2: return -sinKernel(y.hi, y.lo, true);
    default: return -cosKernel(y.hi, y.lo);
  }
}

inline double cosine(double x) {
  if (!(std::fabs(x) < kReducible)) {
    if (!std::isfinite(x)) return x - x;
    x = std::fmod(x, kTwoPi);
  }
  if (std::fabs(x) <= kQuarterPi) return std::fabs(x) < 0x1p-27 ? 1.0 : cosKernel(x, 0);
  const Reduced y = reduce(x);
  switch (y.quadrant) {
    case 0: return cosKernel(y.hi, y.lo);
    case 1: return -sinKernel(y.hi, y.lo, true);
    case 2: return -cosKernel(y.hi, y.lo);
    default: return sinKernel(y.hi, y.lo, true);
  }
}

// sine(x) and cosine(x) together, the same to the bit, with one reduction.
[[gnu::always_inline]] inline void sineCosine(double x, double& s, double& c) {
  if (!(std::fabs(x) < kReducible)) {
    if (!std::isfinite(x)) {
      s = c = x - x;
      return;
    }
    x = std::fmod(x, kTwoPi);
  }
  const double a = std::fabs(x);
  if (a <= kQuarterPi) {
    s = a < 0x1p-26 ? x : sinKernel(x, 0, false);
    c = a < 0x1p-27 ? 1.0 : cosKernel(x, 0);
    return;
  }
  const Reduced y = reduce(x);
  const double sk = sinKernel(y.hi, y.lo, true), ck = cosKernel(y.hi, y.lo);
  switch (y.quadrant) {
    case 0: s = sk, c = ck; break;
    case 1: s = ck, c = -sk; break;
    case 2: s = -sk, c = -ck; break;
    default: s = -ck, c = sk; break;
  }
}

}  // namespace kestrel::trig
