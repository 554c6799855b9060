// The unit's own joystick: opening, acquiring, reading and closing it
// through DirectInput-shaped operations, and the mapping of its state onto
// the set-points and the hover height.

#include <cstdint>

#include "kestrel/state.h"

namespace kestrel {
namespace {

const platform::JoystickOps* substitute = nullptr;

constexpr std::uint32_t kCooperation = platform::kCoopNonExclusive | platform::kCoopBackground;
constexpr std::uint32_t kOffsetY = 4;
constexpr std::uint32_t kOffsetZ = 8;
constexpr std::uint32_t kOffsetRz = 20;
constexpr std::int32_t kStickRange = 8192;
constexpr std::int32_t kZRange = 100;

// A move of more than this since the last frame takes over the set-point.
constexpr std::int64_t kMoveYRz = 25;
constexpr std::int64_t kMoveX = 100;
constexpr double kTwoToMinus13 = 0.0001220703125;
constexpr double kTwoToMinus15 = 0.000030517578125;
constexpr std::int64_t kXSpan = 65536;

constexpr int kButtonHeightUp = 2;
constexpr int kButtonHeightDown = 3;

bool failed(platform::JoyResult result) { return result < 0; }

// Takes the first offered joystick that can be created.
bool takeDevice(const platform::DeviceId* device, void*) {
  void* joystick = nullptr;
  if (failed(joyOps->createDevice(joyInput, device, &joystick)) || joystick == nullptr) {
    return true;
  }
  joyDevice = joystick;
  void* second = nullptr;
  if (failed(joyOps->queryDevice2(joystick, &second))) second = nullptr;
  joyDevice2 = second;
  return false;
}

// The changes are formed in 64 bits: exact for any pair of 32-bit values,
// where 32-bit arithmetic would overflow on values far outside the set ranges.
std::int64_t moved(std::int32_t last, std::int32_t now) {
  const std::int64_t d = std::int64_t{now} - last;
  return d < 0 ? -d : d;
}

}  // namespace

void useJoystickOps(const platform::JoystickOps* ops) { substitute = ops; }

void joystickOpen(void* window) {
  // A second install (two instances of the gauge) would otherwise lose the
  // objects of the first.
  joystickClose();
  joyOps = substitute != nullptr ? substitute : &platform::joystickOps();

  void* input = nullptr;
  if (failed(joyOps->create(moduleInstance, platform::kInputVersion, &input))) return;
  joyInput = input;
  if (joyInput == nullptr) return;
  joyOps->enumJoysticks(joyInput, takeDevice, nullptr);
  if (joyDevice == nullptr) return;
  if (failed(joyOps->setDataFormat(joyDevice))) return;
  if (failed(joyOps->setCooperativeLevel(joyDevice, window, kCooperation))) return;
  if (failed(joyOps->setRange(joyDevice, kOffsetZ, 0, kZRange))) return;
  if (failed(joyOps->setRange(joyDevice, kOffsetY, -kStickRange, kStickRange))) return;
  if (failed(joyOps->setRange(joyDevice, kOffsetRz, -kStickRange, kStickRange))) return;
}

void joystickAcquire() {
  if (joyDevice != nullptr) joyOps->acquire(joyDevice);
}

namespace {
[[gnu::always_inline]] inline bool readState(platform::JoyState* state) {
  if (joyDevice == nullptr || joyDevice2 == nullptr) return false;
  if (failed(joyOps->poll(joyDevice2))) return false;
  const platform::JoyResult result = joyOps->getState(joyDevice, sizeof *state, state);
  if (result != platform::kJoyInputLost) return !failed(result);
  // Acquired again for the next frame; this one brings nothing.
  joyOps->acquire(joyDevice);
  return false;
}
}  // namespace

bool joystickRead(platform::JoyState* state) { return readState(state); }

void joystickClose() {
  if (joyDevice != nullptr) {
    joyOps->unacquire(joyDevice);
    joyOps->releaseDevice(joyDevice);
    joyDevice = nullptr;
  }
  if (joyDevice2 != nullptr) {
    joyOps->releaseDevice2(joyDevice2);
    joyDevice2 = nullptr;
  }
  if (joyInput != nullptr) {
    joyOps->releaseInput(joyInput);
    joyInput = nullptr;
  }
}

// A frame that brings no state changes nothing but the hover-height limits.
void joystickStep() {
  platform::JoyState state;
  const bool read = readState(&state);
  if (read) {
    if (moved(lastJoyRz, state.rz) > kMoveYRz) {
      SetTurn = static_cast<double>(2 * std::int64_t{state.rz}) * kTwoToMinus13;
    }
    if (moved(lastJoyY, state.y) > kMoveYRz) {
      SetForward = static_cast<double>(-2 * std::int64_t{state.y}) * kTwoToMinus13;
    }
    if (moved(lastJoyX, state.x) > kMoveX) {
      SetRight = static_cast<double>(2 * std::int64_t{state.x} - kXSpan) * kTwoToMinus15;
    }
    if (state.buttons[kButtonHeightUp] != 0) hoverHeight = hoverHeight + 1;
    if (state.buttons[kButtonHeightDown] != 0) hoverHeight = hoverHeight - 1;
  }
  limitHoverHeight();
  if (read) {
    lastJoyRz = state.rz;
    lastJoyY = state.y;
    lastJoyX = state.x;
    joyZ = state.z;
  }
}

}  // namespace kestrel
