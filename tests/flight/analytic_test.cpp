// The model against closed-form answers: one derivative pair at a time gives
// a first-order response; with none, gravity through a held attitude gives
// constant acceleration; the rate damper adds a known damping until it
// reaches its authority.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support.h"

namespace flighttest {
namespace {

constexpr double kFull = kAxisFull;
const Airframe kOh6a = oh6aHover();

struct FirstOrderCase {
  const char* name;
  Entry damping, control;
  std::uint32_t event;
  std::int32_t offset;        // from trim, event units
  double deflectionCm;        // what the offset means in the source's senses
  std::function<double(const State&)> measure;
};

class FirstOrder : public ::testing::TestWithParam<FirstOrderCase> {};

// x' = a x + b d from hover: x(t) = x_ss (1 - e^(a t)), x_ss = -b d / a.
TEST_P(FirstOrder, StepFollowsTheExponential) {
  const FirstOrderCase& c = GetParam();
  Model m(only({c.damping, c.control}));
  m.reset(m.hoverAt(100));
  Controls trim = m.trimControls();
  const std::int32_t base = c.event == event::throttle ? trim.throttle : 0;
  ASSERT_TRUE(m.applyAxisEvent(c.event, base + c.offset));

  const double a = kOh6a.derivatives[c.damping.row][c.damping.column];
  const double b = kOh6a.derivatives[c.control.row][c.control.column];
  const double steady = -b * c.deflectionCm / a;
  for (int second = 1; second <= 4; ++second) {
    run(m, 1, 1.0 / 18);
    const double expected = steady * (1 - std::exp(a * second));
    EXPECT_NEAR(c.measure(m.state()), expected, 1e-7 * std::abs(steady)) << c.name << " at " << second << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Derivatives, FirstOrder,
    ::testing::Values(
        // Collective up: w (down) goes negative, the helicopter climbs.
        FirstOrderCase{"heave", {rowZ, colW}, {rowZ, colDC}, event::throttle, 1000, 1000 / kFull * 22.9,
                       [](const State& s) { return s.vDown; }},
        // Left pedal: +DP, nose left.
        FirstOrderCase{"yaw", {rowN, colR}, {rowN, colDP}, event::rudder, 2000, 2000 / kFull * 4.65,
                       [](const State& s) { return s.r; }},
        // The rotor's torque: collective up yaws the nose right.
        FirstOrderCase{"torque", {rowN, colR}, {rowN, colDC}, event::throttle, 1000, 1000 / kFull * 22.9,
                       [](const State& s) { return s.r; }},
        // Positive aileron event is cyclic left, -DA.
        FirstOrderCase{"roll", {rowL, colP}, {rowL, colDA}, event::aileron, 1000, -1000 / kFull * 14.6,
                       [](const State& s) { return s.p; }},
        FirstOrderCase{"pitch", {rowM, colQ}, {rowM, colDB}, event::elevator, 1000, 1000 / kFull * 15.9,
                       [](const State& s) { return s.q; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Heave, HeightIsTheIntegralOfTheExponential) {
  Model m(only({{rowZ, colW}, {rowZ, colDC}}));
  m.reset(m.hoverAt(100));
  m.applyAxisEvent(event::throttle, m.trimControls().throttle + 1000);
  const double a = kOh6a.derivatives[rowZ][colW];
  const double steady = -kOh6a.derivatives[rowZ][colDC] * (1000 / kFull * 22.9) / a;
  run(m, 6, 1.0 / 18);
  // h = h0 - integral of w = h0 - w_ss (t + (1 - e^(a t)) / a)
  const double t = 6;
  EXPECT_NEAR(m.variable(var::heightAboveGround), 100 - steady * (t + (1 - std::exp(a * t)) / a), 1e-6);
  EXPECT_GT(m.variable(var::verticalSpeed), 0);
}

struct AttitudeCase {
  double pitchDeg, rollDeg, headingDeg;
};

class HeldAttitude : public ::testing::TestWithParam<AttitudeCase> {};

// Rotor force along -z of the body, of size g: tilted, its horizontal part
// accelerates the body and its vertical part no longer carries the weight.
TEST_P(HeldAttitude, GravityThroughTheFullAttitude) {
  const AttitudeCase& c = GetParam();
  Model m(only({}));
  InitialState in = m.hoverAt(200, c.headingDeg);
  in.pitchDeg = c.pitchDeg;
  in.rollDeg = c.rollDeg;
  m.reset(in);
  const double th = c.pitchDeg * kDeg, ph = c.rollDeg * kDeg, ps = c.headingDeg * kDeg;
  // Body z in NED is the third column of the body-to-NED rotation.
  const double aN = -kG * (std::cos(ph) * std::sin(th) * std::cos(ps) + std::sin(ph) * std::sin(ps));
  const double aE = -kG * (std::cos(ph) * std::sin(th) * std::sin(ps) - std::sin(ph) * std::cos(ps));
  const double aD = kG * (1 - std::cos(ph) * std::cos(th));
  const double t = 2;
  run(m, t, 1.0 / 18);
  const State& s = m.state();
  EXPECT_NEAR(s.north, aN * t * t / 2, 1e-6);
  EXPECT_NEAR(s.east, aE * t * t / 2, 1e-6);
  EXPECT_NEAR(s.down, -200 + aD * t * t / 2, 1e-6);
  EXPECT_NEAR(m.variable(var::pitch), -c.pitchDeg, 1e-9);  // held, + nose down
}

INSTANTIATE_TEST_SUITE_P(Attitudes, HeldAttitude,
                         ::testing::Values(AttitudeCase{-10, 0, 0},    // nose down: forward, north
                                           AttitudeCase{-10, 0, 90},   // the same heading east
                                           AttitudeCase{15, 0, 0},     // nose up: backward
                                           AttitudeCase{0, 20, 0},     // right wing down: east, and sinking
                                           AttitudeCase{-8, -25, 135}),
                         [](const auto& info) {
                           const AttitudeCase& c = info.param;
                           return "pitch_" + nameOf(c.pitchDeg) + "_roll_" + nameOf(c.rollDeg) + "_heading_" +
                                  nameOf(c.headingDeg);
                         });

struct DamperCase {
  const char* name;
  Entry damping, control;
  double gain;           // cm per rad/s
  double rate0;          // rad/s at the start
  double travel;         // full travel of the control, cm
  double sense;          // +1: the damper adds gain * rate in the source's sense, -1: subtracts
  int rateIndex;         // 0 p, 1 q, 2 r
};

class Damper : public ::testing::TestWithParam<DamperCase> {};

// Unsaturated: rate' = (a + b k s) rate. Saturated: rate' = a rate + b s A,
// with A the authority in cm. Bare: rate' = a rate.
TEST_P(Damper, AddsDampingUpToItsAuthority) {
  const DamperCase& c = GetParam();
  const double a = kOh6a.derivatives[c.damping.row][c.damping.column];
  const double b = kOh6a.derivatives[c.control.row][c.control.column];
  for (bool enabled : {false, true}) {
    Settings settings = only({c.damping, c.control});
    settings.sas = {enabled, c.gain, c.gain, c.gain, 0.1};
    Model m(settings);
    InitialState in = m.hoverAt(300);
    (c.rateIndex == 0 ? in.p : c.rateIndex == 1 ? in.q : in.r) = c.rate0;
    m.reset(in);
    const double t = 0.1;
    run(m, t, 0.01);
    const State& s = m.state();
    const double rate = c.rateIndex == 0 ? s.p : c.rateIndex == 1 ? s.q : s.r;
    const double authority = 0.1 * c.travel;
    double expected = c.rate0 * std::exp(a * t);
    if (enabled && std::abs(c.gain * c.rate0) < authority) {
      expected = c.rate0 * std::exp((a + b * c.sense * c.gain) * t);
    } else if (enabled) {
      const double push = b * c.sense * std::copysign(authority, c.rate0);
      expected = (c.rate0 + push / a) * std::exp(a * t) - push / a;
    }
    EXPECT_NEAR(rate, expected, 1e-7 * std::abs(c.rate0)) << c.name << (enabled ? " damped" : " bare");
    if (enabled) {
      EXPECT_LT(std::abs(rate), std::abs(c.rate0 * std::exp(a * t))) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Axes, Damper,
    ::testing::Values(DamperCase{"pitch_small", {rowM, colQ}, {rowM, colDB}, 5, 0.05, 31.8, +1, 1},
                      DamperCase{"pitch_saturated", {rowM, colQ}, {rowM, colDB}, 5, -2.0, 31.8, +1, 1},
                      DamperCase{"roll_small", {rowL, colP}, {rowL, colDA}, 2, 0.3, 29.2, -1, 0},
                      DamperCase{"roll_saturated", {rowL, colP}, {rowL, colDA}, 2, 3.0, 29.2, -1, 0},
                      DamperCase{"yaw_small", {rowN, colR}, {rowN, colDP}, 1.5, -0.2, 9.3, +1, 2},
                      DamperCase{"yaw_saturated", {rowN, colR}, {rowN, colDP}, 1.5, 1.5, 9.3, +1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flighttest
