// The module's resources as the rig reads them on Linux: a module file whose
// ELF section .gauge_resources holds a compiled resource file, or such a
// resource file alone (the input tells which by its first bytes). Every
// bitmap record found is then looked up by language and decoded, as a
// gauge's bitmap would be.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "rig/bitmap.h"
#include "rig/panel.h"
#include "rig/resources.h"
#include "tests/fuzz/check.h"

namespace {

// The ELF check reads a file: the input goes to one in memory.
std::optional<std::vector<std::uint8_t>> sectionOf(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("fuzz-module", 0);
  FUZZ_CHECK(fd >= 0, "memfd_create failed");
  FUZZ_CHECK(ftruncate(fd, 0) == 0, "ftruncate failed");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    FUZZ_CHECK(n > 0, "pwrite failed");
    done += static_cast<std::size_t>(n);
  }
  return rig::checkElfModule("/proc/self/fd/" + std::to_string(fd), ".gauge_resources");
}

void readTable(std::vector<std::uint8_t> bytes) {
  const std::vector<rig::ResRecord> records = rig::parseRes(bytes, "module.res");
  const std::unique_ptr<rig::ResourceTable> table = rig::makeResTable(std::move(bytes), "module.res");
  for (const rig::ResRecord& r : records) {
    if (r.type != rig::kResourceBitmap) continue;
    const std::vector<std::uint16_t> languages = table->languages(r.type, r.id);
    FUZZ_CHECK(!languages.empty(), "bitmap %u listed but without a language", r.id);
    for (std::uint16_t preference : {std::uint16_t{0}, std::uint16_t{1033}, std::uint16_t{1049}}) {
      const auto chosen = rig::chooseLanguage(languages, preference);
      FUZZ_CHECK(chosen.has_value(), "no language chosen for bitmap %u", r.id);
      const std::span<const std::uint8_t> dib = table->data(r.type, r.id, *chosen);
      try {
        const rig::Bitmap b = rig::decodeDib(dib, "bitmap");
        FUZZ_CHECK(b.pixels.size() == static_cast<std::size_t>(b.width) * b.height, "pixels");
      } catch (const rig::Error&) {
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    if (size >= 4 && std::memcmp(data, "\x7f" "ELF", 4) == 0) {
      if (auto section = sectionOf(data, size)) readTable(std::move(*section));
    } else {
      readTable(std::vector<std::uint8_t>(data, data + size));
    }
  } catch (const rig::Error& e) {
    const std::string_view what = e.what();
    FUZZ_CHECK(what.starts_with("module.res: ") || what.starts_with("/proc/self/fd/"),
               "error: %s", e.what());
  }
  return 0;
}
