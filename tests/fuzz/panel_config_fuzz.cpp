// The panel configuration reader: any text either reads or ends in the one
// error line the command line prints; nothing else may escape. What reads is
// then placed on a panel of the project's own gauges and clicked at its
// edges, so that arithmetic on the numbers read is fuzzed too.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "rig/limits.h"
#include "rig/panel.h"
#include "tests/fuzz/check.h"

namespace {

namespace lim = rig::limits;

// Only the build's own modules are loaded: a name from the input picks no
// other library.
bool ours(const std::string& module) {
  for (const char* m : {"kestrel", "plumbob", "quadrant", "tamber", "rigtest"})
    if (module == m) return true;
  return false;
}

void place(rig::PanelConfig config) {
  if (config.windows.empty()) return;
  config.moduleDir = GAUGE_MODULE_DIR;
  config.folder.clear();
  rig::PanelWindow& w = config.windows.front();
  w.backgroundFiles.clear();  // no files read
  std::erase_if(w.gauges, [](const rig::GaugePlacement& g) { return !ours(g.module); });
  if (w.gauges.size() > 4) w.gauges.resize(4);  // short runs
  rig::PanelOptions options;
  options.windowName = w.name;
  options.skipMissing = true;
  try {
    rig::Panel panel(config, options);
    panel.frame();
    for (int g = 0; g < panel.gaugeCount(); ++g) {
      const rig::GaugeInfo info = panel.gaugeInfo(g);
      FUZZ_CHECK(info.width >= 1 && info.width <= lim::kMaxGaugeSide && info.height >= 1 &&
                     info.height <= lim::kMaxGaugeSide,
                 "gauge %d placed %d x %d", g, info.width, info.height);
      const int xs[] = {info.x, info.x + info.width - 1, info.x + info.width, INT_MAX, INT_MIN, -lim::kMaxPoint};
      const int ys[] = {info.y, info.y + info.height - 1, info.y - 1, INT_MIN, INT_MAX, lim::kMaxPoint};
      for (int x : xs)
        for (int y : ys) {
          const rig::AreaView v = panel.areaAt(x, y);
          FUZZ_CHECK(v.gauge < panel.gaugeCount(), "area of gauge %d", v.gauge);
          panel.click(x, y);
        }
    }
    panel.frame();
  } catch (const rig::Error&) {
    // A gauge that will not load or place: the one error line of the rig.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rig::PanelConfig config;
  try {
    config = rig::parsePanelConfig(text, "fuzz.cfg");
  } catch (const rig::Error& e) {
    const std::string_view what = e.what();
    FUZZ_CHECK(what.starts_with("fuzz.cfg:"), "error without its place: %s", e.what());
    FUZZ_CHECK(what.find('\0') == std::string_view::npos, "a NUL in the message: %s", e.what());
    return 0;
  }
  for (const rig::PanelWindow& w : config.windows) {
    FUZZ_CHECK(w.width >= 0 && w.height >= 0 && w.width <= lim::kMaxWindowSide && w.height <= lim::kMaxWindowSide,
               "window %s of %d x %d", w.name.c_str(), w.width, w.height);
    for (const rig::GaugePlacement& g : w.gauges) {
      FUZZ_CHECK(!g.module.empty() && !g.gauge.empty(), "gauge line %d without a name", g.line);
      FUZZ_CHECK(g.width >= 0 && g.height >= 0 && g.width <= lim::kMaxGaugeSide && g.height <= lim::kMaxGaugeSide,
                 "gauge line %d of %d x %d", g.line, g.width, g.height);
      FUZZ_CHECK(g.x >= -lim::kMaxPosition && g.x <= lim::kMaxPosition && g.y >= -lim::kMaxPosition &&
                     g.y <= lim::kMaxPosition,
                 "gauge line %d at %d, %d", g.line, g.x, g.y);
    }
  }
  place(std::move(config));
  return 0;
}
