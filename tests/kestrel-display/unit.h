// The hover unit on a rig panel of its own, at native size, as a pilot
// meets it: module variables in, clicks at the mouse boxes, and what the
// host drew.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rig/panel.h"

namespace hover {

// Element orders as the host counts them, depth first from 1.
enum Order : int {
  kBackground = 1,
  kGuard,
  kLegend,
  kSwitch,
  kScreen,
  kTurnActual,
  kTurnTrend,
  kTurnSet,
  kUpActual,
  kUpTrend,
  kUpSet,
  kHeading,
  kHdgLabel,
  kGroundSpeed,
  kGsLabel,
  kRadioAltitude,
  kRaLabel,
  kHoverHeight,
  kWind,
  kWindLabel,
  kCrossActual,
  kCrossTrend,
  kCrossSet,
  kPitchLabel,
  kBarsLabel,
  kABar,
  kMBar,
};
inline constexpr int kElementCount = kMBar;

// Mouse boxes in gauge pixels, with their place in the gauge's table.
struct Box {
  int area;
  int x, y, width, height;
  int centreX() const { return x + width / 2; }
  int centreY() const { return y + height / 2; }
};
inline constexpr Box kCentreCrosshair{1, 142, 96, 17, 17};
inline constexpr Box kRightUp{2, 185, 97, 11, 15};
inline constexpr Box kRightDown{3, 105, 97, 11, 15};
inline constexpr Box kForwardUp{4, 143, 58, 15, 11};
inline constexpr Box kForwardDown{5, 143, 139, 15, 11};
inline constexpr Box kCentreTurn{6, 142, 160, 9, 9};
inline constexpr Box kTurnUp{7, 177, 160, 9, 9};
inline constexpr Box kTurnDown{8, 115, 160, 9, 9};
inline constexpr Box kHeightUp{9, 265, 118, 27, 29};
inline constexpr Box kHeightDown{10, 265, 150, 27, 29};
inline constexpr Box kGuardBox{11, 308, 64, 55, 56};
inline constexpr Box kHvrBox{12, 308, 120, 55, 56};
inline constexpr Box kSwitchBox{13, 278, 48, 15, 27};

// Scales in pixels per unit.
inline constexpr double kCrossScale = 41.0 / 3;
inline constexpr double kBottomScale = 34.0 / 3;

// Module variables the unit reads.
enum Var : int {
  kTurnRate = 70,
  kHeadingVar = 81,
  kBodyHeading = 86,
  kLever = 128,
  kWindSpeed = 343,
  kWindDirection = 344,
  kNorth = 554,
  kEast = 555,
  kVerticalSpeed = 556,
  kTime = 604,
  kHeight = 614,
  kEngageCondition = 755,
};

inline constexpr double kFeetToMetres = 0.3047999902464003;
inline constexpr double kTurnUnit = 0.0054931640625;

class Unit {
 public:
  explicit Unit(const std::string& parameters = {}, bool joystick = false);

  rig::Panel& panel() { return *panel_; }
  const rig::Panel& panel() const { return *panel_; }

  // One frame in which the host's time moves on by dt (0: it stands).
  void step(double dt = 1.0 / 18);
  void steps(int count) {
    for (int i = 0; i < count; ++i) step();
  }
  // A click at the centre of a box, then a frame for it to show.
  void click(const Box& box);
  void clicks(const Box& box, int count) {
    for (int i = 0; i < count; ++i) click(box);
  }
  // ON/OFF, guard, HVR; fails the test unless the legend then shows.
  void engage();

  void set(int var, double value) { panel_->setVariable(var, value); }
  rig::ElementView at(int order) const { return panel_->element(gauge_, order); }
  bool drawn(int order) const { return at(order).drawn; }
  int gauge() const { return gauge_; }

 private:
  std::unique_ptr<rig::Panel> panel_;
  int gauge_ = -1;
  double time_ = 1000;
};

}  // namespace hover
