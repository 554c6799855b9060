// The rig's side of the registry a Linux module's platform calls read
// (platform/registry.h): the record itself, exported from the executable, and
// the host main window announced in it, which findHostWindow(className) in a
// module answers as FindWindowA would.
//
// Modules export nothing for this. The executable links rig_platform_side,
// which defines the record and exports it; the module side finds it with
// dlsym(RTLD_DEFAULT). Modules must be loaded RTLD_LOCAL, and the executable
// must not export symbols named like a module's (no -rdynamic on an
// executable that also links a module's sources).
#pragma once

#include "platform/registry.h"

#if !defined(_WIN32)
// Constant-initialised, so a module may look at it before any constructor of
// the executable has run.
extern "C" __attribute__((visibility("default"))) platform::HostRegistry gaugeHostRegistry;
#endif

namespace rig::platform_side {

// Announces the host main window under `className` (at most 63 characters).
// A null handle withdraws the class. False when the class name is too long or
// every slot (8) is taken. Linux only.
bool announceHostWindow(const char* className, void* handle);

}  // namespace rig::platform_side
