#include "rig/check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "rig/panel.h"

namespace rig {
namespace {

constexpr const char* kGainNames[] = {"KprTurn", "TvTurn",     "TnTurn",     "KprRight", "TvRight", "TnRight",
                                      "KprForward", "TvForward", "TnForward", "KprUp",    "TvUp",    "TnUp"};
constexpr std::string_view kDefAlt = "defAlt";

// As the unit reads a number: blanks skipped, sign, digits, point, exponent;
// none there gives 0.
double numberAfter(std::string_view text, std::size_t at) {
  std::string rest(text.substr(at));
  return std::strtod(rest.c_str(), nullptr);
}

std::string format(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

std::string pad(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

HoverParameters readHoverParameters(std::string_view text) {
  HoverParameters out;
  // One comment character anywhere before a gain name hides it.
  std::size_t firstComment = std::string_view::npos;
  for (char c : {'/', '#', '\''}) firstComment = std::min(firstComment, text.find(c));
  for (const char* name : kGainNames) {
    std::size_t at = text.find(name);
    if (at == std::string_view::npos) continue;
    if (firstComment != std::string_view::npos && firstComment < at) {
      out.hidden.emplace_back(name);
      continue;
    }
    out.multipliers.push_back({name, numberAfter(text, at + std::char_traits<char>::length(name))});
  }
  // defAlt is not hidden by a comment, and wants a character after it.
  std::size_t at = text.find(kDefAlt);
  if (at != std::string_view::npos && text.size() - at > kDefAlt.size()) {
    out.hasDefAlt = true;
    out.defAlt = numberAfter(text, at + kDefAlt.size());
  }
  // Words that begin with a letter and are no name of the unit's.
  std::size_t i = 0;
  while (i < text.size()) {
    if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
      // A number's exponent is part of it, not a word.
      if (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.') {
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '.' ||
                                   ((text[i] == '-' || text[i] == '+') && (text[i - 1] == 'e' || text[i - 1] == 'E'))))
          ++i;
        continue;
      }
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    std::string word(text.substr(start, i - start));
    bool known = word == kDefAlt || std::any_of(std::begin(kGainNames), std::end(kGainNames),
                                                [&](const char* n) { return word == n; });
    if (!known && std::find(out.unknown.begin(), out.unknown.end(), word) == out.unknown.end())
      out.unknown.push_back(word);
  }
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
        for (const auto& n : h.hidden) out << "        " << pad(n, 12) << "hidden behind a comment character, x 1\n";
        for (const auto& n : h.unknown) out << "        " << pad(n, 12) << "not a name the unit knows\n";
      }
    }
  }
  out << "\n" << (allLoad ? "every gauge line loads\n" : "some gauge lines do not load\n");
  return allLoad ? 0 : 1;
}

}  // namespace rig
