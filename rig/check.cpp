/*
 * Writes a report on a panel file: what each window is drawn from, where each gauge line ends up
 * or why it does not load, and which lines share a module. checkPanel sets up every window as a
 * Panel, matches the gauges that came up to the configured lines by line number, and explains the
 * ones left over. Faults are collected and printed instead of ending the run, so one bad window
 * does not hide the next. Only gauges and windows that fail to set up change the exit code;
 * backgrounds and text warnings do not.
 */
#include "rig/check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <vector>

#include "kestrel/parameters.h"
#include "rig/backgrounds.h"
#include "rig/bitmap.h"
#include "rig/hover_text.h"
#include "rig/limits.h"
#include "rig/module.h"
#include "rig/panel.h"
#include "rig/format.h"
#include "rig/read_file.h"
#include "rig/warning.h"

namespace rig {
namespace {

// Text already at or past the width is returned whole, so a long name shifts its row instead of
// being cut.
std::string pad(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Rebuilds the key as the panel would spell it, for example file_1024_night=bg.bmp for size 1024
// at night.
std::string backgroundKey(const PanelWindow::BackgroundFile& f) {
  std::string key = "file";
  if (f.size > 0) key += "_" + std::to_string(f.size);
  if (f.night) key += "_night";
  return key + "=" + f.file;
}

// A background file as the window would load it: its format from the file's
// header, and what keeps it from being drawn.
struct BackgroundRead {
  // Format and fault can both be set: a readable header on a picture that does not decode. An
  // empty fault means the file decoded.
  std::string format;
  std::string fault;
  int width = 0, height = 0;
};

// Unlike the four-argument readBackground, this one returns the fault without panel name or line,
// and describes the header even when decoding fails.
BackgroundRead readBackground(const std::filesystem::path& folder, const std::string& file) {
  BackgroundRead r;
  if (file.empty() || file.front() == '/' || file.front() == '\\' || file.find(':') != std::string::npos) {
    r.fault = "not named from the panel's folder";
    return r;
  }
  const auto found = detail::matchCaseless(folder.empty() ? std::filesystem::path(".") : folder, detail::pathParts(file));
  if (!found) {
    r.fault = "not found beside the panel";
    return r;
  }
  // Read as every command reads a background: within the rig's bound, its
  // pixels checked from the header before the rest is read.
  const std::string prefix = found->string() + ": ";
  // The report line already names the file, so the path is cut off: "<path>: bitmap has 2 planes,
  // not 1" leaves "bitmap has 2 planes, not 1".
  const auto faultOf = [&](const Error& e) {
    r.fault = e.what();
    if (r.fault.starts_with(prefix)) r.fault.erase(0, prefix.size());
  };
  std::vector<std::uint8_t> bytes;
  try {
    bytes = readFileBytes(
        *found, limits::kMaxBitmapFileBytes, "background bitmap",
        [&](std::span<const std::uint8_t> head) { checkBmpHead(head, found->string()); }, kBmpHeadBytes);
  } catch (const Error& e) {
    faultOf(e);
    return r;
  }
  // Neither reader checks its range; they may be used only after the test for 54 bytes below,
  // which covers the furthest read, bytes 30 to 33.
  const auto u16 = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
  const auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
  // The positions are the info header's fields plus the 14-byte file header: bits per pixel at 14
  // + 14 = 28, compression at 16 + 14 = 30.
  if (bytes.size() >= 54 && bytes[0] == 'B' && bytes[1] == 'M') {
    static const char* const kCompressions[] = {"uncompressed", "RLE8", "RLE4", "bit fields"};
    const std::uint32_t compression = u32(30);
    r.format = "BMP, " + std::to_string(u16(28)) + " bits a pixel, " +
               (compression < std::size(kCompressions) ? std::string(kCompressions[compression])
                                                       : "compression " + std::to_string(compression)) +
               ", " + std::to_string(static_cast<std::int32_t>(u32(18))) + " x " +
               std::to_string(static_cast<std::int32_t>(u32(22)));
  } else {
    r.format = "not a BMP file";
  }
  // Decoding comes after the format is noted, so an RLE8 file is listed with its format and with
  // the fault that compression 1 is not supported.
  try {
    const Bitmap b = decodeBmpFile(bytes, found->string());
    r.width = b.width;
    r.height = b.height;
  } catch (const Error& e) {
    faultOf(e);
  }
  return r;
}

// Each background file of the window: its format, whether the window's
// width picks it, what is wrong with it; then where the window's size comes
// from.
void listBackgrounds(const PanelConfig& config, const PanelWindow& window, int width, int height, std::ostream& out) {
  // The picks are compared with the list's elements by address, so the loop below has to take them
  // by reference; a copy would match neither.
  const PanelWindow::BackgroundFile* day = detail::chooseBackground(window, false);
  const PanelWindow::BackgroundFile* night = detail::chooseBackground(window, true);
  std::string dayDrawn, nightDrawn;
  for (const PanelWindow::BackgroundFile& f : window.backgroundFiles) {
    const BackgroundRead r = readBackground(config.folder, f.file);
    const bool picked = &f == day || &f == night;
    out << "  background, line " << f.line << ": " << backgroundKey(f);
    if (!r.format.empty()) out << ": " << r.format;
    out << "; " << (&f == day ? "picked by day" : &f == night ? "picked at night" : "not picked for this window's width");
    if (!r.fault.empty()) out << "; " << r.fault << (picked ? ": the window is drawn without it" : "");
    out << "\n";
    // Only a picture that decoded may count as the source of the window's size.
    if (r.fault.empty() && &f == day) dayDrawn = backgroundKey(f);
    if (r.fault.empty() && &f == night) nightDrawn = backgroundKey(f);
  }
  // As the window is sized: the day picture, else the night one.
  const std::string sizedBy = !dayDrawn.empty() ? dayDrawn : nightDrawn;
  // A width in the panel file wins, then the picture that could be drawn, then the gauges' extent.
  out << "  window size " << width << " x " << height << ", from "
      << (window.width > 0 ? std::string(window.virtualCockpit ? "size_mm or pixel_size" : "size_mm")
          : !sizedBy.empty() ? sizedBy
                             : std::string("the gauges' extent"))
      << "\n";
}

// Lines that load one module file share what the module keeps. The hover
// unit is one: each set-up resets it (connect) and reads its own line's
// gains (install), so the line set up last gives the gains; the rig sets up
// a window's gauges in the order of their lines.
void listSharedState(const PanelConfig& config, std::ostream& out) {
  // Points into config, which outlives the list; nothing here may add to or reorder its windows or
  // gauges.
  struct Use {
    const PanelWindow* window;
    const GaugePlacement* gauge;
  };
  // A vector searched in order, not a map, so modules are reported in the order the panel first
  // names them.
  std::vector<std::pair<std::string, std::vector<Use>>> modules;
  for (const PanelWindow& w : config.windows)
    for (const GaugePlacement& g : w.gauges) {
      std::string key = g.module;
      // Names differing only in case are grouped as one module. The unsigned char parameter
      // matters: tolower is undefined for negative char values.
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
      auto it = std::find_if(modules.begin(), modules.end(), [&](const auto& m) { return m.first == key; });
      if (it == modules.end()) it = modules.insert(modules.end(), {key, {}});
      it->second.push_back({&w, &g});
    }
  for (const auto& [name, uses] : modules) {
    if (uses.size() < 2) continue;
    const auto where = [](const Use& u) { return "line " + std::to_string(u.gauge->line) + " [" + u.window->name + "]"; };
    std::vector<Use> hovers;
    std::string lines;
    for (const Use& u : uses) {
      lines += (lines.empty() ? "" : ", ") + where(u);
      // The module name is compared in lower case because it is the folded key; the gauge name is
      // compared as written.
      if (u.gauge->gauge == "hover" && name == "kestrel") hovers.push_back(u);
    }
    out << "\nshared: " << lines << " load one module, " << uses.front().gauge->module
        << ": its gauges share its state\n";
    if (hovers.size() < 2) continue;
    out << "  the hover gauges are one unit: each one set up resets it and reads its own line's gains, so the gains of "
           "the line set up last apply; ON/OFF reads defAlt from the line whose switch is clicked\n";
    for (const PanelWindow& w : config.windows) {
      const auto last = std::find_if(hovers.rbegin(), hovers.rend(), [&](const Use& u) { return u.window == &w; });
      if (last == hovers.rend()) continue;
      out << "  [" << w.name << "] drawn alone (as the rig draws a window): the gains of line " << last->gauge->line
          << " apply (" << (last->gauge->parameters.empty() ? std::string("no text: the base gains")
                                                            : "\"" + last->gauge->parameters + "\"")
          << ")\n";
    }
    bool manyWindows = false;
    for (const Use& u : hovers) manyWindows = manyWindows || u.window != hovers.front().window;
    if (manyWindows)
      out << "  with the 2D panel and the virtual cockpit both open in the simulator, the window whose gauges are set "
             "up last gives the gains: give every hover line the same text\n";
  }
}

}  // namespace

HoverParameters readHoverParameters(std::string_view text) {
  // By the unit's own reading, so that what is shown is what it does.
  HoverParameters out;
  // A string_view need not end in a null, which the C-style readers below get through c_str().
  const std::string t(text);
  for (std::string_view name : kestrel::kGainNames) {
    const std::string n(name);
    // A negative position means the name is absent, and the gain is then left out of the list.
    // Otherwise the number is read from just behind the name.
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

// Returns 0 when every window sets up and every gauge line loads, else 1. The panel file is loaded
// outside any try, so an Error from that reaches the caller.
int checkPanel(const std::filesystem::path& file, const std::filesystem::path& modules, std::ostream& out) {
  PanelConfig config = loadPanelConfig(file);
  for (const std::string& w : config.warnings) out << panelWarningLine(file.string(), w) << "\n";
  // A modules folder given by the caller replaces the panel's own choice.
  const std::filesystem::path moduleDir = !modules.empty() ? modules : config.moduleDir;
  out << "panel " << file.string() << "\n";
  out << "modules: the panel's folder " << config.folder.string() << ", then "
      << (moduleDir.empty() ? std::string("no modules folder") : moduleDir.string()) << "\n";
  bool allLoad = true;
  for (const PanelWindow& window : config.windows) {
    out << "\n[" << window.name << "] (" << windowFileName(window) << ")";
    if (window.width > 0) out << " " << window.width << " x " << window.height;
    out << ", " << window.gauges.size() << " gauge line(s)\n";
    const bool listed = !window.backgroundFiles.empty();
    // The gauges that load, set up as render would.
    std::optional<Panel> panel;
    std::string panelError;
    PanelOptions options;
    options.moduleDir = moduleDir;
    options.windowName = window.name;
    options.skipMissing = true;
    options.recordKeyEvents = false;
    // A window that throws leaves `panel` empty; its lines are still listed below, each with a
    // reason.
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
        // This is the overload that words its warning as the other commands do. allLoad stays
        // untouched.
        std::string warning;
        if (!readBackground(*f, config.folder, config.source, warning)) out << "  warning: " << warning << "\n";
      }
    std::vector<GaugeInfo> loaded;
    if (panel)
      for (int i = 0; i < panel->gaugeCount(); ++i) loaded.push_back(panel->gaugeInfo(i));
    // Without a set-up panel the configured size is the only one known, and it may be zero.
    const int width = panel ? panel->windowWidth() : window.width;
    const int height = panel ? panel->windowHeight() : window.height;
    if (listed) listBackgrounds(config, window, width, height, out);
    out << "  line  gauge                          version  native     placed                  module\n";
    for (const GaugePlacement& g : window.gauges) {
      const std::string ref = g.module + "!" + g.gauge;
      // Matched by line and not by position, since lines that were skipped leave the loaded list
      // shorter than the window's.
      auto info = std::find_if(loaded.begin(), loaded.end(), [&](const GaugeInfo& i) { return i.line == g.line; });
      char head[64];
      std::snprintf(head, sizeof head, "  %4d  ", g.line);
      out << head << pad(ref, 30) << " ";
      if (info != loaded.end()) {
        // The buffer holds numbers only; the path, of any length, is streamed separately.
        char row[160];
        std::snprintf(row, sizeof row, "%-7d  %4dx%-4d  %4dx%-4d at %5d,%-5d  ", info->version, info->nativeWidth,
                      info->nativeHeight, info->width, info->height, info->x, info->y);
        out << row << info->file.string() << "\n";
        for (const GaugeInfo& other : loaded) {
          if (other.line == info->line) continue;
          // Strict comparisons, so gauges that merely touch do not count: one ending at x = 100
          // and one starting there are apart. An overlapping pair is reported under both lines.
          bool overlap = info->x < other.x + other.width && other.x < info->x + info->width &&
                         info->y < other.y + other.height && other.y < info->y + info->height;
          if (overlap) out << "        overlaps the gauge on line " << other.line << "\n";
        }
        // An edge exactly on the window's border is inside: 540 + 100 fits a width of 640.
        if (info->x < 0 || info->y < 0 || info->x + info->width > width || info->y + info->height > height)
          out << "        reaches outside the window (" << width << " x " << height << ")\n";
      } else {
        allLoad = false;
        ModuleLookup where = findModule(config.folder, moduleDir, g.module);
        // Reasons are tried from the most specific: the module file was not found, then the
        // panel's own warning for this line, then a general phrase.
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
      // Runs for lines that failed to load too, since the text is read from the panel file and not
      // from the gauge.
      if (g.gauge == "hover") {
        HoverParameters h = readHoverParameters(g.parameters);
        for (const auto& m : h.multipliers) out << "        " << pad(m.name, 12) << format("x %g", m.value) << "\n";
        out << "        " << pad("defAlt", 12) << format("%g ft", h.defAlt) << (h.hasDefAlt ? "" : " (not given)")
            << "\n";
        for (const auto& w : h.warnings)
          out << "        " << warningLine(file.string() + ":" + std::to_string(g.line), w) << "\n";
      }
    }
  }
  // Comes after all windows because a module can be shared across them.
  listSharedState(config, out);
  out << "\n" << (allLoad ? "every gauge line loads\n" : "some gauge lines do not load\n");
  return allLoad ? 0 : 1;
}

}  // namespace rig
