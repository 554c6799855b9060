// Loads libraries as a gauge module does, for the tests of the search order.
#include "platform/platform.h"

extern "C" __attribute__((visibility("default"))) void* probeLoad(const char* name) {
  return platform::loadLibrary(name);
}
extern "C" __attribute__((visibility("default"))) void probeFree(void* library) {
  platform::freeLibrary(library);
}
