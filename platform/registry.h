// The one record through which a Linux module reaches its host process: the
// executable defines it (rig/platform_side/host_registry.cpp, exported), the
// module's platform calls find it by name with dlsym(RTLD_DEFAULT) and read
// it. Both sides are built from this header in the same build.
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
