#include "rig/flight/turbulence.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rig/flight/units.h"

namespace rig::flight {
namespace {

// Below this the frozen-field picture breaks down (a hover in calm air); the
// gusts then change on the time scale of a 1 m/s drift.
constexpr double kMinAirspeed = 1.0;

}  // namespace

DrydenScales drydenScales(double heightFt, double w20Knots) {
  const double h = std::clamp(heightFt, 10.0, 1000.0);
  const double k = 0.177 + 0.000823 * h;
  DrydenScales s;
  s.lengthDown = h * kFoot;
  const double k04 = std::pow(k, 0.4);
  s.lengthAlong = h / (k04 * k04 * k04) * kFoot;
  s.lengthAcross = s.lengthAlong;
  s.sigmaDown = 0.1 * std::max(w20Knots, 0.0) * kKnot;
  s.sigmaAlong = s.sigmaDown / k04;
  s.sigmaAcross = s.sigmaAlong;
  return s;
}

void Turbulence::seed(std::uint64_t seed) {
  rng_.seed(seed);
  primed_ = false;
  haveSpare_ = false;
}

// Box-Muller on the generator's own bits: std::normal_distribution is not
// the same across standard libraries, and a seed must mean one gust history.
double Turbulence::normal() {
  if (haveSpare_) {
    haveSpare_ = false;
    return spare_;
  }
  const double u1 = 1.0 - static_cast<double>(rng_() >> 11) * 0x1.0p-53;  // (0, 1]
  const double u2 = static_cast<double>(rng_() >> 11) * 0x1.0p-53;
  const double radius = std::sqrt(-2.0 * std::log(u1));
  const double angle = 2.0 * std::numbers::pi * u2;
  spare_ = radius * std::sin(angle);
  haveSpare_ = true;
  return radius * std::cos(angle);
}

Gust Turbulence::next(double heightM, double airspeed, double w20Knots, double tick) {
  const DrydenScales s = drydenScales(heightM / kFoot, w20Knots);
  if (!primed_) {
    // Stationary start: x1 ~ N(0, 1), x2 with variance 1/2 and covariance 1/2 to x1.
    along_ = normal();
    double z = normal();
    across1_ = z;
    across2_ = 0.5 * z + 0.5 * normal();
    z = normal();
    down1_ = z;
    down2_ = 0.5 * z + 0.5 * normal();
    primed_ = true;
  }
  const double v = std::max(airspeed, kMinAirspeed);

  // The decay over one tick; along and across share their scale length.
  const auto decay = [&](double length) { return std::exp(-tick * v / length); };
  const double aAlong = decay(s.lengthAlong);
  const double aAcross = s.lengthAcross == s.lengthAlong ? aAlong : decay(s.lengthAcross);
  const double aDown = decay(s.lengthDown);

  // Exact discrete form of dx/dt = (-x + white noise) / T for unit variance.
  const auto firstOrder = [&](double& x, double a) { x = a * x + std::sqrt(1.0 - a * a) * normal(); };
  // Dryden across/down: (1 + sqrt3 T s) / (1 + T s)^2. With x2 the lag of x1,
  // T dx2/dt = x1 - x2, the numerator gives sqrt3 x1 + (1 - sqrt3) x2, whose
  // variance is 2 when x1 has unit variance.
  const auto secondOrder = [&](double& x1, double& x2, double a, double sigma) {
    x2 = a * x2 + (1.0 - a) * x1;
    firstOrder(x1, a);
    return sigma / std::numbers::sqrt2 * (std::numbers::sqrt3 * x1 + (1.0 - std::numbers::sqrt3) * x2);
  };

  Gust g;
  firstOrder(along_, aAlong);
  g.along = s.sigmaAlong * along_;
  g.across = secondOrder(across1_, across2_, aAcross, s.sigmaAcross);
  g.down = secondOrder(down1_, down2_, aDown, s.sigmaDown);
  return g;
}

}  // namespace rig::flight
