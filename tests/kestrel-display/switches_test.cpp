// The pilot's hand: clicks at the mouse boxes and what they change.

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <ostream>

#include "kestrel/display.h"
#include "unit.h"

namespace hover {
namespace {

constexpr Box kAllBoxes[] = {kCentreCrosshair, kRightUp,  kRightDown,  kForwardUp, kForwardDown,
                             kCentreTurn,      kTurnUp,   kTurnDown,   kHeightUp,  kHeightDown,
                             kGuardBox,        kHvrBox,   kSwitchBox};

constexpr std::uint32_t kClick = 0x20000000;
// The click value with one more bit, 0x00200000, carried by the areas that go on acting while
// held.
constexpr std::uint32_t kRepeat = 0x20200000;

TEST(HoverMouse, BoxesCursorsAndRepeats) {
  struct Expect {
    int cursor;
    std::uint32_t flags;
  };
  // Row i belongs to area number i + 1, whatever the order of kAllBoxes, because the lookup below
  // is by b.area - 1. A renumbered area needs its row moved here.
  const Expect expected[] = {{5, kClick}, {1, kRepeat}, {2, kRepeat}, {1, kRepeat}, {2, kRepeat},
                             {5, kClick}, {1, kRepeat}, {2, kRepeat}, {1, kRepeat}, {2, kRepeat},
                             {5, kClick}, {5, kClick},  {5, kClick}};
  Unit unit;
  for (const Box& b : kAllBoxes) {
    SCOPED_TRACE(b.area);
    const Expect& e = expected[b.area - 1];
    // All four corners belong to the box, the pixels past its far edges not.
    for (auto [x, y] : {std::pair{b.x, b.y}, std::pair{b.x + b.width - 1, b.y},
                        std::pair{b.x, b.y + b.height - 1},
                        std::pair{b.x + b.width - 1, b.y + b.height - 1}}) {
      rig::AreaView a = unit.panel().areaAt(x, y);
      EXPECT_EQ(a.gauge, unit.gauge());
      EXPECT_EQ(a.area, b.area) << x << "," << y;
      EXPECT_EQ(a.cursor, e.cursor);
      EXPECT_EQ(a.flags, e.flags);
      EXPECT_EQ(a.helpId, 0);
    }
    // Far edges are exclusive: a box at x = 10 of width 5 covers 10 to 14, and 15 is outside. The
    // checks ask for no more than a different area, since a neighbouring box or the parent may
    // begin there.
    EXPECT_NE(unit.panel().areaAt(b.x + b.width, b.y).area, b.area);
    EXPECT_NE(unit.panel().areaAt(b.x, b.y + b.height).area, b.area);
    EXPECT_NE(unit.panel().areaAt(b.x - 1, b.y).area, b.area);
    EXPECT_NE(unit.panel().areaAt(b.x, b.y - 1).area, b.area);
  }
}

// The names the module gives its areas, which the rig's flight loop clicks
// by, and the boxes the panel says it installed for them (the unit sits at
// its own size in the corner: panel pixels are its pixels).
TEST(HoverMouse, ModuleAreaNamesAndTheInstalledBoxes) {
  namespace area = kestrel::area;
  const std::pair<area::Area, Box> named[] = {
      {area::centreCrosshair, kCentreCrosshair}, {area::rightUp, kRightUp},       {area::rightDown, kRightDown},
      {area::forwardUp, kForwardUp},             {area::forwardDown, kForwardDown}, {area::centreTurn, kCentreTurn},
      {area::turnUp, kTurnUp},                   {area::turnDown, kTurnDown},     {area::heightUp, kHeightUp},
      {area::heightDown, kHeightDown},           {area::guard, kGuardBox},        {area::hvr, kHvrBox},
      {area::onOff, kSwitchBox},
  };
  Unit unit;
  const std::vector<rig::MouseAreaInfo> areas = unit.panel().mouseAreas(unit.gauge());
  // One entry more than the names, for the parent. A wrong count must end the test here, as the
  // loop below indexes the list by area number.
  ASSERT_EQ(areas.size(), std::size(named) + 1);
  EXPECT_EQ(areas[area::parent].parent, -1);
  EXPECT_EQ(std::vector<int>({areas[0].x, areas[0].y, areas[0].width, areas[0].height}),
            std::vector<int>({0, 0, 367, 265}))
      << "the parent is the whole unit";
  for (const auto& [name, b] : named) {
    SCOPED_TRACE(b.area);
    EXPECT_EQ(name, b.area);
    const rig::MouseAreaInfo& a = areas[static_cast<std::size_t>(b.area)];
    EXPECT_EQ(a.area, b.area);
    EXPECT_EQ(a.parent, area::parent);
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height}), std::vector<int>({b.x, b.y, b.width, b.height}));
  }
}

// ----------------------------------------------------------- engaging

struct Seen {
  int switchImage, guardImage;
  // Judged by the legend being drawn on the face, not by asking the unit for its mode.
  bool engaged;
};

Seen seen(const Unit& u) {
  return {u.at(kSwitch).image, u.at(kGuard).image, u.drawn(kLegend)};
}

// A series of clicks made on one and the same unit, so each expected state builds on the ones
// before it.
struct SequenceCase {
  const char* name;
  std::vector<Box> clicks;
  std::vector<Seen> after;  // one per click
};
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class HoverEngaging : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(HoverEngaging, ClickByClick) {
  const SequenceCase& c = GetParam();
  // This ends the test on a mismatch, because the loop reads after[i] for each click and would run
  // past a shorter list.
  ASSERT_EQ(c.clicks.size(), c.after.size());
  Unit unit;
  for (std::size_t i = 0; i < c.clicks.size(); ++i) {
    SCOPED_TRACE(i);
    unit.click(c.clicks[i]);
    Seen s = seen(unit);
    EXPECT_EQ(s.switchImage, c.after[i].switchImage);
    EXPECT_EQ(s.guardImage, c.after[i].guardImage);
    EXPECT_EQ(s.engaged, c.after[i].engaged);
  }
  // Whatever was reached holds over the following frames.
  Seen last = seen(unit);
  unit.steps(30);
  EXPECT_EQ(seen(unit).engaged, last.engaged);
}

// The expected triples are switch image, guard image, engaged. In SwitchedOffWhileEngaged the
// fourth click gives {0, 1, false}: the hold goes, the cover stays up. The fifth gives {1, 1,
// false}, so switching on again does not bring the hold back.
INSTANTIATE_TEST_SUITE_P(
    Sequences, HoverEngaging,
    ::testing::Values(
        SequenceCase{"SwitchGuardHvr",
                     {kSwitchBox, kGuardBox, kHvrBox},
                     {{1, 0, false}, {1, 1, false}, {1, 1, true}}},
        // A press on the closed cover lifts it and does no more.
        SequenceCase{"HvrThroughTheClosedCover",
                     {kSwitchBox, kHvrBox, kHvrBox},
                     {{1, 0, false}, {1, 1, false}, {1, 1, true}}},
        SequenceCase{"HvrTwiceDisengages",
                     {kSwitchBox, kGuardBox, kHvrBox, kHvrBox},
                     {{1, 0, false}, {1, 1, false}, {1, 1, true}, {1, 1, false}}},
        SequenceCase{"GuardClosedDisengages",
                     {kSwitchBox, kGuardBox, kHvrBox, kGuardBox},
                     {{1, 0, false}, {1, 1, false}, {1, 1, true}, {1, 0, false}}},
        // The button works with the unit off, the controller drops the hold
        // at its next step.
        SequenceCase{"UnitOff", {kGuardBox, kHvrBox}, {{0, 1, false}, {0, 1, false}}},
        SequenceCase{"SwitchedOffWhileEngaged",
                     {kSwitchBox, kGuardBox, kHvrBox, kSwitchBox, kSwitchBox},
                     {{1, 0, false}, {1, 1, false}, {1, 1, true}, {0, 1, false}, {1, 1, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HoverEngaging, OnlyBelowFortyKnots) {
  // The limit is in metres per second, while the speeds come in as feet per second; 67.51 ft/s is
  // about 20.577 m/s and just too fast.
  const double limit = 20.5761316872428;
  // The largest ground speed in ft/s that the unit still counts as below the
  // limit, and the next one up.
  double below = limit / kFeetToMetres;
  while (below * kFeetToMetres >= limit) below = std::nextafter(below, 0.0);
  while (std::nextafter(below, 1e9) * kFeetToMetres < limit) below = std::nextafter(below, 1e9);
  const double atLimit = std::nextafter(below, 1e9);
  struct Case {
    double north, east;
    bool engages;
  };
  // The components combine as a vector: 60 and 20 give 63.2 ft/s, or 19.3 m/s, and engage, though
  // their plain sum of 80 would be too fast. A NaN speed does not compare as below the limit, so
  // it must not engage.
  for (Case c : {Case{60, 20, true}, Case{0, 67.51, false}, Case{-20, -60, true},
                 Case{0, below, true}, Case{atLimit, 0, false}, Case{0, 0, true},
                 Case{std::nan(""), 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.north << "/" << c.east);
    Unit unit;
    unit.click(kSwitchBox);
    unit.click(kGuardBox);
    unit.set(kNorth, c.north);
    unit.set(kEast, c.east);
    // The speeds have to be in place before this press: a new unit shows a ground speed of 0, at
    // which the hold would engage in every case.
    unit.click(kHvrBox);
    EXPECT_EQ(unit.drawn(kLegend), c.engages);
    EXPECT_EQ(unit.at(kGuard).image, 1);
  }
}

// Dropping the hold with the guard resets the height to 100 ft, with HVR it
// keeps it; both centre the three set-points.
TEST(HoverEngaging, DisengagingPutsBackWhatItShould) {
  struct Case {
    Box by;
    const char* height;
    int guardImage;
  };
  for (Case c : {Case{kGuardBox, "100", 0}, Case{kHvrBox, "250", 1}}) {
    SCOPED_TRACE(c.by.area);
    // 250 differs from the 100 that the guard puts back, so a reset and a kept height can be told
    // apart.
    Unit unit("defAlt 250");
    unit.engage();
    // These clicks move the set-points to 0.5 right, -0.75 forward and 0.25 turn, so that the
    // zeros further down prove a return to centre.
    unit.clicks(kRightUp, 2);
    unit.clicks(kForwardDown, 3);
    unit.clicks(kTurnUp, 1);
    ASSERT_EQ(unit.at(kHoverHeight).text, "250");
    ASSERT_EQ(unit.at(kCrossSet).valueX, 0.5);
    unit.click(c.by);
    EXPECT_FALSE(unit.drawn(kLegend));
    EXPECT_EQ(unit.at(kGuard).image, c.guardImage);
    EXPECT_EQ(unit.at(kHoverHeight).text, c.height);
    EXPECT_EQ(unit.at(kCrossSet).valueX, 0);
    // The vertical channel is the forward set-point negated, so a centred one may read -0.0, which
    // still compares equal to 0.
    EXPECT_EQ(unit.at(kCrossSet).value, 0);
    EXPECT_EQ(unit.at(kTurnSet).valueX, 0);
  }
}

TEST(HoverEngaging, OpeningTheGuardChangesNothingElse) {
  Unit unit("defAlt 250");
  unit.click(kSwitchBox);
  unit.clicks(kRightDown, 2);
  unit.clicks(kTurnDown, 1);
  unit.clicks(kHeightUp, 3);
  // Before this click the set-points are -0.5 and -0.25 and the height is 250 + 3 = 253; lifting
  // the cover must leave them so, unlike closing it on an engaged unit.
  unit.click(kGuardBox);
  EXPECT_EQ(unit.at(kCrossSet).valueX, -0.5);
  EXPECT_EQ(unit.at(kTurnSet).valueX, -0.25);
  EXPECT_EQ(unit.at(kHoverHeight).text, "253");
  EXPECT_EQ(unit.at(kSwitch).image, 1);
}

// ------------------------------------------------------------ set-points

struct NudgeCase {
  const char* name;
  std::vector<std::pair<Box, int>> clicks;
  double right, forward, turn;  // set-points afterwards
};
void PrintTo(const NudgeCase& c, std::ostream* out) { *out << c.name; }

class HoverNudges : public ::testing::TestWithParam<NudgeCase> {};

TEST_P(HoverNudges, StepAndStopAtTheBounds) {
  const NudgeCase& c = GetParam();
  Unit unit;
  unit.click(kSwitchBox);
  for (auto [box, count] : c.clicks) unit.clicks(box, count);
  // Exact comparison works because multiples of 0.25 this small have no rounding error in binary.
  EXPECT_EQ(unit.at(kCrossSet).valueX, c.right);
  EXPECT_EQ(unit.at(kCrossSet).value, -c.forward);
  EXPECT_EQ(unit.at(kTurnSet).valueX, c.turn);
}

// A click moves a set-point by 0.25 within -2 to 2: seven give 1.75, eight give 2, eleven still 2.
// Clicks past the bound are not stored up, so a single click back from there gives 1.75 at once.
INSTANTIATE_TEST_SUITE_P(
    Clicks, HoverNudges,
    ::testing::Values(
        NudgeCase{"ForwardToTheBound", {{kForwardUp, 7}}, 0, 1.75, 0},
        NudgeCase{"ForwardAtTheBound", {{kForwardUp, 8}}, 0, 2, 0},
        NudgeCase{"ForwardPastTheBound", {{kForwardUp, 11}}, 0, 2, 0},
        NudgeCase{"ForwardBackFromTheBound", {{kForwardUp, 11}, {kForwardDown, 1}}, 0, 1.75, 0},
        NudgeCase{"ForwardDown", {{kForwardDown, 9}}, 0, -2, 0},
        NudgeCase{"RightDownPastTheBound", {{kRightDown, 9}}, -2, 0, 0},
        NudgeCase{"RightUp", {{kRightUp, 3}}, 0.75, 0, 0},
        NudgeCase{"TurnBothWays", {{kTurnUp, 5}, {kTurnDown, 2}}, 0, 0, 0.75},
        NudgeCase{"TurnDownPastTheBound", {{kTurnDown, 12}}, 0, 0, -2},
        NudgeCase{"CentreCrosshairLeavesTurn",
                  {{kRightUp, 2}, {kForwardDown, 2}, {kTurnUp, 2}, {kCentreCrosshair, 1}},
                  0,
                  0,
                  0.5},
        NudgeCase{"CentreTurnLeavesCrosshair",
                  {{kRightUp, 2}, {kForwardDown, 2}, {kTurnUp, 2}, {kCentreTurn, 1}},
                  0.5,
                  -0.5,
                  0},
        // Switching either way centres all three.
        NudgeCase{"SwitchCentres",
                  {{kRightUp, 2}, {kForwardDown, 2}, {kTurnUp, 2}, {kSwitchBox, 2}},
                  0,
                  0,
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

// The screen's areas have no condition of their own: they act on a dark
// unit too, and switching on then centres what they set.
TEST(HoverNudges, ScreenAreasActWhileTheUnitIsOff) {
  Unit unit;
  unit.clicks(kRightUp, 2);
  unit.clicks(kTurnDown, 1);
  EXPECT_FALSE(unit.drawn(kCrossSet));
  // A marker that is not drawn still reports its value, which lets the test see clicks on a dark
  // unit: 2 * 0.25 = 0.5.
  EXPECT_EQ(unit.at(kCrossSet).valueX, 0.5);
  EXPECT_EQ(unit.at(kTurnSet).valueX, -0.25);
  unit.click(kSwitchBox);
  EXPECT_EQ(unit.at(kCrossSet).valueX, 0);
  EXPECT_EQ(unit.at(kTurnSet).valueX, 0);
}

// The stick can leave a set-point beyond the mouse's bounds; the next nudge
// either way brings it to the nearer bound.
TEST(HoverNudges, FromBeyondTheBoundsToTheNearerOne) {
  struct Case {
    std::int32_t rz;
    Box nudge;
    double turn;
  };
  // Stick readings are divided by 4096 and held to -3 to 3: 14336 gives 3.5, cut to 3, and a nudge
  // to 2.75 or 3.25 lands on 2. -10240 gives -2.5, and the nudge up to -2.25 lands on -2. -7782 is
  // about -1.9, still inside, and the nudge to -2.15 stops at -2.
  for (Case c : {Case{14336, kTurnDown, 2}, Case{14336, kTurnUp, 2}, Case{-10240, kTurnUp, -2},
                 Case{-7782, kTurnDown, -2}}) {
    SCOPED_TRACE(c.rz);
    Unit unit({}, true);
    unit.click(kSwitchBox);
    rig::Panel::Joystick j;
    j.attached = true;
    j.rz = c.rz;
    unit.panel().setJoystick(j);
    unit.step();
    // The stick has to have taken hold before the nudge, or the click would start from the centre
    // and test an ordinary step.
    ASSERT_NEAR(unit.at(kTurnSet).valueX, std::clamp(c.rz / 4096.0, -3.0, 3.0), 1e-12);
    unit.click(c.nudge);
    EXPECT_EQ(unit.at(kTurnSet).valueX, c.turn);
  }
}

// --------------------------------------------------------- hover height

TEST(HoverHeightButtons, StepAndStopAtTheBounds) {
  struct Case {
    const char* parameters;
    Box button;
    int clicks;
    const char* text;
    double value;
  };
  // The height moves by 1 ft and stays within 10 to 999: 998 ends at 999 after one click or two,
  // and 10.5 - 1 = 9.5 is raised to 10. The empty text starts from 100 and gives 99.
  for (Case c : {Case{"defAlt 998", kHeightUp, 1, "999", 999},
                 Case{"defAlt 998", kHeightUp, 2, "999", 999},
                 Case{"defAlt 10", kHeightDown, 1, " 10", 10},
                 Case{"defAlt 10.5", kHeightDown, 1, " 10", 10},
                 Case{"defAlt 150", kHeightUp, 3, "153", 153},
                 Case{"defAlt 150", kHeightDown, 3, "147", 147},
                 Case{"", kHeightDown, 1, " 99", 99}}) {
    SCOPED_TRACE(testing::Message() << c.parameters << " x" << c.clicks);
    Unit unit(c.parameters);
    // The switch loads the height from the parameters, so it has to come before the buttons; the
    // other way round it would wipe out their steps.
    unit.click(kSwitchBox);
    unit.clicks(c.button, c.clicks);
    EXPECT_EQ(unit.at(kHoverHeight).text, c.text);
    EXPECT_DOUBLE_EQ(unit.at(kHoverHeight).value, c.value);
  }
}

// ------------------------------------------------------------------ defAlt

struct DefAltCase {
  const char* name;
  const char* parameters;
  double height;  // as the readout shows it after the switch's frame
};
void PrintTo(const DefAltCase& c, std::ostream* out) { *out << c.name; }

class HoverDefAlt : public ::testing::TestWithParam<DefAltCase> {};

TEST_P(HoverDefAlt, SwitchLoadsTheHeight) {
  const DefAltCase& c = GetParam();
  Unit unit(c.parameters);
  unit.click(kSwitchBox);
  EXPECT_DOUBLE_EQ(unit.at(kHoverHeight).value, c.height);
  // Moves the height off its loaded value, 150 to 152 for instance, so that the last check shows a
  // fresh load. At 999 these clicks have no effect.
  unit.clicks(kHeightUp, 2);
  // Switching off loads it again, and on once more.
  unit.click(kSwitchBox);
  EXPECT_EQ(unit.at(kSwitch).image, 0);
  unit.click(kSwitchBox);
  EXPECT_DOUBLE_EQ(unit.at(kHoverHeight).value, c.height);
}

// The word is matched by exact case at its first place in the text, even within another word or
// behind a comment mark, and the number must follow directly or after a blank. With something else
// there, as in "defAlt=150", the height becomes the lower bound 10; without the word, or with
// nothing behind it, the height is 100.
INSTANTIATE_TEST_SUITE_P(
    Forms, HoverDefAlt,
    ::testing::Values(DefAltCase{"Blank", "defAlt 150", 150},
                      DefAltCase{"DirectlyFollowed", "defAlt150", 150},
                      DefAltCase{"AboveTheRange", "defAlt2000", 999},
                      DefAltCase{"BelowTheRange", "defAlt -5", 10},
                      DefAltCase{"EqualsSign", "defAlt=150", 10},
                      DefAltCase{"BehindACommentMark", "# defAlt 150", 150},
                      DefAltCase{"BehindSlashes", "KprUp 2 // defAlt 150", 150},
                      DefAltCase{"AmongGains", "KprUp 1.5 defAlt 42 TnTurn 2", 42},
                      DefAltCase{"InsideAWord", "xdefAlt 75", 75},
                      DefAltCase{"FirstOccurrence", "defAlt 60 defAlt 70", 60},
                      DefAltCase{"Fraction", "defAlt 55.5", 55.5},
                      DefAltCase{"Absent", "KprUp 2", 100},
                      DefAltCase{"LowerCase", "defalt 150", 100},
                      DefAltCase{"LastInTheText", "KprUp 2 defAlt", 100},
                      DefAltCase{"NoNumberBehind", "defAlt ft", 10},
                      DefAltCase{"NoParameters", "", 100}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------- held buttons

TEST(HoverHeldButtons, RepeatingAreasStepWhileHeld) {
  struct Case {
    Box box;
    int order;
    bool x;       // the x channel of the marker
    double step;  // per handler call, as the marker shows it
    double bound;
  };
  // Step and bound are in the marker's terms, so the forward button counts down to -2 although its
  // set-point rises to 2.
  for (Case c : {Case{kRightUp, kCrossSet, true, 0.25, 2},
                 Case{kForwardUp, kCrossSet, false, -0.25, -2},
                 Case{kTurnDown, kTurnSet, true, -0.25, -2}}) {
    SCOPED_TRACE(c.box.area);
    Unit unit;
    unit.click(kSwitchBox);
    unit.panel().mouseDown(c.box.centreX(), c.box.centreY());
    double last = 0;
    int moves = 0;
    for (int n = 0; n < 200 && last != c.bound; ++n) {
      unit.step();
      rig::ElementView v = unit.at(c.order);
      double now = c.x ? v.valueX : v.value;
      // Counts the steps since the last frame: from 0.5 to 1 is two of 0.25. Zero is fine, since a
      // repeat need not fall in every frame, but a negative or broken count means the marker went
      // back or moved by another amount.
      double steps = (now - last) / c.step;
      EXPECT_GE(steps, 0);
      EXPECT_EQ(steps, std::floor(steps));
      if (now != last) ++moves;
      last = now;
    }
    EXPECT_EQ(last, c.bound);
    EXPECT_GE(moves, 2) << "a held button should act more than once";
    // The button is still down here, so further repeats at the bound must change nothing.
    unit.steps(10);
    EXPECT_EQ(c.x ? unit.at(c.order).valueX : unit.at(c.order).value, c.bound);
    unit.panel().mouseUp();
  }
}

TEST(HoverHeldButtons, HeightRunsDownToTenAndStopsOnRelease) {
  Unit unit;
  unit.click(kSwitchBox);
  unit.panel().mouseDown(kHeightDown.centreX(), kHeightDown.centreY());
  double last = 100;
  for (int n = 0; n < 2000 && last > 10; ++n) {
    unit.step();
    double now = unit.at(kHoverHeight).value;
    EXPECT_LE(now, last);
    EXPECT_EQ(now, std::floor(now));
    last = now;
  }
  EXPECT_EQ(unit.at(kHoverHeight).text, " 10");
  unit.panel().mouseUp();
  unit.panel().mouseDown(kHeightUp.centreX(), kHeightUp.centreY());
  unit.steps(5);
  unit.panel().mouseUp();
  double released = unit.at(kHoverHeight).value;
  EXPECT_GT(released, 10);
  unit.steps(20);
  EXPECT_EQ(unit.at(kHoverHeight).value, released);
}

// A held click area acts once per press.
TEST(HoverHeldButtons, PlainAreasActOncePerPress) {
  struct Case {
    Box box;
    // True when the control stands where a single act leaves it; a second act would turn it back.
    std::function<bool(const Unit&)> toggled;
  };
  for (Case c : {Case{kGuardBox, [](const Unit& u) { return u.at(kGuard).image == 1; }},
                 Case{kSwitchBox, [](const Unit& u) { return u.at(kSwitch).image == 0; }},
                 Case{kHvrBox, [](const Unit& u) { return u.drawn(kLegend); }}}) {
    SCOPED_TRACE(c.box.area);
    Unit unit;
    unit.click(kSwitchBox);
    // With the cover closed the press would lift it and not engage, so the cover has to be open
    // first.
    if (c.box.area == kHvrBox.area) unit.click(kGuardBox);
    unit.panel().mouseDown(c.box.centreX(), c.box.centreY());
    unit.steps(40);
    unit.panel().mouseUp();
    unit.step();
    EXPECT_TRUE(c.toggled(unit));
  }
}

}  // namespace
}  // namespace hover
