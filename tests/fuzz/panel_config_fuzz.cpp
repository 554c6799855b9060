// The panel configuration reader: any text either reads or ends in the one
// error line the command line prints; nothing else may escape.
#include <cstdint>
#include <string>
#include <string_view>

#include "rig/panel.h"
#include "tests/fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const rig::PanelConfig config = rig::parsePanelConfig(text, "fuzz.cfg");
    for (const rig::PanelWindow& w : config.windows) {
      FUZZ_CHECK(w.width >= 0 && w.height >= 0, "window %s of %d x %d", w.name.c_str(), w.width,
                 w.height);
      for (const rig::GaugePlacement& g : w.gauges) {
        FUZZ_CHECK(!g.module.empty() && !g.gauge.empty(), "gauge line %d without a name", g.line);
        FUZZ_CHECK(g.width >= 0 && g.height >= 0, "gauge line %d of %d x %d", g.line, g.width,
                   g.height);
      }
    }
  } catch (const rig::Error& e) {
    const std::string_view what = e.what();
    FUZZ_CHECK(what.starts_with("fuzz.cfg:"), "error without its place: %s", e.what());
  }
  return 0;
}
