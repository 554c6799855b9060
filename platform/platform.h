// The few platform calls the gauge modules make; one implementation per
// platform (Win32: the real API; Linux: our own equivalents).
#pragma once

#include <cstdint>

namespace platform {

// Top-level window of the given class, or null. Win32: FindWindowA. Linux: the
// window the panel host announced (rig/platform_side/host_registry.h).
void* findHostWindow(const char* windowClass);

// A library by module name, with the platform's default extension and search
// order; null when it cannot be loaded. Freeing null does nothing.
void* loadLibrary(const char* name);
void freeLibrary(void* library);

}  // namespace platform
