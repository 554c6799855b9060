// The hover unit's sources linked into the test, driven as the host drives
// the module: through Linkage's gauge header and its callback, with the
// import slot pointed at a recording services table and a scripted joystick
// in place (detached unless a test attaches it). Where the module's own
// entry points cannot reach a value, the test reads or writes the state
// directly: engage() stands for the three clicks of the switches (ON/OFF,
// guard, HVR) and the Set/Act/Err/Der/Int values for what the display shows.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "kestrel/state.h"
#include "rig/platform_side/scripted_joystick.h"
#include "tests/support/recording_services.h"

namespace gauge_test {
inline void PrintTo(const KeyEventRecord& e, std::ostream* os) {
  *os << "{" << e.id << ", " << e.value << "}";
}
}  // namespace gauge_test

namespace rig::platform_side {
inline void PrintTo(JoyOp op, std::ostream* os) { *os << joyOpName(op); }
}  // namespace rig::platform_side

namespace hover_test {

using gauge_test::KeyEventRecord;
using Events = std::vector<KeyEventRecord>;

inline constexpr std::uint32_t kElevator = 65762;
inline constexpr std::uint32_t kAileron = 65763;
inline constexpr std::uint32_t kRudder = 65764;
inline constexpr std::uint32_t kThrottle = 65820;

inline constexpr double kFrame = 1.0 / 18;

class HoverUnit : public ::testing::Test {
 protected:
  HoverUnit() {
    kestrel::clearModuleState();
    ImportTable.services.services = host.table();
  }
  ~HoverUnit() override {
    kestrel::clearModuleState();
    gauge().parameters = nullptr;
    ImportTable.services.services = nullptr;
  }

  static gauge::GaugeHeader& gauge() { return *Linkage.gauges[0]; }
  void call(std::int32_t service, std::uintptr_t extra = 0) {
    gauge().callback(&gauge(), service, extra);
  }
  void install(const char* parameters = nullptr) {
    gauge().parameters = parameters;
    call(gauge::kServiceInstall, kInstance);
  }
  void connect() { call(gauge::kServiceConnect); }
  // Connect, then install: the gains of the text stand (a connect after
  // install would put the base values back).
  void start(const char* parameters = nullptr) {
    connect();
    install(parameters);
  }
  void frame() { call(gauge::kServicePreUpdate); }
  // The host's time moves on by dt, then one frame.
  void step(double dt = kFrame) {
    time += dt;
    host.set(604, time);
    frame();
  }
  void steps(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) step(dt);
  }
  void engage() {
    kestrel::systemOn = 1;
    kestrel::guardOpen = 1;
    kestrel::hoverEngaged = 1;
    host.set(755, 100);
  }

  static constexpr std::uintptr_t kInstance = 0x4000;

  gauge_test::RecordingServices host;
  rig::platform_side::ScriptedJoystick stick;
  double time = 0;
};

// Every double of the controller state, for "nothing changed" checks.
inline std::vector<double> controllerValues() {
  using namespace kestrel;
  return {SetForward, SetRight, SetTurn, SetUp, ActForward, ActRight, ActTurn, ActUp,
          ErrForward, ErrRight, ErrTurn, ErrUp, DerForward, DerRight, DerTurn, DerUp,
          IntForward, IntRight, IntTurn, IntUp, KprTurn, TvTurn, TnTurn, KprRight,
          TvRight, TnRight, KprForward, TvForward, TnForward, KprUp, TvUp, TnUp,
          hoverHeight};
}

inline std::vector<std::int32_t> unitFlags() {
  using namespace kestrel;
  return {systemOn, hoverEngaged, guardOpen, lastJoyX, lastJoyY, lastJoyRz, joyZ};
}

}  // namespace hover_test
