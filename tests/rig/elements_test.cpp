#include <gtest/gtest.h>

#include "support.h"

using namespace rigtest;

TEST(Elements, NeedleTurnsByDegrees) {
  rig::Panel panel(single("needles"), {});
  panel.setVariable(100, 30);
  panel.frame();
  EXPECT_DOUBLE_EQ(panel.element(0, 2).angle, 30);
}
