// The scripted joystick the rig offers its modules: while one exists,
// joystickOps() in every Linux module answers its operations instead of the
// evdev provider (through the registry, host_registry.h). It hands out the
// state the rig sets, can be told to answer any single operation with a
// failure, and records every call.
//
// It builds on Win32 too, without the registry: a Win32 test hands its
// operations to kestrel directly (kestrel::useJoystickOps).
//
// Nothing here allocates after construction, so a test can count allocations
// per frame with a scripted joystick in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/joystick.h"

namespace rig::platform_side {

// Each operation of platform::JoystickOps, in table order.
enum class JoyOp : std::uint8_t {
  create,
  enumJoysticks,
  createDevice,
  queryDevice2,
  setDataFormat,
  setCooperativeLevel,
  setRange,
  acquire,
  unacquire,
  releaseDevice,
  releaseDevice2,
  releaseInput,
  poll,
  getState,
};
inline constexpr std::size_t kJoyOpCount = static_cast<std::size_t>(JoyOp::getState) + 1;
const char* joyOpName(JoyOp op);

// One call as the module made it, with what it was answered.
struct JoyCall {
  JoyOp op;
  platform::JoyResult result;  // 0 for the release calls
  // create: version; createDevice: device index; setCooperativeLevel: flags;
  // setRange: axis offset; getState: size. Else 0.
  std::uint32_t arg;
  std::int32_t minimum;  // setRange
  std::int32_t maximum;  // setRange
  void* pointer;         // create: instance; setCooperativeLevel: window
};

// DirectInput answers these beyond kJoyFail and kJoyInputLost.
inline constexpr platform::JoyResult kJoyNotAcquired = static_cast<platform::JoyResult>(0x8007000Cu);
inline constexpr platform::JoyResult kJoyInvalidParam = static_cast<platform::JoyResult>(0x80070057u);

// A scripted source of joystick states. Constructing one registers it (one at
// a time: a second one while the first lives aborts); destroying it
// withdraws it. Handles it gave out die with it: calls on them are then
// answered kJoyInvalidParam by the next source, or ignored.
//
// Behaviour, as DirectInput's: enumeration offers `attached` devices, each
// can be created (a device stays open until released); the second interface
// needs a live device; acquiring needs the data format; poll and getState need
// an acquired device (else kJoyNotAcquired); a detached open device answers
// getState with kJoyInputLost and drops its acquisition, and cannot be
// acquired until attached again. A successful getState copies the state last
// set, as it stands (no range scaling: give it in the ranges the module set).
class ScriptedJoystick {
 public:
  ScriptedJoystick();
  ~ScriptedJoystick();
  ScriptedJoystick(const ScriptedJoystick&) = delete;
  ScriptedJoystick& operator=(const ScriptedJoystick&) = delete;

  static constexpr int kMaxDevices = 4;
  void attach(int devices = 1);  // how many joysticks are attached (0 to kMaxDevices)
  void detach() { attach(0); }
  int attached() const { return attached_; }

  void setState(const platform::JoyState& state) { state_ = state; }
  const platform::JoyState& state() const { return state_; }

  // The next `after` calls of `op` are served normally, then `times` calls
  // (every later call when negative) answer `result` and do nothing else.
  // A success code (0 or positive) answers success without doing the work.
  void answer(JoyOp op, platform::JoyResult result = platform::kJoyFail, int times = -1,
              int after = 0);
  void clearAnswers();

  // The calls made since construction or clearCalls(), the first kMaxCalls of
  // them; the counts count also those beyond.
  static constexpr std::size_t kMaxCalls = 512;
  std::span<const JoyCall> calls() const { return {calls_.data(), stored_}; }
  std::size_t callCount() const { return total_; }
  std::size_t callCount(JoyOp op) const { return perOp_[static_cast<std::size_t>(op)]; }
  void clearCalls();

  // What the module holds now: created and not released. The queries about
  // a device look at the first one still referenced.
  bool inputOpen() const { return input_; }
  int devicesOpen() const;
  bool secondOpen() const;
  bool acquired() const;
  void* window() const;                  // as given to setCooperativeLevel
  std::uint32_t cooperativeFlags() const;
  struct Range {
    std::int32_t minimum = 0;
    std::int32_t maximum = 65535;
  };
  Range range(std::uint32_t axisOffset) const;  // offset 0 to 28; unset: 0 to 65535

  // The operations served by whichever source is registered (Linux modules
  // reach them through the registry; Win32 tests hand them over directly).
  static const platform::JoystickOps& ops();

 private:
  friend struct ScriptedOps;
  struct Answer {
    platform::JoyResult result = 0;
    int after = 0;
    int times = 0;  // 0: none scripted
  };
  bool scripted(JoyOp op, platform::JoyResult* result);
  void record(const JoyCall& call);

  std::uint32_t serial_;
  int attached_ = 0;
  platform::JoyState state_{};
  std::array<Answer, kJoyOpCount> answers_{};
  std::array<JoyCall, kMaxCalls> calls_{};
  std::size_t stored_ = 0;
  std::size_t total_ = 0;
  std::array<std::size_t, kJoyOpCount> perOp_{};

  struct Device {
    bool device = false;     // its device handle is out
    bool second = false;     // its second interface is out
    bool formatSet = false;
    bool acquired = false;
    void* window = nullptr;
    std::uint32_t flags = 0;
    std::array<Range, 8> ranges{};
  };
  const Device* firstOpen() const;

  bool input_ = false;
  std::array<Device, kMaxDevices> devices_{};
};

}  // namespace rig::platform_side
