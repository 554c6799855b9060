// kestrel.so loaded by path as the panel host loads it, with a recording
// services table in its import slot and a scripted joystick registered
// (detached unless a test attaches it). A fresh load for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "rig/platform_side/scripted_joystick.h"
#include "tests/support/module_loader.h"
#include "tests/support/recording_services.h"

namespace gauge_test {
inline void PrintTo(const KeyEventRecord& e, std::ostream* os) {
  *os << "{" << e.id << ", " << e.value << "}";
}
}  // namespace gauge_test

namespace rig::platform_side {
inline void PrintTo(JoyOp op, std::ostream* os) { *os << joyOpName(op); }
}  // namespace rig::platform_side

namespace kestrel_module_test {

using Events = std::vector<gauge_test::KeyEventRecord>;

inline constexpr std::uint32_t kElevator = 65762;
inline constexpr std::uint32_t kAileron = 65763;
inline constexpr std::uint32_t kRudder = 65764;
inline constexpr std::uint32_t kThrottle = 65820;

// Places in the gauge's mouse-area table (0 is the parent area).
inline constexpr int kGuardArea = 11;
inline constexpr int kHvrArea = 12;
inline constexpr int kOnOffArea = 13;

class LoadedKestrel : public ::testing::Test {
 protected:
  LoadedKestrel() : module(gauge_test::modulePath("kestrel")) {
    module.connect(host.table());
    hover = module.gauge("hover");
    if (hover == nullptr) throw std::runtime_error("kestrel has no gauge \"hover\"");
  }

  void call(std::int32_t service, std::uintptr_t extra = 0) { hover->callback(hover, service, extra); }
  void install(const char* parameters = nullptr) {
    hover->parameters = parameters;
    call(gauge::kServiceInstall, instance());
  }
  void kill() { call(gauge::kServiceKill); }
  void start(const char* parameters = nullptr) {
    install(parameters);
    call(gauge::kServiceConnect);
  }
  void step(double dt = 1.0 / 18) {
    time += dt;
    host.set(604, time);
    call(gauge::kServicePreUpdate);
  }
  std::uintptr_t instance() const { return reinterpret_cast<std::uintptr_t>(module.handle()); }

  // A click on an area of the gauge's table, as the host makes it.
  void click(int area) {
    const gauge::MouseArea& a = hover->mouseAreas[area];
    ASSERT_EQ(a.type, gauge::kMouseChild) << area;
    ASSERT_NE(a.handler, nullptr) << area;
    gauge::MouseClick record{{a.box.x + a.box.width / 2, a.box.y + a.box.height / 2}, hover, &a};
    EXPECT_EQ(a.handler(&record, a.flags), 0);
  }
  // ON/OFF, guard, HVR: three clicks from a reset unit, standing still.
  void engageByClicks() {
    host.set(755, 100);
    click(kOnOffArea);
    click(kGuardArea);
    click(kHvrArea);
  }

  gauge_test::RecordingServices host;
  rig::platform_side::ScriptedJoystick stick;
  gauge_test::LoadedModule module;
  gauge::GaugeHeader* hover = nullptr;
  double time = 0;
};

}  // namespace kestrel_module_test
