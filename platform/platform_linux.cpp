// Linux platform calls of the modules: the host window and the scripted
// joystick come from the host process's registry (registry.h), libraries
// from dlopen.

#include <dlfcn.h>

#include <climits>
#include <cstring>

#include "platform/platform.h"
#include "platform/registry.h"

namespace platform {

const HostRegistry* hostRegistry() {
  const auto* registry = static_cast<const HostRegistry*>(dlsym(RTLD_DEFAULT, kHostRegistrySymbol));
  if (registry == nullptr || registry->size != sizeof(HostRegistry)) return nullptr;
  return registry;
}

void* findHostWindow(const char* windowClass) {
  const HostRegistry* registry = hostRegistry();
  if (registry == nullptr || windowClass == nullptr) return nullptr;
  for (const HostWindowSlot& slot : registry->windows) {
    if (slot.className[0] != '\0' && std::strcmp(slot.className, windowClass) == 0) {
      return slot.handle;
    }
  }
  return nullptr;
}

namespace {

// Where this code was loaded from: the module that links it.
bool ownFolder(char* folder, std::size_t room) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&loadLibrary), &info) == 0 || info.dli_fname == nullptr) {
    return false;
  }
  const char* slash = std::strrchr(info.dli_fname, '/');
  if (slash == nullptr) return false;
  const auto length = static_cast<std::size_t>(slash - info.dli_fname);
  if (length + 1 > room) return false;
  std::memcpy(folder, info.dli_fname, length);
  folder[length] = '\0';
  return true;
}

}  // namespace

// As LoadLibraryA does with ".dll": a name whose last part has no dot gets
// ".so". A name without a slash is looked for first in the folder of the
// module that calls (where a gauge's companion modules sit), then as dlopen
// looks for it (LD_LIBRARY_PATH, the caller's run path, the system's cache and
// folders; not the working folder). A name with a slash is opened as it is.
void* loadLibrary(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  const char* slash = std::strrchr(name, '/');
  const char* file = slash != nullptr ? slash + 1 : name;
  const char* extension = std::strchr(file, '.') != nullptr ? "" : ".so";

  char full[PATH_MAX];
  if (std::strlen(name) + std::strlen(extension) + 1 > sizeof full) return nullptr;
  std::strcpy(full, name);
  std::strcat(full, extension);

  constexpr int kFlags = RTLD_NOW | RTLD_LOCAL;
  if (slash == nullptr) {
    char path[PATH_MAX];
    if (ownFolder(path, sizeof path) && std::strlen(path) + 1 + std::strlen(full) + 1 <= sizeof path) {
      std::strcat(path, "/");
      std::strcat(path, full);
      if (void* library = dlopen(path, kFlags)) return library;
    }
  }
  return dlopen(full, kFlags);
}

void freeLibrary(void* library) {
  if (library != nullptr) dlclose(library);
}

}  // namespace platform
