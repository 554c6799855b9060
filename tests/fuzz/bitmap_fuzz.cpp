// The bitmap decoder: a bitmap resource's bytes (a DIB without file header)
// either decode to a whole picture or end in one error line.
#include <cstdint>
#include <span>
#include <string_view>

#include "rig/bitmap.h"
#include "rig/panel.h"
#include "tests/fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const rig::Bitmap b = rig::decodeDib(std::span(data, size), "bitmap 7");
    FUZZ_CHECK(b.width > 0 && b.height > 0, "decoded %d x %d", b.width, b.height);
    FUZZ_CHECK(b.pixels.size() == static_cast<std::size_t>(b.width) * b.height,
               "%zu pixels for %d x %d", b.pixels.size(), b.width, b.height);
  } catch (const rig::Error& e) {
    FUZZ_CHECK(std::string_view(e.what()).starts_with("bitmap 7: "), "error: %s", e.what());
  }
  return 0;
}
