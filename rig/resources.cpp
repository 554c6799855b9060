/*
 * Resources are looked up by type, id and language behind one interface, either from the bytes of
 * a .res file or, on Windows, from a loaded module. For the first kind, parseRes cuts the bytes
 * into records that point back into them, and ResTable keeps bytes and records together. Outside
 * Windows, checkElfModule tests a shared object for wholeness and hands out a named section, whose
 * bytes makeResTable can take. chooseLanguage knows nothing of the tables: it takes the languages
 * one of them lists and gives the one to ask its data for.
 */
#include "rig/resources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "rig/error.h"
#include "rig/limits.h"
#include "rig/module_machine.h"
#include "rig/read_file.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace rig {
namespace {

// The top byte is widened before its shift, since as an int a value of 0x80 or more would run into
// the sign bit. Reading byte by byte also asks no alignment of p.
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
#if !defined(_WIN32)
std::uint64_t le64(const std::uint8_t* p) {
  return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}
#endif

class ResTable final : public ResourceTable {
 public:
  // The parse runs over bytes_, not over the parameter, which has been moved from by then. The
  // records' spans point into bytes_, so that vector must stay unchanged while the table lives.
  ResTable(std::vector<std::uint8_t> bytes, std::string_view what) : bytes_(std::move(bytes)) {
    records_ = parseRes(bytes_, what);
  }
  std::vector<std::uint16_t> languages(std::uint16_t type, std::uint16_t id) const override {
    std::vector<std::uint16_t> out;
    for (const auto& r : records_)
      if (r.type == type && r.id == id) out.push_back(r.language);
    return out;
  }
  std::span<const std::uint8_t> data(std::uint16_t type, std::uint16_t id,
                                     std::uint16_t language) const override {
    // The first match wins when a record is repeated. A resource of no length gives an empty span,
    // just as an absent one does.
    for (const auto& r : records_)
      if (r.type == type && r.id == id && r.language == language) return r.data;
    return {};
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<ResRecord> records_;
};

}  // namespace

std::optional<std::uint16_t> chooseLanguage(std::span<const std::uint16_t> available,
                                            std::uint16_t preference) {
  if (available.empty()) return std::nullopt;
  auto has = [&](std::uint16_t l) { return std::find(available.begin(), available.end(), l) != available.end(); };
  if (preference != 0) {
    if (has(preference)) return preference;
    std::optional<std::uint16_t> samePrimary;
    // The low ten bits of an id are its primary language. With 1031, 3081 and 1033 present and a
    // preference of 2057, the last two share primary language 9 with it, and the lower, 1033, is
    // taken whatever their order.
    for (auto l : available)
      if ((l & 0x3ff) == (preference & 0x3ff) && (!samePrimary || l < *samePrimary)) samePrimary = l;
    if (samePrimary) return samePrimary;
  }
  if (has(0)) return std::uint16_t{0};
  if (has(kLanguageEnglishUs)) return kLanguageEnglishUs;
  return *std::min_element(available.begin(), available.end());
}

// Walks records laid end to end: two sizes, the rest of the header, then the data padded to four
// bytes. The spans given out point into `bytes`, which must outlive them. A header has at least 24
// bytes, so `at` moves on with every record and the loop ends.
std::vector<ResRecord> parseRes(std::span<const std::uint8_t> bytes, std::string_view what) {
  auto fail = [&](std::size_t at, const std::string& reason) {
    return Error(std::string(what) + ": resource data malformed at byte " + std::to_string(at) + ": " + reason);
  };
  std::vector<ResRecord> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) {
      // Trailing alignment of the section, nothing else.
      if (std::all_of(bytes.begin() + at, bytes.end(), [](std::uint8_t b) { return b == 0; })) break;
      throw fail(at, "truncated record");
    }
    const std::uint8_t* p = bytes.data() + at;
    std::uint32_t dataSize = le32(p);
    std::uint32_t headerSize = le32(p + 4);
    if (dataSize == 0 && headerSize == 0) break;  // zero padding
    // Sizes are compared with what is left instead of being added up, so a huge one cannot
    // overflow its way past the test. The header goes first because the data check subtracts it.
    if (headerSize < 24 || headerSize > bytes.size() - at) throw fail(at, "header size " + std::to_string(headerSize));
    if (dataSize > bytes.size() - at - headerSize) throw fail(at, "data runs past the end");
    std::size_t q = 8;
    struct Field { bool ordinal; std::uint16_t value; };
    // Reads the type or the name at q and moves q past it: either 0xFFFF and a number, four bytes,
    // or 16-bit characters up to a zero, whose text is not kept. The type must be read first,
    // since the name starts where it ends.
    auto field = [&]() -> Field {
      if (q + 2 > headerSize) throw fail(at, "header fields run past the header");
      if (le16(p + q) == 0xFFFF) {
        if (q + 4 > headerSize) throw fail(at, "header fields run past the header");
        Field f{true, le16(p + q + 2)};
        q += 4;
        return f;
      }
      while (true) {
        if (q + 2 > headerSize) throw fail(at, "unterminated resource name");
        std::uint16_t c = le16(p + q);
        q += 2;
        if (c == 0) break;
      }
      return Field{false, 0};
    };
    Field type = field();
    Field name = field();
    // The fixed fields start at a multiple of four from the record's start: after a numeric type
    // and a two-letter name, q is 8 + 4 + 6 = 18 and becomes 20.
    q = (q + 3) & ~std::size_t{3};
    if (q + 16 > headerSize) throw fail(at, "header too short for its fields");
    std::uint16_t language = le16(p + q + 6);
    // A .res file opens with an empty record of type 0; it is left out here.
    if (type.ordinal && name.ordinal && type.value != 0)
      out.push_back({type.value, name.value, language,
                     bytes.subspan(at + headerSize, dataSize)});
    // Five bytes of data take up eight, so with a 32-byte header the next record is 40 bytes on.
    // The last record may lack its padding, hence the cap at the end.
    std::size_t next = at + headerSize + ((static_cast<std::size_t>(dataSize) + 3) & ~std::size_t{3});
    at = std::min(next, bytes.size());
  }
  return out;
}

std::unique_ptr<ResourceTable> makeResTable(std::vector<std::uint8_t> bytes, std::string_view what) {
  return std::make_unique<ResTable>(std::move(bytes), what);
}

#if !defined(_WIN32)

std::optional<std::vector<std::uint8_t>> checkElfModule(const std::filesystem::path& file,
                                                        std::string_view section) {
  const std::string name = file.string();
  auto fail = [&](const std::string& reason) { return Error(name + ": " + reason); };
  // Read in one go: byte by byte, an unoptimised build takes most of a
  // second over a module with its debugging information.
  const std::vector<std::uint8_t> bytes = readFileBytes(file, limits::kMaxModuleFileBytes, "module");
  const std::size_t size = bytes.size();
  // Sixteen bytes cover the identification bytes indexed below; the fields after them are read
  // here once the header's full size for its class is known to be present.
  if (size < 16 || std::memcmp(bytes.data(), "\x7f" "ELF", 4) != 0)
    throw fail("not a loadable module (no ELF header)");
  const bool is64 = bytes[4] == 2;
  if (bytes[4] != 1 && bytes[4] != 2) throw fail("not a loadable module (unknown ELF class)");
  if (bytes[5] != 1) throw fail("not a loadable module (not little-endian)");
  // The processor before the word size: an i386 module on x86-64 is one
  // built for another processor, whatever its class.
  if (auto foreign = foreignProcessor(bytes)) throw fail(*foreign);
  const bool host64 = sizeof(void*) == 8;
  if (is64 != host64) throw fail(std::string("not a loadable module (") + (is64 ? "64" : "32") + "-bit, this rig is " + (host64 ? "64" : "32") + "-bit)");
  const std::size_t ehSize = is64 ? 64 : 52;
  if (size < ehSize) throw fail("truncated module (ELF header cut short)");
  const std::uint8_t* h = bytes.data();
  std::uint16_t type = le16(h + 16);
  if (type != 3) throw fail("not a loadable module (ELF file is not a shared object)");
  std::uint64_t phoff = is64 ? le64(h + 32) : le32(h + 28);
  std::uint64_t shoff = is64 ? le64(h + 40) : le32(h + 32);
  std::uint16_t phentsize = le16(h + (is64 ? 54 : 42));
  std::uint16_t phnum = le16(h + (is64 ? 56 : 44));
  std::uint16_t shentsize = le16(h + (is64 ? 58 : 46));
  std::uint16_t shnum = le16(h + (is64 ? 60 : 48));
  std::uint16_t shstrndx = le16(h + (is64 ? 62 : 50));
  const std::size_t phMin = is64 ? 56 : 32, shMin = is64 ? 64 : 40;
  // phoff is tested first so that size - phoff cannot wrap. The product is taken in 64 bits, as
  // two 16-bit values of 65535 multiply past what an int holds.
  if (phnum == 0 || phentsize < phMin || phoff > size || phnum * std::uint64_t{phentsize} > size - phoff)
    throw fail("truncated module (program headers past the end of the file)");
  for (std::uint16_t i = 0; i < phnum; ++i) {
    const std::uint8_t* ph = h + phoff + std::uint64_t{i} * phentsize;
    if (le32(ph) != 1) continue;  // PT_LOAD
    std::uint64_t off = is64 ? le64(ph + 8) : le32(ph + 4);
    std::uint64_t filesz = is64 ? le64(ph + 32) : le32(ph + 16);
    if (off > size || filesz > size - off)
      throw fail("truncated module (a loadable segment ends at byte " + std::to_string(off + filesz) +
                 ", the file has " + std::to_string(size) + ")");
  }
  // Lacking sections is no error: the loadable parts were found whole, and there is just no such
  // section to return.
  if (shnum == 0 || shoff == 0) return std::nullopt;
  if (shentsize < shMin || shoff > size || shnum * std::uint64_t{shentsize} > size - shoff)
    throw fail("truncated module (section headers past the end of the file)");
  if (shstrndx >= shnum) throw fail("malformed module (no section name table)");
  auto sectionAt = [&](std::uint16_t i) { return h + shoff + std::uint64_t{i} * shentsize; };
  auto secOffset = [&](const std::uint8_t* s) { return is64 ? le64(s + 24) : le32(s + 16); };
  auto secSize = [&](const std::uint8_t* s) { return is64 ? le64(s + 32) : le32(s + 20); };
  const std::uint8_t* strs = sectionAt(shstrndx);
  std::uint64_t strOff = secOffset(strs), strSize = secSize(strs);
  if (strOff > size || strSize > size - strOff) throw fail("truncated module (section names past the end)");
  for (std::uint16_t i = 0; i < shnum; ++i) {
    const std::uint8_t* s = sectionAt(i);
    std::uint32_t nameAt = le32(s);
    // Skipping an offset at or past the end of the name table keeps `room` above zero; strnlen
    // then stops at the table's end even if no zero follows.
    if (nameAt >= strSize) continue;
    const char* n = reinterpret_cast<const char*>(h + strOff + nameAt);
    std::size_t room = strSize - nameAt;
    if (strnlen(n, room) != section.size() || std::memcmp(n, section.data(), section.size()) != 0) continue;
    if (le32(s + 4) == 8) throw fail("malformed module (section " + std::string(section) + " holds no data)");
    std::uint64_t off = secOffset(s), sz = secSize(s);
    if (off > size || sz > size - off) throw fail("truncated module (section " + std::string(section) + " past the end)");
    // A copy, since `bytes` ends with this call. A section of size zero gives an empty vector,
    // which is not the same as none.
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(off),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(off + sz));
  }
  return std::nullopt;
}

#else

namespace {

// `param` carries the vector of languages(), which lives through the enumeration; TRUE asks for
// the next language.
BOOL CALLBACK collectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
  reinterpret_cast<std::vector<std::uint16_t>*>(param)->push_back(language);
  return TRUE;
}

class ModuleResources final : public ResourceTable {
 public:
  explicit ModuleResources(HMODULE module) : module_(module) {}
  std::vector<std::uint16_t> languages(std::uint16_t type, std::uint16_t id) const override {
    std::vector<std::uint16_t> out;
    // The result is not looked at: where nothing is found the callback adds nothing, and the list
    // stays empty.
    EnumResourceLanguagesA(module_, MAKEINTRESOURCEA(type), MAKEINTRESOURCEA(id), collectLanguage,
                           reinterpret_cast<LONG_PTR>(&out));
    return out;
  }
  std::span<const std::uint8_t> data(std::uint16_t type, std::uint16_t id,
                                     std::uint16_t language) const override {
    HRSRC found = FindResourceExA(module_, MAKEINTRESOURCEA(type), MAKEINTRESOURCEA(id), language);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    if (!loaded) return {};
    const void* p = LockResource(loaded);
    DWORD size = SizeofResource(module_, found);
    if (!p) return {};
    // The bytes belong to the loaded module and need no freeing; the span holds while the module
    // stays loaded.
    return {static_cast<const std::uint8_t*>(p), size};
  }

 private:
  // Borrowed: the table neither loads nor frees the module, which must outlive it.
  HMODULE module_;
};

}  // namespace

std::unique_ptr<ResourceTable> makeModuleResourceTable(void* module) {
  return std::make_unique<ModuleResources>(static_cast<HMODULE>(module));
}

#endif

}  // namespace rig
