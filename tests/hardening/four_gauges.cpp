/*
 * Sets up the four-gauge panel the hardening tests drive and judges what comes out of it. The
 * configuration is built as text and parsed; a test then clicks at the centres worked out here and
 * passes each key event and the panel to the checks. Both checks return a description of the first
 * fault, or an empty string for none.
 */
#include "tests/hardening/four_gauges.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace hardening {

std::string eventFault(const rig::KeyEvent& e) {
  std::int32_t low = -6000, high = 6000;
  if (e.id == kThrottle) {
    low = 5000;
    high = 15000;
  } else if (e.id != kElevator && e.id != kAileron && e.id != kRudder) {
    return "frame " + std::to_string(e.frame) + ": unknown event " + std::to_string(e.id);
  }
  // Both limits are allowed values: a throttle of 15000 passes, 15001 is a fault.
  if (e.value < low || e.value > high)
    return "frame " + std::to_string(e.frame) + ": event " + std::to_string(e.id) + " value " +
           std::to_string(e.value) + " outside " + std::to_string(low) + ".." + std::to_string(high);
  return {};
}

std::string textFault(const rig::Panel& panel) {
  for (const TextRoom& t : kTexts) {
    const rig::ElementView v = panel.element(panel.gaugeIndex(t.gauge), t.order);
    // A text that fills its room exactly still passes.
    if (v.text.size() > t.characters)
      return std::string(t.gauge) + " element " + std::to_string(t.order) + " text '" + v.text +
             "' is longer than " + std::to_string(t.characters);
  }
  return {};
}

std::pair<int, int> centreOf(const rig::Panel& panel, area::Area a) {
  const rig::MouseAreaInfo b = panel.mouseArea(panel.gaugeIndex("hover"), a);
  return {b.x + b.width / 2, b.y + b.height / 2};
}

rig::PanelConfig fourGauges(const std::string& hoverParameters) {
  std::string hover = "gauge00=kestrel!hover, 0, 0";
  // The extra commas leave two fields empty, so the parameters land in the sixth: "kestrel!hover,
  // 0, 0, , , X".
  if (!hoverParameters.empty()) hover += ", , , " + hoverParameters;
  // Tests address gauges by these numbers (0 hover, 3 tamber), so keep the order.
  rig::PanelConfig config = rig::parsePanelConfig("[Window00]\n"
                                                  "size_mm=900,320\n" +
                                                      hover +
                                                      "\n"
                                                      "gauge01=plumbob!plumbob, 380, 0\n"
                                                      "gauge02=quadrant!quadrant2, 380, 60\n"
                                                      "gauge03=tamber!tamber, 580, 0\n",
                                                  "four gauges");
  config.moduleDir = GAUGE_MODULE_DIR;
  return config;
}

std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  // Both counts are in pages; if the read fails, the result is 0.
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace hardening
