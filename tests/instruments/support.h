// Panels for the instrument tests: a window holding the gauges of a few
// configuration lines, and angles on a dial as the rig reports them.
#pragma once

#include <cctype>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <cstdio>
#include <string>

#include "rig/panel.h"

namespace instruments {

inline std::unique_ptr<rig::Panel> openPanel(const std::string& gaugeLines,
                                             const std::filesystem::path& moduleDir = GAUGE_MODULE_DIR,
                                             int language = 0) {
  rig::PanelOptions options;
  options.moduleDir = moduleDir;
  options.languagePreference = language;
  const std::string text = "[Window00]\nsize_mm=640,480\n" + gaugeLines;
  return std::make_unique<rig::Panel>(rig::parsePanelConfig(text, "test panel"), options);
}

// Direction of a dial point seen from a pivot: degrees clockwise on screen
// from +x, the needle bitmaps' own direction.
inline double bearing(double pivotX, double pivotY, double x, double y) {
  return std::atan2(y - pivotY, x - pivotX) * 180.0 / std::numbers::pi;
}

// Equal as directions on the screen, whole turns apart or not.
inline ::testing::AssertionResult sameDirection(double actual, double expected, double tolerance = 1e-6) {
  const double d = std::remainder(actual - expected, 360.0);
  if (std::fabs(d) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " degrees points " << d << " degrees away from "
                                       << expected;
}

// A value as part of a test name: 63.5 -> "63_5", -127 -> "minus127".
inline std::string nameOf(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::fabs(v));
  std::string name = std::signbit(v) ? "minus" : "";
  for (const char* c = text; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

}  // namespace instruments
