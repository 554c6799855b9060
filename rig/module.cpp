/*
 * Finds, loads and serves gauge modules. findModule() turns a panel's name for a module into a
 * file, looking in at most two folders and returning any failure as text. Module::load() opens
 * such a file, checks its exports and writes the panel services into its import table; from then
 * on gauge() and bitmap() answer from the module's own tables and throw when they cannot. Lookups
 * of bitmaps also gather the languages that offersLanguage() tests. On Linux keepImage() copies
 * the module's writable memory and restoreImage() writes it back, so the copy must be taken before
 * the module's state changes.
 */
#include "rig/module.h"
#include "rig/module_machine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "rig/error.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#endif

namespace rig::detail {
namespace {

// These limits bound the walks over tables in the module's memory, which otherwise stop only at a
// null pointer or an id of 0.
constexpr int kMaxGauges = 256;
constexpr int kMaxImports = 64;

// Negative ids print as their 32-bit pattern: -1 gives 0xFFFFFFFF.
std::string hex(std::int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
  return buf;
}

#if defined(_WIN32)
std::string lastErrorText() {
  // Read first, since later system calls can overwrite the code.
  DWORD code = GetLastError();
  char buf[256] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                           sizeof buf, nullptr);
  while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r' || buf[n - 1] == ' ' || buf[n - 1] == '.')) buf[--n] = 0;
  return "error " + std::to_string(code) + (n ? ": " + std::string(buf) : std::string());
}
#endif

void* findSymbol(void* handle, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
  return dlsym(handle, name);
#endif
}

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower() is undefined for negative values, which a plain char above 127 can
  // be.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The entry of `dir` called `part` in any letter case; the exact spelling
// wins where both are there.
std::optional<std::filesystem::path> entryIn(const std::filesystem::path& dir, const std::string& part) {
  std::error_code ec;
  std::filesystem::path exact = dir / part;
  if (std::filesystem::exists(exact, ec)) return exact;
  std::filesystem::directory_iterator it(dir, ec), end;
  if (ec) return std::nullopt;
  // With no exact spelling, the first match in directory order wins, and that order is unspecified
  // when several entries differ only in case.
  for (; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    std::string entry = it->path().filename().string();
    if (sameLetters(entry, part)) return it->path();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> matchCaseless(const std::filesystem::path& base,
                                                   const std::vector<std::string>& parts) {
  auto here = matchCaselessEntry(base, parts);
  std::error_code ec;
  // This follows symbolic links, so a link to a regular file passes, while a folder of the right
  // name counts as not found.
  if (!here || !std::filesystem::is_regular_file(*here, ec)) return std::nullopt;
  return here;
}

std::optional<std::filesystem::path> matchCaselessEntry(const std::filesystem::path& base,
                                                        const std::vector<std::string>& parts) {
  std::filesystem::path here = base;
  // Each part is settled before the next, with no way back: if both "Gauges" and "gauges" exist,
  // the exact one is taken even when only the other holds the file. An empty list gives `base`
  // itself.
  for (const auto& part : parts) {
    if (part == "..") {
      // Kept in the path as written, so the file system resolves it when the path is used.
      here /= "..";
      continue;
    }
    auto next = entryIn(here, part);
    if (!next) return std::nullopt;
    here = *next;
  }
  return here;
}

std::vector<std::string> pathParts(std::string_view name) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  // The last part sets `at` to one past the size, which ends the loop. "..\Common//hover" gives
  // "..", "Common" and "hover"; an empty name gives no parts.
  while (at <= name.size()) {
    std::size_t sep = name.find_first_of("/\\", at);
    if (sep == std::string_view::npos) sep = name.size();
    std::string part(name.substr(at, sep - at));
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    at = sep + 1;
  }
  return parts;
}

std::unique_ptr<Module> Module::load(const std::filesystem::path& file_, const std::string& name,
                                     gauge::PanelServices* services) {
  // The constructor is private, so make_unique cannot be used. As `m` owns the handle, a throw in
  // any later check unloads the library through the destructor.
  std::unique_ptr<Module> m(new Module);
  m->name_ = name;
  m->file_ = file_;
  const std::string file = m->file_.string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(m->file_, ec)) throw Error(file + ": no such module file");
#if defined(_WIN32)
  // Keeps Windows from showing a message box when the load fails. The mode belongs to the whole
  // process, so it is put back, but only after the error text is fetched.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  m->handle_ = LoadLibraryA(file.c_str());
  std::string why = m->handle_ ? std::string() : lastErrorText();
  SetErrorMode(oldMode);
  if (!m->handle_) {
    if (auto foreign = foreignProcessor(m->file_)) throw Error(file + ": " + *foreign);
    throw Error(file + ": not a loadable module (" + why + ")");
  }
  m->resources_ = makeModuleResourceTable(m->handle_);
#else
  // Done before dlopen() maps the file. With no such section, resources_ stays null and bitmap()
  // reports the lack when asked.
  auto section = checkElfModule(m->file_, ".gauge_resources");
  // RTLD_NOW makes a missing symbol fail here and not at some later call. RTLD_LOCAL keeps the
  // exports, which have the same names in each module, from being bound to one another.
  m->handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m->handle_) {
    const char* why = dlerror();
    throw Error(file + ": not a loadable module (" + (why ? why : "unknown reason") + ")");
  }
  if (section) m->resources_ = makeResTable(std::move(*section), file);
#endif
  m->linkage_ = static_cast<gauge::ModuleHeader*>(findSymbol(m->handle_, gauge::kLinkageSymbol));
  if (!m->linkage_) throw Error(file + ": no Linkage export, not a gauge module");
  auto* imports = static_cast<gauge::ImportEntry*>(findSymbol(m->handle_, gauge::kImportTableSymbol));
  if (!imports) throw Error(file + ": no ImportTable export, not a gauge module");
  if (m->linkage_->moduleId != gauge::kModuleId)
    throw Error(file + ": module id " + hex(m->linkage_->moduleId) + ", not 0x13");
  // The pointer is written into the module's own table, so an image kept afterwards holds it too.
  // The services must live as long as the module can call them, also after a restore.
  bool slotSet = false;
  for (int i = 0; i < kMaxImports && imports[i].id != 0; ++i) {
    if (imports[i].id == gauge::kServicesImportId) {
      imports[i].services = services;
      slotSet = true;
    }
  }
  if (!slotSet) throw Error(file + ": ImportTable has no entry 0x0F for the panel services");
  if (!m->linkage_->gauges) throw Error(file + ": Linkage lists no gauges");
  return m;
}

// On Windows the resource table was made from the library's handle, so it goes before the library
// does. The handle is null when load() threw before or while opening the file. Pointers into the
// module, such as those from gauge() and linkage(), end here.
Module::~Module() {
  bitmaps_.clear();
  resources_.reset();
  if (!handle_) return;
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
}

gauge::GaugeHeader* Module::gauge(std::string_view wanted) const {
  std::string names;
  // The names passed on the way are collected only for the error message. The match is exact in
  // letter case, and only the wanted gauge has its version checked, so an odd neighbour does no
  // harm.
  for (int i = 0; i < kMaxGauges && linkage_->gauges[i]; ++i) {
    gauge::GaugeHeader* g = linkage_->gauges[i];
    const char* n = g->name ? g->name : "";
    if (wanted == n) {
      if (g->version != gauge::kGaugeVersion610 && g->version != gauge::kGaugeVersion800)
        throw Error(file_.string() + ": gauge '" + n + "' has header version " + std::to_string(g->version) +
                    ", not 610 or 800");
      return g;
    }
    names += names.empty() ? "" : ", ";
    names += n;
  }
  throw Error(file_.string() + ": no gauge named '" + std::string(wanted) + "' (it has: " +
              (names.empty() ? "none" : names) + ")");
}

const Bitmap& Module::bitmap(int id, std::uint16_t preference) {
  // The key holds the preference and not the language chosen, so two preferences that lead to the
  // same language decode and store the bitmap twice.
  auto key = std::make_pair(id, static_cast<int>(preference));
  if (auto it = bitmaps_.find(key); it != bitmaps_.end()) {
    // As a first lookup would have: the languages count for this panel too.
    if (auto l = bitmapLanguages_.find(id); l != bitmapLanguages_.end()) languages_.insert(l->second.begin(), l->second.end());
    return *it->second;
  }
  const std::string file = file_.string();
  // The id is narrowed to 16 bits below; without this check 65537 would fetch bitmap 1.
  if (id <= 0 || id > 0xFFFF) throw Error(file + ": bitmap id " + std::to_string(id) + " is out of range");
  if (!resources_) throw Error(file + ": bitmap " + std::to_string(id) + " not found (the module carries no resources)");
  auto langs = resources_->languages(kResourceBitmap, static_cast<std::uint16_t>(id));
  // Recorded before a language is chosen. The list by id is kept as well because restoreImage()
  // empties languages_ but not the bitmap cache, and a cache hit must then add them again.
  languages_.insert(langs.begin(), langs.end());
  bitmapLanguages_[id] = langs;
  auto lang = chooseLanguage(langs, preference);
  if (!lang) throw Error(file + ": bitmap " + std::to_string(id) + " not found in the module's resources");
  auto bytes = resources_->data(kResourceBitmap, static_cast<std::uint16_t>(id), *lang);
  auto bmp = std::make_unique<Bitmap>(
      decodeDib(bytes, file + ": bitmap " + std::to_string(id) + " (language " + std::to_string(*lang) + ")"));
  // The bitmap lives on the heap under a unique_ptr, so the reference stays valid while the map
  // grows, until the module is destroyed.
  const Bitmap& ref = *bmp;
  bitmaps_.emplace(key, std::move(bmp));
  return ref;
}

#if defined(_WIN32)
bool Module::keepImage() { return false; }
void Module::restoreImage() {}
#else
namespace {

struct Found {
  std::uintptr_t base = 0;
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> writable;  // [from, to)
};

// The writable loaded segments of the object at `base`, less the part the
// loader made read-only after relocating (nothing there changes after load).
int writableSegments(dl_phdr_info* info, std::size_t, void* data) {
  auto* found = static_cast<Found*>(data);
  // Returning 0 makes dl_iterate_phdr() go on to the next object; the 1 at the end stops it and
  // tells keepImage() that the module was found.
  if (info->dlpi_addr != found->base) return 0;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  std::uintptr_t relroFrom = 0, relroTo = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_GNU_RELRO) {
      // Both ends are rounded down to a page, because protection works on whole pages. With pages
      // of 0x1000, a range from 0x3DB8 to 0x4010 becomes 0x3000 to 0x4000, and the page at 0x4000
      // still counts as writable.
      relroFrom = (info->dlpi_addr + ph.p_vaddr) & ~(page - 1);
      relroTo = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz) & ~(page - 1);
    }
  }
  // A second pass, since the read-only range must be known before any segment is cut.
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_W) || ph.p_memsz == 0) continue;
    // The size in memory and not in the file, so zero-initialised globals are included.
    std::uintptr_t from = info->dlpi_addr + ph.p_vaddr, to = from + ph.p_memsz;
    // Cuts the read-only range out, since writing there on restore would crash. A segment from
    // 0x3DB8 to 0x4100 with 0x3000 to 0x4000 read-only leaves 0x4000 to 0x4100; one that lies
    // wholly inside leaves nothing.
    if (relroTo > relroFrom && from < relroTo && to > relroFrom) {
      if (from < relroFrom) found->writable.push_back({from, relroFrom});
      from = std::max(from, relroTo);
    }
    if (to > from) found->writable.push_back({from, to});
  }
  return 1;
}

}  // namespace

// A module's writable image, byte for byte, padding and all: under the
// address sanitizer the globals lie between poisoned red zones that this
// copy must read and write, as the loader did, without a report.
namespace {
// A plain loop, because the sanitizer intercepts memcpy() and would check it even from here.
[[gnu::no_sanitize_address, gnu::noinline]] void copyImage(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}
}  // namespace

bool Module::keepImage() {
  link_map* map = nullptr;
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map) return false;
  Found found;
  // The load offset, the same value dl_iterate_phdr() reports as dlpi_addr, which is how the
  // callback knows the module.
  found.base = map->l_addr;
  if (dl_iterate_phdr(writableSegments, &found) == 0 || found.writable.empty()) return false;
  // A second call replaces the kept image with the present state; the failures above leave an
  // earlier one as it was.
  image_.clear();
  for (auto [from, to] : found.writable) {
    auto* at = reinterpret_cast<std::uint8_t*>(from);
    std::vector<std::uint8_t> bytes(to - from);
    copyImage(bytes.data(), at, bytes.size());
    image_.push_back({at, std::move(bytes)});
  }
  imageKept_ = true;
  return true;
}

void Module::restoreImage() {
  if (!imageKept_) throw Error(file_.string() + ": no image kept to restore");
  // The module is still mapped where the copy was taken, so the bytes go back to the same
  // addresses. Memory the module allocated on the heap is not part of the image and is neither
  // restored nor freed.
  for (const Span& s : image_) copyImage(s.at, s.bytes.data(), s.bytes.size());
  languages_.clear();
  // The restored globals predate any later initialisation, so the module's init has to run again,
  // and gauge instances set up before no longer count.
  initialised = false;
  users = 0;
}
#endif

bool Module::offersLanguage(std::uint16_t language) const {
  // The low 10 bits of a Windows language id are the primary language: 0x0409 and 0x0809, US and
  // UK English, both give 0x009.
  constexpr std::uint16_t kPrimary = 0x3FF;
  return std::any_of(languages_.begin(), languages_.end(),
                     [&](std::uint16_t l) { return (l & kPrimary) == (language & kPrimary); });
}

}  // namespace rig::detail

namespace rig {

ModuleLookup findModule(const std::filesystem::path& panelFolder, const std::filesystem::path& moduleDir,
                        std::string_view name) {
  ModuleLookup out;
  const std::string shown(name);
  if (name.empty()) {
    out.error = "no module name";
    return out;
  }
  // The name chooses a file: nothing from the root, no other drive, no
  // stream. Folder parts only from the panel's own folder.
  if (name.front() == '/' || name.front() == '\\') {
    out.error = "module name '" + shown + "' is an absolute path; name it from the panel's folder";
    return out;
  }
  if (name.find(':') != std::string_view::npos) {
    out.error = "module name '" + shown + "' names a drive; name it from the panel's folder";
    return out;
  }
  std::vector<std::string> parts = detail::pathParts(name);
  if (parts.empty() || parts.back() == "..") {
    out.error = "module name '" + shown + "' names a folder, not a module";
    return out;
  }
  // Added whatever the name ends in, so the panel names the module without it: on Linux "hover"
  // becomes "hover.so".
  parts.back() += detail::kModuleExtension;
  const bool hasFolders = parts.size() > 1;
  std::vector<std::filesystem::path> bases;
  if (!panelFolder.empty()) bases.push_back(panelFolder);
  // A name with folder parts never reaches the modules folder, and a modules folder equal to the
  // panel's is not searched twice.
  if (!hasFolders && !moduleDir.empty() && (bases.empty() || moduleDir != bases.front())) bases.push_back(moduleDir);
  if (bases.empty()) {
    out.error = hasFolders ? "module name '" + shown + "' has folder parts, but the panel has no folder to start from"
                           : "no module folder given (modules= in [Rig], or --modules)";
    return out;
  }
  for (const auto& base : bases) {
    std::filesystem::path written = base;
    for (const auto& part : parts) written /= part;
    // `tried` keeps the spelling the panel used for the messages, while `file` gets the spelling
    // found on disk.
    out.tried.push_back(written);
    if (auto found = detail::matchCaseless(base, parts)) {
      out.file = *found;
      return out;
    }
  }
  // A folder of the module's name is said as such, wherever it was met.
  for (const auto& base : bases)
    if (auto entry = detail::matchCaselessEntry(base, parts)) {
      // Reached only when no place had the file, so a folder of that name in the first place does
      // not hide a module in the second.
      std::error_code ec;
      if (std::filesystem::is_directory(*entry, ec)) {
        out.error = entry->string() + ": is a folder, not a module file";
        return out;
      }
    }
  // The last place looked is the one the user named; the panel's folder came first.
  out.error = out.tried.back().string() + ": no such module file";
  if (out.tried.size() > 1) out.error += " (nor " + out.tried.front().string() + ")";
  return out;
}

}  // namespace rig
