// The unit's face: which elements the host draws, in which order and where.

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include <ostream>

#include "kestrel/display.h"
#include "unit.h"

namespace hover {
namespace {

// The numbers ElementView::kind is compared with in the tree test.
constexpr int kStatic = 0, kStringKind = 2, kSliderKind = 3, kIconKind = 4, kMovingKind = 5;

// One element as the tree test expects it. Orders count from 1, depth is the nesting level, and a
// bitmap of -1 stands for an element without one. The position is compared only for static, icon
// and slider elements.
struct Row {
  int order, depth, kind, bitmap, x, y;
  std::uint32_t flags;
};

// Drawing order, nesting, bitmaps, positions and flags of the whole tree.
constexpr std::array<Row, kElementCount> kTree{{
    {kBackground, 0, kStatic, 10, 0, 0, 0x3},
    {kGuard, 1, kIconKind, 70, 308, 64, 0x3},
    {kLegend, 2, kIconKind, 80, 308, 64, 0x87},
    {kSwitch, 3, kIconKind, 50, 278, 48, 0x3},
    {kScreen, 4, kIconKind, 60, 55, 32, 0x7},
    {kTurnActual, 5, kSliderKind, 20, 147, 155, 0x7},
    {kTurnTrend, 6, kSliderKind, 30, 147, 155, 0x7},
    {kTurnSet, 7, kSliderKind, 35, 147, 155, 0x7},
    {kUpActual, 5, kSliderKind, 20, 201, 101, 0x7},
    {kUpTrend, 6, kSliderKind, 30, 201, 101, 0x7},
    {kUpSet, 7, kSliderKind, 35, 201, 101, 0x7},
    {kHeading, 5, kStringKind, -1, 61, 51, 0x7},
    {kHdgLabel, 6, kStringKind, -1, 61, 36, 0x7},
    {kGroundSpeed, 5, kStringKind, -1, 217, 51, 0x7},
    {kGsLabel, 6, kStringKind, -1, 217, 36, 0x7},
    {kRadioAltitude, 5, kStringKind, -1, 217, 153, 0x7},
    {kRaLabel, 6, kStringKind, -1, 187, 153, 0x7},
    {kHoverHeight, 5, kStringKind, -1, 120, 169, 0x7},
    {kWind, 5, kStringKind, -1, 160, 204, 0x7},
    {kWindLabel, 6, kStringKind, -1, 120, 204, 0x7},
    {kCrossActual, 5, kSliderKind, 20, 147, 101, 0x7},
    {kCrossTrend, 6, kSliderKind, 30, 147, 101, 0x7},
    {kCrossSet, 7, kSliderKind, 35, 147, 101, 0x7},
    {kPitchLabel, 5, kStringKind, -1, 58, 122, 0x7},
    {kBarsLabel, 6, kStringKind, -1, 67, 196, 0x7},
    {kABar, 7, kMovingKind, 100, 68, 140, 0x7},
    {kMBar, 8, kMovingKind, 100, 86, 140, 0x7},
}};

TEST(HoverLayout, TreeAsTheHostWalksIt) {
  Unit unit;
  // At the hover height the climb set-point is 0 as well.
  unit.set(kHeight, 100 / 3.28084);
  // The hold has to be engaged for this test, because the legend is hidden otherwise and every row
  // is expected to be drawn.
  unit.engage();
  auto views = unit.panel().elements(unit.gauge());
  // Stops the test on a wrong count, since the loop indexes views by the table's orders.
  ASSERT_EQ(views.size(), kTree.size());
  for (const Row& row : kTree) {
    SCOPED_TRACE(row.order);
    // Orders start at 1 and the vector at 0. Checking v.order afterwards proves that the host
    // lists the elements in drawing order.
    const rig::ElementView& v = views[row.order - 1];
    EXPECT_EQ(v.order, row.order);
    EXPECT_EQ(v.depth, row.depth);
    EXPECT_EQ(v.kind, row.kind);
    EXPECT_EQ(v.bitmapId, row.bitmap);
    // The whole word is compared, so a hide bit left set would fail here as well as in the drawn
    // check.
    EXPECT_EQ(v.imageFlags, row.flags);
    EXPECT_TRUE(v.drawn);
    // At rest every marker sits on its element's position.
    if (row.kind != kStringKind && row.kind != kMovingKind) {
      EXPECT_NEAR(v.drawX, row.x, 1e-9);
      EXPECT_NEAR(v.drawY, row.y, 1e-9);
    }
  }
}

// The names the module gives its orders, which the rig's flight loop reads
// the unit by, against this test's own count.
TEST(HoverLayout, ModuleOrderNamesAreTheTreesOrders) {
  namespace order = kestrel::order;
  const std::pair<int, int> named[] = {
      {order::background, kBackground},
      {order::guard, kGuard},
      {order::hvrLegend, kLegend},
      {order::onOffSwitch, kSwitch},
      {order::screen, kScreen},
      {order::turnActual, kTurnActual},
      {order::turnTrend, kTurnTrend},
      {order::turnSet, kTurnSet},
      {order::upActual, kUpActual},
      {order::upTrend, kUpTrend},
      {order::upSet, kUpSet},
      {order::headingReadout, kHeading},
      {order::headingLabel, kHdgLabel},
      {order::groundSpeedReadout, kGroundSpeed},
      {order::groundSpeedLabel, kGsLabel},
      {order::radioAltitudeReadout, kRadioAltitude},
      {order::radioAltitudeLabel, kRaLabel},
      {order::hoverHeightReadout, kHoverHeight},
      {order::windReadout, kWind},
      {order::windLabel, kWindLabel},
      {order::crossActual, kCrossActual},
      {order::crossTrend, kCrossTrend},
      {order::crossSet, kCrossSet},
      {order::pitchLabel, kPitchLabel},
      {order::barsLabel, kBarsLabel},
      {order::aBar, kABar},
      {order::mBar, kMBar},
  };
  // The first of the pair is the module's constant, the second this test's. Inside the loop the
  // name order means that second number, not the namespace.
  for (auto [name, order] : named) EXPECT_EQ(name, order);
  // Catches an element added to the module but not to the list above, which the pairs alone would
  // let pass.
  EXPECT_EQ(order::count, kElementCount);
}

// ------------------------------------------------------------------ hiding

struct HidingCase {
  // A state to bring a fresh unit into, and the orders that must then not be drawn. Orders left
  // out of the set must be drawn, so a case states the whole face.
  const char* name;
  std::function<void(Unit&)> setUp;
  std::set<int> hidden;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of HidingCase.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const HidingCase& c, std::ostream* out) { *out << c.name; }

// Adds the screen and what is nested below it. This works because the tree puts the screen's
// descendants directly after it, up to kMBar; an element added after kMBar would need a new end
// here and in the loop of the test below.
std::set<int> screenAnd(std::set<int> more) {
  for (int order = kScreen; order <= kMBar; ++order) more.insert(order);
  return more;
}

class HoverHiding : public ::testing::TestWithParam<HidingCase> {};

TEST_P(HoverHiding, DrawsWhatThePilotShouldSee) {
  Unit unit;
  GetParam().setUp(unit);
  for (int order = kBackground; order <= kMBar; ++order) {
    SCOPED_TRACE(order);
    // Checks both ways: a listed element that is drawn fails, and so does an unlisted one that is
    // hidden.
    EXPECT_EQ(unit.drawn(order), GetParam().hidden.count(order) == 0);
  }
}

// The legend depends on the hold and the screen on the switch, with failure 21 darkening both.
// Opening the guard hides nothing, hence the same set for both cases that are on but not engaged.
INSTANTIATE_TEST_SUITE_P(
    States, HoverHiding,
    ::testing::Values(
        HidingCase{"Off", [](Unit&) {}, screenAnd({kLegend})},
        HidingCase{"OnNotEngaged", [](Unit& u) { u.click(kSwitchBox); }, {kLegend}},
        HidingCase{"OnGuardOpenNotEngaged",
                   [](Unit& u) {
                     u.click(kSwitchBox);
                     u.click(kGuardBox);
                   },
                   {kLegend}},
        HidingCase{"Engaged", [](Unit& u) { u.engage(); }, {}},
        // The controller drops the hold only at its next step with a time
        // step; until then the legend shows over a dark unit.
        HidingCase{"SwitchedOffEngagedTimeStanding",
                   [](Unit& u) {
                     u.engage();
                     // Clicks through the panel so that the following step(0) is the only frame.
                     // The next case uses the unit's own click without a further step and expects
                     // the legend gone, so that click already lets time pass.
                     u.panel().click(kSwitchBox.centreX(), kSwitchBox.centreY());
                     u.step(0);
                   },
                   screenAnd({})},
        HidingCase{"SwitchedOffEngagedTimeMoving",
                   [](Unit& u) {
                     u.engage();
                     u.click(kSwitchBox);
                   },
                   screenAnd({kLegend})},
        HidingCase{"FailureWhileEngaged",
                   [](Unit& u) {
                     u.engage();
                     u.panel().setFailure(21, true);
                     u.step();
                   },
                   screenAnd({kLegend})},
        HidingCase{"FailureWhileOff",
                   [](Unit& u) {
                     u.panel().setFailure(21, true);
                     u.step();
                   },
                   screenAnd({kLegend})},
        HidingCase{"FailureCleared",
                   [](Unit& u) {
                     u.engage();
                     u.panel().setFailure(21, true);
                     u.step();
                     // The failure only covers the hold up: once it is cleared the legend is back
                     // without another press of the button.
                     u.panel().setFailure(21, false);
                     u.step();
                   },
                   {}},
        HidingCase{"OtherFailure",
                   [](Unit& u) {
                     u.engage();
                     // The neighbours of 21 on both sides, to show that the unit listens to that
                     // one number.
                     u.panel().setFailure(20, true);
                     u.panel().setFailure(22, true);
                     u.step();
                   },
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HoverHiding, ScreenFlagFollowsTheSwitchKeepingItsOtherBits) {
  Unit unit;
  // 0x02000007 is the 0x7 of the tree table plus the hide bit 0x02000000. Switching on must clear
  // that bit and leave the lower three, and switching off must bring back the same word.
  EXPECT_EQ(unit.at(kScreen).imageFlags, 0x02000007u);
  EXPECT_EQ(unit.at(kScreen).value, -1);
  unit.click(kSwitchBox);
  EXPECT_EQ(unit.at(kScreen).imageFlags, 0x7u);
  EXPECT_EQ(unit.at(kScreen).value, 0);
  unit.click(kSwitchBox);
  EXPECT_EQ(unit.at(kScreen).imageFlags, 0x02000007u);
  // The crosshair's set marker is nested below the screen, so hiding the screen has to take it
  // along.
  EXPECT_FALSE(unit.drawn(kCrossSet));
}

TEST(HoverHiding, SwitchAndGuardShowTheirPositions) {
  Unit unit;
  EXPECT_EQ(unit.at(kSwitch).image, 0);
  EXPECT_EQ(unit.at(kGuard).image, 0);
  unit.click(kSwitchBox);
  EXPECT_EQ(unit.at(kSwitch).image, 1);
  unit.click(kGuardBox);
  EXPECT_EQ(unit.at(kGuard).image, 1);
  // Switch on and guard open are not enough for the legend: -1 means it has no image to show. Only
  // the press on the button below gives it image 0.
  EXPECT_EQ(unit.at(kLegend).image, -1);
  unit.click(kHvrBox);
  EXPECT_EQ(unit.at(kLegend).image, 0);
}

// The legend's letters land on the open guard's button face, and only
// while the hold is engaged.
int legendPixels(const Unit& unit) {
  rig::Image image = unit.panel().renderGauge(unit.gauge());
  int count = 0;
  // The legend element sits at 308, 64, as in kTree; the added numbers bound the area of its
  // letters, 31 by 12 pixels.
  for (int y = 64 + 80; y <= 64 + 91; ++y) {
    for (int x = 308 + 13; x <= 308 + 43; ++x) {
      const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
      // Counts one exact green. Pixels blended with another colour would not match, so the test
      // asks for a minimum and not for a full count.
      if (p[0] == 0 && p[1] == 192 && p[2] == 0) ++count;
    }
  }
  return count;
}

TEST(HoverHiding, LegendLettersOverTheOpenGuard) {
  Unit unit;
  unit.click(kSwitchBox);
  unit.click(kGuardBox);
  // With the guard open and no hold the area must hold none of that green, otherwise the count
  // after the press would prove nothing.
  EXPECT_EQ(legendPixels(unit), 0);
  unit.click(kHvrBox);
  EXPECT_GT(legendPixels(unit), 20);
  unit.panel().setFailure(21, true);
  unit.step();
  EXPECT_EQ(legendPixels(unit), 0);
}

// ----------------------------------------------------------------- markers

struct MarkerCase {
  // A setup run on a unit that is already switched on, the marker to look at, and its expected
  // value. Vertical values grow downwards like the screen, so forward and climb are negative.
  const char* name;
  std::function<void(Unit&)> setUp;
  int order;
  double valueX, valueY;  // what the callbacks return, limited
};
void PrintTo(const MarkerCase& c, std::ostream* out) { *out << c.name; }

// A marker's place at value 0, and the pixels it moves for one unit of value along x and y.
struct Scale {
  int x, y;
  double scaleX, scaleY;
};
Scale scaleOf(int order) {
  // Relies on the three markers of a scale having neighbouring orders. The 0 factor pins the axis
  // along which the scale does not move; orders outside both ranges get the crosshair, which moves
  // along both.
  if (order >= kTurnActual && order <= kTurnSet) return {147, 155, kBottomScale, 0};
  if (order >= kUpActual && order <= kUpSet) return {201, 101, 0, kCrossScale};
  return {147, 101, kCrossScale, kCrossScale};
}

class HoverMarkers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(HoverMarkers, StandWhereTheValueSays) {
  const MarkerCase& c = GetParam();
  Unit unit({}, true);
  // The markers lie below the screen, so without the switch on the drawn check at the end would
  // fail.
  unit.click(kSwitchBox);
  c.setUp(unit);
  rig::ElementView v = unit.at(c.order);
  EXPECT_NEAR(v.valueX, c.valueX, 1e-9);
  // The element's plain value carries the vertical part and valueX the horizontal one.
  EXPECT_NEAR(v.value, c.valueY, 1e-9);
  Scale s = scaleOf(c.order);
  // The host places by the exact product; rounding to pixels is its drawing's.
  EXPECT_NEAR(v.drawX, s.x + c.valueX * s.scaleX, 1e-9);
  EXPECT_NEAR(v.drawY, s.y + c.valueY * s.scaleY, 1e-9);
  EXPECT_TRUE(v.drawn);
}

// Turn rate units for a turn of `degrees`; feet per second for `metres` per second.
double turn(double degrees) { return degrees / kTurnUnit; }
double fps(double metres) { return metres / kFeetToMetres; }

void stick(Unit& u, std::int32_t x, std::int32_t y, std::int32_t rz) {
  rig::Panel::Joystick j;
  // The axes are not centred alike: x rests at 32768, the value the cases pass for no sideways
  // demand, while y and rz rest at 0. One marker unit is 4096 stick units, so rz 10240 gives 2.5,
  // y -8192 gives -2, and rz 15155 would be 3.7 but is held at 3.
  j.attached = true;
  j.x = x;
  j.y = y;
  j.rz = rz;
  u.panel().setJoystick(j);
  u.step();
}

// A first frame from rest leaves error and trend at 0; one second later the
// trend of an axis whose measured value jumped to a is 0.45 a × 0.3.
void jump(Unit& u, int var, double value) {
  // Takes a frame with the old value first. Setting the value before any frame would leave the
  // trend nothing to compare it with.
  u.step();
  u.set(var, value);
  u.step(1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HoverMarkers,
    ::testing::Values(
        // Set-points from clicks at the scale ends.
        MarkerCase{"CrosshairSetCorner",
                   [](Unit& u) {
                     // A click moves a set-point by 0.25, so eight clicks reach 2 and the three
                     // clicks of the next cases reach 0.75.
                     u.clicks(kRightUp, 8);
                     u.clicks(kForwardDown, 8);
                   },
                   kCrossSet, 2, 2},
        MarkerCase{"CrosshairSetForward", [](Unit& u) { u.clicks(kForwardUp, 3); }, kCrossSet, 0,
                   -0.75},
        MarkerCase{"BottomSetLeft", [](Unit& u) { u.clicks(kTurnDown, 3); }, kTurnSet, -0.75, 0},
        // Set-points from the stick, beyond the mouse's bounds: the marker
        // stops at the end mark.
        MarkerCase{"TurnSetTwoAndAHalf", [](Unit& u) { stick(u, 32768, 0, 10240); }, kTurnSet, 2.5,
                   0},
        MarkerCase{"TurnSetThree", [](Unit& u) { stick(u, 32768, 0, 12288); }, kTurnSet, 3, 0},
        MarkerCase{"TurnSetBeyondThree", [](Unit& u) { stick(u, 32768, 0, 15155); }, kTurnSet, 3,
                   0},
        MarkerCase{"TurnSetBelowMinusThree", [](Unit& u) { stick(u, 32768, 0, -13107); },
                   kTurnSet, -3, 0},
        MarkerCase{"ForwardSetFromStick", [](Unit& u) { stick(u, 32768, -8192, 0); }, kCrossSet, 0,
                   -2},
        // The side scale's set-point comes from the height error while engaged:
        // 4 feet low climbs at 1 m/s, shown above the middle mark.
        MarkerCase{"UpSetFromHeight",
                   [](Unit& u) {
                     // 96 feet is 4 below the hover height of 100, so the climb demand is 1 m/s
                     // and the marker stands at -1, above the middle.
                     u.set(kHeight, 96 / 3.28084);
                     // The test has already switched the unit on, so what is left for engaging is
                     // to open the guard and then press the button beneath it.
                     u.click(kGuardBox);
                     u.click(kHvrBox);
                     u.step();
                   },
                   kUpSet, 0, -1},
        // Measured values.
        MarkerCase{"TurnActual", [](Unit& u) { jump(u, kTurnRate, turn(2.5)); }, kTurnActual, 2.5,
                   0},
        MarkerCase{"TurnActualLimited", [](Unit& u) { jump(u, kTurnRate, turn(-7)); }, kTurnActual,
                   -3, 0},
        MarkerCase{"UpActualClimbing", [](Unit& u) { jump(u, kVerticalSpeed, fps(1.5)); },
                   kUpActual, 0, -1.5},
        MarkerCase{"ForwardActualHeadingNorth", [](Unit& u) { jump(u, kNorth, fps(2)); },
                   kCrossActual, 0, -2},
        MarkerCase{"RightActualHeadingNorth", [](Unit& u) { jump(u, kEast, fps(-1)); },
                   kCrossActual, -1, 0},
        MarkerCase{"ForwardActualHeadingEast",
                   [](Unit& u) {
                     // Heading east turns motion to the east into motion forward. At 5 m/s the
                     // marker would stand at -5 and is held at -3; heading north, the same motion
                     // would move it to the right.
                     u.set(kBodyHeading, 90);
                     jump(u, kEast, fps(5));
                   },
                   kCrossActual, 0, -3},
        // Trends: 0.135 per unit of measured value after one second.
        MarkerCase{"TurnTrend", [](Unit& u) { jump(u, kTurnRate, turn(2)); }, kTurnTrend, 0.27, 0},
        MarkerCase{"UpTrend", [](Unit& u) { jump(u, kVerticalSpeed, fps(-4)); }, kUpTrend, 0,
                   0.54},
        MarkerCase{"CrosshairTrend", [](Unit& u) { jump(u, kEast, fps(10)); }, kCrossTrend, 1.35,
                   0},
        MarkerCase{"CrosshairTrendLimited",
                   [](Unit& u) {
                     u.step();
                     u.set(kNorth, fps(5));
                     // A short step in place of the full second of jump(), which would give 5 ×
                     // 0.135 = 0.675 and stay far inside the scale. The same change within 0.05 s
                     // is steep enough to reach the limit.
                     u.step(0.05);
                   },
                   kCrossTrend, 0, -3}),
    [](const auto& info) { return std::string(info.param.name); });

// A marker value of 3 reaches the printed end marks to the pixel: 34 px on
// the bottom scale, 41 px on the side scale and the crosshair.
TEST(HoverMarkers, LimitLandsOnTheEndMarks) {
  struct Case {
    int var;
    double value;
    int order;
    double x, y;
  };
  // A value of 9 lies well past the limit, so the marker must stop at its end: 147 + 34 = 181 and
  // 147 - 34 = 113 on the bottom scale, 101 - 41 = 60 and 101 + 41 = 142 on the side scale. Flying
  // backwards moves the crosshair down, to 142.
  for (Case c : {Case{kTurnRate, turn(9), kTurnActual, 181, 155},
                 Case{kTurnRate, turn(-9), kTurnActual, 113, 155},
                 Case{kVerticalSpeed, fps(9), kUpActual, 201, 60},
                 Case{kVerticalSpeed, fps(-9), kUpActual, 201, 142},
                 Case{kEast, fps(9), kCrossActual, 188, 101},
                 Case{kNorth, fps(-9), kCrossActual, 147, 142}}) {
    SCOPED_TRACE(c.order);
    // A new unit for each case, so that no value or trend is carried over from the one before.
    Unit unit;
    unit.click(kSwitchBox);
    unit.set(c.var, c.value);
    unit.step();
    // Compared exactly, unlike the general marker test: the product of limit and scale has to come
    // out as a whole pixel.
    EXPECT_EQ(unit.at(c.order).drawX, c.x);
    EXPECT_EQ(unit.at(c.order).drawY, c.y);
  }
}

TEST(HoverMarkers, SetPointFramesTheActualMarkerWhenTheyMeet) {
  Unit unit;
  unit.click(kSwitchBox);
  // Four clicks of 0.25 set a turn of 1, the rate the unit is then given.
  unit.clicks(kTurnUp, 4);
  unit.step();
  unit.set(kTurnRate, turn(1));
  unit.steps(3);
  rig::ElementView actual = unit.at(kTurnActual);
  rig::ElementView set = unit.at(kTurnSet);
  // The measured value is converted to rate units and back, so it may be off by a rounding; the
  // set-point is a sum of quarters and exact.
  EXPECT_NEAR(actual.valueX, 1, 1e-9);
  EXPECT_EQ(set.valueX, 1);
  EXPECT_DOUBLE_EQ(actual.drawX, set.drawX);
  EXPECT_DOUBLE_EQ(actual.drawY, set.drawY);
}

// -------------------------------------------------------------------- bars

TEST(HoverBars, JoystickBarFillsAsZFalls) {
  struct Case {
    std::int32_t z;
    double fill;
  };
  // The bar is 55 long when full and the fill runs against z: 55 × (100 - z) / 100, so 37 gives 55
  // × 0.63 = 34.65.
  for (Case c : {Case{0, 55}, Case{100, 0}, Case{50, 27.5}, Case{37, 34.65}}) {
    SCOPED_TRACE(c.z);
    Unit unit({}, true);
    unit.click(kSwitchBox);
    rig::Panel::Joystick j;
    j.attached = true;
    j.z = c.z;
    unit.panel().setJoystick(j);
    unit.step();
    // The element keeps the raw z; only the fill is reversed.
    EXPECT_EQ(unit.at(kMBar).value, c.z);
    EXPECT_NEAR(unit.at(kMBar).fill, c.fill, 1e-9);
  }
}

TEST(HoverBars, LeverBarGlidesToTheLever) {
  Unit unit;
  unit.click(kSwitchBox);
  // One unit runs through all three positions, so the bar must also glide down and start from
  // wherever the last target left it. After 12 steps about 14 percent of the gap still remains
  // (0.85 to the 12th).
  for (double lever : {16384.0, 0.0, 8192.0}) {
    SCOPED_TRACE(lever);
    unit.set(kLever, lever);
    // Read before stepping, because the formula needs the value the first new step starts from.
    double before = unit.at(kABar).value;
    for (int n = 0; n < 12; ++n) {
      unit.step();
      // Each step takes 15 percent of the lever and 85 percent of the last value: from 0 towards
      // 16384 that gives 2457.6, then 4546.56. The long constant is what 1 - 0.85 yields in
      // double; plain 0.15 differs in the last bits and could break the exact comparison below.
      double expected = lever * 0.15000000000000002 + before * 0.85;
      EXPECT_EQ(unit.at(kABar).value, expected);
      // This bar fills as its value rises, the other way round from the joystick's: 8192 fills
      // 27.5 of the 55.
      EXPECT_NEAR(unit.at(kABar).fill, 55 * expected / 16384, 1e-9);
      before = expected;
    }
  }
}

TEST(HoverBars, LeverBarFullAfterLongHold) {
  Unit unit;
  unit.click(kSwitchBox);
  unit.set(kLever, 16384);
  // After 400 steps the remaining gap, 0.85 to the 400th, is far below the precision of a double,
  // so what the tolerance allows for is rounding alone.
  unit.steps(400);
  EXPECT_NEAR(unit.at(kABar).value, 16384, 1e-6);
  EXPECT_NEAR(unit.at(kABar).fill, 55, 1e-9);
}

}  // namespace
}  // namespace hover
