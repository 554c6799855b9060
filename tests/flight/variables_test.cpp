// The module variables in the gauges' units, the axis events, the engine's
// figures through a start, and the inputs the model refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support.h"

namespace flighttest {
namespace {

// The tests build a model, usually put it in a known state through reset, and read numbers back
// through variable(id). reset takes metres, m/s and down-positive axes, while the velocities read
// out in feet per second with climb positive, so expected values are divided by the metres per
// foot below. Axis events change the control positions at once, with no step needed. The engine
// tests do need run, because Ng and rotor speed take time to move.
constexpr double kFeet = 0.3048;

TEST(Variables, UnitsAndSenses) {
  Model m(only({}));
  InitialState in = m.hoverAt(20, 90);
  in.vNorth = 1, in.vEast = 2, in.vDown = -0.5;
  in.pitchDeg = 3;
  // With no roll, 0.1 rad/s of yaw rate becomes 0.1 / cos(3 deg) = 0.1001 rad/s, or 5.737 deg/s of
  // heading. At 65536 units a circle the turn rate then reads about 1044.
  in.r = 0.1;
  m.reset(in);
  EXPECT_NEAR(m.variable(var::velocityNorth), 1 / kFeet, 1e-9);
  EXPECT_NEAR(m.variable(var::velocityEast), 2 / kFeet, 1e-9);
  EXPECT_NEAR(m.variable(var::verticalSpeed), 0.5 / kFeet, 1e-9);  // climbing reads positive
  EXPECT_NEAR(m.variable(var::heading), 90, 1e-9);
  EXPECT_NEAR(m.variable(var::headingReadout), 90, 1e-9);
  EXPECT_NEAR(m.variable(var::heightAboveGround), 20, 1e-12);
  EXPECT_NEAR(m.variable(var::pitch), -3, 1e-9);  // nose up reads negative
  // Turning right at 0.1 rad/s, nose 3 degrees up: heading rate r / cos(pitch).
  EXPECT_NEAR(m.variable(var::turnRate), 0.1 / std::cos(3 * kDeg) / kDeg * 65536 / 360, 1e-6);
  EXPECT_EQ(m.variable(var::simTime), 0);
  run(m, 1, 1.0 / 18);
  EXPECT_NEAR(m.variable(var::simTime), 1, 1e-12);
  // A step of zero length is accepted and must leave the clock alone; a negative one throws.
  m.step(0);
  EXPECT_NEAR(m.variable(var::simTime), 1, 1e-12);
}

TEST(Variables, HeadingStaysWithinACircle) {
  Model m;
  // Whole turns are added or taken off: -10 + 360 = 350 and 725 - 720 = 5. 360 itself must read 0,
  // since the range leaves out its upper end.
  for (auto [given, shown] : {std::pair{-10.0, 350.0}, {360.0, 0.0}, {725.0, 5.0}, {0.0, 0.0}}) {
    m.reset(m.hoverAt(10, given));
    EXPECT_NEAR(m.variable(var::heading), shown, 1e-9) << given;
    EXPECT_LT(m.variable(var::heading), 360);
    EXPECT_GE(m.variable(var::heading), 0);
  }
}

TEST(Variables, UnknownIdIsNotANumber) {
  Model m;
  // NaN compares unequal even to itself, so the check needs isnan and not EXPECT_EQ.
  for (int id : {0, -1, 1, 555555, 605}) EXPECT_TRUE(std::isnan(m.variable(id))) << id;
}

struct EventCase {
  std::uint32_t id;
  std::int32_t value;
  int variable;
  double shown;
};

class AxisEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(AxisEvents, SetAndLimitThePositions) {
  const EventCase& c = GetParam();
  Model m;
  // Values out of range are limited, not refused, so the return is true for them too.
  EXPECT_TRUE(m.applyAxisEvent(c.id, c.value));
  EXPECT_EQ(m.variable(c.variable), c.shown);
}

// Three axes run from -16384 to 16384, while the throttle stops at 0, so -5 reads 0. The smallest
// 32-bit integer is a case because it has no positive counterpart: code that negated it before
// limiting would overflow.
INSTANTIATE_TEST_SUITE_P(
    Axes, AxisEvents,
    ::testing::Values(EventCase{event::elevator, -6000, var::elevator, -6000},
                      EventCase{event::elevator, 20000, var::elevator, 16384},
                      EventCase{event::aileron, -20000, var::aileron, -16384},
                      EventCase{event::aileron, 1234, var::aileron, 1234},
                      EventCase{event::rudder, 16384, var::rudder, 16384},
                      EventCase{event::rudder, std::numeric_limits<std::int32_t>::min(), var::rudder, -16384},
                      EventCase{event::throttle, -5, var::collective, 0},
                      EventCase{event::throttle, 15000, var::collective, 15000},
                      EventCase{event::throttle, 40000, var::collective, 16384}),
    [](const auto& info) {
      const EventCase& c = info.param;
      const char* axis = c.id == event::elevator ? "elevator"
                         : c.id == event::aileron ? "aileron"
                         : c.id == event::rudder  ? "rudder"
                                                  : "throttle";
      return axis + ("_" + nameOf(c.value));
    });

TEST(AxisEvents, OthersAreNotControls) {
  Model m;
  // Four different values, so a write to the wrong axis or a swap would show below.
  m.setControls({100, 200, 300, 400});
  EXPECT_FALSE(m.applyAxisEvent(65761, 5000));
  EXPECT_FALSE(m.applyAxisEvent(0, 5000));
  EXPECT_EQ(m.controls(), (Controls{100, 200, 300, 400}));
}

// Sideforce alone, f_y = Y_DP * DP: the ball sits where the apparent
// vertical points, 127 for 9 degrees, and stops at the tube's end.
TEST(Variables, BallFollowsTheSideforce) {
  // With 0.1841 the sideforce is 0.1841 * 4.65 = 0.856, the angle about -5 degrees and the ball
  // about -70. With 5.0 the angle is near -67 degrees, far past 9, so the ball must stop at -127.
  for (double yDp : {0.1841, -0.1841, 5.0}) {
    Settings s = only({});
    s.airframe.derivatives[rowY][colDP] = yDp;
    Model m(s);
    InitialState in = m.hoverAt(30);
    in.controls = Controls{0, 0, kAxisFull, m.trimControls().throttle};  // full left pedal
    m.reset(in);
    const double fy = yDp * 4.65;
    const double expected = std::clamp(std::atan2(-fy, kG) / kDeg * 127 / 9, -127.0, 127.0);
    EXPECT_NEAR(m.variable(var::ball), expected, 1e-9) << yDp;
  }
  Model level;
  level.reset(level.hoverAt(30));
  EXPECT_NEAR(level.variable(var::ball), 0, 1e-9);
}

TEST(Engine, HoverFigures) {
  Model m;
  m.reset(m.hoverAt(30));
  EXPECT_GE(m.variable(var::ngPercent), 98);
  EXPECT_LE(m.variable(var::ngPercent), 100);
  EXPECT_NEAR(m.variable(var::ngRaw), m.variable(var::ngPercent) * 163.84, 1e-9);
  EXPECT_EQ(m.variable(var::rotorSpeed), 100);
  EXPECT_EQ(m.variable(var::engineLever), 16384);
  EXPECT_EQ(m.variable(var::battery), 1);
  // More collective, more Ng.
  const double hover = m.ngPercent();
  m.applyAxisEvent(event::throttle, 12000);
  run(m, 3, 1.0 / 18);
  // Hover Ng is already 98 or more, so this rise takes the figure past 100 percent; a cap there
  // would fail.
  EXPECT_GT(m.ngPercent(), hover + 3);
}

TEST(Engine, ColdStart) {
  Model m;
  InitialState in = m.hoverAt(0);
  in.engineRunning = false;
  m.reset(in);
  EXPECT_EQ(m.variable(var::battery), 0);
  EXPECT_EQ(m.variable(var::ngPercent), 0);
  EXPECT_EQ(m.variable(var::rotorSpeed), 0);
  EXPECT_EQ(m.variable(var::engineLever), 0);

  m.startEngine();  // no battery: no starter
  run(m, 5, 1.0 / 18);
  EXPECT_EQ(m.variable(var::ngPercent), 0);

  // startEngine is not called again: the request made without power must stay pending and take
  // effect once the battery is on.
  m.setBattery(true);
  EXPECT_EQ(m.variable(var::battery), 1);
  run(m, 1, 1.0 / 18);
  EXPECT_GT(m.variable(var::ngPercent), 0);
  EXPECT_LT(m.variable(var::ngPercent), 14);  // the needle gate still shut
  EXPECT_EQ(m.engineMode(), EngineMode::starting);
  EXPECT_GT(m.variable(var::engineLever), 0);
  EXPECT_LT(m.variable(var::engineLever), 16384);

  run(m, 40, 1.0 / 18);
  EXPECT_EQ(m.engineMode(), EngineMode::running);
  EXPECT_NEAR(m.variable(var::ngPercent), 68, 0.5);  // flight idle at bottom collective
  EXPECT_GT(m.variable(var::rotorSpeed), 95);
  EXPECT_EQ(m.variable(var::engineLever), 16384);
  EXPECT_TRUE(m.state().onGround);

  m.stopEngine();
  run(m, 30, 1.0 / 18);
  EXPECT_LT(m.variable(var::ngPercent), 14);
  EXPECT_LT(m.variable(var::rotorSpeed), 20);  // the hold would drop out
}

TEST(Inputs, AreRefusedWithAReason) {
  Model m;
  EXPECT_THROW(m.step(-0.01), std::invalid_argument);
  EXPECT_THROW(m.step(std::nan("")), std::invalid_argument);
  EXPECT_THROW(m.step(61), std::invalid_argument);
  InitialState bad = m.hoverAt(10);
  bad.vNorth = std::numeric_limits<double>::infinity();
  EXPECT_THROW(m.reset(bad), std::invalid_argument);
  EXPECT_THROW(m.setTurbulence(std::nan("")), std::invalid_argument);

  Settings s;
  s.maxSubstep = 0;
  // The braces matter: Model(s); would declare a new default-built Model named s, and the bad
  // settings would go untried.
  EXPECT_THROW(Model{s}, std::invalid_argument);
  // Back to the defaults, so that the field spoilt next is the sole reason to throw.
  s = {};
  s.trimThrottle = 0;
  EXPECT_THROW(Model{s}, std::invalid_argument);
  s = {};
  s.airframe.pedalTravel = -1;
  EXPECT_THROW(Model{s}, std::invalid_argument);
  s = {};
  s.airframe.derivatives[rowN][colDC] = std::numeric_limits<double>::quiet_NaN();
  try {
    Model{s};
    FAIL() << "a NaN derivative was taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "flight model: derivatives must be finite");
  }
}

}  // namespace
}  // namespace flighttest
