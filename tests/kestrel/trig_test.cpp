// The unit's own sine and cosine against the C library's (glibc, which rounds
// them correctly) over the headings the unit turns by and far beyond.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "kestrel/trig.h"
#include "kestrel/units.h"

namespace {

using kestrel::trig::cosine;
using kestrel::trig::sine;

// Distance in units in the last place; doubles of one sign are ordered as
// their bit patterns.
std::int64_t ulps(double a, double b) {
  const auto ordered = [](double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

struct Agreement {
  std::size_t values = 0, exact = 0;
  std::int64_t worst = 0;
  double worstAt = 0;
  void add(double x, double mine, double libc) {
    ++values;
    const std::int64_t d = ulps(mine, libc);
    if (d == 0) ++exact;
    if (d > worst) worst = d, worstAt = x;
  }
};

std::vector<double> arguments() {
  std::vector<double> xs;
  // Every thousandth of a degree of heading, as the controller forms it.
  for (int i = -360000; i <= 720000; ++i) xs.push_back(i / 1000.0 * kestrel::kDegreesToRadians);
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> wide(-kestrel::trig::kReducible, kestrel::trig::kReducible);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 400000; ++i) xs.push_back(wide(rng));
  for (int i = 0; i < 200000; ++i) xs.push_back(unit(rng) * std::ldexp(1.0, -static_cast<int>(rng() % 40)));
  // Next to the multiples of pi/2, where the reduction cancels the most.
  for (int n = 1; n < 200000; n += 7) {
    const double m = n * 1.5707963267948966;
    for (double x = std::nextafter(m, 0.0), k = 0; k < 3; ++k, x = std::nextafter(x, 1e300)) xs.push_back(x);
  }
  return xs;
}

// fdlibm's polynomials are not correctly rounded: some 3 % of the values
// come out one ulp from glibc's, none further.
TEST(Trig, WithinOneUlpOfTheCLibrary) {
  Agreement s, c;
  for (double x : arguments()) {
    s.add(x, sine(x), std::sin(x));
    c.add(x, cosine(x), std::cos(x));
  }
  for (const auto* a : {&s, &c}) {
    const char* name = a == &s ? "sine" : "cosine";
    EXPECT_LE(a->worst, 1) << name << " at " << a->worstAt;
    std::printf("%s: %zu values, %zu equal to the C library's, the rest one ulp apart\n", name, a->values, a->exact);
  }
}

TEST(Trig, SpecialValues) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(std::bit_cast<std::uint64_t>(sine(-0.0)), std::bit_cast<std::uint64_t>(-0.0));
  EXPECT_EQ(sine(0.0), 0.0);
  EXPECT_EQ(cosine(-0.0), 1.0);
  EXPECT_EQ(sine(1e-300), 1e-300);
  EXPECT_EQ(cosine(1e-300), 1.0);
  for (double x : {kInf, -kInf, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(sine(x))) << x;
    EXPECT_TRUE(std::isnan(cosine(x))) << x;
  }
  // The heading of the controller's own edge case: 90 degrees.
  EXPECT_EQ(sine(90 * kestrel::kDegreesToRadians), 1.0);
  EXPECT_LT(std::fabs(cosine(90 * kestrel::kDegreesToRadians)), 1e-16);
}

TEST(Trig, BeyondTheReductionTheValueIsTakenModuloTwoPi) {
  for (double x : {kestrel::trig::kReducible, 2e6, -3.5e9, 1e300, -1.7976931348623157e308}) {
    const double r = std::fmod(x, kestrel::trig::kTwoPi);
    EXPECT_EQ(sine(x), sine(r)) << x;
    EXPECT_EQ(cosine(x), cosine(r)) << x;
    EXPECT_NEAR(sine(x) * sine(x) + cosine(x) * cosine(x), 1.0, 1e-15) << x;
  }
}

}  // namespace

namespace {

// The controller takes both from one call: the same bits as each alone, over
// the same arguments and what lies beyond the reduction or is not finite.
TEST(Trig, SineCosineIsSineAndCosine) {
  std::vector<double> xs = arguments();
  for (double x : {0.0, -0.0, 1e-300, -1e-300, 0x1p-27, 0x1p-26, kestrel::trig::kQuarterPi,
                   std::nextafter(kestrel::trig::kQuarterPi, 1.0), kestrel::trig::kReducible, 1e22, -1e300,
                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()})
    xs.push_back(x);
  for (double x : xs) {
    double s = 0, c = 0;
    kestrel::trig::sineCosine(x, s, c);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(s), std::bit_cast<std::uint64_t>(sine(x))) << x;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(c), std::bit_cast<std::uint64_t>(cosine(x))) << x;
  }
}

}  // namespace
