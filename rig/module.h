// One loaded gauge module, reached only through its two exports.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <vector>
#include <string>
#include <string_view>
#include <utility>

#include "host/gauge.h"
#include "rig/bitmap.h"
#include "rig/error.h"
#include "rig/resources.h"

namespace rig::detail {

#if defined(_WIN32)
inline constexpr const char* kModuleExtension = ".gau";
#else
inline constexpr const char* kModuleExtension = ".so";
#endif

// `parts` of a relative name ('/' or '\' between them; see pathParts)
// from `base`, each matched in any letter case; a regular file or nothing.
std::optional<std::filesystem::path> matchCaseless(const std::filesystem::path& base,
                                                   const std::vector<std::string>& parts);
// The same, whatever the entry found is (a folder, a device).
std::optional<std::filesystem::path> matchCaselessEntry(const std::filesystem::path& base,
                                                        const std::vector<std::string>& parts);
std::vector<std::string> pathParts(std::string_view name);

class Module {
 public:
  // Loads `file` (found by findModule), checks it and points its import
  // slot at `services`. Nothing of the module has run yet.
  static std::unique_ptr<Module> load(const std::filesystem::path& file, const std::string& name,
                                      gauge::PanelServices* services);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const std::string& name() const { return name_; }
  const std::filesystem::path& file() const { return file_; }
  std::string label() const { return file_.filename().string(); }
  gauge::ModuleHeader* linkage() const { return linkage_; }
  void* handle() const { return handle_; }

  // The gauge of that name, its header version checked.
  gauge::GaugeHeader* gauge(std::string_view name) const;
  // A bitmap by resource id, language chosen by `preference`; cached.
  const Bitmap& bitmap(int id, std::uint16_t preference);
  // Whether a bitmap looked up so far comes in `language` or another variant
  // of its primary language (the lookup's first two choices).
  bool offersLanguage(std::uint16_t language) const;

  // The module's writable memory as it stood right after loading, kept so
  // that a later panel can have the module as if loaded afresh without
  // loading it again (its globals are the unit's state). Linux only: false
  // where the image cannot be kept, and the module must be loaded anew.
  bool keepImage();
  // Puts the kept image back and forgets the bitmaps looked up since (their
  // decoded pictures stay): the module is as load() left it.
  void restoreImage();
  bool keepsImage() const { return imageKept_; }

  bool initialised = false;  // Linkage.init has run
  int users = 0;             // gauge instances set up on it

 private:
  Module() = default;
  std::string name_;
  std::filesystem::path file_;
  void* handle_ = nullptr;
  gauge::ModuleHeader* linkage_ = nullptr;
  std::unique_ptr<ResourceTable> resources_;
  std::map<std::pair<int, int>, std::unique_ptr<Bitmap>> bitmaps_;
  std::set<std::uint16_t> languages_;  // of the bitmaps looked up
  std::map<int, std::vector<std::uint16_t>> bitmapLanguages_;  // by id, for a lookup the cache answers
  struct Span {
    std::uint8_t* at;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Span> image_;  // keepImage's copy
  bool imageKept_ = false;
};

}  // namespace rig::detail

namespace rig {

// Where a gauge line's module is, looked up as the simulator does: the
// panel's folder, then the modules folder, the file name matched without
// regard to letter case. A name with folder parts ('/' or '\') is relative
// to the panel's folder only; an absolute path or a drive letter is refused.
struct ModuleLookup {
  std::filesystem::path file;               // empty: not found
  std::vector<std::filesystem::path> tried;  // where it was looked for, in order
  std::string error;                        // why not, when `file` is empty
};
ModuleLookup findModule(const std::filesystem::path& panelFolder, const std::filesystem::path& moduleDir,
                        std::string_view name);

}  // namespace rig
