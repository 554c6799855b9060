// The panels the drawing benchmarks run: the test gauges, the four real ones
// side by side at a whole-number scale, and the built-in flight panel
// (tamber placed at 265 pixels high), with values that move every frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "rig/mission/mission.h"
#include "rig/panel.h"

namespace rigbench {

inline const char* kTestPanel =
    "[Window00]\n"
    "gauge00=rigtest!needles, 0, 0\n"
    "gauge01=rigtest!sliders, 64, 0\n"
    "gauge02=rigtest!icons, 128, 0\n"
    "gauge03=rigtest!strings, 192, 0\n"
    "gauge04=rigtest!bars, 0, 48\n"
    "gauge05=rigtest!flags, 64, 48\n"
    "gauge06=rigtest!mouse, 128, 48\n"
    "gauge07=rigold!old, 192, 48\n";

inline bool realGaugesBuilt() {
  for (const char* m : {"kestrel", "plumbob", "quadrant", "tamber"})
    if (!std::filesystem::exists(std::filesystem::path(GAUGE_MODULE_DIR) / (std::string(m) + ".so"))) return false;
  return true;
}

inline std::unique_ptr<rig::Panel> panel(const std::string& text) {
  rig::PanelConfig c = rig::parsePanelConfig(text, "bench.cfg");
  c.moduleDir = GAUGE_MODULE_DIR;
  rig::PanelOptions o;
  o.recordKeyEvents = false;
  return std::make_unique<rig::Panel>(c, o);
}

// The four real gauges side by side, each `scale` times its own size (1: at
// its own size, the fast path's floor).
inline std::string realPanelText(int scale) {
  struct Place {
    const char* gauge;
    int x, y, w, h;
  } places[] = {{"kestrel!hover", 0, 0, 367, 265},
                {"plumbob!plumbob", 367, 0, 183, 51},
                {"quadrant!quadrant2", 367, 51, 128, 128},
                {"tamber!tamber", 550, 0, 300, 303}};
  std::string text = "[Window00]\nsize_mm=" + std::to_string(850 * scale) + "," + std::to_string(303 * scale) + "\n";
  int n = 0;
  for (const Place& p : places) {
    text += "gauge0" + std::to_string(n++) + "=" + p.gauge + ", " + std::to_string(p.x * scale) + ", " +
            std::to_string(p.y * scale);
    if (scale != 1) text += ", " + std::to_string(p.w * scale) + ", " + std::to_string(p.h * scale);
    text += "\n";
  }
  return text;
}

// The unit's ON/OFF switch clicked: the screen with everything on it shows.
inline std::unique_ptr<rig::Panel> realPanel(int scale) {
  auto p = panel(realPanelText(scale));
  p->click(285 * scale, 61 * scale);
  return p;
}

inline std::unique_ptr<rig::Panel> flightPanel() {
  auto p = panel(std::string(rig::loop::defaultPanelText()));
  p->click(285, 61);
  return p;
}

// Pixels of the window its gauges' boxes cover.
inline std::int64_t placedPixels(const rig::Panel& p) {
  std::int64_t n = 0;
  for (int g = 0; g < p.gaugeCount(); ++g) {
    const rig::GaugeInfo info = p.gaugeInfo(g);
    n += std::int64_t{info.width} * info.height;
  }
  return n;
}

// Values that move every frame, so every element has work to do.
inline void drive(rig::Panel& p, std::int64_t n) {
  double t = static_cast<double>(n) / 18.0;
  p.setVariable(604, t);                         // simulation time
  p.setVariable(755, 30);                        // hold may stay engaged
  p.setVariable(614, 3 + 0.01 * (n % 100));      // height above ground
  p.setVariable(554, 0.5 * (n % 7));             // ground velocity
  p.setVariable(555, 0.25 * (n % 5));
  p.setVariable(81, static_cast<double>(n % 360));
  p.setVariable(128, static_cast<double>((n * 97) % 16384));
  p.setVariable(163, static_cast<double>((n * 31) % 16384));
  p.setVariable(69, static_cast<double>(n % 255 - 127));
  p.setVariable(135, 15000 + static_cast<double>(n % 1400));
  p.setVariable(759, 20);
  p.setVariable(364, 1);
  for (int id : {100, 101, 110, 111, 120, 130, 140, 151, 200, 201})
    p.setVariable(id, static_cast<double>(n % 3));
}

}  // namespace rigbench
