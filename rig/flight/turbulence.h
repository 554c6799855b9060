// Gusts: the low-altitude Dryden turbulence model (below 1000 ft), as
// discrete filters driven by a seeded std::mt19937_64, so that a seed and the
// same sequence of calls give the same gusts on every run.
#pragma once

#include <cstdint>
#include <random>

namespace rig::flight {

// Gust velocity in the wind axes: along the mean wind, to its right, down. m/s.
struct Gust {
  double along = 0, across = 0, down = 0;
};

// Scales of the low-altitude model for a height (ft, used within 10..1000)
// and the wind speed at 20 ft (knots). Lengths in m, intensities in m/s.
struct DrydenScales {
  double lengthAlong = 0, lengthAcross = 0, lengthDown = 0;
  double sigmaAlong = 0, sigmaAcross = 0, sigmaDown = 0;
};
DrydenScales drydenScales(double heightFt, double w20Knots);

class Turbulence {
 public:
  explicit Turbulence(std::uint64_t seed = 1) : rng_(seed) {}

  // Restarts the random sequence; the next draw begins a fresh gust history.
  void seed(std::uint64_t seed);

  // One tick of `tick` seconds at this height above ground (m) and airspeed
  // (m/s, the speed at which the frozen gust field is carried past). The
  // first tick after a seed starts the filters in their stationary state, so
  // the gusts are at full strength from the start.
  Gust next(double heightM, double airspeed, double w20Knots, double tick);

 private:
  double normal();

  std::mt19937_64 rng_;
  bool primed_ = false;
  bool haveSpare_ = false;
  double spare_ = 0;
  // Unit-variance filter states: along is first order; across and down are
  // second order, x1 -> x2 each a first-order lag with the same time constant.
  double along_ = 0, across1_ = 0, across2_ = 0, down1_ = 0, down2_ = 0;
};

}  // namespace rig::flight
