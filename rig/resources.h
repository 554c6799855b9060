// Bitmap resources of a loaded module. Win32: the module's own resources.
// Linux: the compiled resource file (.res) that the module carries in its
// ELF section .gauge_resources.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace rig {

inline constexpr std::uint16_t kResourceBitmap = 2;  // RT_BITMAP
inline constexpr std::uint16_t kLanguageEnglishUs = 1033;

class ResourceTable {
 public:
  virtual ~ResourceTable() = default;
  // Languages present for one resource, in the order the table holds them.
  virtual std::vector<std::uint16_t> languages(std::uint16_t type, std::uint16_t id) const = 0;
  // The resource's bytes in that language; empty when absent.
  virtual std::span<const std::uint8_t> data(std::uint16_t type, std::uint16_t id,
                                             std::uint16_t language) const = 0;
};

// Picks a language among the variants present, as the rig's lookup does:
// the preference itself, then a variant of the same primary language, then
// language neutral (0), then English (United States), then the lowest id.
// A preference of 0 starts at language neutral. None when `available` is empty.
std::optional<std::uint16_t> chooseLanguage(std::span<const std::uint16_t> available,
                                            std::uint16_t preference);

// One record of a .res file with numeric type and name (named ones are skipped).
struct ResRecord {
  std::uint16_t type;
  std::uint16_t id;
  std::uint16_t language;
  std::span<const std::uint8_t> data;
};
// Throws Error("<what>: <reason>") when the file is malformed.
std::vector<ResRecord> parseRes(std::span<const std::uint8_t> bytes, std::string_view what);

// A table over .res bytes (it keeps them).
std::unique_ptr<ResourceTable> makeResTable(std::vector<std::uint8_t> bytes, std::string_view what);

#if !defined(_WIN32)
// Checks that an ELF shared object is whole and of this machine before it is
// handed to the loader; returns the bytes of the named section (none: absent).
// Throws Error("<file>: <reason>").
std::optional<std::vector<std::uint8_t>> checkElfModule(const std::filesystem::path& file,
                                                        std::string_view section);
#else
std::unique_ptr<ResourceTable> makeModuleResourceTable(void* module);
#endif

}  // namespace rig
