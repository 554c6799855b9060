// Mouse areas: mapping panel pixels into gauge pixels, the first child that
// holds the point, repeats while held.
#include <gtest/gtest.h>

#include "support.h"

using namespace rigtest;

namespace {
// Gauge "mouse" (64 x 48) drawn twice its size at (100, 50).
rig::PanelConfig scaled(const std::string& params = "") {
  return panelOf("gauge00=rigtest!needles, 0, 0\ngauge01=rigtest!mouse, 100, 50, 128, 96" +
                 (params.empty() ? "" : ", " + params) + "\n");
}
int px(int gx) { return 100 + 2 * gx; }
int py(int gy) { return 50 + 2 * gy; }
}  // namespace

TEST(Mouse, AreaUnderAPointIsTheFirstChildHoldingItElseItsParent) {
  rig::Panel panel(scaled(), {});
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
  EXPECT_EQ(panel.areaAt(px(12) + 1, py(13) + 1).gaugeX, 12) << "a panel pixel maps down onto its gauge pixel";
  EXPECT_EQ(panel.areaAt(10, 10).gauge, 0);
  EXPECT_EQ(panel.areaAt(10, 10).area, -1) << "a gauge without mouse areas";
  EXPECT_EQ(panel.areaAt(400, 400).gauge, -1);
}

TEST(Mouse, ClickReachesTheHandlerWithTheGaugePointAndHeader) {
  rig::Panel panel(scaled(), {});
  panel.click(px(12), py(13));
  panel.click(px(25), py(25));
  panel.click(px(5), py(42));   // area without the click flag
  panel.click(px(60), py(45));  // parent only
  ASSERT_EQ(panel.keyEvents().size(), 2u);
  EXPECT_EQ(panel.keyEvents()[0].id, 1001u);
  EXPECT_EQ(panel.keyEvents()[0].value, 12013);
  EXPECT_EQ(panel.keyEvents()[1].id, 1002u);
  EXPECT_EQ(panel.keyEvents()[1].value, 11) << "the clicked gauge's header and the left-click flag";
}

TEST(Mouse, HeldRepeatingAreaIsCalledAgainEveryRepeatInterval) {
  struct Case { int fps, repeat; } rates[] = {{18, 3}, {6, 1}, {1, 1}, {60, 10}};
  for (auto r : rates) {
    rig::PanelOptions o;
    o.framesPerSecond = r.fps;
    rig::Panel panel(scaled(), o);
    EXPECT_EQ(panel.repeatFrames(), r.repeat) << r.fps;
    panel.mouseDown(px(45), py(35));
    EXPECT_EQ(panel.keyEvents().size(), 1u);
    for (int f = 0; f < 3 * r.repeat; ++f) panel.frame();
    EXPECT_EQ(panel.keyEvents().size(), 4u) << r.fps;
    panel.mouseUp();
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
  EXPECT_EQ(panel.keyEvents().size(), 2u);
}

TEST(Mouse, EachInstanceSeesItsOwnParameterTextThroughTheClickedHeader) {
  rig::Panel panel(panelOf("gauge00=rigtest!mouse, 0, 0, , , abc\ngauge01=rigtest!mouse, 64, 0, , , abcdef\n"), {});
  panel.click(55, 5);
  panel.click(64 + 55, 5);
  ASSERT_EQ(panel.keyEvents().size(), 2u);
  EXPECT_EQ(panel.keyEvents()[0].value, 3);
  EXPECT_EQ(panel.keyEvents()[1].value, 6);
}

TEST(Mouse, Form610AreasCountFromRegisterOn) {
  rig::Panel panel(panelOf("gauge00=rigold!old, 0, 0\n"), {});
  panel.clearKeyEvents();
  EXPECT_EQ(panel.areaAt(30, 30).helpId, 55);
  panel.click(5, 5);
  ASSERT_EQ(panel.keyEvents().size(), 1u);
  EXPECT_EQ(panel.keyEvents()[0].id, 4100u);
}
