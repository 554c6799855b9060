// The figures on the screen, as the host draws them from its variables.

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <ostream>

#include "unit.h"

namespace hover {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One figure or label to check: the variables to deliver, the element to look at, and what it must
// then hold. Variables a row does not list stay as the new unit has them.
struct ReadoutCase {
  const char* name;
  std::vector<std::pair<int, double>> vars;
  int order;
  const char* text;
  // The number behind the text, which need not be the printed one: 100 ft/s east prints " 59"
  // knots, while the element carries the squared speed, 10000.
  double value;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadoutCase; failures then print the row's name instead of its bytes.
void PrintTo(const ReadoutCase& c, std::ostream* out) { *out << c.name; }

class HoverReadouts : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(HoverReadouts, ShowAndReturn) {
  const ReadoutCase& c = GetParam();
  Unit unit;
  unit.click(kSwitchBox);
  // Variables go in after the switch click, and the step that follows gives the gauge a frame to
  // take them up before the element is read.
  for (auto [id, value] : c.vars) unit.set(id, value);
  unit.step();
  rig::ElementView v = unit.at(c.order);
  EXPECT_EQ(v.text, c.text);
  // NaN equals nothing, itself included, so it needs its own check. Infinities can go through the
  // ordinary comparison, where equal ones match.
  if (std::isnan(c.value)) {
    EXPECT_TRUE(std::isnan(v.value));
  } else {
    EXPECT_DOUBLE_EQ(v.value, c.value);
  }
  EXPECT_TRUE(v.drawn);
}

// Ground speed comes in as ft/s: 30 and -40 give 50 ft/s, which is 15.24 m/s or about 29.6 knots,
// printed " 30" with the element at 900 + 1600 = 2500. The limits differ in reach: the radio
// altitude stops at 999 in both text and value, ground speed and wind speed in the text alone, so
// wind 270 with 120 prints "270/99" but carries 390. PITCH and A M carry height plus north, 7 + 11
// = 18, and leave east out.
INSTANTIATE_TEST_SUITE_P(
    Figures, HoverReadouts,
    ::testing::Values(
        ReadoutCase{"HeadingRoundsUpToFullCircle", {{kHeadingVar, 359.6}}, kHeading, "360", 359.6},
        ReadoutCase{"HeadingNorth", {{kHeadingVar, 0.4}}, kHeading, "000", 0.4},
        ReadoutCase{"HeadingLeadingZero", {{kHeadingVar, 47}}, kHeading, "047", 47},
        ReadoutCase{"HeadingLabel", {{kHeadingVar, 47}}, kHdgLabel, "HDG", 47},
        // Readouts read the heading of their own variable, not the body frame's.
        ReadoutCase{"HeadingNotBodyFrame", {{kBodyHeading, 90}, {kHeadingVar, 12}}, kHeading, "012",
                    12},
        ReadoutCase{"GroundSpeed", {{kNorth, 0}, {kEast, 100}}, kGroundSpeed, " 59", 10000},
        ReadoutCase{"GroundSpeedBothComponents", {{kNorth, 30}, {kEast, -40}}, kGroundSpeed, " 30",
                    2500},
        ReadoutCase{"GroundSpeedLimited", {{kNorth, 0}, {kEast, 170}}, kGroundSpeed, " 99", 28900},
        // 99.6 knots would round to three digits; the limit comes first.
        ReadoutCase{"GroundSpeedJustOverTheLimit", {{kNorth, 168.1}}, kGroundSpeed, " 99",
                    168.1 * 168.1},
        ReadoutCase{"GroundSpeedJustUnderTheLimit", {{kNorth, 166.9}}, kGroundSpeed, " 99",
                    166.9 * 166.9},
        // Feet to metres first, then knots: these land exactly on 1.5 and 3.5
        // knots, which round to even; one factor of both would fall short.
        ReadoutCase{"GroundSpeedFactorsInTurn", {{kNorth, 2.5315123456790123}}, kGroundSpeed,
                    "  2", 2.5315123456790123 * 2.5315123456790123},
        ReadoutCase{"GroundSpeedFactorsInTurnAgain", {{kEast, 5.9068621399176955}}, kGroundSpeed,
                    "  4", 5.9068621399176955 * 5.9068621399176955},
        ReadoutCase{"GroundSpeedLabel", {{kNorth, 0}, {kEast, 170}}, kGsLabel, " GS", 28900},
        ReadoutCase{"GroundSpeedStill", {}, kGroundSpeed, "  0", 0},
        ReadoutCase{"RadioAltitude", {{kHeight, 10}}, kRadioAltitude, "033", 10 * 3.28084},
        ReadoutCase{"RadioAltitudeLimited", {{kHeight, 304.8}}, kRadioAltitude, "999", 999},
        ReadoutCase{"RadioAltitudeLabel", {{kHeight, 304.8}}, kRaLabel, "RA ", 304.8},
        ReadoutCase{"Wind", {{kWindDirection, 5}, {kWindSpeed, 3}}, kWind, "005/03", 8},
        ReadoutCase{"WindSpeedLimited", {{kWindDirection, 270}, {kWindSpeed, 120}}, kWind, "270/99",
                    390},
        ReadoutCase{"WindLabel", {{kWindDirection, 270}, {kWindSpeed, 120}}, kWindLabel, "WIND",
                    390},
        ReadoutCase{"PitchLabel", {{kHeight, 7}, {kNorth, 11}, {kEast, 13}}, kPitchLabel, "PITCH",
                    18},
        ReadoutCase{"BarsLabel", {{kHeight, 7}, {kNorth, 11}, {kEast, 13}}, kBarsLabel, "A M", 18},
        ReadoutCase{"HoverHeightAfterSwitching", {}, kHoverHeight, "100", 100},
        // Values no limit catches are cut to the element's room.
        ReadoutCase{"HeadingHuge", {{kHeadingVar, 1e300}}, kHeading, "100", 1e300},
        ReadoutCase{"HeadingNegativeInfinity", {{kHeadingVar, -kInf}}, kHeading, "-in", -kInf},
        ReadoutCase{"RadioAltitudeBelowGround", {{kHeight, -3}}, kRadioAltitude, "-10",
                    -3 * 3.28084},
        ReadoutCase{"RadioAltitudeFarBelow", {{kHeight, -kInf}}, kRadioAltitude, "-in", -kInf},
        ReadoutCase{"RadioAltitudeNaN", {{kHeight, kNaN}}, kRadioAltitude, "999", 999},
        ReadoutCase{"GroundSpeedInfinite", {{kNorth, kInf}}, kGroundSpeed, " 99", kInf},
        ReadoutCase{"WindDirectionHuge", {{kWindDirection, 1e6}, {kWindSpeed, 3}}, kWind, "100000",
                    1e6 + 3},
        ReadoutCase{"WindSpeedNaN", {{kWindDirection, 90}, {kWindSpeed, kNaN}}, kWind, "090/99",
                    kNaN}),
    [](const auto& info) { return std::string(info.param.name); });

// How a NaN prints is the C library's; it must still fit the room.
TEST(HoverReadouts, NotANumberStaysInItsRoom) {
  struct Case {
    int var, order;
    std::size_t characters;
  };
  // Heading, ground speed and wind direction let NaN through to the text, unlike wind speed and
  // radio altitude, which print their limit.
  for (Case c : {Case{kHeadingVar, kHeading, 3}, Case{kNorth, kGroundSpeed, 3},
                 Case{kWindDirection, kWind, 6}}) {
    SCOPED_TRACE(c.order);
    Unit unit;
    unit.click(kSwitchBox);
    unit.set(c.var, kNaN);
    unit.step();
    std::string text = unit.at(c.order).text;
    EXPECT_LE(text.size(), c.characters);
    // Libraries may print nan, -nan or NAN; cut to three characters, "-nan" becomes "-na", so one
    // n in either case is the most that can be asked for.
    EXPECT_NE(text.find_first_of("nN"), std::string::npos) << text;
  }
}

// The hover height figure follows the buttons at once.
TEST(HoverReadouts, HoverHeightFigure) {
  struct Case {
    const char* parameters;
    const char* text;
    double value;
  };
  for (Case c : {Case{"defAlt 10", " 10", 10}, Case{"defAlt 100", "100", 100},
                 Case{"defAlt 999", "999", 999}, Case{"defAlt 47.4", " 47", 47.4}}) {
    SCOPED_TRACE(c.parameters);
    Unit unit(c.parameters);
    unit.click(kSwitchBox);
    // No step lies between the click and these reads, so the click alone must bring the figure up
    // to date. 47.4 prints as " 47" yet stays 47.4 in the value.
    EXPECT_EQ(unit.at(kHoverHeight).text, c.text);
    EXPECT_DOUBLE_EQ(unit.at(kHoverHeight).value, c.value);
  }
}

// Characters each string has room for.
std::size_t room(int order) {
  // The default serves the plain figures and the three-character labels; an element with wider
  // text needs a case of its own here, or the size check below would reject it.
  switch (order) {
    case kWind: return 6;
    case kWindLabel: return 4;
    case kPitchLabel: return 5;
    default: return 3;
  }
}

// Whatever the host delivers, the face stays drawable and every text fits.
TEST(HoverReadouts, NonFiniteValuesEverywhere) {
  for (double x : {kNaN, kInf, -kInf}) {
    SCOPED_TRACE(x);
    Unit unit;
    unit.engage();
    for (int id : {kTurnRate, kHeadingVar, kBodyHeading, kLever, kWindSpeed, kWindDirection, kNorth,
                   kEast, kVerticalSpeed, kHeight}) {
      unit.set(id, x);
    }
    // Three frames rather than one, so anything the gauge carries from frame to frame meets the
    // bad values again.
    unit.steps(3);
    rig::Image image = unit.panel().renderGauge(unit.gauge());
    EXPECT_EQ(image.width, 367);
    EXPECT_EQ(image.height, 265);
    for (const rig::ElementView& v : unit.panel().elements(unit.gauge())) {
      if (v.kind != 2) continue;
      EXPECT_LE(v.text.size(), room(v.order)) << v.order;
    }
  }
}

TEST(HoverReadouts, LabelsNeverChangeTheirText) {
  Unit unit;
  unit.click(kSwitchBox);
  // The labels carry numbers too, such as the heading 47 behind HDG, so their text must hold while
  // those turn negative, huge or NaN. One unit goes through all four values, so leftovers of one
  // meet the next.
  for (double x : {0.0, 55.5, -1e9, kNaN}) {
    for (int id : {kHeadingVar, kNorth, kEast, kHeight, kWindDirection, kWindSpeed}) {
      unit.set(id, x);
    }
    unit.step();
    EXPECT_EQ(unit.at(kHdgLabel).text, "HDG");
    EXPECT_EQ(unit.at(kGsLabel).text, " GS");
    EXPECT_EQ(unit.at(kRaLabel).text, "RA ");
    EXPECT_EQ(unit.at(kWindLabel).text, "WIND");
    EXPECT_EQ(unit.at(kPitchLabel).text, "PITCH");
    EXPECT_EQ(unit.at(kBarsLabel).text, "A M");
  }
}

}  // namespace
}  // namespace hover
