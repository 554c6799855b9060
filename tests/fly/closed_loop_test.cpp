// The hold flying the model: the hover test and the main job's flight, with
// tolerances a little wider than what they measured (docs/fly.md). Bounds
// made so are regression guards: they catch a change in how the loop flies,
// not a breach of a requirement, and a change meant to fly better moves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "rig/mission/mission.h"
#include "rig/search/tune.h"

namespace {

using namespace rig::fly;
using namespace rig::loop;

struct HoldCase {
  const char* name;
  bool sas;
  int fps;
  bool tuned;
  Rating overall;
  // Upper bounds, measured plus a margin (a regression guard): T (-1: the
  // flight has none), height band, heading band, the larger position band.
  double stableS, altitudeFt, headingDeg, positionFt;
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class HoverHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(HoverHold, StabilisesAndHoldsWithinItsMeasuredBands) {
  const HoldCase& c = GetParam();
  HoverTest t = defaultHoverTest();
  t.loop.sas = c.sas;
  t.loop.framesPerSecond = c.fps;
  if (c.tuned) t.parameters = std::string(kTunedBareParameters);
  const HoverTestResult r = flyHoverTest(t);
  const HoverFigures& f = r.figures;
  SCOPED_TRACE(summary(f));
  ASSERT_TRUE(f.engaged);
  ASSERT_FALSE(f.lost);
  EXPECT_EQ(f.overall, c.overall);
  EXPECT_TRUE(f.windowComplete);
  if (c.stableS < 0) {
    EXPECT_FALSE(f.stabiliseS.has_value());
    EXPECT_NE(f.broke.figure, Figure::none);
  } else {
    ASSERT_TRUE(f.stabiliseS.has_value());
    EXPECT_LE(*f.stabiliseS, c.stableS);
  }
  EXPECT_LE(f.altitudeFt, c.altitudeFt);
  EXPECT_LE(f.headingDeg, c.headingDeg);
  EXPECT_LE(std::max(f.longitudinalFt, f.lateralFt), c.positionFt);
}

// Entering at 6 kt, trimmed for a 10 kt gusty crosswind. With the rate
// damper the hold has its 30 s only after 11.5 s at 18 frames/s and never at
// 30 (it creeps 6 ft along the heading within every window from the first
// 8 s); the tuned text is desired at both rates.
INSTANTIATE_TEST_SUITE_P(Cases, HoverHold,
                         ::testing::Values(HoldCase{"damped18", true, 18, false, Rating::beyond, 13, 1, 2, 7},
                                           HoldCase{"damped30", true, 30, false, Rating::beyond, -1, 1, 3, 20},
                                           HoldCase{"tunedBare18", false, 18, true, Rating::desired, 5, 0.5, 1, 3},
                                           HoldCase{"tunedBare30", false, 30, true, Rating::desired, 5, 0.5, 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The claim the rig was asked to check: with the base gains the bare
// airframe's pitch swing grows at 18 frames/s, and a modest rate damper
// makes it die away. Calm air, a 0.5 kt start. The growth's side of 1 is the
// claim; the bounds around it and the period's are measured plus a margin, a
// regression guard.
struct SwingCase {
  const char* name;
  bool sas;
  int fps;
  double lowest, highest;  // growth from one cycle to the next
};
void PrintTo(const SwingCase& c, std::ostream* os) { *os << c.name; }

class PitchSwing : public ::testing::TestWithParam<SwingCase> {};

TEST_P(PitchSwing, GrowsOrDiesAwayAsMeasured) {
  const SwingCase& c = GetParam();
  HoverTest t = defaultHoverTest();
  t.loop.sas = c.sas;
  t.loop.framesPerSecond = c.fps;
  t.loop.windKnots = 0;
  t.loop.gustKnots = 0;
  t.loop.startForwardKnots = 0.5;
  t.holdS = 40;
  t.stopWhenLost = false;
  const HoverTestResult r = flyHoverTest(t);
  const Oscillation o = pitchOscillation(r.trace, r.engagedRow);
  ASSERT_TRUE(o.found);
  EXPECT_GE(o.growthPerCycle, c.lowest);
  EXPECT_LE(o.growthPerCycle, c.highest);
  EXPECT_NEAR(o.periodS, 2.1, 0.4);
}

INSTANTIATE_TEST_SUITE_P(Cases, PitchSwing,
                         ::testing::Values(SwingCase{"bare18Diverges", false, 18, 1.4, 2.2},
                                           SwingCase{"damped18Decays", true, 18, 0.5, 0.95}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BareAirframe, BaseGainsAt18FramesPerSecondSwingIntoTheOutputLimits) {
  HoverTest t = defaultHoverTest();
  const HoverTestResult r = flyHoverTest(t);
  // Bounded only by the elevator limit and the pitch limiter: no hover.
  EXPECT_GT(r.maxAttitudeDeg, 12);
  EXPECT_EQ(r.figures.overall, Rating::beyond);
}

// The main job without drawing: every click of the default flight lands,
// and the figures are those of a held hover.
TEST(MainFlight, FliesTheDefaultFlightAndLetsGoCleanly) {
  MainFlightOptions o;
  o.loop.sas = true;
  const MainFlightResult r = flyMainFlight(o);
  const HoverFigures& h = r.hold;
  SCOPED_TRACE(summary(h));
  ASSERT_TRUE(h.engaged);
  ASSERT_FALSE(h.lost);
  ASSERT_TRUE(h.stabiliseS.has_value());
  EXPECT_LE(*h.stabiliseS, kDesired.stabiliseS);
  EXPECT_LE(h.altitudeFt, kDesired.heightFt);
  EXPECT_LE(h.headingDeg, kDesired.headingDeg);
  EXPECT_LE(h.longitudinalFt, kDesired.longitudinalFt);
  EXPECT_LE(h.lateralFt, kDesired.lateralFt);
  // The + button brought the hover height to 150 ft and the hold followed.
  EXPECT_GE(r.stepRiseS, 0);
  EXPECT_LE(r.stepRiseS, 8);
  EXPECT_LE(r.stepOvershootFt, 2);
  // Closing the guard: no more events, the controls where the unit left them.
  EXPECT_EQ(r.eventsAfterRelease, 0u);
  EXPECT_EQ(r.controlsAfterRelease, r.controlsAtRelease);
  const TraceRow& after = r.trace[r.releaseRow];
  EXPECT_FALSE(after.unit.engaged);
  EXPECT_FALSE(after.unit.guardOpen);
  EXPECT_EQ(after.unit.hoverHeightFt, 100);
  // The stretches meet end to end from engagement to the release, and each
  // holds the set-point changes its step of the script made, read back from
  // the unit.
  ASSERT_EQ(r.stretches.size(), 5u);
  EXPECT_EQ(r.stretches.front().from, r.engagedRow);
  EXPECT_EQ(r.stretches.back().to, r.releaseRow);
  for (std::size_t i = 1; i < r.stretches.size(); ++i) EXPECT_EQ(r.stretches[i].from, r.stretches[i - 1].to);
  struct Change {
    const char* name;
    double from, to;
  };
  const std::vector<std::vector<Change>> changes = {
      {}, {{"forward", 0, 0.5}}, {{"turn", 0, 1}}, {{"forward", 0.5, 0}, {"turn", 1, 0}}, {{"height", 100, 150}}};
  // The rig's record of the unit's output limits is the unit's: its outputs
  // stay within them and the rudder, chattering in the climb, reaches them
  // (4.2 s of the height step measured; the bound is a regression guard).
  for (const TraceRow& row : r.trace) {
    if (!row.holdFlying) continue;
    const std::int32_t out[] = {row.controls.elevator, row.controls.aileron, row.controls.rudder,
                                row.controls.throttle};
    for (std::size_t a = 0; a < 4; ++a) {
      EXPECT_GE(out[a], kUnitOutputLimits[a].first) << kAxisNames[a] << " at " << row.time;
      EXPECT_LE(out[a], kUnitOutputLimits[a].second) << kAxisNames[a] << " at " << row.time;
    }
  }
  EXPECT_GT(stretchFigures(r.trace, r.stretches.back()).atLimitS[2], 1.0);
  for (std::size_t i = 0; i < r.stretches.size(); ++i) {
    const StretchFigures f = stretchFigures(r.trace, r.stretches[i]);
    ASSERT_EQ(f.responses.size(), changes[i].size()) << f.name;
    for (std::size_t k = 0; k < f.responses.size(); ++k) {
      EXPECT_STREQ(f.responses[k].name, changes[i][k].name) << f.name;
      EXPECT_DOUBLE_EQ(f.responses[k].from, changes[i][k].from) << f.name;
      EXPECT_DOUBLE_EQ(f.responses[k].to, changes[i][k].to) << f.name;
    }
  }
}

}  // namespace
