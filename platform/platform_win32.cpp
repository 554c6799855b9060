// Win32 platform calls of the modules: the real API.

#include <windows.h>

#include "platform/platform.h"

namespace platform {

void* findHostWindow(const char* windowClass) {
  return reinterpret_cast<void*>(FindWindowA(windowClass, nullptr));
}

void* loadLibrary(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  return reinterpret_cast<void*>(LoadLibraryA(name));
}

void freeLibrary(void* library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace platform
