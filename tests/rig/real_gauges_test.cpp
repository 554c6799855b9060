// The host behaviour the four gauge modules rely on, seen through the
// modules themselves when they are built: the needle table and rate limit
// of the lever gauge, the scripted joystick reaching the hover unit, the
// readout's hide bit, and the slip ball's pivot far outside its gauge.
#include <gtest/gtest.h>

#include <cmath>

#include "support.h"

using namespace rigtest;

namespace {
bool built(const char* module) {
  return std::filesystem::exists(std::filesystem::path(GAUGE_MODULE_DIR) / (std::string(module) + ".so"));
}
#define NEED(module) \
  if (!built(module)) GTEST_SKIP() << module << " is not built"
}  // namespace

TEST(RealGauges, LeverNeedleCrossesItsWholeScaleIn17Updates) {
  NEED("quadrant");
  rig::Panel panel(panelOf("gauge00=quadrant!quadrant2, 0, 0\n"), {});
  const int needle8192 = 3;  // background, needle 12288, needle 8192
  panel.setVariable(128, 0);
  panel.frame();
  const double zero = panel.element(0, needle8192).angle;
  panel.setVariable(128, 16384);
  int updates = 0;
  double last = zero;
  for (int k = 0; k < 30; ++k) {
    panel.frame();
    double a = panel.element(0, needle8192).angle;
    if (a != last) ++updates;
    EXPECT_LE(std::fabs(a - last), 15 + 1e-9);
    last = a;
  }
  EXPECT_EQ(updates, 17);
  EXPECT_NEAR(last - zero, 250, 2) << "clockwise through about 250 degrees";
  panel.setVariable(128, 20000);  // past the table's end: held at 100
  for (int k = 0; k < 5; ++k) panel.frame();
  EXPECT_DOUBLE_EQ(panel.element(0, needle8192).angle, last);
}

TEST(RealGauges, ScriptedJoystickReachesTheHoverUnit) {
  NEED("kestrel");
  rig::PanelOptions o;
  o.joystickAttached = true;
  rig::Panel panel(panelOf("gauge00=kestrel!hover, 0, 0\n"), o);
  const int mBar = 27;
  rig::Panel::Joystick js;
  js.attached = true;
  js.z = 25;
  panel.setJoystick(js);
  panel.frame();
  EXPECT_DOUBLE_EQ(panel.element(0, mBar).value, 25);
  EXPECT_DOUBLE_EQ(panel.element(0, mBar).fill, 55 * 0.75);
}

TEST(RealGauges, ReadoutHideBitIsHonouredAtEveryUpdate) {
  NEED("tamber");
  rig::Panel panel(panelOf("gauge00=tamber!tamber, 0, 0\n"), {});
  panel.setVariable(135, 16384);
  panel.setVariable(364, 0);
  panel.frame();
  EXPECT_FALSE(panel.element(0, 3).drawn);
  EXPECT_EQ(panel.element(0, 3).text, " 100.5") << "written also while hidden";
  panel.setVariable(364, -1);
  panel.frame();
  EXPECT_TRUE(panel.element(0, 3).drawn);
}

TEST(RealGauges, SlipBallHangsBelowItsFarPivotAtRest) {
  NEED("plumbob");
  rig::Panel panel(panelOf("gauge00=plumbob!plumbob, 0, 0\n"), {});
  panel.setVariable(69, 0);
  panel.frame();
  EXPECT_DOUBLE_EQ(panel.element(0, 2).angle, 0);
  rig::Image img = panel.renderGauge(0);
  ASSERT_EQ(img.width, 183);
  // The ball's bitmap (30 x 30) lies with its top-left at (77, 20): its
  // centre pixel is drawn, its corners are not.
  EXPECT_GT(pixel(img, 92, 35).a, 0);
  rig::Image empty = [&] {
    panel.setVariable(69, 127);
    panel.frame();
    return panel.renderGauge(0);
  }();
  EXPECT_NE(pixel(empty, 92, 35), pixel(img, 92, 35)) << "the ball has left the middle";
}

TEST(RealGauges, PanelIsThePlainDrawingFrameAfterFrame) {
  // The four at their own sizes, side by side: the window keeps their
  // backgrounds and still parts between frames and samples each turned
  // needle only where its picture reaches; none of it may change a pixel.
  for (const char* m : {"kestrel", "plumbob", "quadrant", "tamber"}) NEED(m);
  rig::Panel panel(panelOf("gauge00=kestrel!hover, 0, 0\ngauge01=plumbob!plumbob, 367, 0\n"
                           "gauge02=quadrant!quadrant2, 367, 51\ngauge03=tamber!tamber, 550, 0\n"),
                   {});
  panel.setVariable(755, 30);
  panel.setVariable(759, 20);
  panel.setVariable(364, 1);
  for (int k = 0; k < 90; ++k) {
    if (k == 3) panel.click(285, 61);  // the hover unit on
    panel.setVariable(604, k / 18.0);
    panel.setVariable(614, 3 + 0.37 * k);
    panel.setVariable(81, k * 4.1);
    panel.setVariable(554, 0.5 * (k % 7));
    panel.setVariable(128, (k * 977) % 16384);
    panel.setVariable(163, (k * 331) % 16384);
    panel.setVariable(69, (k * 23) % 255 - 127);
    panel.setVariable(135, 14500 + 40.0 * k);
    panel.setFailure(21, k >= 60 && k < 66);
    panel.setNight(k >= 70 && k < 80);
    panel.frame();
    rig::Image drawn = panel.render();
    ASSERT_EQ(firstDifference(drawn, panel.renderPlain()), "") << "frame " << k;
  }
}
