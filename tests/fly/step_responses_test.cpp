// A stretch's figures from a trace made up for the purpose, against their
// analytic values: the settling time and overshoot of a response whose
// shape is known, control reversals of waves of known frequency, the time
// at an output limit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "rig/analysis/step_responses.h"

namespace {

using namespace rig::fly;
using namespace rig::loop;

constexpr double kDt = 0.05;
constexpr int kFrom = 20, kTo = 220;  // 10 s of the stretch after 1 s of hold

// The unit flies throughout; the Forward set-point steps from 0 to 1 m/s at
// row kFrom. The speed ramps to 1.4 m/s in 1 s, then decays towards 1 with
// a time constant of 2 s: overshoot 0.4 m/s, within a band b of 1 from
// 1 + 2 ln(0.4 / b) s after the step. Before the step the speed is 0, or
// alternates +-`wander` frame by frame (a standard deviation of `wander`).
std::vector<TraceRow> stepTrace(const std::function<void(double t, TraceRow&)>& controls, double wander = 0) {
  std::vector<TraceRow> rows;
  for (int i = 0; i < kTo + 20; ++i) {
    TraceRow r;
    r.time = (i + 1) * kDt;
    r.holdFlying = true;
    r.unit.hoverHeightFt = r.heightFt = 100;
    r.controls.throttle = 9000;
    r.forward = i % 2 ? wander : -wander;
    if (i >= kFrom) {
      const double t = r.time - (kFrom + 1) * kDt;  // 0 at the step's row
      r.unit.setForward = 1;
      r.forward = t < 1 ? 1.4 * t : 1 + 0.4 * std::exp(-(t - 1) / 2);
      r.pitchDeg = -7.5 * std::sin(std::numbers::pi * std::min(t, 2.0) / 2);
      controls(t, r);
    }
    rows.push_back(r);
  }
  return rows;
}

TEST(StepResponses, SettlingAndOvershootOfAKnownResponse) {
  const auto trace = stepTrace([](double, TraceRow&) {});
  const StretchFigures f = stretchFigures(trace, {"Forward nudge", kFrom, kTo});
  EXPECT_DOUBLE_EQ(f.fromS, kFrom * kDt);
  EXPECT_DOUBLE_EQ(f.toS, kTo * kDt);
  ASSERT_EQ(f.responses.size(), 1u);  // only the set-point that changed
  const Response& r = f.responses[0];
  EXPECT_STREQ(r.name, "forward");
  EXPECT_EQ(r.from, 0);
  EXPECT_EQ(r.to, 1);
  EXPECT_EQ(r.band, 0.1) << "10 % of the step, the hold before being still";
  ASSERT_TRUE(r.settleS.has_value());
  EXPECT_NEAR(*r.settleS, 1 + 2 * std::log(0.4 / 0.1), kDt);
  EXPECT_NEAR(r.overshoot, 0.4, 0.4 * (1 - std::exp(-kDt / 2)) + 1e-9);
  EXPECT_NEAR(f.largestAttitudeDeg, 7.5, 1e-9);
  for (double a : f.atLimitS) EXPECT_EQ(a, 0);
}

// A hold that wandered 0.15 m/s either way before the step: the band is
// twice that, wider than 10 % of the step.
TEST(StepResponses, TheBandWidensToTheWanderBeforeTheStep) {
  const auto trace = stepTrace([](double, TraceRow&) {}, 0.15);
  const StretchFigures f = stretchFigures(trace, {"Forward nudge", kFrom, kTo});
  ASSERT_EQ(f.responses.size(), 1u);
  const Response& r = f.responses[0];
  EXPECT_NEAR(r.spreadBefore, 0.15, 1e-9);
  EXPECT_NEAR(r.band, 0.3, 1e-9);
  ASSERT_TRUE(r.settleS.has_value());
  EXPECT_NEAR(*r.settleS, 1 + 2 * std::log(0.4 / 0.3), kDt);
}

// A swing of +-0.3 m/s about the new set-point with a period of 1.6 s, to
// the stretch's end: not settled, and its size and period told; a moment
// inside the band as the stretch ends is not taken for settling.
TEST(StepResponses, AQuantityThatKeepsSwingingIsNotSettled) {
  auto trace = stepTrace([](double t, TraceRow& r) { r.forward = 1 + 0.3 * std::sin(2 * std::numbers::pi * t / 1.6); });
  for (int i = kTo - 10; i < kTo; ++i) trace[i].forward = 1.02;
  const StretchFigures f = stretchFigures(trace, {"Forward nudge", kFrom, kTo});
  ASSERT_EQ(f.responses.size(), 1u);
  const Response& r = f.responses[0];
  EXPECT_FALSE(r.settleS.has_value());
  EXPECT_NEAR(r.swingAmplitude, 0.3, 0.01);
  EXPECT_NEAR(r.swingPeriodS, 1.6, 0.1);
  EXPECT_NEAR(r.swingMean, 1, 0.05);
}

TEST(StepResponses, AResponseStillOutsideItsBandAtTheEndNeverSettles) {
  auto trace = stepTrace([](double, TraceRow&) {});
  trace[kTo - 1].forward = 1.3;
  const StretchFigures f = stretchFigures(trace, {"Forward nudge", kFrom, kTo});
  ASSERT_EQ(f.responses.size(), 1u);
  EXPECT_FALSE(f.responses[0].settleS.has_value());
}

// Elevator: a 1 Hz sine of 3000 units, two reversals a cycle. Aileron: +-200
// every frame, under the 2 % of travel that counts, but for a burst of
// +-2000 every frame from 4 to 7 s. Rudder: +-6000 every frame, at the unit's
// limit throughout: chatter at the frame rate. Throttle: at the top limit
// for the stretch's last 2 s.
TEST(StepResponses, ReversalsAndTimeAtAnOutputLimit) {
  const auto trace = stepTrace([](double t, TraceRow& r) {
    const int frame = static_cast<int>(std::lround(t / kDt));
    r.controls.elevator = static_cast<std::int32_t>(std::lround(3000 * std::sin(2 * std::numbers::pi * t)));
    const bool burst = t >= 4 - 1e-9 && t < 7 - 1e-9;
    r.controls.aileron = (frame % 2 ? 1 : -1) * (burst ? 2000 : 200);
    r.controls.rudder = frame % 2 ? 6000 : -6000;
    r.controls.throttle = t >= 8 - 1e-9 ? 15000 : 9000;
  });
  const StretchFigures f = stretchFigures(trace, {"stretch", kFrom, kTo});
  const double seconds = f.toS - f.fromS;
  EXPECT_NEAR(f.reversalsPerS[0], 2.0, 1 / seconds);
  EXPECT_NEAR(f.reversalsPerS[1], 3 / kDt / seconds, 2 / seconds);  // the burst's 3 s, spread over the stretch
  EXPECT_NEAR(f.burstPerS[1], 1 / kDt, 1 / kBurstS);
  EXPECT_NEAR(f.burstPerS[0], 2.0, 1 / kBurstS);
  EXPECT_NEAR(f.burstPerS[2], 1 / kDt, 1e-9);
  EXPECT_NEAR(f.reversalsPerS[2], 1 / kDt, 2 / seconds);  // every frame but the first two
  EXPECT_NEAR(f.atLimitS[2], seconds, 1e-9);
  EXPECT_NEAR(f.atLimitS[3], 2.0, kDt + 1e-9);
  EXPECT_EQ(f.atLimitS[0], 0);
  EXPECT_EQ(f.atLimitS[1], 0);
}

TEST(StepResponses, ReversalCounting) {
  struct Case {
    const char* name;
    std::vector<double> values;
    int expected;
  };
  const Case cases[] = {
      {"a step", {0, 0, 1000, 1000}, 0},
      {"up and back once", {0, 500, 1000, 400, 0}, 1},
      {"back by less than the hysteresis", {0, 1000, 950, 1000, 2000}, 0},
      {"up, down, up", {0, 1000, 0, 1000}, 2},
      {"down first", {0, -1000, 0, -1000, 0}, 3},
      {"empty", {}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reversals(c.values, 100).size(), static_cast<std::size_t>(c.expected)) << c.name;
}

}  // namespace
