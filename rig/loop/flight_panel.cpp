#include "rig/loop/flight_panel.h"

namespace rig::loop {
namespace {

// The hover unit on the left, the Ng gauge beside it, the lever position
// and the slip ball on the right.
constexpr std::string_view kDefaultPanel = R"(// rig fly: the hover unit and the three instruments in one window.
[Window Titles]
Window00=Hover hold

[Window00]
size_mm=830,265
background_color=30,32,34
visible=1
gauge00=kestrel!hover, 0, 0
gauge01=tamber!tamber, 372, 0, , 265
gauge02=quadrant!quadrant2, 670, 12
gauge03=plumbob!plumbob, 642, 190
)";

}  // namespace

std::string_view defaultPanelText() { return kDefaultPanel; }

PanelConfig flightPanel(const std::filesystem::path& panelFile, const std::optional<std::string>& parameters) {
  PanelConfig config =
      panelFile.empty() ? parsePanelConfig(kDefaultPanel, "default panel") : loadPanelConfig(panelFile);
  if (parameters) {
    bool found = false;
    for (PanelWindow& w : config.windows)
      for (GaugePlacement& g : w.gauges)
        if (g.gauge == "hover") g.parameters = *parameters, found = true;
    if (!found) throw Error("the panel has no gauge \"hover\" to give the parameter text to");
  }
  return config;
}

std::filesystem::path defaultModuleDir() {
#ifdef GAUGE_MODULE_DIR
  return GAUGE_MODULE_DIR;
#else
  return {};
#endif
}

}  // namespace rig::loop
