// The pilot's hand on the unit: mouse areas of the gauge "hover" and their
// handlers. They change the unit's state; the controller acts on it at its
// next step and the display shows it at its next update.

#include <cmath>
#include <cstring>
#include <iterator>

#include "host/variables.h"
#include "kestrel/display.h"
#include "kestrel/state.h"
#include "kestrel/units.h"

namespace kestrel {
namespace {

constexpr double kSetStep = 0.25;
constexpr double kSetLow = -2;
constexpr double kSetHigh = 2;

constexpr double kHeightStep = 1;

// 40 knots at 1.944 knots per m/s.
constexpr double kEngageLimit = 20.5761316872428;

constexpr char kDefAlt[] = "defAlt";
static_assert(kDefAltName == kDefAlt);

// A value beyond the bounds (the joystick can leave one) goes to the nearer
// bound at the next nudge in either direction.
void nudge(double& setPoint, double step) {
  double x = setPoint + step;
  setPoint = x;
  if (x < kSetLow) {
    setPoint = kSetLow;
  } else if (x >= kSetHigh) {
    setPoint = kSetHigh;
  }
}

void stepHeight(double step) {
  hoverHeight = hoverHeight + step;
  limitHoverHeight();
}

}  // namespace

std::int32_t GAUGE_CALL centreCrosshair(gauge::MouseClick*, std::uint32_t) {
  SetForward = 0;
  SetRight = 0;
  return 0;
}

std::int32_t GAUGE_CALL centreTurn(gauge::MouseClick*, std::uint32_t) {
  SetTurn = 0;
  return 0;
}

std::int32_t GAUGE_CALL rightUp(gauge::MouseClick*, std::uint32_t) {
  nudge(SetRight, kSetStep);
  return 0;
}

std::int32_t GAUGE_CALL rightDown(gauge::MouseClick*, std::uint32_t) {
  nudge(SetRight, -kSetStep);
  return 0;
}

std::int32_t GAUGE_CALL forwardUp(gauge::MouseClick*, std::uint32_t) {
  nudge(SetForward, kSetStep);
  return 0;
}

std::int32_t GAUGE_CALL forwardDown(gauge::MouseClick*, std::uint32_t) {
  nudge(SetForward, -kSetStep);
  return 0;
}

std::int32_t GAUGE_CALL turnUp(gauge::MouseClick*, std::uint32_t) {
  nudge(SetTurn, kSetStep);
  return 0;
}

std::int32_t GAUGE_CALL turnDown(gauge::MouseClick*, std::uint32_t) {
  nudge(SetTurn, -kSetStep);
  return 0;
}

std::int32_t GAUGE_CALL heightUp(gauge::MouseClick*, std::uint32_t) {
  stepHeight(kHeightStep);
  return 0;
}

std::int32_t GAUGE_CALL heightDown(gauge::MouseClick*, std::uint32_t) {
  stepHeight(-kHeightStep);
  return 0;
}

// Closing the guard over an engaged hold drops it and puts back the default
// height (not defAlt) and the set-points; opening it changes nothing else.
std::int32_t GAUGE_CALL guardClick(gauge::MouseClick* click, std::uint32_t flags) {
  if (hoverEngaged != 0) {
    hoverEngaged = 0;
    hoverHeight = kDefaultHoverHeight;
    centreTurn(click, flags);
    centreCrosshair(click, flags);
  }
  guardOpen = guardOpen == 0 ? 1 : 0;
  return 0;
}

// A click on the closed cover lifts it. Engaging does not look at systemOn:
// the controller drops a hold engaged while the unit is off.
std::int32_t GAUGE_CALL hvrClick(gauge::MouseClick* click, std::uint32_t flags) {
  if (guardOpen == 0) {
    return guardClick(click, flags);
  }
  if (hoverEngaged != 0) {
    hoverEngaged = 0;
    centreTurn(click, flags);
    centreCrosshair(click, flags);
    return 0;
  }
  gauge::ModuleVar east{gauge::var::velocityEast, 0, 0.0};
  lookup(east);
  gauge::ModuleVar north{gauge::var::velocityNorth, 0, 0.0};
  lookup(north);
  double speed = std::sqrt(north.value * north.value + east.value * east.value) * kFeetToMetres;
  if (speed < kEngageLimit) {
    hoverEngaged = 1;
  }
  return 0;
}

// Acts alike in both directions. The height read from defAlt is not limited
// here: the next frame's joystick step brings it into range. Unlike the
// gains, a comment mark ahead of defAlt does not hide it.
std::int32_t GAUGE_CALL onOffClick(gauge::MouseClick* click, std::uint32_t flags) {
  const gauge::GaugeHeader* gauge = click != nullptr ? click->gauge : nullptr;
  centreTurn(click, flags);
  centreCrosshair(click, flags);
  systemOn = systemOn == 0 ? 1 : 0;
  hoverHeight = kDefaultHoverHeight;
  if (gauge != nullptr && gauge->parameters != nullptr) {
    const char* found = std::strstr(gauge->parameters, kDefAlt);
    constexpr std::size_t kKeyLength = std::size(kDefAlt) - 1;
    if (found != nullptr && found[kKeyLength] != '\0') {
      hoverHeight = readNumber(found + kKeyLength);
    }
  }
  return 0;
}

namespace {

constexpr gauge::MouseArea area(gauge::Box box, gauge::Cursor cursor, std::uint32_t flags,
                                gauge::MouseHandler handler) {
  return gauge::MouseArea{gauge::kMouseChild, box, cursor, 0, flags, 0, handler};
}
constexpr gauge::MouseArea mark(gauge::MouseAreaType type) {
  return gauge::MouseArea{type, {0, 0, 0, 0}, gauge::kCursorNone, 0, 0, 0, nullptr};
}

using gauge::kCursorDownArrow;
using gauge::kCursorHand;
using gauge::kCursorUpArrow;
using gauge::kMouseLeftClick;
using gauge::kMouseLeftRepeat;

}  // namespace

// The screen areas stay live while the screen is hidden.
constinit gauge::MouseArea hoverMouseAreas[] = {
    mark(gauge::kMouseParent),
    area({142, 96, 17, 17}, kCursorHand, kMouseLeftClick, centreCrosshair),
    area({185, 97, 11, 15}, kCursorUpArrow, kMouseLeftRepeat, rightUp),
    area({105, 97, 11, 15}, kCursorDownArrow, kMouseLeftRepeat, rightDown),
    area({143, 58, 15, 11}, kCursorUpArrow, kMouseLeftRepeat, forwardUp),
    area({143, 139, 15, 11}, kCursorDownArrow, kMouseLeftRepeat, forwardDown),
    area({142, 160, 9, 9}, kCursorHand, kMouseLeftClick, centreTurn),
    area({177, 160, 9, 9}, kCursorUpArrow, kMouseLeftRepeat, turnUp),
    area({115, 160, 9, 9}, kCursorDownArrow, kMouseLeftRepeat, turnDown),
    area({265, 118, 27, 29}, kCursorUpArrow, kMouseLeftRepeat, heightUp),
    area({265, 150, 27, 29}, kCursorDownArrow, kMouseLeftRepeat, heightDown),
    area({308, 64, 55, 56}, kCursorHand, kMouseLeftClick, guardClick),
    area({308, 120, 55, 56}, kCursorHand, kMouseLeftClick, hvrClick),
    area({278, 48, 15, 27}, kCursorHand, kMouseLeftClick, onOffClick),
    mark(gauge::kMouseEndParent),
    mark(gauge::kMouseEnd),
};
static_assert(std::size(hoverMouseAreas) == 1 + 13 + 2);

}  // namespace kestrel
