// The hover unit's joystick as both builds meet it; one table for the Linux
// module tests (kestrel.so and the scripted provider, rig/platform_side/)
// and the Win32 test (kestrel.gau and the scripted dinput.dll under Wine):
//
//   - the operations the unit makes to open, read and close the stick, and
//     what a failing step leaves of them;
//   - a script of stick states, clicks and faults, frame by frame, with what
//     the unit then shows (set-points, hover height, Z) and sends.
//
// The shown values are worked out from the mapping rules. The key events
// were recorded from a run of the Linux build: they pin what the hold sends
// for these set-points, and both builds must send exactly them.
// Builds for Linux and Win32; no test framework.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "host/gauge.h"
#include "platform/joystick.h"
#include "rig/platform_side/scripted_joystick.h"

namespace joystick_script {

using rig::platform_side::JoyOp;
using Ops = std::vector<JoyOp>;

inline Ops concat(std::initializer_list<Ops> parts) {
  Ops all;
  for (const Ops& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline const Ops kOpening = {JoyOp::create,       JoyOp::enumJoysticks, JoyOp::createDevice,
                             JoyOp::queryDevice2, JoyOp::setDataFormat, JoyOp::setCooperativeLevel,
                             JoyOp::setRange,     JoyOp::setRange,      JoyOp::setRange,
                             JoyOp::acquire};
inline const Ops kClosing = {JoyOp::unacquire, JoyOp::releaseDevice, JoyOp::releaseDevice2,
                             JoyOp::releaseInput};
inline const Ops kRead = {JoyOp::poll, JoyOp::getState};
inline const Ops kUpToDevice = {JoyOp::create, JoyOp::enumJoysticks, JoyOp::createDevice,
                                JoyOp::queryDevice2};

// One step of the opening failing once, with one joystick attached.
struct FailCase {
  const char* name;
  JoyOp op;
  int after;    // calls of op served before the failing one
  Ops opening;  // what install does
  Ops frame;    // what a frame does afterwards
  Ops closing;  // what kill releases
};

inline const std::vector<FailCase> kFailCases = {
    {"Create", JoyOp::create, 0, {JoyOp::create}, {}, {}},
    {"Enumerate",
     JoyOp::enumJoysticks,
     0,
     {JoyOp::create, JoyOp::enumJoysticks},
     {},
     {JoyOp::releaseInput}},
    {"CreateDevice",
     JoyOp::createDevice,
     0,
     {JoyOp::create, JoyOp::enumJoysticks, JoyOp::createDevice},
     {},
     {JoyOp::releaseInput}},
    // The second interface's answer is not looked at; without it no poll.
    {"SecondInterface",
     JoyOp::queryDevice2,
     0,
     kOpening,
     {},
     {JoyOp::unacquire, JoyOp::releaseDevice, JoyOp::releaseInput}},
    {"DataFormat",
     JoyOp::setDataFormat,
     0,
     concat({kUpToDevice, {JoyOp::setDataFormat, JoyOp::acquire}}),
     {JoyOp::poll},
     kClosing},
    {"CooperativeLevel", JoyOp::setCooperativeLevel, 0,
     concat({kUpToDevice, {JoyOp::setDataFormat, JoyOp::setCooperativeLevel, JoyOp::acquire}}),
     kRead, kClosing},
    {"RangeZ", JoyOp::setRange, 0,
     concat({kUpToDevice,
             {JoyOp::setDataFormat, JoyOp::setCooperativeLevel, JoyOp::setRange, JoyOp::acquire}}),
     kRead, kClosing},
    {"RangeY", JoyOp::setRange, 1,
     concat({kUpToDevice,
             {JoyOp::setDataFormat, JoyOp::setCooperativeLevel, JoyOp::setRange, JoyOp::setRange,
              JoyOp::acquire}}),
     kRead, kClosing},
    {"RangeRz", JoyOp::setRange, 2, kOpening, kRead, kClosing},
    // Not acquired: the poll fails, nothing is read.
    {"Acquire", JoyOp::acquire, 0, kOpening, {JoyOp::poll}, kClosing},
};

// ------------------------------------------------------ the unit as shown

// What the unit shows of the joystick's work, read as a host reads it:
// through the element callbacks of the set markers, the hover-height readout
// and the M bar. `ok` is false when the tree is not the one expected.
struct UnitView {
  bool ok;
  double forward, right, turn;  // the set-points (the Forward marker shows -SetForward)
  double height;
  double z;
};

// Places in the drawing order (depth first, the root is 1).
inline constexpr int kTurnSetPlace = 8;
inline constexpr int kHeightPlace = 18;
inline constexpr int kCrossSetPlace = 23;
inline constexpr int kJoystickBarPlace = 27;
inline constexpr std::int32_t kSetMarkerBitmap = 35;

inline gauge::ElementHeader* elementAt(gauge::ElementHeader* const* list, int& place) {
  for (; list != nullptr && *list != nullptr; ++list) {
    if (--place == 0) return *list;
    if (gauge::ElementHeader* e = elementAt((*list)->nested, place)) return e;
  }
  return nullptr;
}
inline gauge::ElementHeader* elementAt(const gauge::GaugeHeader* hover, int place) {
  return elementAt(hover->elements, place);
}

inline UnitView readUnit(const gauge::GaugeHeader* hover) {
  UnitView v{false, NAN, NAN, NAN, NAN, NAN};
  gauge::ElementHeader* turn = elementAt(hover, kTurnSetPlace);
  gauge::ElementHeader* height = elementAt(hover, kHeightPlace);
  gauge::ElementHeader* cross = elementAt(hover, kCrossSetPlace);
  gauge::ElementHeader* bar = elementAt(hover, kJoystickBarPlace);
  if (turn == nullptr || turn->kind != gauge::kSlider || turn->bitmapId != kSetMarkerBitmap ||
      cross == nullptr || cross->kind != gauge::kSlider || cross->bitmapId != kSetMarkerBitmap ||
      height == nullptr || height->kind != gauge::kString || bar == nullptr ||
      bar->kind != gauge::kMovingImage) {
    return v;
  }
  auto* c = reinterpret_cast<gauge::SliderElement*>(cross);
  auto* t = reinterpret_cast<gauge::SliderElement*>(turn);
  auto* h = reinterpret_cast<gauge::StringElement*>(height);
  auto* m = reinterpret_cast<gauge::MovingImageElement*>(bar);
  if (c->x.callback.element == nullptr || c->y.callback.element == nullptr ||
      t->x.callback.element == nullptr || h->callback.element == nullptr ||
      m->y.callback.element == nullptr) {
    return v;
  }
  v.ok = true;
  v.forward = -c->y.callback.element(cross);
  v.right = c->x.callback.element(cross);
  v.turn = t->x.callback.element(turn);
  v.height = h->callback.element(height);
  v.z = m->y.callback.element(bar);
  return v;
}

// ---------------------------------------------------------------- script

// Mouse areas of the gauge "hover" the script clicks.
inline constexpr int kNoClick = 0;
inline constexpr int kForwardUpArea = 4;
inline constexpr int kForwardDownArea = 5;
inline constexpr int kGuardArea = 11;
inline constexpr int kHvrArea = 12;
inline constexpr int kOnOffArea = 13;
// Before the first frame: ON/OFF, guard, HVR, standing still with variable
// 755 at 100: the hold engages at the default height, 100 ft. The helicopter
// stands at that height (variable 614, metres), so that the Up law answers
// each foot the buttons move, rather than its climb limit.
inline constexpr int kEngageClicks[] = {kOnOffArea, kGuardArea, kHvrArea};
inline constexpr std::int32_t kEngageVariable = 755;
inline constexpr double kEngageValue = 100;
inline constexpr std::int32_t kHeightVariable = 614;
inline constexpr double kHeightValue = 30.48;
inline constexpr double kFrameTime = 1.0 / 18;

// A step answered once with a failure in that frame.
enum class Fault { none, pollFails, readFails, inputLost };
// What the frame asks of the device.
enum class Asks { read, pollOnly, lostAndAcquire };

inline Ops opsOf(Asks a) {
  switch (a) {
    case Asks::read:
      return kRead;
    case Asks::pollOnly:
      return {JoyOp::poll};
    case Asks::lostAndAcquire:
      return {JoyOp::poll, JoyOp::getState, JoyOp::acquire};
  }
  return {};
}

// The events of one engaged frame, in the order sent.
inline constexpr std::uint32_t kEventIds[] = {65764, 65763, 65762,
                                              65820};  // rudder, aileron, elevator, throttle

struct Frame {
  const char* what;
  int click;     // mouse area clicked before the frame
  int attached;  // joysticks plugged in for the frame
  std::int32_t x, y, z, rz;
  bool up, down;  // buttons 2 and 3
  Fault fault;
  // Expected.
  Asks asks;
  double forward, right, turn, height;
  std::int32_t shownZ;
  std::int32_t events[std::size(kEventIds)];
};

inline platform::JoyState stateOf(const Frame& f) {
  platform::JoyState s{};
  s.x = f.x;
  s.y = f.y;
  s.z = f.z;
  s.rz = f.rz;
  s.buttons[2] = f.up ? 0x80 : 0;
  s.buttons[3] = f.down ? 0x80 : 0;
  return s;
}

inline constexpr double kTwist = 100.0 / 4096;

namespace frames {
using enum Fault;
using enum Asks;
// clang-format off
inline constexpr Frame kScript[] = {
  // what                                     click             at  x      y      z   rz     up     down   fault      asks            fwd   right turn    height z   rudder aileron elevator throttle
  {"centred; a click nudged Forward",         kForwardUpArea,   1,  32768, 0,     0,  0,     false, false, none,      read,           0.25, 0,    0,      100,   0,  {0, 0, 4972, 5000}},
  {"full forward",                            kNoClick,         1,  32768, -8192, 0,  0,     false, false, none,      read,           2,    0,    0,      100,   0,  {0, 0, 6000, 5000}},
  {"twist right",                             kNoClick,         1,  32768, -8192, 0,  100,   false, false, none,      read,           2,    0,    kTwist, 100,   0,  {-65, 0, 6000, 5000}},
  {"Y slowly back; Z at 37",                  kNoClick,         1,  32768, -8172, 37, 100,   false, false, none,      read,           2,    0,    kTwist, 100,   37, {-83, 0, 6000, 5000}},
  {"a click took Forward; the stick creeps",  kForwardDownArea, 1,  32768, -8152, 37, 100,   false, false, none,      read,           1.75, 0,    kTwist, 100,   37, {-81, 0, 6000, 5000}},
  {"Y fast to half",                          kNoClick,         1,  32768, -4096, 37, 100,   false, false, none,      read,           1,    0,    kTwist, 100,   37, {-71, 0, 6000, 5000}},
  {"full left",                               kNoClick,         1,  0,     -4096, 37, 100,   false, false, none,      read,           1,    -2,   kTwist, 100,   37, {-60, 6000, -117, 5000}},
  {"X by 100 only",                           kNoClick,         1,  100,   -4096, 37, 100,   false, false, none,      read,           1,    -2,   kTwist, 100,   37, {-50, 6000, -4041, 5000}},
  {"height up",                               kNoClick,         1,  100,   -4096, 37, 100,   true,  false, none,      read,           1,    -2,   kTwist, 101,   37, {-42, 6000, -4859, 7658}},
  {"height up held",                          kNoClick,         1,  100,   -4096, 37, 100,   true,  false, none,      read,           1,    -2,   kTwist, 102,   37, {-36, 6000, -4382, 11052}},
  {"both buttons",                            kNoClick,         1,  100,   -4096, 37, 100,   true,  true,  none,      read,           1,    -2,   kTwist, 102,   37, {-31, 6000, -3472, 11686}},
  {"height down",                             kNoClick,         1,  100,   -4096, 37, 100,   false, true,  none,      read,           1,    -2,   kTwist, 101,   37, {-28, 6000, -2490, 8515}},
  {"input lost once",                         kNoClick,         1,  100,   0,     50, 100,   true,  false, inputLost, lostAndAcquire, 1,    -2,   kTwist, 101,   37, {-26, 6000, -1620, 6896}},
  {"read again after the loss",               kNoClick,         1,  100,   0,     50, 100,   true,  false, none,      read,           0,    -2,   kTwist, 102,   50, {-24, 6000, -6000, 8752}},
  {"poll fails",                              kNoClick,         1,  100,   0,     50, -8192, false, false, pollFails, pollOnly,       0,    -2,   kTwist, 102,   50, {-23, 6000, -6000, 9109}},
  {"read fails",                              kNoClick,         1,  100,   0,     50, -8192, false, false, readFails, read,           0,    -2,   kTwist, 102,   50, {-23, 6000, -6000, 8844}},
  {"full twist left",                         kNoClick,         1,  100,   0,     50, -8192, false, false, none,      read,           0,    -2,   -2,     102,   50, {5352, 6000, -6000, 8376}},
  {"unplugged: lost, acquiring fails",        kNoClick,         0,  32768, 0,     80, -8192, true,  false, none,      lostAndAcquire, 0,    -2,   -2,     102,   50, {6000, 5443, -6000, 7895}},
  {"plugged in again: not acquired",          kNoClick,         1,  32768, 0,     80, -8192, true,  false, none,      pollOnly,       0,    -2,   -2,     102,   50, {6000, 4512, -6000, 7477}},
};
// clang-format on
}  // namespace frames
using frames::kScript;

}  // namespace joystick_script
