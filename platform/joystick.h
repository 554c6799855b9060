// DirectInput-shaped joystick operations. The open/acquire/read/close sequence
// is written once against these; each platform supplies a provider.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The standard 80-byte joystick state (absolute axes).
struct JoyState {
  std::int32_t x, y, z;
  std::int32_t rx, ry, rz;
  std::int32_t sliders[2];
  std::uint32_t pov[4];
  std::uint8_t buttons[32];
};
static_assert(sizeof(JoyState) == 80);
static_assert(offsetof(JoyState, z) == 8);
static_assert(offsetof(JoyState, rz) == 20);
static_assert(offsetof(JoyState, buttons) == 48);

// Instance identifier of an enumerated device.
struct DeviceId {
  std::uint8_t bytes[16];
};

using JoyResult = std::int32_t;  // 0 success, negative failure, as DirectInput
inline constexpr JoyResult kJoyOk = 0;
inline constexpr JoyResult kJoyFail = static_cast<JoyResult>(0x80004005u);
inline constexpr JoyResult kJoyInputLost = static_cast<JoyResult>(0x8007001Eu);

inline constexpr std::uint32_t kInputVersion = 0x0500;
inline constexpr std::uint32_t kCoopNonExclusive = 0x02;
inline constexpr std::uint32_t kCoopBackground = 0x08;

// Returns true to go on enumerating.
using DeviceOffer = bool (*)(const DeviceId* device, void* context);

struct JoystickOps {
  JoyResult (*create)(void* instance, std::uint32_t version, void** input);
  JoyResult (*enumJoysticks)(void* input, DeviceOffer offer, void* context);
  JoyResult (*createDevice)(void* input, const DeviceId* device, void** joystick);
  JoyResult (*queryDevice2)(void* joystick, void** joystick2);
  JoyResult (*setDataFormat)(void* joystick);
  JoyResult (*setCooperativeLevel)(void* joystick, void* window, std::uint32_t flags);
  JoyResult (*setRange)(void* joystick, std::uint32_t axisOffset, std::int32_t minimum,
                        std::int32_t maximum);
  JoyResult (*acquire)(void* joystick);
  JoyResult (*unacquire)(void* joystick);
  void (*releaseDevice)(void* joystick);
  void (*releaseDevice2)(void* joystick2);
  void (*releaseInput)(void* input);
  JoyResult (*poll)(void* joystick2);
  JoyResult (*getState)(void* joystick, std::uint32_t size, void* buffer);
};

// This platform's provider.
const JoystickOps& joystickOps();

}  // namespace platform
