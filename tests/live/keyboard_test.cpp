// Flying by keyboard: a key held builds its deflection and eases back when
// let go, the trim moves the centre, the collective keys start slow; and what
// the strip says of touchdowns and losses.
#include <gtest/gtest.h>

#include <cmath>

#include "rig/live/human_pilot.h"
#include "rig/live/notices.h"
#include "rig/live/strip.h"

namespace {

using namespace rig::live;
using rig::flight::Controls;
constexpr double kDt = 1.0 / 18;
constexpr double kFull = rig::flight::kAxisFull;

// Flies `seconds` of frames with the same input; returns the last controls.
Controls hold(HumanPilot& p, const PilotInput& in, double seconds) {
  Controls c;
  for (int i = 0; i < std::lround(seconds / kDt); ++i) c = p.fly(in, kDt);
  return c;
}

TEST(KeyboardPilot, ATapIsSmallAHoldGrowsAndLetGoItEasesBack) {
  struct Case {
    const char* what;
    double heldS;
    double elevatorAfter;  // fraction of the cyclic's travel at full deflection
  } cases[] = {{"a 0.3 s tap", 0.3, 0.3 / kKeyRiseS},
               {"held 1 s", 1, 1 / kKeyRiseS},
               {"held past the rise", 3, 1}};
  for (const Case& c : cases) {
    HumanPilot p;
    p.takeOver({});
    const Controls held = hold(p, {.keys = {1, 0, 0}, .lever = {}}, c.heldS);
    EXPECT_NEAR(held.elevator, c.elevatorAfter * kCyclicTravel * kFull, 0.02 * kCyclicTravel * kFull) << c.what;
    // Let go: half way back after half the ease time of a full deflection, none after it.
    const Controls back = hold(p, {}, kKeyEaseS);
    EXPECT_EQ(back.elevator, 0) << c.what;
  }
}

TEST(KeyboardPilot, RollAndPedalKeysCountToTheRightOnAxesThatCountToTheLeft) {
  HumanPilot p;
  p.takeOver({});
  const Controls c = hold(p, {.keys = {0, 1, 1}, .lever = {}}, 3);
  EXPECT_NEAR(c.aileron, -kCyclicTravel * kFull, 1);
  EXPECT_NEAR(c.rudder, -kPedalTravel * kFull, 1);
}

TEST(KeyboardPilot, TheTrimMovesTheCentreTheKeysSpringBackTo) {
  HumanPilot p;
  p.takeOver({.elevator = 100, .aileron = 0, .rudder = 0, .throttle = 9500});
  // Beep trim: the centre moves while the trim key is held and stays.
  hold(p, {.trim = {1, 0, 0}, .lever = {}}, 1);
  EXPECT_NEAR(hold(p, {}, 1).elevator, 100 + kTrimPerSecond * kFull, 0.02 * kTrimPerSecond * kFull);
  // Force trim: the deflection held becomes the centre, without a jump.
  const Controls held = hold(p, {.keys = {0, 1, 0}, .lever = {}}, 0.6);
  const Controls trimmed = p.fly({.forceTrim = true, .lever = {}}, kDt);
  EXPECT_NEAR(trimmed.aileron, held.aileron, 0.1 * kCyclicTravel * kFull / kKeyRiseS);
  EXPECT_EQ(hold(p, {}, 2).aileron, trimmed.aileron) << "the trimmed position stays when the key is let go";
}

TEST(KeyboardPilot, TheCollectiveKeysStartSlowAndSpeedUpTheLongerTheyAreHeld) {
  HumanPilot p;
  p.takeOver({.throttle = 9500});
  // A tap of a tenth of a second: a fraction of a percent of travel.
  const int tap = hold(p, {.collectiveKeys = 1, .lever = {}}, 0.1).throttle - 9500;
  EXPECT_GT(tap, 0);
  EXPECT_LT(tap, 0.002 * kFull);
  // Held: each second moves more than the last, up to the fast rate.
  p.takeOver({.throttle = 0});
  int last = 0, before = 0;
  for (int s = 1; s <= 4; ++s) {
    const int now = hold(p, {.collectiveKeys = 1, .lever = {}}, 1).throttle;
    EXPECT_GE(now - last, before - 2) << "second " << s;  // rounding
    before = now - last;
    last = now;
  }
  EXPECT_NEAR(before, kCollectiveFastPerSecond * kFull, 0.02 * kFull);
  // It stays where it is left; the lever sets it outright.
  EXPECT_EQ(hold(p, {}, 1).throttle, last);
  EXPECT_EQ(p.fly({.lever = 0.5}, kDt).throttle, std::lround(0.5 * kFull));
}

rig::flight::State air(double heightFt, double sinkFtS, double rollDeg = 0) {
  rig::flight::State s;
  s.height = heightFt * 0.3048;
  s.onGround = heightFt <= 0;
  s.vDown = sinkFtS * 0.3048;
  s.roll = rollDeg * M_PI / 180;
  return s;
}

TEST(FlightNotices, SayLiftOffTouchdownHardLandingAndLossOnceEach) {
  struct Step {
    rig::flight::State state;
    const char* said;  // start of the notice, or "" for none
  };
  const Step steps[] = {
      {air(0, 0), ""},                      // on the skids at the start
      {air(1, -2), "lift-off"},
      {air(20, 0), ""},
      {air(0.5, 3), ""},
      {air(0, 0), "touchdown at 3.0 ft/s"},
      {air(2, -1), "lift-off"},
      {air(0.2, 11), ""},
      {air(0, 0), "HARD LANDING at 11.0 ft/s"},
      {air(10, 0), "lift-off"},
      {air(10, 0, 50), "LOST: attitude 50.0 deg"},
      {air(10, 0, 70), ""},                 // still beyond: not said again
  };
  FlightNotices n;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const std::optional<std::string> said = n.update(steps[i].state);
    if (*steps[i].said == '\0') EXPECT_FALSE(said) << "step " << i << ": " << said.value_or("");
    else EXPECT_EQ(said.value_or("").rfind(steps[i].said, 0), 0u) << "step " << i << ": " << said.value_or("(none)");
  }
  EXPECT_EQ(n.summary(), "2 touchdowns, 1 hard landing (the hardest 11.0 ft/s), lost once");
  // A reset jumps the helicopter back: nothing is said of the jump.
  n.restart();
  EXPECT_FALSE(n.update(air(0, 0)));
  EXPECT_FALSE(n.update(air(0, 0)));
}

TEST(Strip, ShowsNorthAs360AndGustsOnlyWithWind) {
  StripState s;
  s.status.headingDeg = 0.2;
  s.status.gusts = false;
  s.area = "hover: HVR";
  std::vector<std::string> lines = stripLines(s);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("hdg 360"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].find("gusts"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("area: hover: HVR"), std::string::npos) << lines[1];
  s.status.headingDeg = 359.8;  // rounds to north too
  s.status.gusts = true;
  lines = stripLines(s);
  EXPECT_NE(lines[0].find("hdg 360"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("gusts"), std::string::npos) << lines[1];
  s.status.headingDeg = 90;
  EXPECT_NE(stripLines(s)[0].find("hdg 090"), std::string::npos);
}

}  // namespace
