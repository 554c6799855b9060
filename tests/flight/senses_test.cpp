// The senses of the four axes, and that the hover unit's gain signs, applied
// to what it reads, push back against a disturbance.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support.h"

namespace flighttest {
namespace {

// Each row steps one axis and names the direction one reading must move. The signs found this way
// are what the feedback cases further down depend on: a gain there is negative where a positive
// event raises the reading (elevator, throttle) and positive where it lowers it (aileron, rudder).
struct SenseCase {
  const char* name;
  std::uint32_t event;
  std::int32_t offset;  // from trim
  double headingDeg;
  std::function<double(const Model&)> quantity;  // change from the trimmed hover after 1 s
  double sign;
};

class Sense : public ::testing::TestWithParam<SenseCase> {};

TEST_P(Sense, OfEachAxis) {
  const SenseCase& c = GetParam();
  Model m;
  m.reset(m.hoverAt(30, c.headingDeg));
  // Some readings don't start at zero, such as a height of 30 in the sinking case, so only the
  // difference from this value carries the sense.
  const double before = c.quantity(m);
  // Throttle holds the hover at a nonzero trim, so its offset has to be added to that. The other
  // three axes are stepped from 0.
  const std::int32_t base = c.event == event::throttleAxis ? m.trimControls().throttle : 0;
  m.applyAxisEvent(c.event, base + c.offset);
  run(m, 1, 1.0 / 18);
  const double change = c.quantity(m) - before;
  // The product is positive only when the change has the expected sign, so a reading that doesn't
  // move fails too. Size isn't checked: a height change of -0.4 with sign -1 gives 0.4 and passes.
  EXPECT_GT(change * c.sign, 0) << c.name << ": change " << change;
}

double forward(const Model& m) { return m.state().u; }
double right(const Model& m) { return m.state().v; }

// Pitch reads positive nose down, hence +1 for nosing down. At heading 90 forward motion shows up
// as east velocity, which ties the body axes to the ground ones.
INSTANTIATE_TEST_SUITE_P(
    Axes, Sense,
    ::testing::Values(
        SenseCase{"elevator_up_accelerates_forward", event::elevatorAxis, 2000, 0, forward, +1},
        SenseCase{"elevator_up_noses_down", event::elevatorAxis, 2000, 0,
                  [](const Model& m) { return m.variable(var::pitch); }, +1},
        SenseCase{"elevator_down_backward", event::elevatorAxis, -2000, 0, forward, -1},
        SenseCase{"elevator_up_heading_east", event::elevatorAxis, 2000, 90,
                  [](const Model& m) { return m.variable(var::velocityEast); }, +1},
        SenseCase{"aileron_up_goes_left", event::aileronAxis, 2000, 0, right, -1},
        SenseCase{"aileron_up_rolls_left", event::aileronAxis, 2000, 0, [](const Model& m) { return m.state().roll; },
                  -1},
        SenseCase{"aileron_down_goes_right", event::aileronAxis, -2000, 0, right, +1},
        SenseCase{"rudder_up_turns_left", event::rudderAxis, 2000, 0,
                  [](const Model& m) { return m.variable(var::turnRate); }, -1},
        SenseCase{"rudder_down_turns_right", event::rudderAxis, -2000, 0,
                  [](const Model& m) { return m.variable(var::turnRate); }, +1},
        SenseCase{"throttle_up_climbs", event::throttleAxis, 1000, 0,
                  [](const Model& m) { return m.variable(var::verticalSpeed); }, +1},
        SenseCase{"throttle_up_torque_turns_right", event::throttleAxis, 1000, 0,
                  [](const Model& m) { return m.variable(var::turnRate); }, +1},
        SenseCase{"throttle_down_sinks", event::throttleAxis, -1000, 0,
                  [](const Model& m) { return m.variable(var::heightAboveGround); }, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// What the unit measures, with its own conversions.
double actForward(const Model& m) {
  const double a = m.variable(var::heading) * kDeg;
  return m.variable(var::velocityNorth) * 0.3048 * std::cos(a) + m.variable(var::velocityEast) * 0.3048 * std::sin(a);
}
double actRight(const Model& m) {
  const double a = m.variable(var::heading) * kDeg;
  return m.variable(var::velocityEast) * 0.3048 * std::cos(a) - m.variable(var::velocityNorth) * 0.3048 * std::sin(a);
}
// A full circle is 65536 counts, so one count is about 0.0055 degrees.
double actTurn(const Model& m) { return m.variable(var::turnRate) * 360.0 / 65536; }
double actUp(const Model& m) { return m.variable(var::verticalSpeed) * 0.3048; }

struct FeedbackCase {
  const char* name;
  std::function<void(InitialState&)> disturb;
  std::function<double(const Model&)> measured;
  double gain;  // the unit's base Kpr for the axis
  std::uint32_t event;
};

class Feedback : public ::testing::TestWithParam<FeedbackCase> {};

// Output = Kpr x (measured - 0), sent on top of trim and held for a second:
// the disturbance must be smaller than with the controls left at trim.
TEST_P(Feedback, GainSignsOpposeTheError) {
  const FeedbackCase& c = GetParam();
  // Fraction of the starting error that remains after the second: index 0 with controls at trim,
  // index 1 with the output applied.
  double left[2] = {};
  for (int withOutput = 0; withOutput < 2; ++withOutput) {
    Model m;
    InitialState in = m.hoverAt(30, 40);
    c.disturb(in);
    m.reset(in);
    const double error = c.measured(m);
    // The error is a divisor below, and a disturbance that missed the measured axis would prove
    // nothing.
    ASSERT_GT(std::abs(error), 0.5) << c.name;
    if (withOutput) {
      // Computed once from the starting error, not updated each frame. A climb of 1 m/s with gain
      // -2000 takes 2000 off the trim throttle.
      const auto output = static_cast<std::int32_t>(c.gain * error);
      const std::int32_t base = c.event == event::throttleAxis ? m.trimControls().throttle : 0;
      m.applyAxisEvent(c.event, base + output);
    }
    run(m, 1, 1.0 / 18);
    left[withOutput] = c.measured(m) / error;
  }
  // The output must remove at least a further tenth of the starting error: if 0.95 is left bare,
  // less than 0.85 may be left with it.
  EXPECT_LT(left[1], left[0] - 0.1) << c.name << ": held " << left[1] << " of the error, bare " << left[0];
}

// The velocities are unit vectors along and across heading 40, so the forward and right errors
// each start at 1 m/s. The turn of 0.2 rad/s reads about 11.5 degrees/s.
INSTANTIATE_TEST_SUITE_P(
    HoverUnit, Feedback,
    ::testing::Values(
        FeedbackCase{"forward", [](InitialState& s) { s.vNorth = std::cos(40 * kDeg), s.vEast = std::sin(40 * kDeg); },
                     actForward, -1000, event::elevatorAxis},
        FeedbackCase{"right", [](InitialState& s) { s.vNorth = -std::sin(40 * kDeg), s.vEast = std::cos(40 * kDeg); },
                     actRight, 1000, event::aileronAxis},
        FeedbackCase{"turn", [](InitialState& s) { s.r = 0.2; }, actTurn, 500, event::rudderAxis},
        FeedbackCase{"up", [](InitialState& s) { s.vDown = -1; }, actUp, -2000, event::throttleAxis}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flighttest
