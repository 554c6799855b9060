// The joystick provider on Linux: the host's scripted joystick when the host
// registered one, else evdev. Kept apart from platform_linux.cpp so that a
// module without a joystick does not pull in libevdev.

#include "platform/evdev.h"
#include "platform/joystick.h"
#include "platform/registry.h"

namespace platform {

const JoystickOps& joystickOps() {
  const HostRegistry* registry = hostRegistry();
  if (registry != nullptr && registry->joystick != nullptr) return *registry->joystick;
  return evdev::ops();
}

}  // namespace platform
