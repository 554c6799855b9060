// The one record through which a Linux module reaches its host process: the
// host executable defines it (host_side.cpp, exported from the executable),
// the module finds it by name with dlsym(RTLD_DEFAULT) and reads it. Both
// sides are built from this header in the same build.
#pragma once

#include <cstdint>

#include "platform/joystick.h"

namespace platform {

inline constexpr const char* kHostRegistrySymbol = "gaugeHostRegistry";

struct HostWindowSlot {
  char className[64];  // empty: free
  void* handle;
};

struct HostRegistry {
  std::uint32_t size;  // sizeof(HostRegistry): a host built otherwise is ignored
  HostWindowSlot windows[8];
  const JoystickOps* joystick;  // the scripted source's operations, or null
};

// Null when the host process defines no registry.
const HostRegistry* hostRegistry();

}  // namespace platform
