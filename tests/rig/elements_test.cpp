// Element semantics, through the rig's own test gauges.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "support.h"

using namespace rigtest;

namespace {

// Each test builds a panel around a single test gauge, writes simulator variables or failures,
// runs frame() and compares what element() reports. A variable only reaches an element through a
// frame, so a check made before the next frame() would see the old state. Elements are addressed
// by gauge index, counted from 0, and by order, counted from 1. Most tables build a new panel for
// each case, so that neither needle position nor hidden state carries over from the case before.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Needles of gauge "needles", by element order.
constexpr int kDegreesNeedle = 2, kTableNeedle = 3, kWrapNeedle = 4;

// Builds a new panel for each value, so the needle is placed by its first update and the limit on
// turning per update never enters the result. On a reused panel the table needle would still be on
// its way after one frame.
double angleAfterOneFrame(int var, double value, int order) {
  rig::Panel panel(single("needles"), {});
  panel.setVariable(var, value);
  panel.frame();
  return panel.element(0, order).angle;
}

}  // namespace

TEST(Needle, WithoutTableTurnsByItsValueInDegrees) {
  // The angle is not folded into one turn: 400 stays 400 and -45 stays -45.
  for (double v : {0.0, 30.0, -45.0, 400.0}) EXPECT_DOUBLE_EQ(angleAfterOneFrame(100, v, kDegreesNeedle), v) << v;
}

TEST(Needle, TableAnglesComeFromThePointsSeenFromThePivotAndHoldAtTheEnds) {
  // Pivot (32, 24); the points lie below, left of and above it, so the
  // scale runs clockwise from 90 through 180 to 270 degrees.
  struct Case { double value, angle; } cases[] = {
      {0, 90}, {25, 135}, {50, 180}, {75, 225}, {100, 270}, {-10, 90}, {150, 270}, {1e9, 270},
      // Infinities lie equally far from both ends: each goes to the end toward it.
      {-std::numeric_limits<double>::infinity(), 90}, {std::numeric_limits<double>::infinity(), 270},
      {-std::numeric_limits<double>::max(), 90}, {std::numeric_limits<double>::max(), 270}};
  // Value 25 gives 135, halfway between the 90 of value 0 and the 180 of value 50. Values past the
  // ends hold the end angle, so 150 and 1e9 both give 270.
  for (auto c : cases) EXPECT_NEAR(angleAfterOneFrame(101, c.value, kTableNeedle), c.angle, 1e-9) << c.value;
}

TEST(Needle, TableUnwrapsAcrossTheHalfTurnInsteadOfTurningTheLongWay) {
  const double a0 = std::atan2(6.0, -20.0) * 180 / M_PI;  // about 163.3
  // Taken alone, the last point's angle is about -163.3, and halfway from 163.3 to that is 0, the
  // opposite side of the dial. Counted on as 196.7 instead, the middle value 5 gives 180.
  struct Case { double value, angle; } cases[] = {{0, a0}, {5, 180}, {10, 360 - a0}};
  for (auto c : cases) EXPECT_NEAR(angleAfterOneFrame(102, c.value, kWrapNeedle), c.angle, 1e-9) << c.value;
}

TEST(Needle, FirstUpdatePlacesItThenItTurnsAtMostItsLimitPerUpdate) {
  rig::Panel panel(single("needles"), {});
  panel.setVariable(101, 0);
  panel.frame();
  EXPECT_NEAR(panel.element(0, kTableNeedle).angle, 90, 1e-9);
  panel.setVariable(101, 100);  // 180 degrees away, 15 a step: 12 updates
  // Update 12 reaches 90 + 12 * 15 = 270; the two further updates show that the needle stops there
  // and does not overshoot.
  for (int k = 1; k <= 14; ++k) {
    panel.frame();
    EXPECT_NEAR(panel.element(0, kTableNeedle).angle, std::min(270.0, 90.0 + 15 * k), 1e-9) << "update " << k;
  }
  // Value 90 lies at 90 + 0.9 * 180 = 252 degrees. The limit holds in both directions, and the
  // last step is only as long as what remains.
  panel.setVariable(101, 90);  // back by 18 degrees: 15, then 3
  panel.frame();
  EXPECT_NEAR(panel.element(0, kTableNeedle).angle, 255, 1e-9);
  panel.frame();
  EXPECT_NEAR(panel.element(0, kTableNeedle).angle, 252, 1e-9);
}

TEST(Needle, ValueThatIsNotANumberLeavesItWhereItWas) {
  rig::Panel panel(single("needles"), {});
  panel.setVariable(100, 20);
  panel.frame();
  panel.setVariable(100, kNaN);
  panel.frame();
  EXPECT_DOUBLE_EQ(panel.element(0, kDegreesNeedle).angle, 20);
  // Only the angle is held. The element's value still reports the NaN, which needs isnan because
  // NaN compares unequal even to itself.
  EXPECT_TRUE(std::isnan(panel.element(0, kDegreesNeedle).value));
}

TEST(Slider, MarkerTopLeftIsPositionPlusValueTimesScale) {
  // Slider A at (20, 20): x scale 2, y scale -3.
  struct Case { double x, y; } cases[] = {{0, 0}, {3, -2}, {-2.5, 1}, {10, 4}};
  // For x = 3 and y = -2 the marker stands at 20 + 6 = 26 and 20 + 6 = 26; the negative y scale
  // turns a falling value into a larger drawY. In the view, valueX is the x channel and value the
  // y channel.
  for (auto c : cases) {
    rig::Panel panel(single("sliders"), {});
    panel.setVariable(110, c.x);
    panel.setVariable(111, c.y);
    panel.frame();
    rig::ElementView v = panel.element(0, 2);
    EXPECT_DOUBLE_EQ(v.drawX, 20 + 2 * c.x);
    EXPECT_DOUBLE_EQ(v.drawY, 20 - 3 * c.y);
    EXPECT_DOUBLE_EQ(v.valueX, c.x);
    EXPECT_DOUBLE_EQ(v.value, c.y);
  }
}

// The x channel keeps its base position 40 although variable 113 holds 4, while the y channel of
// the same slider still moves, to 13.
TEST(Slider, ChannelWithoutCallbackStaysAtZeroWhateverItsVariable) {
  rig::Panel panel(single("sliders"), {});
  panel.setVariable(113, 4);  // x variable of slider B, which has no x callback
  panel.setVariable(112, 2);
  panel.frame();
  rig::ElementView v = panel.element(0, 3);
  EXPECT_DOUBLE_EQ(v.valueX, 0);
  EXPECT_DOUBLE_EQ(v.drawX, 40);
  EXPECT_DOUBLE_EQ(v.drawY, 10 + 2 * 1.5);
}

TEST(Icon, ValueChoosesTheImageAndMinusOneHidesItAlone) {
  // The value is cut toward zero, so 1.7 shows image 1 and -0.5 still shows image 0; rounding down
  // would have hidden it. A value past the last image, such as 3, and NaN hide the icon just as -1
  // does.
  struct Case { double value; int image; } cases[] = {
      {0, 0}, {1, 1}, {2, 2}, {1.7, 1}, {-1, -1}, {3, -1}, {-0.5, 0}, {kNaN, -1}};
  for (auto c : cases) {
    rig::Panel panel(single("icons"), {});
    panel.setVariable(120, c.value);
    panel.frame();
    rig::ElementView icon = panel.element(0, 2);
    EXPECT_EQ(icon.image, c.image) << c.value;
    EXPECT_EQ(icon.drawn, c.image >= 0) << c.value;
    EXPECT_TRUE(panel.element(0, 3).drawn) << "the nested element stays drawn at " << c.value;
  }
}

TEST(String, VariablesAreFetchedBeforeTheCallbackWritesItsText) {
  rig::Panel panel(single("strings"), {});
  panel.setVariable(130, 12);
  panel.setVariable(131, 30);
  panel.frame();
  rig::ElementView s = panel.element(0, 2);
  EXPECT_EQ(s.text, "42");
  EXPECT_DOUBLE_EQ(s.value, 24);
  // Variable 131 keeps its 30, so the text becomes 1 + 30 = 31 within the same frame. Were the
  // variables fetched after the callback, the text would lag by a frame and still read 42.
  panel.setVariable(130, 1);
  panel.frame();
  EXPECT_EQ(panel.element(0, 2).text, "31");
}

TEST(String, TextIsCutToItsCharacterCount) {
  rig::Panel panel(single("strings"), {});
  panel.frame();
  EXPECT_EQ(panel.element(0, 3).text, "WXY");  // 3 characters; the callback wrote 4
}

TEST(MovingImage, PictureRisesThroughItsWindowByTheLimitedShare) {
  // Picture 20 high behind a window 10 high: 10 pixels of travel.
  struct Case { int var; double value, fill; } cases[] = {
      {140, 0, 0}, {140, 50, 5}, {140, 100, 10}, {140, 150, 10}, {140, -20, 0},
      {141, 0, 10}, {141, 100, 0}, {141, 25, 7.5}, {141, kNaN, 0}};
  for (auto c : cases) {
    rig::Panel panel(single("bars"), {});
    panel.setVariable(c.var, c.value);
    panel.frame();
    EXPECT_DOUBLE_EQ(panel.element(0, c.var == 140 ? 2 : 3).fill, c.fill) << c.var << " = " << c.value;
  }
}

// Gauge "flags": 6 is an icon driven by variable 151 (1: hide flag, 2: hide
// with nested); 7 is nested under it and 8 (a counting string) under 7.
TEST(Hiding, HideFlagHidesTheElementAloneHideNestedItsWholeSubtree) {
  struct Case { double flag; bool icon, child, grandChild; } cases[] = {
      {0, true, true, true}, {1, false, true, true}, {2, false, false, false}};
  for (auto c : cases) {
    rig::Panel panel(single("flags"), {});
    panel.setVariable(151, c.flag);
    panel.frame();
    EXPECT_EQ(panel.element(0, 6).drawn, c.icon) << c.flag;
    EXPECT_EQ(panel.element(0, 7).drawn, c.child) << c.flag;
    EXPECT_EQ(panel.element(0, 8).drawn, c.grandChild) << c.flag;
    EXPECT_TRUE(panel.element(0, 1).drawn);
  }
}

TEST(Hiding, CallbacksRunOnWhileTheirElementIsHidden) {
  rig::Panel panel(single("flags"), {});
  panel.setVariable(151, 2);
  panel.frame();
  // The count is read here and not assumed, so the check below rests only on the two frames that
  // follow adding one each.
  const std::string first = panel.element(0, 8).text;
  panel.frame();
  panel.frame();
  EXPECT_FALSE(panel.element(0, 8).drawn);
  EXPECT_EQ(std::stoi(panel.element(0, 8).text), std::stoi(first) + 2);
  // The icon's own callback clears the flag again while hidden.
  panel.setVariable(151, 0);
  // One frame is enough to bring all of them back. If callbacks stopped for hidden elements, the
  // icon could never clear its own flag.
  panel.frame();
  EXPECT_TRUE(panel.element(0, 6).drawn);
  EXPECT_TRUE(panel.element(0, 8).drawn);
}

TEST(Failures, ActionThreeHidesOnlyTheElementThatNamesTheFailure) {
  rig::Panel panel(single("flags"), {});
  panel.frame();
  for (int order : {9, 10, 11, 12}) EXPECT_TRUE(panel.element(0, order).drawn) << order;
  panel.setFailure(21, true);
  panel.setFailure(18, true);  // action 0: no effect
  panel.frame();
  EXPECT_FALSE(panel.element(0, 9).drawn);
  EXPECT_TRUE(panel.element(0, 10).drawn);
  EXPECT_FALSE(panel.element(0, 11).drawn);
  // Unlike the nested hide flag, a failure is not passed down: 12 stays drawn although its parent
  // 11 is hidden.
  EXPECT_TRUE(panel.element(0, 12).drawn) << "nested under a failed element, naming no failure";
  panel.setFailure(21, false);
  panel.frame();
  EXPECT_TRUE(panel.element(0, 9).drawn);
  EXPECT_TRUE(panel.element(0, 11).drawn);
}

TEST(Tree, ElementsAreListedDepthFirstWithTheirDepth) {
  rig::Panel panel(single("flags"), {});
  panel.frame();
  auto all = panel.elements(0);
  ASSERT_EQ(all.size(), 12u);
  // Elements 6, 7 and 8 form the chain of depths 1, 2 and 3, and 12 sits under 11. The other tests
  // on this gauge rely on these order numbers, so an element added in between shifts them.
  int depths[] = {0, 1, 1, 1, 1, 1, 2, 3, 1, 1, 1, 2};
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].order, static_cast<int>(i) + 1);
    EXPECT_EQ(all[i].depth, depths[i]) << "element " << i + 1;
  }
  // Order 13 is one past the last element, and gauge 1 does not exist in a panel of one gauge;
  // both throw.
  EXPECT_THROW(panel.element(0, 13), rig::Error);
  EXPECT_THROW(panel.element(1, 1), rig::Error);
}

TEST(Variables, ASlotIsWhereTheVariableIsKeptForThePanelsLife) {
  // Low ids live in the panel's own table, others beside it; -1 and the
  // first id past the table take the other way.
  struct Case { int id; double value; } cases[] = {
      {0, 1.5}, {1, -2}, {151, 2}, {1023, 1e300}, {1024, -0.0}, {70000, 7}, {-1, 42}};
  rig::Panel panel(single("flags"), {});
  std::vector<double*> slots;
  // The addresses are taken before the 4000 further ids are added, so storage that moved its
  // values while growing would leave these pointers dangling.
  for (auto c : cases) slots.push_back(&panel.variableSlot(c.id));
  // Many more ids beside the table: the slots above stay put.
  for (int id = 2000; id < 6000; ++id) panel.setVariable(id, id);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    *slots[i] = cases[i].value;
    EXPECT_EQ(&panel.variableSlot(cases[i].id), slots[i]) << cases[i].id;
  }
  for (auto c : cases) {
    EXPECT_EQ(panel.variable(c.id), c.value) << c.id;
    // Equality treats -0.0 and 0.0 as the same, so the sign kept for id 1024 needs a check of its
    // own.
    EXPECT_EQ(std::signbit(panel.variable(c.id)), std::signbit(c.value)) << c.id;
  }
  // Slot 5 belongs to id 70000. Writing by id must show through the pointer taken earlier, as
  // writing through the pointer showed by id above.
  panel.setVariable(70000, 8);
  EXPECT_EQ(*slots[5], 8);
  EXPECT_EQ(panel.variable(5999), 5999);
}
