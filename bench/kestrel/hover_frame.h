// One hover unit as the benchmarks drive it: kestrel.so loaded by path, a
// joystick attached and moving, the helicopter drifting; engaged through the
// ON/OFF, guard and HVR areas. Two hosts serve it:
//   - recording: the tests' services table (a hash map of variables, every
//     call recorded) and the scripted joystick, which records its calls too;
//   - lean: variables in a flat array by id, key events only counted, a
//     joystick that hands out its state: what a host must do at the least,
//     so that the frame measures the module.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "rig/platform_side/scripted_joystick.h"
#include "tests/support/module_loader.h"
#include "tests/support/recording_services.h"

namespace hover_bench {

enum class Host { recording, lean };

// The lean services table and joystick. One lives at a time.
class LeanHost {
 public:
  LeanHost();
  ~LeanHost();
  LeanHost(const LeanHost&) = delete;
  LeanHost& operator=(const LeanHost&) = delete;

  gauge::PanelServices* table() { return &table_; }
  void set(std::int32_t id, double value) { values_[static_cast<std::size_t>(id)] = value; }
  void setState(const platform::JoyState& state) { state_ = state; }
  std::uint64_t keyEvents() const { return events_; }

  static constexpr std::size_t kIds = 1024;  // ids 0 to 1023; beyond read 0

 private:
  friend struct LeanCalls;
  gauge::PanelServices table_{};
  std::array<double, kIds> values_{};
  platform::JoyState state_{};
  std::uint64_t events_ = 0;
  std::uint32_t lastValue_ = 0;
};

class HoverFrame {
 public:
  explicit HoverFrame(bool engaged, Host host = Host::recording);
  ~HoverFrame();
  // One frame at service code 6, the time moved on by 1/18 s. The recording
  // host's record is cleared now and then so that it never grows.
  void frame();
  std::size_t keyEvents() const;

 private:
  void click(int area);
  void set(std::int32_t id, double value);

  Host host_;
  std::optional<gauge_test::RecordingServices> recording_;
  std::optional<rig::platform_side::ScriptedJoystick> stick_;
  std::optional<LeanHost> lean_;
  gauge_test::LoadedModule module_;
  gauge::GaugeHeader* hover_ = nullptr;
  platform::JoyState state_{};
  double time_ = 0;
  std::uint32_t count_ = 0;
  std::size_t sent_ = 0;
};

}  // namespace hover_bench
