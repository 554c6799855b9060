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
