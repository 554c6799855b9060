// The scripted pilot flies the bare airframe from the skids to a hover and
// holds it, and takes the controls over without a bump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "rig/flight/pilot.h"
#include "support.h"

namespace flighttest {
namespace {

constexpr double kToFeet = 1 / 0.3048;

struct HoverCase {
  int framesPerSecond;
  double windKnots;
  bool damper;
  double driftFt;  // farthest from the lift-off spot
};

class PilotHover : public ::testing::TestWithParam<HoverCase> {};

// The hover over 30 s after a minute, held to the ADS-33E adequate bands
// (height +-4 ft, heading +-10 degrees, within 6 ft of the lift-off spot);
// in 20 kt of wind and its gusts the spot is held to 10 ft.
TEST_P(PilotHover, LiftsOffClimbsAndHolds) {
  const HoverCase& c = GetParam();
  Model m;
  m.setRateDamper(c.damper);
  m.setWind(c.windKnots, 250);
  m.setSeed(11);
  m.reset(m.hoverAt(0, 60));
  Pilot pilot;
  pilot.hoverAt(100);
  const double dt = 1.0 / c.framesPerSecond;
  bool sawLiftOff = false, sawClimb = false;
  double lowFt = 1e9, highFt = -1e9, worstHeading = 0, farthestFt = 0;
  for (int i = 0; i < 90 * c.framesPerSecond; ++i) {
    m.setControls(pilot.fly(m, dt));
    m.step(dt);
    sawLiftOff = sawLiftOff || pilot.phase() == Pilot::Phase::liftOff;
    sawClimb = sawClimb || pilot.phase() == Pilot::Phase::climb;
    if (m.time() < 60) continue;
    const State& s = m.state();
    lowFt = std::min(lowFt, s.height * kToFeet);
    highFt = std::max(highFt, s.height * kToFeet);
    worstHeading = std::max(worstHeading, std::abs(std::remainder(m.variable(var::heading) - 60, 360)));
    farthestFt = std::max(farthestFt, std::hypot(s.north, s.east) * kToFeet);
  }
  EXPECT_TRUE(sawLiftOff);
  EXPECT_TRUE(sawClimb);
  EXPECT_EQ(pilot.phase(), Pilot::Phase::hover);
  EXPECT_GT(lowFt, 96);
  EXPECT_LT(highFt, 104);
  EXPECT_LT(worstHeading, 10);
  EXPECT_LT(farthestFt, c.driftFt);
}

INSTANTIATE_TEST_SUITE_P(Conditions, PilotHover,
                         ::testing::Values(HoverCase{18, 0, false, 6}, HoverCase{18, 10, false, 6},
                                           HoverCase{30, 10, false, 6}, HoverCase{18, 10, true, 6},
                                           HoverCase{18, 20, false, 10}),
                         [](const auto& info) {
                           return std::to_string(info.param.framesPerSecond) + "fps_" +
                                  std::to_string(static_cast<int>(info.param.windKnots)) + "kt" +
                                  (info.param.damper ? "_damped" : "_bare");
                         });

TEST(Pilot, TakesOverWithoutABump) {
  Model m;
  m.setWind(10, 0);
  InitialState in = m.hoverAt(30, 200);
  in.vNorth = 0.5;
  in.q = 0.02;
  in.controls = Controls{300, -200, 400, 9700};
  m.reset(in);
  run(m, 0.5, 1.0 / 18);  // moving a little, as the hold may leave it
  const Controls before = m.controls();
  Pilot pilot;
  pilot.takeOver(m);
  const Controls first = pilot.fly(m, 1.0 / 18);
  EXPECT_NEAR(first.elevator, before.elevator, 1);
  EXPECT_NEAR(first.aileron, before.aileron, 1);
  EXPECT_NEAR(first.rudder, before.rudder, 1);
  EXPECT_NEAR(first.throttle, before.throttle, 1);
  // Then it holds the height it found.
  const double heightFt = m.state().height * kToFeet;
  m.setControls(first);
  for (int i = 0; i < 18 * 40; ++i) {
    m.step(1.0 / 18);
    m.setControls(pilot.fly(m, 1.0 / 18));
  }
  EXPECT_NEAR(m.state().height * kToFeet, heightFt, 3);
  EXPECT_NEAR(pilot.targetHeightFt(), heightFt, 1e-9);
}

TEST(Pilot, WithoutATargetStaysOnTheSkids) {
  Model m;
  m.reset(m.hoverAt(0));
  Pilot pilot;
  for (int i = 0; i < 18 * 5; ++i) {
    const Controls c = pilot.fly(m, 1.0 / 18);
    ASSERT_EQ(c.throttle, 0);
    m.setControls(c);
    m.step(1.0 / 18);
  }
  EXPECT_EQ(pilot.phase(), Pilot::Phase::sitting);
  EXPECT_TRUE(m.state().onGround);
}

}  // namespace
}  // namespace flighttest
