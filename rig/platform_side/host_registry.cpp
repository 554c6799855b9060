/*
 * Keeps a process-wide table of window class names and their handles, filled by one function that
 * adds, replaces or withdraws an entry by name. On Windows there is no table and the function
 * refuses.
 */
#include "rig/platform_side/host_registry.h"

#include <cstring>

#if !defined(_WIN32)
// Exported from the executable (see CMakeLists.txt).
platform::HostRegistry gaugeHostRegistry = {sizeof(platform::HostRegistry), {}, nullptr};
#endif

namespace rig::platform_side {

bool announceHostWindow(const char* className, void* handle) {
#if defined(_WIN32)
  (void)className;
  (void)handle;
  return false;
#else
  using platform::HostWindowSlot;
  if (className == nullptr) return false;
  const std::size_t length = std::strlen(className);
  if (length == 0 || length >= sizeof(HostWindowSlot::className)) return false;
  HostWindowSlot* free = nullptr;
  for (HostWindowSlot& slot : gaugeHostRegistry.windows) {
    if (std::strcmp(slot.className, className) == 0) {
      if (handle == nullptr) {
        slot = HostWindowSlot{};
      } else {
        slot.handle = handle;
      }
      return true;
    }
    // The scan does not stop at a free slot, because a later one may already hold this class and
    // must be updated rather than duplicated.
    if (free == nullptr && slot.className[0] == '\0') free = &slot;
  }
  if (handle == nullptr) return true;
  if (free == nullptr) return false;
  std::memcpy(free->className, className, length + 1);
  free->handle = handle;
  return true;
#endif
}

}  // namespace rig::platform_side
