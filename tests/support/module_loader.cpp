/*
 * Opens a gauge module with the platform's loader, looks up its two exported records and keeps
 * pointers to them for the other methods. Those pointers, and the gauge headers found through
 * them, lie in the module's own memory, so they are valid only until the destructor unloads it.
 */
#include "tests/support/module_loader.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace gauge_test {

std::string modulePath(std::string_view name) {
#if defined(_WIN32)
  return std::string(GAUGE_MODULE_DIR) + "/" + std::string(name) + ".gau";
#else
  return std::string(GAUGE_MODULE_DIR) + "/" + std::string(name) + ".so";
#endif
}

LoadedModule::LoadedModule(const std::string& path) {
#if defined(_WIN32)
  handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
  if (handle_ == nullptr) {
    throw std::runtime_error(path + ": LoadLibraryA failed, error " +
                             std::to_string(GetLastError()));
  }
#else
  // RTLD_NOW resolves functions at load, so a missing one fails here and not at its first call.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw std::runtime_error(dlerror());
#endif
  linkage_ = static_cast<gauge::ModuleHeader*>(symbol(gauge::kLinkageSymbol));
  importTable_ = static_cast<gauge::ImportTableRecord*>(symbol(gauge::kImportTableSymbol));
  if (linkage_ == nullptr || importTable_ == nullptr) {
    // A constructor that throws gets no destructor call, so the module has to be released by hand
    // first.
    unload();
    throw std::runtime_error(path + ": no Linkage or no ImportTable");
  }
}

LoadedModule::~LoadedModule() { unload(); }

void LoadedModule::unload() {
  if (handle_ == nullptr) return;
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
  handle_ = nullptr;
}

void* LoadedModule::symbol(const char* name) const {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  return dlsym(handle_, name);
#endif
}

void LoadedModule::connect(gauge::PanelServices* services) const {
  // An entry with another id is left as it is, without an error.
  if (importTable_->services.id == gauge::kServicesImportId) importTable_->services.services = services;
}

gauge::GaugeHeader* LoadedModule::gauge(std::string_view name) const {
  // The list ends at a null pointer; headers without a name are passed over.
  for (gauge::GaugeHeader* const* g = linkage_->gauges; g != nullptr && *g != nullptr; ++g) {
    if ((*g)->name != nullptr && name == (*g)->name) return *g;
  }
  return nullptr;
}

}  // namespace gauge_test
