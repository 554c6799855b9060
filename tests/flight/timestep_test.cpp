// The same manoeuvre flown at different frame steps ends in the same place.
// Inputs change on the half second, a boundary of every frame step here, so
// the only differences are the integrator's and the gust filters' sampling.
// Tolerance against 1/1000 s, after 8 to 10 s of flight in gusty wind:
// position 1 micrometre, ground velocity 1 micrometre/s, attitude 1e-6 degree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support.h"

namespace flighttest {
namespace {

constexpr double kPositionTolerance = 1e-6;  // m
constexpr double kVelocityTolerance = 1e-6;  // m/s
constexpr double kAttitudeTolerance = 1e-6 * kDeg;

struct Manoeuvre {
  const char* name;
  double startHeight;
  bool damper;
  int halfSeconds;  // length
  // Controls for the half second k, from trim.
  Controls (*schedule)(int k, const Controls& trim);
};

Controls inAir(int k, const Controls& trim) {
  Controls c = trim;
  if (k >= 2 && k < 4) c.elevator = 1500;
  if (k >= 4 && k < 6) c.aileron = -1500;
  if (k >= 6 && k < 8) c.rudder = 1000;
  if (k >= 8 && k < 12) c.throttle = trim.throttle + 800;
  return c;
}

Controls fromGround(int k, const Controls& trim) {
  Controls c = trim;
  c.throttle = k >= 1 ? trim.throttle + 1500 : 0;
  if (k >= 6) c.elevator = 800;
  if (k >= 10) c.rudder = -600;
  return c;
}

State fly(const Manoeuvre& man, int framesPerSecond) {
  Model m;
  m.setRateDamper(man.damper);
  m.setWind(10, 300);
  m.setSeed(5);
  m.reset(m.hoverAt(man.startHeight));
  const Controls trim = m.trimControls();
  const long frames = static_cast<long>(man.halfSeconds) * framesPerSecond / 2;
  for (long i = 0; i < frames; ++i) {
    m.setControls(man.schedule(static_cast<int>(2 * i / framesPerSecond), trim));
    m.step(1.0 / framesPerSecond);
  }
  EXPECT_NEAR(m.time(), man.halfSeconds / 2.0, 1e-9);
  return m.state();
}

struct StepCase {
  Manoeuvre manoeuvre;
  int framesPerSecond;
};

class TimeStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(TimeStep, AgreesWithAMillisecondStep) {
  const StepCase& c = GetParam();
  const State fine = fly(c.manoeuvre, 1000);
  const State coarse = fly(c.manoeuvre, c.framesPerSecond);
  ASSERT_GT(std::hypot(fine.north, fine.east, fine.down + c.manoeuvre.startHeight), 1.0) << "it should have moved";
  const double position = std::hypot(coarse.north - fine.north, coarse.east - fine.east, coarse.down - fine.down);
  const double velocity =
      std::hypot(coarse.vNorth - fine.vNorth, coarse.vEast - fine.vEast, coarse.vDown - fine.vDown);
  const double attitude = std::max({std::abs(coarse.roll - fine.roll), std::abs(coarse.pitch - fine.pitch),
                                    std::abs(std::remainder(coarse.heading - fine.heading, 2 * std::numbers::pi))});
  std::printf("  %s at 1/%d s: position %.2e m, velocity %.2e m/s, attitude %.2e deg\n", c.manoeuvre.name,
              c.framesPerSecond, position, velocity, attitude / kDeg);
  EXPECT_LT(position, kPositionTolerance);
  EXPECT_LT(velocity, kVelocityTolerance);
  EXPECT_LT(attitude, kAttitudeTolerance);
}

const Manoeuvre kInAir{"in_air", 30, false, 20, inAir};
const Manoeuvre kInAirDamped{"in_air_damped", 30, true, 20, inAir};
const Manoeuvre kFromGround{"from_ground", 0, false, 16, fromGround};

INSTANTIATE_TEST_SUITE_P(Manoeuvres, TimeStep,
                         ::testing::Values(StepCase{kInAir, 120}, StepCase{kInAir, 18}, StepCase{kInAir, 30},
                                           StepCase{kInAirDamped, 120}, StepCase{kInAirDamped, 18},
                                           StepCase{kFromGround, 120}, StepCase{kFromGround, 18}),
                         [](const auto& info) {
                           return std::string(info.param.manoeuvre.name) + "_" +
                                  std::to_string(info.param.framesPerSecond) + "fps";
                         });

}  // namespace
}  // namespace flighttest
