// Loads a built gauge module as the panel host does: by path, through its two
// exports only (Linux: dlopen RTLD_NOW | RTLD_LOCAL; Win32: LoadLibraryA).
//
//   gauge_test::LoadedModule kestrel(gauge_test::modulePath("kestrel"));
//   kestrel.connect(host.table());             // ImportTable's slot
//   gauge::GaugeHeader* hover = kestrel.gauge("hover");
//   hover->callback(hover, gauge::kServiceInstall, instance);
//
// Each LoadedModule is a fresh load: the module's state is as at load time
// (modules hold no unique symbols that would keep them mapped after unload).
// Errors throw std::runtime_error with the loader's message.
#pragma once

#include <string>
#include <string_view>

#include "host/gauge.h"

namespace gauge_test {

// <the build's module folder>/<name>.so, or .gau on Win32.
std::string modulePath(std::string_view name);

class LoadedModule {
 public:
  explicit LoadedModule(const std::string& path);
  ~LoadedModule();  // unloads
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  gauge::ModuleHeader& linkage() const { return *linkage_; }
  gauge::ImportTableRecord& importTable() const { return *importTable_; }
  void* handle() const { return handle_; }  // what the host gives as instance at install

  // Points the import table's services entry at `services`.
  void connect(gauge::PanelServices* services) const;
  // The gauge header of that name in Linkage's list, or null.
  gauge::GaugeHeader* gauge(std::string_view name) const;
  // Any other symbol the module exports (null if none): for checking that
  // there are none.
  void* symbol(const char* name) const;

 private:
  void unload();
  void* handle_ = nullptr;
  gauge::ModuleHeader* linkage_ = nullptr;
  gauge::ImportTableRecord* importTable_ = nullptr;
};

}  // namespace gauge_test
