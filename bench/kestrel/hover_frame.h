// One hover unit as the benchmarks drive it: kestrel.so loaded by path, a
// recording services table, a scripted joystick attached and moving, the
// helicopter drifting; engaged through the ON/OFF, guard and HVR areas.
#pragma once

#include <cstdint>

#include "rig/platform_side/scripted_joystick.h"
#include "tests/support/module_loader.h"
#include "tests/support/recording_services.h"

namespace hover_bench {

class HoverFrame {
 public:
  explicit HoverFrame(bool engaged);
  ~HoverFrame();
  // One frame at service code 6, the time moved on by 1/18 s. Clears the
  // host's record now and then so that it never grows.
  void frame();
  std::size_t keyEvents() const { return sent_; }

 private:
  void click(int area);

  gauge_test::RecordingServices host_;
  rig::platform_side::ScriptedJoystick stick_;
  gauge_test::LoadedModule module_;
  gauge::GaugeHeader* hover_ = nullptr;
  platform::JoyState state_{};
  double time_ = 0;
  std::uint32_t count_ = 0;
  std::size_t sent_ = 0;
};

}  // namespace hover_bench
