// Mouse areas: the areas a gauge installed, in panel pixels; mapping panel
// pixels into gauge pixels, the first child that holds the point, repeats
// while held.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support.h"

using namespace rigtest;

namespace {
// Gauge "mouse" (64 x 48) drawn twice its size at (100, 50).
rig::PanelConfig scaled(const std::string& params = "") {
  // The needles gauge comes first, so the mouse gauge has index 1. An empty text adds no comma,
  // and the line then ends after the size.
  return panelOf("gauge00=rigtest!needles, 0, 0\ngauge01=rigtest!mouse, 100, 50, 128, 96" +
                 (params.empty() ? "" : ", " + params) + "\n");
}
// Gives the left one of the two panel pixels that cover a gauge pixel: 12 becomes 124, and 125
// belongs to it as well.
int px(int gx) { return 100 + 2 * gx; }
int py(int gy) { return 50 + 2 * gy; }
}  // namespace

TEST(Mouse, AreaUnderAPointIsTheFirstChildHoldingItElseItsParent) {
  rig::Panel panel(scaled(), {});
  // (25, 25) is past child 1, which ends at 19, but still inside child 2, which ends at 39. The
  // area is the entry's place in the gauge's table, so the parent is 0.
  struct Case { int gx, gy, area, cursor, help; } cases[] = {
      {12, 13, 1, 5, 7},   // inside children 1 and 2: the first
      {25, 25, 2, 1, 8},
      {45, 35, 3, 2, 9},
      {5, 42, 4, 5, 10},
      {60, 45, 0, -1, 99},  // the parent alone: the whole gauge
  };
  for (auto c : cases) {
    rig::AreaView v = panel.areaAt(px(c.gx), py(c.gy));
    EXPECT_EQ(v.gauge, 1);
    EXPECT_EQ(v.gaugeX, c.gx);
    EXPECT_EQ(v.gaugeY, c.gy);
    EXPECT_EQ(v.area, c.area) << c.gx << "," << c.gy;
    EXPECT_EQ(v.cursor, c.cursor);
    EXPECT_EQ(v.helpId, c.help);
  }
  // The offset of 25 panel pixels is halved and rounded down to 12.
  EXPECT_EQ(panel.areaAt(px(12) + 1, py(13) + 1).gaugeX, 12) << "a panel pixel maps down onto its gauge pixel";
  EXPECT_EQ(panel.areaAt(10, 10).gauge, 0);
  // An area of -1 with a valid gauge index means a gauge without an area at that point, while a
  // gauge of -1 means no gauge there at all.
  EXPECT_EQ(panel.areaAt(10, 10).area, -1) << "a gauge without mouse areas";
  EXPECT_EQ(panel.areaAt(400, 400).gauge, -1);
}

TEST(Mouse, InstalledAreasInPanelPixelsWithTheirRecords) {
  rig::Panel panel(scaled(), {});
  EXPECT_TRUE(panel.mouseAreas(0).empty()) << "a gauge without mouse areas";
  const std::vector<rig::MouseAreaInfo> areas = panel.mouseAreas(1);
  // Positions are 100 + 2x and 50 + 2y, and sizes are doubled: child 3 at (40, 30), 10 x 10,
  // becomes 180, 110, 20, 20.
  struct Expect { int area, parent, x, y, width, height, cursor, help; std::uint32_t flags; } expected[] = {
      {0, -1, 100, 50, 128, 96, -1, 99, 0},  // parent of 0, 0, 0, 0: the whole gauge
      {1, 0, 120, 70, 20, 20, 5, 7, 0x20000000},
      {2, 0, 120, 70, 60, 60, 1, 8, 0x20000000},
      {3, 0, 180, 110, 20, 20, 2, 9, 0x20200000},
      {4, 0, 100, 130, 20, 16, 5, 10, 0},
      {5, 0, 200, 50, 28, 20, 5, 11, 0x20000000},
  };
  ASSERT_EQ(areas.size(), std::size(expected)) << "the end marks are no areas";
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const rig::MouseAreaInfo& a = areas[i];
    const Expect& e = expected[i];
    SCOPED_TRACE(e.area);
    EXPECT_EQ(a.area, e.area);
    EXPECT_EQ(a.parent, e.parent);
    // Compared as one vector, so a failure prints all four numbers of the box together.
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height}), std::vector<int>({e.x, e.y, e.width, e.height}));
    EXPECT_EQ(a.cursor, e.cursor);
    EXPECT_EQ(a.helpId, e.help);
    EXPECT_EQ(a.flags, e.flags);
    EXPECT_EQ(panel.mouseArea(1, e.area).x, e.x) << "one area by its index";
  }
  // The table has eight entries, so 8 is the first index past its end and -1 the last one before
  // its start.
  for (int area : {-1, 6, 7, 8})  // 6 and 7 are the end marks
    EXPECT_EQ(errorOf([&] { panel.mouseArea(1, area); }),
              "gauge 1 (mouse) has no mouse area " + std::to_string(area) + " in its table");
  // The panel has gauges 0 and 1 only, so asking for gauge 2 must raise an error.
  EXPECT_NE(errorOf([&] { panel.mouseAreas(2); }), "");
}

// A box in panel pixels holds exactly the pixels areaAt maps into the area's
// box in gauge pixels, at any scale.
TEST(Mouse, PanelBoxesAreThePixelsThatMapIntoTheGaugeBoxes) {
  // The gauge's table, its parent as the whole gauge.
  struct Box { int x, y, width, height; } gaugeBoxes[] = {
      {0, 0, 64, 48}, {10, 10, 10, 10}, {10, 10, 30, 30}, {40, 30, 10, 10}, {0, 40, 10, 8}, {50, 0, 14, 10}};
  // The empty text leaves the gauge at its own size. 128 x 96 doubles it, 100 x 75 scales by
  // 1.5625, 37 x 29 shrinks it, and 200 x 13 stretches one way while shrinking the other, so
  // rounding is tried in both directions.
  for (const char* size : {"", ", 128, 96", ", 100, 75", ", 37, 29", ", 200, 13"}) {
    SCOPED_TRACE(size);
    rig::Panel panel(panelOf(std::string("gauge00=rigtest!mouse, 7, 3") + size + "\n"), {});
    const rig::GaugeInfo g = panel.gaugeInfo(0);
    for (const rig::MouseAreaInfo& a : panel.mouseAreas(0)) {
      // The area index picks the box, so gaugeBoxes has to keep the order of the gauge's own
      // table.
      const Box& b = gaugeBoxes[a.area];
      // Goes over the whole gauge and not just the box, which also catches pixels that map into
      // the area but were left out of its box.
      for (int y = g.y; y < g.y + g.height; ++y)
        for (int x = g.x; x < g.x + g.width; ++x) {
          const rig::AreaView v = panel.areaAt(x, y);
          const bool mapped =
              v.gaugeX >= b.x && v.gaugeX < b.x + b.width && v.gaugeY >= b.y && v.gaugeY < b.y + b.height;
          const bool boxed = x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
          // Stops at the first wrong pixel, as one bad edge would otherwise report a long row of
          // them.
          ASSERT_EQ(boxed, mapped) << "area " << a.area << " at " << x << "," << y;
        }
    }
  }
}

TEST(Mouse, ClickReachesTheHandlerWithTheGaugePointAndHeader) {
  rig::Panel panel(scaled(), {});
  panel.click(px(12), py(13));
  panel.click(px(25), py(25));
  panel.click(px(5), py(42));   // area without the click flag
  panel.click(px(60), py(45));  // parent only
  // The last two clicks must add nothing, so only the first two have events.
  ASSERT_EQ(panel.keyEvents().size(), 2u);
  EXPECT_EQ(panel.keyEvents()[0].id, 1001u);
  EXPECT_EQ(panel.keyEvents()[0].value, 12013);
  EXPECT_EQ(panel.keyEvents()[1].id, 1002u);
  EXPECT_EQ(panel.keyEvents()[1].value, 11) << "the clicked gauge's header and the left-click flag";
}

TEST(Mouse, HeldRepeatingAreaIsCalledAgainEveryRepeatInterval) {
  // The expected interval is a sixth of the frame rate but at least one frame: 18 gives 3, 60
  // gives 10, and 1 still gives 1.
  struct Case { int fps, repeat; } rates[] = {{18, 3}, {6, 1}, {1, 1}, {60, 10}};
  for (auto r : rates) {
    rig::PanelOptions o;
    o.framesPerSecond = r.fps;
    rig::Panel panel(scaled(), o);
    EXPECT_EQ(panel.repeatFrames(), r.repeat) << r.fps;
    panel.mouseDown(px(45), py(35));
    EXPECT_EQ(panel.keyEvents().size(), 1u);
    for (int f = 0; f < 3 * r.repeat; ++f) panel.frame();
    // One call comes from the press itself and three from the three intervals held.
    EXPECT_EQ(panel.keyEvents().size(), 4u) << r.fps;
    panel.mouseUp();
    // Runs as many frames again after the release, and the count must stay at 4.
    for (int f = 0; f < 3 * r.repeat; ++f) panel.frame();
    EXPECT_EQ(panel.keyEvents().size(), 4u) << r.fps;
  }
}

TEST(Mouse, ClickOnARepeatingAreaCallsOnceAndAHeldPlainAreaDoesNotRepeat) {
  rig::Panel panel(scaled(), {});
  panel.click(px(45), py(35));
  panel.mouseDown(px(12), py(13));
  for (int f = 0; f < 10; ++f) panel.frame();
  panel.mouseUp();
  // One event comes from the click and one from the press on the plain area, with none added by
  // the ten frames it was held.
  EXPECT_EQ(panel.keyEvents().size(), 2u);
}

TEST(Mouse, EachInstanceSeesItsOwnParameterTextThroughTheClickedHeader) {
  // The empty fields leave out width and height, so the text lands in the parameter field and both
  // gauges keep their own size.
  rig::Panel panel(panelOf("gauge00=rigtest!mouse, 0, 0, , , abc\ngauge01=rigtest!mouse, 64, 0, , , abcdef\n"), {});
  panel.click(55, 5);
  // Hits the same spot of the second instance, 64 pixels further right. The handler sends the
  // text's length, so 3 and 6 show that each click came with its own header.
  panel.click(64 + 55, 5);
  ASSERT_EQ(panel.keyEvents().size(), 2u);
  EXPECT_EQ(panel.keyEvents()[0].value, 3);
  EXPECT_EQ(panel.keyEvents()[1].value, 6);
}

TEST(Mouse, Form610AreasCountFromRegisterOn) {
  rig::Panel panel(panelOf("gauge00=rigold!old, 0, 0\n"), {});
  // Loading has already sent the gauge's own events, such as the one from install, and these would
  // spoil the count below.
  panel.clearKeyEvents();
  // (30, 30) is outside the 10 x 10 child, so the parent's help id answers, while (5, 5) below is
  // inside it and calls oldClick.
  EXPECT_EQ(panel.areaAt(30, 30).helpId, 55);
  panel.click(5, 5);
  ASSERT_EQ(panel.keyEvents().size(), 1u);
  EXPECT_EQ(panel.keyEvents()[0].id, 4100u);
}
