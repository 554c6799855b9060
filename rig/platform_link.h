// What the rig tells the platform layer the modules call into: the host main
// window they look for, and the scripted joystick they read. One small file,
// so the rig builds also where that layer is absent.
#pragma once

#include <memory>

#include "rig/panel_options.h"

namespace rig::platform_side {
class ScriptedJoystick;
}

namespace rig::detail {

// Held by every live panel; the window announcement and the scripted joystick
// are shared by the panels alive at one time and go with the last of them.
class PlatformLink {
 public:
  static std::shared_ptr<PlatformLink> acquire();
  ~PlatformLink();
  PlatformLink(const PlatformLink&) = delete;
  PlatformLink& operator=(const PlatformLink&) = delete;

  void setJoystick(const JoystickState& state);
  platform_side::ScriptedJoystick* joystick();

 private:
  PlatformLink();
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rig::detail
