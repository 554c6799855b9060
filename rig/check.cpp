#include "rig/check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "kestrel/parameters.h"
#include "rig/backgrounds.h"
#include "rig/hover_text.h"
#include "rig/panel.h"
#include "rig/format.h"

namespace rig {
namespace {

std::string pad(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

HoverParameters readHoverParameters(std::string_view text) {
  // By the unit's own reading, so that what is shown is what it does.
  HoverParameters out;
  const std::string t(text);
  for (std::string_view name : kestrel::kGainNames) {
    const std::string n(name);
    long at = kestrel::findParameter(t.c_str(), n.c_str());
    if (at >= 0) out.multipliers.push_back({n, kestrel::readNumber(t.c_str() + at + n.size())});
  }
  // defAlt wants a character after it; a comment mark does not hide it.
  std::size_t at = text.find(kestrel::kDefAltName);
  if (at != std::string_view::npos && text.size() - at > kestrel::kDefAltName.size()) {
    out.hasDefAlt = true;
    out.defAlt = kestrel::readNumber(t.c_str() + at + kestrel::kDefAltName.size());
  }
  out.warnings = hoverTextWarnings(text);
  return out;
}

int checkPanel(const std::filesystem::path& file, const std::filesystem::path& modules, std::ostream& out) {
  PanelConfig config = loadPanelConfig(file);
  for (const std::string& w : config.warnings) out << "warning: " << w << "\n";
  const std::filesystem::path moduleDir = !modules.empty() ? modules : config.moduleDir;
  out << "panel " << file.string() << "\n";
  out << "modules: the panel's folder " << config.folder.string() << ", then "
      << (moduleDir.empty() ? std::string("no modules folder") : moduleDir.string()) << "\n";
  bool allLoad = true;
  for (const PanelWindow& window : config.windows) {
    out << "\n[" << window.name << "] (" << windowFileName(window) << ")";
    if (window.width > 0) out << " " << window.width << " x " << window.height;
    out << ", " << window.gauges.size() << " gauge line(s)\n";
    // The gauges that load, set up as render would.
    std::optional<Panel> panel;
    std::string panelError;
    PanelOptions options;
    options.moduleDir = moduleDir;
    options.windowName = window.name;
    options.skipMissing = true;
    options.recordKeyEvents = false;
    try {
      panel.emplace(config, options);
    } catch (const std::exception& e) {
      panelError = e.what();
    }
    if (!panelError.empty()) {
      out << "  the window does not set up: " << panelError << "\n";
      allLoad = false;
    }
    // A background that cannot be drawn: the gauges still are.
    for (bool night : {false, true})
      if (const PanelWindow::BackgroundFile* f = detail::chooseBackground(window, night)) {
        std::string warning;
        if (!readBackground(*f, config.folder, config.source, warning)) out << "  warning: " << warning << "\n";
      }
    std::vector<GaugeInfo> loaded;
    if (panel)
      for (int i = 0; i < panel->gaugeCount(); ++i) loaded.push_back(panel->gaugeInfo(i));
    const int width = panel ? panel->windowWidth() : window.width;
    const int height = panel ? panel->windowHeight() : window.height;
    out << "  line  gauge                          version  native     placed                  module\n";
    for (const GaugePlacement& g : window.gauges) {
      const std::string ref = g.module + "!" + g.gauge;
      auto info = std::find_if(loaded.begin(), loaded.end(), [&](const GaugeInfo& i) { return i.line == g.line; });
      char head[64];
      std::snprintf(head, sizeof head, "  %4d  ", g.line);
      out << head << pad(ref, 30) << " ";
      if (info != loaded.end()) {
        char row[160];
        std::snprintf(row, sizeof row, "%-7d  %4dx%-4d  %4dx%-4d at %5d,%-5d  ", info->version, info->nativeWidth,
                      info->nativeHeight, info->width, info->height, info->x, info->y);
        out << row << info->file.string() << "\n";
        for (const GaugeInfo& other : loaded) {
          if (other.line == info->line) continue;
          bool overlap = info->x < other.x + other.width && other.x < info->x + info->width &&
                         info->y < other.y + other.height && other.y < info->y + info->height;
          if (overlap) out << "        overlaps the gauge on line " << other.line << "\n";
        }
        if (info->x < 0 || info->y < 0 || info->x + info->width > width || info->y + info->height > height)
          out << "        reaches outside the window (" << width << " x " << height << ")\n";
      } else {
        allLoad = false;
        ModuleLookup where = findModule(config.folder, moduleDir, g.module);
        std::string why = where.file.empty() ? where.error : "";
        if (why.empty() && panel) {
          const std::string tag = "(gauge on line " + std::to_string(g.line) + ")";
          for (const std::string& w : panel->warnings())
            if (w.find(tag) != std::string::npos) why = w.substr(0, w.find(tag) - 1);
        }
        if (why.empty()) why = panelError.empty() ? "not set up" : "not set up: the window failed";
        out << "does not load: " << why << "\n";
      }
      if (!g.parameters.empty()) out << "        parameters: " << g.parameters << "\n";
      if (g.gauge == "hover") {
        HoverParameters h = readHoverParameters(g.parameters);
        for (const auto& m : h.multipliers) out << "        " << pad(m.name, 12) << format("x %g", m.value) << "\n";
        out << "        " << pad("defAlt", 12) << format("%g ft", h.defAlt) << (h.hasDefAlt ? "" : " (not given)")
            << "\n";
        for (const auto& w : h.warnings) out << "        note: " << w << "\n";
      }
    }
  }
  out << "\n" << (allLoad ? "every gauge line loads\n" : "some gauge lines do not load\n");
  return allLoad ? 0 : 1;
}

}  // namespace rig
