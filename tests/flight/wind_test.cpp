// Steady wind from 343/344 carries the helicopter along through the
// airspeed derivatives; gusts follow the Dryden scales and a seed.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "support.h"

namespace flighttest {
namespace {

// Wind is given in knots and by the direction it comes from, so the expected north and east
// components carry a minus sign: 10 knots from 270 degrees blow east at 5.14 m/s. In the flown
// tests the wind, and the turbulence level or seed where given, are set before reset, and stepping
// then moves the state. Drift and steady wind are checked against formulas with turbulence off,
// while the last test drives Turbulence directly, without a model.
constexpr double kKnots = 1852.0 / 3600.0;
constexpr double kFeet = 0.3048;

struct DriftCase {
  double headingDeg, fromDeg;
};

class Drift : public ::testing::TestWithParam<DriftCase> {};

// Only X_u and Y_v, body axes fixed: each body component of the ground
// velocity goes to the wind's as 1 - e^(a t).
TEST_P(Drift, GroundVelocityApproachesTheWind) {
  const DriftCase& c = GetParam();
  // With no moment derivatives kept, nothing turns the helicopter, so psi stays at its starting
  // value and u and v can be solved separately.
  Model m(only({{rowX, colU}, {rowY, colV}}));
  m.setWind(10, c.fromDeg);
  m.setTurbulence(0);
  m.reset(m.hoverAt(50, c.headingDeg));
  const double t = 20;
  run(m, t, 1.0 / 18);

  const Airframe a = oh6aHover();
  const double from = c.fromDeg * kDeg, psi = c.headingDeg * kDeg;
  const double wn = -10 * kKnots * std::cos(from), we = -10 * kKnots * std::sin(from);
  // The wind turned into body axes. With heading and wind both at 270 degrees, we = 5.14 gives uw
  // = -5.14 and vw = 0, a push straight backwards.
  const double uw = wn * std::cos(psi) + we * std::sin(psi), vw = -wn * std::sin(psi) + we * std::cos(psi);
  const double u = uw * (1 - std::exp(a.derivatives[rowX][colU] * t));
  const double v = vw * (1 - std::exp(a.derivatives[rowY][colV] * t));
  EXPECT_NEAR(m.variable(var::velocityNorth) * kFeet, u * std::cos(psi) - v * std::sin(psi), 1e-7);
  EXPECT_NEAR(m.variable(var::velocityEast) * kFeet, u * std::sin(psi) + v * std::cos(psi), 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Directions, Drift,
                         ::testing::Values(DriftCase{0, 270},    // from the left: drifts east
                                           DriftCase{270, 270},  // nose into it: backs east
                                           DriftCase{45, 100}, DriftCase{200, 0}),
                         [](const auto& info) {
                           return "heading_" + nameOf(info.param.headingDeg) + "_from_" + nameOf(info.param.fromDeg);
                         });

TEST(Wind, VariablesReadAsSet) {
  Model m;
  m.setWind(12, 370);
  EXPECT_EQ(m.variable(var::windSpeed), 12);
  EXPECT_EQ(m.variable(var::windDirection), 10);
  m.setWind(3, -90);
  EXPECT_EQ(m.variable(var::windDirection), 270);
  EXPECT_THROW(m.setWind(-1, 0), std::invalid_argument);
}

// Flies 20 s of gusts and returns the state after each of the 360 steps. The seed goes in before
// reset, which restarts the gust history from it; given no seed, the model keeps the one it had.
std::vector<State> gustyRun(Model& m, std::optional<std::uint64_t> seed) {
  m.setWind(10, 300);
  if (seed) m.setSeed(*seed);
  m.reset(m.hoverAt(30));
  std::vector<State> trace;
  for (int i = 0; i < 18 * 20; ++i) {
    m.step(1.0 / 18);
    trace.push_back(m.state());
  }
  return trace;
}

// Compares with == and no tolerance, since the same seed must repeat the run to the last bit.
bool same(const State& a, const State& b) {
  return a.north == b.north && a.east == b.east && a.down == b.down && a.vNorth == b.vNorth && a.p == b.p &&
         a.q == b.q && a.r == b.r && a.wind == b.wind;
}

TEST(Gusts, ASeedReproducesTheRun) {
  Model first, second, other;
  const auto a = gustyRun(first, 42);
  const auto b = gustyRun(second, 42);
  const auto again = gustyRun(first, std::nullopt);  // a reset alone starts the seed's history again
  const auto c = gustyRun(other, 43);
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_TRUE(same(a[i], b[i])) << "frame " << i;
    ASSERT_TRUE(same(a[i], again[i])) << "frame " << i;
  }
  EXPECT_GT(std::abs(a.back().wind[0] - c.back().wind[0]) + std::abs(a.back().wind[1] - c.back().wind[1]), 1e-3);
  // And the gusts move the air: the wind is not the steady one.
  EXPECT_GT(std::abs(a.back().wind[2]), 1e-4);
}

TEST(Gusts, OffLeavesTheSteadyWind) {
  Model m;
  m.setWind(10, 300);
  m.setTurbulence(0);
  m.reset(m.hoverAt(30));
  for (int i = 0; i < 18 * 5; ++i) {
    m.step(1.0 / 18);
    ASSERT_NEAR(m.state().wind[0], -10 * kKnots * std::cos(300 * kDeg), 1e-12);
    ASSERT_NEAR(m.state().wind[1], -10 * kKnots * std::sin(300 * kDeg), 1e-12);
    ASSERT_EQ(m.state().wind[2], 0);
  }
}

struct Stats {
  double sigma, correlationAtT;
};

// Needs a lag below x.size() and samples that vary, or a divisor is zero. The correlation averages
// the size - lag products that exist, then divides by the variance, which makes it 1 at lag 0.
Stats measure(const std::vector<double>& x, std::size_t lag) {
  double sum = 0, sq = 0, cross = 0;
  for (double v : x) sum += v, sq += v * v;
  const double n = static_cast<double>(x.size()), mean = sum / n, var = sq / n - mean * mean;
  for (std::size_t i = 0; i + lag < x.size(); ++i) cross += (x[i] - mean) * (x[i + lag] - mean);
  return {std::sqrt(var), cross / static_cast<double>(x.size() - lag) / var};
}

// The Dryden forms: along, first order, correlation e^(-tau/T); across and
// down, (1 + sqrt3 T s)/(1 + T s)^2, correlation (1 - tau/2T) e^(-tau/T).
TEST(Gusts, FollowTheDrydenScales) {
  const double heightM = 30, airspeed = 5, w20 = 20, tick = 0.02;
  // Height goes in here in feet, while next below takes metres. The scales come back in metres and
  // m/s: sigmaDown is 0.1 * 20 * 0.5144 = 1.03 m/s.
  const DrydenScales s = drydenScales(heightM / kFeet, w20);
  EXPECT_NEAR(s.sigmaDown, 0.1 * w20 * kKnots, 1e-12);
  EXPECT_NEAR(s.lengthDown, heightM, 1e-9);
  Turbulence t(7);
  std::vector<double> along, across, down;
  for (int i = 0; i < 2'000'000; ++i) {
    const Gust g = t.next(heightM, airspeed, w20, tick);
    along.push_back(g.along), across.push_back(g.across), down.push_back(g.down);
  }
  // The number of samples in one time constant T = length / airspeed: for the down gusts 30 / 5 =
  // 6 s, or 300 ticks. Rounding keeps a quotient just under 300 from becoming 299.
  const auto lag = [&](double length) { return static_cast<std::size_t>(std::lround(length / airspeed / tick)); };
  const Stats a = measure(along, lag(s.lengthAlong));
  const Stats c = measure(across, lag(s.lengthAcross));
  const Stats d = measure(down, lag(s.lengthDown));
  EXPECT_NEAR(a.sigma / s.sigmaAlong, 1, 0.08);
  EXPECT_NEAR(c.sigma / s.sigmaAcross, 1, 0.08);
  EXPECT_NEAR(d.sigma / s.sigmaDown, 1, 0.05);
  EXPECT_NEAR(a.correlationAtT, std::exp(-1.0), 0.07);
  EXPECT_NEAR(c.correlationAtT, 0.5 * std::exp(-1.0), 0.07);
  EXPECT_NEAR(d.correlationAtT, 0.5 * std::exp(-1.0), 0.04);
}

}  // namespace
}  // namespace flighttest

namespace flighttest {
namespace {

struct TrimCase {
  double windKt, fromDeg, headingDeg, forwardKt;
};

// Trimmed for the wind, the body neither accelerates nor turns (what is
// left is the controls' rounding to whole event units); the calm-air trim
// in the same wind does.
TEST(Trim, ForTheWindAndTheSpeedLeavesNoAcceleration) {
  const TrimCase cases[] = {{10, 270, 0, 6}, {20, 45, 0, 6}, {30, 180, 90, 0}, {0, 0, 0, 6}, {5, 0, 300, 10}};
  for (const TrimCase& c : cases) {
    Model m;
    m.setWind(c.windKt, c.fromDeg);
    m.setTurbulence(0);
    const double v = c.forwardKt * kKnots, psi = c.headingDeg * kDeg;
    const InitialState trim = m.trimmedAt(100 * kFeet, c.headingDeg, v * std::cos(psi), v * std::sin(psi));
    m.reset(trim);
    double worst = 0;
    for (double a : m.acceleration()) worst = std::max(worst, std::abs(a));
    EXPECT_LT(worst, 1e-3) << c.windKt << " kt from " << c.fromDeg;
    // Half an event unit of control is worth up to about 6e-4 of these.
    // It flies on as trimmed: after 5 s still at the entry speed, level.
    run(m, 5, 1.0 / 18);
    EXPECT_NEAR(m.variable(var::velocityNorth) * kFeet, v * std::cos(psi), 0.01) << c.windKt;
    EXPECT_NEAR(m.variable(var::velocityEast) * kFeet, v * std::sin(psi), 0.01) << c.windKt;
    EXPECT_NEAR(m.state().height, 100 * kFeet, 0.01) << c.windKt;

    InitialState calm = m.hoverAt(100 * kFeet, c.headingDeg);
    calm.vNorth = v * std::cos(psi), calm.vEast = v * std::sin(psi);
    m.reset(calm);
    double calmWorst = 0;
    for (double a : m.acceleration()) calmWorst = std::max(calmWorst, std::abs(a));
    EXPECT_GT(calmWorst, 100 * worst) << c.windKt;
  }
}

TEST(Trim, InCalmAirAtRestIsTheHover) {
  Model m;
  const InitialState a = m.trimmedAt(30, 45, 0, 0), b = m.hoverAt(30, 45);
  EXPECT_EQ(a.pitchDeg, b.pitchDeg);
  EXPECT_EQ(a.rollDeg, b.rollDeg);
  EXPECT_FALSE(a.controls.has_value());
}

}  // namespace
}  // namespace flighttest
