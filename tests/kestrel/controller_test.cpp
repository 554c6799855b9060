// The controller as one frame (service code 6) runs it: lookups, filters,
// limits, engagement, preset, outputs and the pitch limiter.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "hover_unit.h"

namespace hover_test {
namespace {

using namespace kestrel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// This is the reciprocal of kMetresToFeet (1 / 3.28084), not the exact 0.3048. Tests below compare
// with EXPECT_EQ, so a rounder value here would fail them in the last digits.
constexpr double kFeetToMetres = 0.3047999902464003;
constexpr double kMetresToFeet = 3.28084;

// Outputs equal to the filtered errors: Kpr 1, Tn 1, Tv 0, integrals and
// trends 0 (set directly; a frame without time step leaves them so).
void unitGains() {
  // With these values the law (Int / Tn + Tv * Der + Err) * Kpr shrinks to Err alone, so a test
  // can put an output straight into an error. Call it after start(), which reads the gains and
  // would overwrite these.
  for (double* kpr : {&KprTurn, &KprRight, &KprForward, &KprUp}) *kpr = 1;
  for (double* tn : {&TnTurn, &TnRight, &TnForward, &TnUp}) *tn = 1;
  for (double* tv : {&TvTurn, &TvRight, &TvForward, &TvUp}) *tv = 0;
}

// Three zero outputs lie inside their limits and go out as 0, while the throttle's 0 is below its
// lower limit and goes out as 5000. The event order rudder, aileron, elevator, throttle is part of
// what is checked.
TEST_F(HoverUnit, EngagedWithEverythingZeroSendsTheLimitsOfZero) {
  start();
  engage();
  frame();  // time 0: no step, the outputs of the zero state
  EXPECT_EQ(host.keyEvents(),
            (Events{{kRudder, 0}, {kAileron, 0}, {kElevator, 0}, {kThrottle, 5000}}));
}

// The lookups show which path a frame took. Not engaged, it ends with the four control positions
// for the preset. Engaged, it reads the height 614 right after the condition 755, skips the
// controls, and ends with the limiter's pitch 77.
TEST_F(HoverUnit, LooksUpItsVariablesInOrder) {
  start();
  step();
  EXPECT_EQ(host.lookups(), (std::vector<std::int32_t>{604, 755, 86, 554, 555, 556, 70, 311,
                                                         309, 314, 128}));
  host.clear();
  engage();
  step();
  EXPECT_EQ(host.lookups(), (std::vector<std::int32_t>{604, 755, 614, 86, 554, 555, 556, 70, 77}));
  host.clear();
  frame();  // no time step: the outputs again, and the limiter's variable
  EXPECT_EQ(host.lookups(), (std::vector<std::int32_t>{604, 77}));
  // Without engagement a frame with no time step has no outputs to repeat, so it stops after
  // reading the time.
  hoverEngaged = 0;
  host.clear();
  frame();
  EXPECT_EQ(host.lookups(), (std::vector<std::int32_t>{604}));
}

// The system is on and the condition holds, but nobody engaged. Pitch 45 would set off the limiter
// in an engaged frame, so its silence is checked here too.
TEST_F(HoverUnit, NotEngagedSendsNothing) {
  start();
  systemOn = 1;
  host.set(755, 100);
  host.set(554, 30);
  host.set(70, -500);
  host.set(77, 45);
  host.set(128, 9000);
  steps(200);
  EXPECT_TRUE(host.keyEvents().empty());
}

TEST_F(HoverUnit, FrameWithoutTimeStepChangesNothingAndRepeatsTheOutputs) {
  start();
  engage();
  host.set(554, 3);
  host.set(555, -2);
  host.set(556, 1);
  host.set(70, 300);
  host.set(614, 20);
  steps(5);
  // The last four events are one whole frame: pitch stays within the limiter's range, so no fifth
  // event follows. With a fifth event this slice would start in the middle of a frame.
  const Events last(host.keyEvents().end() - 4, host.keyEvents().end());
  const auto values = controllerValues();
  host.clear();
  systemOn = 0;  // would drop the hold in a frame with a time step
  host.set(70, 9999);
  frame();
  frame();
  EXPECT_EQ(controllerValues(), values);
  EXPECT_EQ(hoverEngaged, 1);
  // Two frames ran, so the same four events are expected twice in the same order.
  Events twice = last;
  twice.insert(twice.end(), last.begin(), last.end());
  EXPECT_EQ(host.keyEvents(), twice);
}

// ----------------------------------------------------------- height to climb

struct HeightCase {
  double feetBelow;  // hover height minus the measured height, feet
  double setUp;
};

// The climb set-point is a quarter of the height error in feet, held to 2 either way: 7.5 ft below
// gives 1.875, 8 ft reaches the limit exactly, and 20 ft stays at 2.
class ClimbFromHeight : public HoverUnit, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(ClimbFromHeight, QuarterMetrePerSecondPerFootUpToTwo) {
  start();
  engage();
  constexpr double kMetres = 50;
  const double measuredFeet = kMetres * kMetresToFeet;
  host.set(614, kMetres);
  hoverHeight = measuredFeet + GetParam().feetBelow;  // exact for these offsets
  // This guards the case itself. If adding the offset to 164.042 ft rounded, the exact comparison
  // below would test another error than the one listed.
  ASSERT_EQ(hoverHeight - measuredFeet, GetParam().feetBelow);
  step();
  // The qualifier is needed: inside a fixture, plain SetUp names the GoogleTest method and hides
  // the controller's variable.
  EXPECT_EQ(kestrel::SetUp, GetParam().setUp);
}

INSTANTIATE_TEST_SUITE_P(Edges, ClimbFromHeight,
                         ::testing::Values(HeightCase{0, 0}, HeightCase{4, 1}, HeightCase{-4, -1},
                                           HeightCase{7.5, 1.875}, HeightCase{8, 2},
                                           HeightCase{-8, -2}, HeightCase{20, 2},
                                           HeightCase{-30, -2}, HeightCase{-7.5, -1.875}));

// The error is hover height minus measured height, so an infinitely high reading asks for full
// descent and an infinitely low one for full climb. The first step puts the set-point at 1, so
// that each later limit is a visible change.
TEST_F(HoverUnit, InfiniteHeightErrorIsTheClimbLimit) {
  start();
  engage();
  host.set(614, 50);
  hoverHeight = 50 * kMetresToFeet + 4;
  step();
  ASSERT_EQ(kestrel::SetUp, 1);
  host.set(614, kInf);
  step();
  EXPECT_EQ(kestrel::SetUp, -2);
  host.set(614, -kInf);
  step();
  EXPECT_EQ(kestrel::SetUp, 2);
  host.set(614, -1e308);  // finite, but not once in feet
  hoverHeight = 100;
  step();
  EXPECT_EQ(kestrel::SetUp, 2);
  host.set(614, 1e308);
  step();
  EXPECT_EQ(kestrel::SetUp, -2);
  // Not a number tells no direction: the set-point stays.
  host.set(614, kNaN);
  step();
  EXPECT_EQ(kestrel::SetUp, -2);
}

TEST_F(HoverUnit, SetUpKeepsItsValueWhileNotEngaged) {
  start();
  engage();
  step();
  ASSERT_EQ(kestrel::SetUp, 2);  // 100 ft over the ground at 0
  hoverEngaged = 0;
  // At 1000 m an engaged frame would turn the set-point to -2. That it is still 2 after three
  // frames shows that the height is not used while the hold is off.
  host.set(614, 1000);
  steps(3);
  EXPECT_EQ(kestrel::SetUp, 2);
}

// ------------------------------------------------------------ filters, exact

TEST_F(HoverUnit, FiltersUseTheirWeightsExactly) {
  // These are the doubles that 1 - 0.55 and 1 - 0.7 give, not the ones nearest to 0.45 and 0.3.
  // The expected values below must keep both the constants and the order of operations to match
  // bit for bit.
  constexpr double kErrNew = 0.44999999999999996, kErrOld = 0.55;
  constexpr double kDerNew = 0.30000000000000004, kDerOld = 0.7;
  // The test tells the exact weights from the rounded ones.
  ASSERT_NE(5.625 * kErrNew, 5.625 * 0.45);
  ASSERT_NE(5.625 * kErrNew / 0.5 * kDerNew, 5.625 * kErrNew / 0.5 * 0.3);

  start();
  host.set(70, 1024);  // 5.625 degrees
  host.set(556, 10);
  step(0.5);
  EXPECT_EQ(ActTurn, 5.625);
  // The new error weighs 0.45 and the old one 0.55; the trend is the slope of the filtered error,
  // itself filtered by 0.3 and 0.7. About: error 5.625 * 0.45 = 2.531, trend 2.531 / 0.5 * 0.3 =
  // 1.519.
  const double err1 = 5.625 * kErrNew;
  const double der1 = err1 / 0.5 * kDerNew;
  EXPECT_EQ(ErrTurn, err1);
  EXPECT_EQ(DerTurn, der1);
  EXPECT_EQ(ActUp, 10 * kFeetToMetres);
  EXPECT_EQ(ErrUp, 10 * kFeetToMetres * kErrNew);

  step(0.5);
  // Second round with the same input: error 2.531 + 2.531 * 0.55 = 3.923, and trend (3.923 -
  // 2.531) / 0.5 * 0.3 + 1.519 * 0.7 = 1.898, both rounded.
  const double err2 = 5.625 * kErrNew + err1 * kErrOld;
  EXPECT_EQ(ErrTurn, err2);
  EXPECT_EQ(DerTurn, (err2 - err1) / 0.5 * kDerNew + der1 * kDerOld);
}

// The raw rate is scaled by 360 / 65536, which is exact in binary. That is why 1024 can stand for
// exactly 5.625 in the other tests.
TEST_F(HoverUnit, TurnRateOfAFullCircleIs360) {
  start();
  host.set(70, 65536);
  step();
  EXPECT_EQ(ActTurn, 360);
}

TEST_F(HoverUnit, TimeStepIsTheDifferenceAsItComes) {
  start();
  host.set(70, 1024);
  // The first frame after load takes the whole time as its step.
  host.set(604, 3);
  frame();
  const double err1 = ErrTurn;
  EXPECT_EQ(DerTurn, err1 / 3 * 0.30000000000000004);
  // Time running backwards gives a negative step.
  const double der1 = DerTurn;
  // The step is 2 - 3 = -1. The error still grows from about 2.531 to 3.923, so the slope turns
  // negative: -1.392 * 0.3 + 0.253 * 0.7 is about -0.24.
  host.set(604, 2);
  frame();
  EXPECT_EQ(DerTurn, (ErrTurn - err1) / -1 * 0.30000000000000004 + der1 * 0.7);
  EXPECT_LT(DerTurn, 0);
}

// ----------------------------------------------------------- body frame

struct BodyCase {
  double heading;
  double north, east;  // ft/s
  double forward, right;  // m/s
};

class BodyFrame : public HoverUnit, public ::testing::WithParamInterface<BodyCase> {};

// Forward is north * cos + east * sin, right is east * cos - north * sin. At heading 90, north 3
// and east 4 give forward 4 and right -3. The division makes host values in ft/s that the
// controller scales back, so the results have the size of the case's own numbers.
TEST_P(BodyFrame, GroundVelocityTurnedIntoTheHeading) {
  const BodyCase& c = GetParam();
  start();
  host.set(86, c.heading);
  host.set(554, c.north / kFeetToMetres);
  host.set(555, c.east / kFeetToMetres);
  step();
  // A tolerance is needed because the cosine of 90 degrees, taken in radians, is not exactly 0 in
  // floating point.
  EXPECT_NEAR(ActForward, c.forward, 1e-12);
  EXPECT_NEAR(ActRight, c.right, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Headings, BodyFrame,
                         ::testing::Values(BodyCase{90, 0, 5, 5, 0}, BodyCase{0, 3, 4, 3, 4},
                                           BodyCase{180, 3, 4, -3, -4}, BodyCase{270, 3, 4, -4, 3},
                                           BodyCase{90, 3, 4, 4, -3},
                                           BodyCase{45, 1, 1, std::sqrt(2.0), 0}));

// At heading 0 the sine is exactly 0 and the cosine exactly 1, so the comparison can be exact,
// unlike in the rotated cases.
TEST_F(HoverUnit, HeadingZeroTakesTheComponentsAsTheyAre) {
  start();
  host.set(554, 12.5);
  host.set(555, -7);
  step();
  EXPECT_EQ(ActForward, 12.5 * kFeetToMetres);
  EXPECT_EQ(ActRight, -7 * kFeetToMetres);
}

// ------------------------------------------------------ trends and integrals

enum class Axis { forward, right };

struct TrendCase {
  Axis axis;
  double trend;  // after the frame
  bool kept;     // the integral survives the frame
};

class TrendReset : public HoverUnit, public ::testing::WithParamInterface<TrendCase> {};

// The error stays 0, so the frame's trend is the old one times 0.7.
TEST_P(TrendReset, IntegralDroppedOnlyBeyondHalf) {
  const TrendCase& c = GetParam();
  start();
  engage();
  double& der = c.axis == Axis::forward ? DerForward : DerRight;
  double& in = c.axis == Axis::forward ? IntForward : IntRight;
  // Dividing by 0.7 undoes the filter's weight for the old trend. The assertion after the step
  // makes sure that the product came back exactly, since the edge at 0.5 would otherwise be missed
  // by a rounding.
  der = c.trend / 0.7;
  in = 1.25;
  step();
  ASSERT_EQ(der, c.trend);
  // With no error the integral gains nothing in the step, so it is either the untouched 1.25 or 0.
  EXPECT_EQ(in, c.kept ? 1.25 : 0);
}

// The smallest double above 0.5. Together with the kept cases at exactly 0.5 it pins the
// comparison as strict.
const double kJustAboveHalf = std::nextafter(0.5, 1.0);

INSTANTIATE_TEST_SUITE_P(
    Edges, TrendReset,
    ::testing::Values(TrendCase{Axis::forward, 0.5, true}, TrendCase{Axis::forward, -0.5, true},
                      TrendCase{Axis::forward, 0.875, false},
                      TrendCase{Axis::forward, -0.875, false}, TrendCase{Axis::right, 0.5, true},
                      TrendCase{Axis::right, -0.875, false}, TrendCase{Axis::right, 0.25, true}));

TEST_F(HoverUnit, IntegralDroppedJustAboveHalf) {
  start();
  engage();
  DerForward = kJustAboveHalf / 0.7;
  DerRight = -kJustAboveHalf / 0.7;
  IntForward = IntRight = 1.25;
  step();
  ASSERT_GT(DerForward, 0.5);
  ASSERT_LT(DerRight, -0.5);
  EXPECT_EQ(IntForward, 0);
  EXPECT_EQ(IntRight, 0);
}

// At exactly 0.5 Turn no longer integrates, while Forward and Right still keep theirs there.
// Holding is also not dropping: the integral stays at 3 instead of going to 0.
TEST_F(HoverUnit, TurnIntegratesOnlyWhileTheTrendIsBelowHalf) {
  struct Case {
    double trend;  // after the frame
    double integral;
  };
  // Error held at 1 (set-point -1, rate 0): 0.44999999999999996 + 0.55 == 1.
  for (const Case& c : {Case{0.5, 3}, Case{-0.5, 3}, Case{0.25, 3.5}, Case{-0.25, 3.5},
                        Case{0.875, 3}}) {
    // The controller's state is global and outlives a loop pass. Clearing it and setting the time
    // back keeps one case's trend, integral and clock out of the next.
    kestrel::clearModuleState();
    time = 0;
    start();
    engage();
    SetTurn = -1;
    ErrTurn = 1;
    DerTurn = c.trend / 0.7;
    IntTurn = 3;
    // A step of 0.5 with the error at 1 adds 1 * 0.5, which takes the integral from 3 to 3.5 when
    // it runs.
    step(0.5);
    ASSERT_EQ(ErrTurn, 1);
    ASSERT_EQ(DerTurn, c.trend);
    EXPECT_EQ(IntTurn, c.integral) << c.trend;
  }
}

// Up has no trend rule: the collective's integral runs on however steep the
// climb trend, where Forward and Right drop theirs and Turn holds its own.
TEST_F(HoverUnit, UpIntegratesWhateverItsTrend) {
  // Hover height 4 ft above: SetUp 1, no climb, so the error is held at -1.
  for (double trend : {0.25, 0.5, -0.5, 0.875, -0.875, kJustAboveHalf}) {
    kestrel::clearModuleState();
    time = 0;
    start();
    engage();
    constexpr double kMetres = 50;
    host.set(614, kMetres);
    hoverHeight = kMetres * kMetresToFeet + 4;
    ErrUp = -1;
    DerUp = trend / 0.7;
    IntUp = -20;  // inside its limits, -30 to -10
    step(0.5);
    ASSERT_EQ(kestrel::SetUp, 1);
    ASSERT_EQ(ErrUp, -1);
    ASSERT_EQ(DerUp, trend);
    // One step adds the error times the time, -1 * 0.5, to -20. The start value has to stay clear
    // of the limits, or limiting would hide whether the integral ran.
    EXPECT_EQ(IntUp, -20.5) << trend;
  }
}

// The limits are those of the output carried back through the law: for Up 5000 * 4 / -2000 = -10
// and 15000 * 4 / -2000 = -30, for Turn 6000 * 1 / 500 = 12 either way. A negative multiplier
// swaps the two bounds; the one from 5000 (Up) or 6000 (Turn) then wins, so -20 and 100 both end
// at 10.
TEST_F(HoverUnit, IntegralsOfUpAndTurnAreLimited) {
  struct Case {
    const char* parameters;
    double* integral;
    double before, after;
  };
  const Case cases[] = {
      {"", &IntUp, 0, -10},          {"", &IntUp, -100, -30},       {"", &IntUp, -20, -20},
      {"KprUp -1", &IntUp, -20, 10}, {"KprUp -1", &IntUp, 100, 10}, {"", &IntTurn, 100, 12},
      {"", &IntTurn, -100, -12},     {"", &IntTurn, 5, 5},          {"KprTurn -1", &IntTurn, 5, -12},
  };
  for (const Case& c : cases) {
    kestrel::clearModuleState();
    time = 0;
    start(c.parameters);
    engage();
    constexpr double kMetres = 50;
    host.set(614, kMetres);
    hoverHeight = kMetres * kMetresToFeet;  // no height error: SetUp 0
    *c.integral = c.before;
    step();
    EXPECT_EQ(*c.integral, c.after) << c.parameters << " " << c.before;
  }
}

// --------------------------------------------------------- outputs and limits

enum AxisIndex { kTurn, kRight, kForward, kUp };

// The output is the value the law gives before truncation and limits. An empty optional means that
// the axis sends no event at all, which is not the same as sending 0.
struct OutputCase {
  AxisIndex axis;
  double output;
  std::optional<std::int32_t> sent;  // none: not sent
};

class OutputLimits : public HoverUnit, public ::testing::WithParamInterface<OutputCase> {};

// Truncation goes towards zero and comes first: 4999.5 becomes 4999 and is then raised to 5000,
// and -0.9 becomes 0. Values beyond 32 bits, such as 3e9 or 1e300, end at the limit instead of
// wrapping; infinities and NaN are not sent.
TEST_P(OutputLimits, TruncatedThenLimited) {
  const OutputCase& c = GetParam();
  start();
  engage();
  unitGains();
  double* errors[] = {&ErrTurn, &ErrRight, &ErrForward, &ErrUp};
  *errors[c.axis] = c.output;
  // This frame has no time step, so the filter does not touch the error set above and it reaches
  // the law as it is.
  frame();
  const std::uint32_t ids[] = {kRudder, kAileron, kElevator, kThrottle};
  Events expected;
  // The loop index serves both as axis and as place in the event order. The axes not under test
  // have output 0, which the throttle's lower limit turns into 5000.
  for (int a = kTurn; a <= kUp; ++a) {
    if (a == c.axis) {
      if (c.sent) expected.push_back({ids[a], *c.sent});
    } else {
      expected.push_back({ids[a], a == kUp ? 5000 : 0});
    }
  }
  EXPECT_EQ(host.keyEvents(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, OutputLimits,
    ::testing::Values(
        OutputCase{kUp, 15000.5, 15000}, OutputCase{kUp, 4999.5, 5000},
        OutputCase{kUp, 10000.9, 10000}, OutputCase{kUp, 1e300, 15000},
        OutputCase{kUp, -1e300, 5000}, OutputCase{kTurn, -6000.5, -6000},
        OutputCase{kTurn, 6000.5, 6000}, OutputCase{kTurn, -5999.9, -5999},
        OutputCase{kRight, 5999.9, 5999}, OutputCase{kRight, -0.9, 0},
        OutputCase{kForward, 3e9, 6000}, OutputCase{kForward, -3e9, -6000},
        OutputCase{kForward, -1e300, -6000}, OutputCase{kForward, 1234.99, 1234},
        OutputCase{kTurn, kNaN, std::nullopt}, OutputCase{kRight, kInf, std::nullopt},
        OutputCase{kUp, -kInf, std::nullopt}, OutputCase{kUp, kNaN, std::nullopt}));

TEST_F(HoverUnit, NegativeOutputsGoOutAsTwosComplement) {
  start();
  engage();
  unitGains();
  ErrTurn = -6000.5;
  frame();
  // Without this flag the test would pass when no rudder event was sent, because the loop would
  // then check nothing.
  bool seen = false;
  for (const gauge_test::ServiceCall& call : host.calls()) {
    if (call.service == gauge_test::Service::keyEvent && call.argument == kRudder) {
      EXPECT_EQ(call.value, 0xFFFFE890u);  // -6000
      seen = true;
    }
  }
  EXPECT_TRUE(seen);
}

TEST_F(HoverUnit, LawCombinesIntegralTrendAndError) {
  start();
  engage();
  // Up: (IntUp / TnUp + TvUp * DerUp + ErrUp) * KprUp = (-20 / 4 + 2 * 0.25 + -0.5) * -2000.
  IntUp = -20;
  DerUp = 0.25;
  ErrUp = -0.5;
  // Turn: (1 / 1 + 2 * 0.5 + 1) * 500.
  IntTurn = 1;
  DerTurn = 0.5;
  ErrTurn = 1;
  frame();
  // The Up bracket sums to -5, giving 10000, and the Turn bracket to 3, giving 1500. Both lie
  // inside the limits, so the numbers show the law alone.
  EXPECT_EQ(host.keyEvents(),
            (Events{{kRudder, 1500}, {kAileron, 0}, {kElevator, 0}, {kThrottle, 10000}}));
}

struct PitchCase {
  double pitch;
  std::optional<std::int32_t> limiter;
};

class PitchLimiter : public HoverUnit, public ::testing::WithParamInterface<PitchCase> {};

// The limiter adds an elevator event after the four normal ones rather than replacing the law's.
// Its sign is opposite to the pitch, exactly 10 degrees is still allowed, and a NaN pitch sets off
// nothing.
TEST_P(PitchLimiter, TakesTheElevatorBeyondTenDegrees) {
  start();
  engage();
  host.set(77, GetParam().pitch);
  frame();
  Events expected{{kRudder, 0}, {kAileron, 0}, {kElevator, 0}, {kThrottle, 5000}};
  if (GetParam().limiter) expected.push_back({kElevator, *GetParam().limiter});
  EXPECT_EQ(host.keyEvents(), expected);
}

INSTANTIATE_TEST_SUITE_P(Edges, PitchLimiter,
                         ::testing::Values(PitchCase{10, std::nullopt}, PitchCase{-10, std::nullopt},
                                           PitchCase{0, std::nullopt}, PitchCase{10.5, -6000},
                                           PitchCase{-10.5, 6000}, PitchCase{90, -6000},
                                           PitchCase{kNaN, std::nullopt}));

// ------------------------------------------------- engagement and the preset

TEST_F(HoverUnit, PresetMakesEachIntegralTermTheControlPosition) {
  // The preset solves the law's integral term for the integral: Int = Tn * control / Kpr. For the
  // throttle that is 4 * 10000 / -2000 = -20, and Kpr * Int / Tn gives the 10000 back.
  start();
  host.set(314, 1000.5);   // rudder
  host.set(311, -300.5);   // aileron
  host.set(309, 1200.5);   // elevator
  host.set(128, 10000);    // throttle
  step();
  EXPECT_EQ(IntTurn, 1 * 1000.5 / 500);
  EXPECT_EQ(IntRight, 2 * -300.5 / 1000);
  EXPECT_EQ(IntForward, 2 * 1200.5 / -1000);
  EXPECT_EQ(IntUp, -20);  // 4 * 10000 / -2000
  EXPECT_EQ(KprUp * IntUp / TnUp, 10000);
}

TEST_F(HoverUnit, EngagingStartsFromThePilotsControls) {
  start();
  constexpr double kMetres = 50;
  host.set(614, kMetres);
  hoverHeight = kMetres * kMetresToFeet;  // no height error
  host.set(314, 1000.5);
  host.set(311, -300.5);
  host.set(309, 1200.5);
  host.set(128, 10000.5);
  // This step has to come before engage(): the preset that reads the controls runs in frames that
  // are not engaged.
  step();
  engage();
  step();
  // With no errors and no trends only the preset integrals speak, so the first outputs are the
  // control positions cut to whole numbers: 1000.5 goes out as 1000 and -300.5 as -300.
  EXPECT_EQ(host.keyEvents(),
            (Events{{kRudder, 1000}, {kAileron, -300}, {kElevator, 1200}, {kThrottle, 10000}}));
}

// Engaged, these integrals would be held to 12 and -30. The preset stores 60000 / 500 = 120 and 4
// * 100000 / -2000 = -200 as they come.
TEST_F(HoverUnit, PresetIsNotLimited) {
  start();
  host.set(314, 60000);
  host.set(128, 100000);
  step();
  EXPECT_EQ(IntTurn, 120);
  EXPECT_EQ(IntUp, -200);
}

struct EngageCase {
  std::int32_t on;
  double condition;  // variable 755
  bool staysEngaged;
};

class Engagement : public HoverUnit, public ::testing::WithParamInterface<EngageCase> {};

// The hold needs the system on and a condition strictly above 20, so 20 itself drops it. A NaN
// condition fails the comparison and drops it too.
TEST_P(Engagement, HeldWhileOnAndAboveTwenty) {
  const EngageCase& c = GetParam();
  start();
  engage();
  systemOn = c.on;
  host.set(755, c.condition);
  host.set(128, 8000);
  step();
  EXPECT_EQ(hoverEngaged, c.staysEngaged ? 1 : 0);
  EXPECT_EQ(host.keyEvents().size(), c.staysEngaged ? 4u : 0u);
  // Dropped: the preset ran in the same frame.
  if (!c.staysEngaged) {
    // 4 * 8000 / -2000 = -16 from the throttle position set above, which shows that no further
    // frame is needed before the preset is ready.
    EXPECT_EQ(IntUp, -16);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, Engagement,
                         ::testing::Values(EngageCase{1, 21, true}, EngageCase{1, 20.5, true},
                                           EngageCase{1, 20, false}, EngageCase{0, 100, false},
                                           EngageCase{1, -5, false}, EngageCase{1, kNaN, false},
                                           EngageCase{1, kInf, true}));

// ------------------------------------------------------ gains without a law

enum class GainRole { kpr, tn, tv };

struct LawCase {
  AxisIndex axis;
  GainRole role;
  double value;
  bool sent;  // the axis still has a law
};

// GoogleTest wants unique names of letters and digits, so the sign is spelled out. Each finite
// value is called Zero; a second finite value in lawCases() would give duplicate names.
std::string lawCaseName(const LawCase& c) {
  const char* axes[] = {"Turn", "Right", "Forward", "Up"};
  const char* roles[] = {"Kpr", "Tn", "Tv"};
  std::string value = std::isnan(c.value) ? "NaN"
                      : std::isinf(c.value) ? (c.value > 0 ? "Inf" : "MinusInf")
                                            : "Zero";
  return std::string(roles[static_cast<int>(c.role)]) + axes[c.axis] + value;
}

// Four axes, three roles and four values make 48 cases. The axis still sends in just four of them,
// those with a Tv of 0; a Kpr or Tn of 0 silences it as the non-finite values do.
std::vector<LawCase> lawCases() {
  std::vector<LawCase> cases;
  for (AxisIndex axis : {kTurn, kRight, kForward, kUp}) {
    for (GainRole role : {GainRole::kpr, GainRole::tn, GainRole::tv}) {
      for (double value : {0.0, kInf, -kInf, kNaN}) {
        // A derivative time of 0 is a law without trend term.
        cases.push_back({axis, role, value, role == GainRole::tv && value == 0});
      }
    }
  }
  return cases;
}

class GainWithoutLaw : public HoverUnit, public ::testing::WithParamInterface<LawCase> {
 protected:
  // Each frame's events of an engaged hover in which every axis works and
  // the pitch limiter acts twice; `gains` runs after the text is read.
  std::vector<Events> busyFrames(void (*gains)(const LawCase&)) {
    kestrel::clearModuleState();
    time = 0;
    start();
    // This must follow start(), which writes the gains from the text, and come before the first
    // step, whose preset already divides by them.
    gains(GetParam());
    // Kept where a gain leaves the preset no finite value.
    IntTurn = 0.5;
    IntRight = -0.25;
    IntForward = 0.75;
    IntUp = -12;
    host.set(86, 30);
    host.set(614, 30.2);  // about a foot below the hover height
    host.set(309, -800);
    host.set(311, 400);
    host.set(314, 300);
    host.set(128, 9000);
    // Speeds and rate change from frame to frame so that errors and trends are not constant. Pitch
    // leaves the allowed range in frames 3 and 5, once each way, for the limiter.
    auto moving = [&](int i) {
      host.set(554, 0.2 + 0.03 * i);
      host.set(555, -0.1 - 0.02 * i);
      host.set(556, 0.8 - 0.1 * i);
      host.set(70, 20 + 4 * i);
      host.set(77, i == 3 ? 12 : i == 5 ? -11 : 0);
    };
    moving(0);
    step();
    engage();
    std::vector<Events> frames;
    for (int i = 0; i < 8; ++i) {
      moving(i);
      // Clearing drops the recorded events, so each entry holds one frame. The variables set by
      // moving() just before remain in force for the step.
      host.clear();
      step();
      frames.push_back(host.keyEvents());
    }
    return frames;
  }
};

void baseGains(const LawCase&) {}
// Rows follow GainRole and columns AxisIndex. Reordering either enum without this table would
// change another gain than the case names.
void caseGain(const LawCase& c) {
  double* gains[3][4] = {{&KprTurn, &KprRight, &KprForward, &KprUp},
                         {&TnTurn, &TnRight, &TnForward, &TnUp},
                         {&TvTurn, &TvRight, &TvForward, &TvUp}};
  *gains[static_cast<int>(c.role)][c.axis] = c.value;
}

TEST_P(GainWithoutLaw, ThatAxisIsSilentAndTheOthersFlyOn) {
  const LawCase& c = GetParam();
  // Both runs start from the same cleared state and get the same inputs, so a difference between
  // them can come from the changed gain alone.
  const std::vector<Events> base = busyFrames(baseGains);
  const std::vector<Events> changed = busyFrames(caseGain);
  const std::uint32_t ids[] = {kRudder, kAileron, kElevator, kThrottle};
  ASSERT_EQ(changed.size(), base.size());
  for (std::size_t f = 0; f < base.size(); ++f) {
    // The axes in order, then the limiter's elevator event where it acts.
    ASSERT_EQ(base[f].size(), f == 3 || f == 5 ? 5u : 4u) << "frame " << f;
    for (int a = kTurn; a <= kUp; ++a) ASSERT_EQ(base[f][a].id, ids[a]) << "frame " << f;
    Events expected = base[f];
    if (c.sent) {
      ASSERT_EQ(changed[f].size(), expected.size()) << "frame " << f;
      // Without its trend term the axis may send another number, so its own value is taken over;
      // the other axes must still match the base run exactly.
      expected[c.axis].value = changed[f][c.axis].value;
    } else {
      // The axis number is also its index among the first four events. For Forward this removes
      // the law's elevator event but leaves the limiter's at the end, which must still go out.
      expected.erase(expected.begin() + c.axis);
    }
    EXPECT_EQ(changed[f], expected) << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Gains, GainWithoutLaw, ::testing::ValuesIn(lawCases()),
                         [](const auto& info) { return lawCaseName(info.param); });

// ----------------------------------------------- zero and non-finite inputs

struct HostileCase {
  const char* name;
  const char* parameters;
  std::vector<std::pair<std::int32_t, double>> variables;
};

class Hostile : public HoverUnit, public ::testing::WithParamInterface<HostileCase> {};

// Nothing undefined (the sanitizer build checks), the state stays finite, and
// what is sent is within its limits.
TEST_P(Hostile, StateStaysFiniteAndOutputsLimited) {
  start(GetParam().parameters);
  host.set(614, 30);
  host.set(128, 9000);
  host.set(309, -500);
  // The values are set once here, so that the preset meets them, and again after engage(), so that
  // the engaged law does.
  for (const auto& [id, value] : GetParam().variables) host.set(id, value);
  steps(2);
  engage();
  for (const auto& [id, value] : GetParam().variables) host.set(id, value);
  // The counter hides the fixture's frame() inside this loop; step() is the call to use here.
  for (int frame = 0; frame < 20; ++frame) {
    const std::size_t before = host.keyEvents().size();
    step();
    // Four axes and the limiter's extra elevator event are the most one frame may send.
    EXPECT_LE(host.keyEvents().size() - before, 5u);
  }
  // Gains may come non-finite from the text; the state may not.
  for (double v : {SetForward, SetRight, SetTurn, kestrel::SetUp, ActForward, ActRight, ActTurn, ActUp,
                   ErrForward, ErrRight, ErrTurn, ErrUp, DerForward, DerRight, DerTurn, DerUp,
                   IntForward, IntRight, IntTurn, IntUp, hoverHeight}) {
    EXPECT_TRUE(std::isfinite(v)) << v;
  }
  for (const KeyEventRecord& e : host.keyEvents()) {
    if (e.id == kThrottle) {
      EXPECT_GE(e.value, 5000);
      EXPECT_LE(e.value, 15000);
    } else {
      EXPECT_TRUE(e.id == kRudder || e.id == kAileron || e.id == kElevator) << e.id;
      EXPECT_GE(e.value, -6000);
      EXPECT_LE(e.value, 6000);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Hostile,
    ::testing::Values(
        HostileCase{"KprForwardZero", "KprForward=1", {}},
        HostileCase{"AllKprZero", "KprTurn 0 KprRight 0 KprForward 0 KprUp 0", {}},
        HostileCase{"AllTnZero", "TnTurn 0 TnRight 0 TnForward 0 TnUp 0", {}},
        HostileCase{"KprTurnColon", "KprTurn:2", {}},
        HostileCase{"InfiniteGains", "KprUp 1e999 TvTurn 1e999 TnRight 1e999", {}},
        HostileCase{"NaNHeading", "", {{86, kNaN}}},
        HostileCase{"InfiniteSpeeds", "", {{554, kInf}, {555, -kInf}, {556, kNaN}}},
        HostileCase{"HugeSpeeds", "", {{554, 1e308}, {555, 1e308}, {556, -1e308}}},
        HostileCase{"NaNTurnRate", "", {{70, kNaN}}},
        HostileCase{"NaNHeight", "", {{614, kNaN}}},
        HostileCase{"NaNControls", "", {{311, kNaN}, {309, kInf}, {314, -kInf}, {128, kNaN}}},
        HostileCase{"NaNPitch", "", {{77, kNaN}}},
        HostileCase{"HugeControls", "", {{311, 1e308}, {309, -1e308}, {128, 1e308}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HoverUnit, NonFiniteTimeLeavesTheTrendsAsTheyWere) {
  start();
  host.set(70, 1024);
  steps(3);
  const double der = DerTurn;
  // The NaN is kept as the previous time, so the damage spans two frames: this one and the next,
  // where 10 - NaN is again no number. Trends must hold through both.
  host.set(604, kNaN);
  frame();
  EXPECT_EQ(DerTurn, der);
  EXPECT_TRUE(std::isfinite(IntTurn));
  // The next finite time steps again from a step that is not a number (no
  // change), then normally.
  host.set(604, 10);
  frame();
  EXPECT_EQ(DerTurn, der);
  host.set(604, 10.5);
  frame();
  EXPECT_NE(DerTurn, der);
  EXPECT_TRUE(std::isfinite(DerTurn));
}

TEST_F(HoverUnit, TinyTimeStepDoesNotLeaveAnInfiniteTrend) {
  start();
  host.set(70, 1024);
  // The smallest positive double. It counts as a time step, but dividing the error by it overflows
  // to infinity, which must not stay in the trend.
  host.set(604, 5e-324);
  frame();
  EXPECT_TRUE(std::isfinite(DerTurn));
  EXPECT_TRUE(std::isfinite(IntTurn));
}

TEST_F(HoverUnit, ZeroIntegralTimeIsNotSent) {
  start("TnUp 0");
  engage();
  steps(3);
  for (const KeyEventRecord& e : host.keyEvents()) EXPECT_NE(e.id, kThrottle);
  // Dividing by a TnUp of 0 leaves the throttle without a usable output, so three frames send
  // three events each.
  EXPECT_EQ(host.keyEvents().size(), 9u);
}


TEST_F(HoverUnit, NaNMeasurementHoldsTheLastOne) {
  start();
  host.set(70, 1024);
  host.set(554, 10);
  steps(2);
  const double turn = ActTurn, forward = ActForward;
  host.set(70, kNaN);
  host.set(86, kNaN);
  step();
  EXPECT_EQ(ActTurn, turn);
  EXPECT_EQ(ActForward, forward);
  host.set(70, 2048);
  host.set(86, 0);
  step();
  // 2048 * 360 / 65536 = 11.25, taken at the first good reading: holding a value leaves nothing
  // behind that delays recovery.
  EXPECT_EQ(ActTurn, 11.25);
  EXPECT_TRUE(std::isfinite(ErrTurn));
}

}  // namespace
}  // namespace hover_test
