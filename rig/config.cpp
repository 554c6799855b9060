// The panel configuration in the simulator's own form, so that lines can be
// copied between the two.
#include "rig/config.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "rig/limits.h"
#include "rig/lines.h"
#include "rig/number.h"

namespace rig {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// outside ASCII have where char is signed.
std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Yields nullopt rather than throwing, so that each caller can name the key and the value in its
// own message.
std::optional<int> parseInt(std::string_view s) { return readNumber<int>(trim(s)); }

// The [Rig] key naming this build's module folder over modules=: a Linux
// build's folder holds .so files, a Win32 one's .gau files.
#if defined(_WIN32)
constexpr std::string_view kOwnModulesKey = "modules_win32";
#else
// Here the build's own key is the general one, so modules_win32 is accepted in the file but does
// not set the folder.
constexpr std::string_view kOwnModulesKey = "modules";
#endif

// Keys of the simulator's window and virtual-cockpit sections that mean
// nothing to the rig: passed over without a word.
const std::set<std::string, std::less<>> kIgnoredKeys = {
    "position", "visible", "ident", "window_size_ratio", "windowsize_ratio", "window_pos", "window_size",
    "zorder", "sizeable", "nomenu", "alpha", "child_3d", "render_3d_window", "type", "no_luminous",
    "hidden", "texture", "night_colors", "luminous_colors", "size", "no_autopan", "no_autoswitch"};

// file=, file_1024=, file_night=, file_1024_night=: the screen width it is
// for (0: any) and whether it is the night picture; nullopt: not such a key.
std::optional<std::pair<int, bool>> backgroundKey(std::string_view key) {
  // file_1024_night loses "file", then "_night", and the remaining "_1024" matches 1024, giving
  // {1024, true}. The night ending has to go before the size is compared. A width not listed, as
  // in file_2048, gives nullopt and ends as an unknown-key warning.
  if (!key.starts_with("file")) return std::nullopt;
  key.remove_prefix(4);
  bool night = key.ends_with("_night");
  if (night) key.remove_suffix(6);
  if (key.empty()) return std::pair{0, night};
  for (int size : {640, 800, 1024, 1280, 1600})
    if (key == "_" + std::to_string(size)) return std::pair{size, night};
  return std::nullopt;
}

// "window12", "gauge03": the prefix and a number.
bool numbered(std::string_view s, std::string_view prefix) {
  // At least one digit must follow, so a bare "window" or "window_size" does not count as
  // numbered.
  return s.starts_with(prefix) && s.size() > prefix.size() &&
         std::all_of(s.begin() + static_cast<std::ptrdiff_t>(prefix.size()), s.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Cuts at the first double slash wherever it stands, so a folder written a//b is read as a. Gauge
// lines do not come through here, because their parameter text may contain the marks.
std::string_view stripComment(std::string_view v) {
  std::size_t c = v.find("//");
  return trim(c == std::string_view::npos ? v : v.substr(0, c));
}

// One configuration, line by line: section headers, the rig's own keys and
// each window's size, colour and gauges.
class PanelConfigReader {
 public:
  // Keeps a view, not a copy: the source name must outlive the reader.
  explicit PanelConfigReader(std::string_view source) : source_(source) {}

  // Good for one call per reader, since the result is moved out at the end and the section state
  // is not reset.
  PanelConfig read(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte-order mark, as editors write it
    checkText(text, source_);
    Lines lines(text);
    std::string_view raw;
    while (lines.next(raw)) {
      lineNo_ = lines.number();
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      std::string_view line = trim(raw);
      // A semicolon starts a comment only at the beginning of a line; after a value it is part of
      // the value.
      if (line.empty() || line.starts_with("//") || line.starts_with(";")) continue;
      if (line.front() == '[') {
        readSection(line);
        continue;
      }
      // Comes before the search for '=', so sections the rig does not use may hold lines of any
      // form.
      if (section_ == Section::other) continue;
      // Splits at the first '=', so a gauge's parameter text can contain more of them.
      std::size_t eq = line.find('=');
      if (eq == std::string_view::npos) throw fail("expected key=value, found '" + std::string(line) + "'");
      std::string key = lower(trim(line.substr(0, eq)));
      std::string_view value = trim(line.substr(eq + 1));
      if (section_ == Section::none) throw fail("'" + key + "' stands outside any section");
      // windows.back() exists here: readSection enters Section::window only after adding a window.
      if (section_ == Section::rig) readRigKey(key, value);
      else readWindowKey(key, value, config_.windows.back());
    }
    config_.source = std::string(source_);
    return std::move(config_);
  }

 private:
  enum class Section { none, window, rig, other };

  // Returns the error instead of throwing it, so callers write throw themselves and the end of the
  // path is visible there.
  Error fail(const std::string& reason) const {
    return Error(std::string(source_) + ":" + std::to_string(lineNo_) + ": " + reason);
  }

  void readSection(std::string_view line) {
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) throw fail("section header without ']'");
    if (!trim(line.substr(close + 1)).empty() && !trim(line.substr(close + 1)).starts_with("//"))
      throw fail("text after the section header");
    // The spelling in the file is kept for the window's name and for messages; comparisons use the
    // lower-case copy.
    std::string name(trim(line.substr(1, close - 1)));
    std::string lname = lower(name);
    const bool cockpit = numbered(lname, "vcockpit");
    if (numbered(lname, "window") || cockpit) {
      // 8 and 6 are the lengths of "vcockpit" and "window", so VCockpit01 gives 1. The rest is
      // known to be digits, so a failed parse means the number is too large.
      std::optional<int> parsed = parseInt(std::string_view(lname).substr(cockpit ? 8 : 6));
      if (!parsed) throw fail("[" + name + "]: window number out of range");
      int number = *parsed;
      // Numbers are compared, not spellings: [Window1] and [Window01] clash, while [Window01] and
      // [VCockpit01] can stand together.
      if (!windowNumbers_.insert({cockpit, number}).second) throw fail("[" + name + "] appears twice");
      PanelWindow w;
      w.name = name;
      w.number = number;
      w.virtualCockpit = cockpit;
      config_.windows.push_back(std::move(w));
      // Gauge keys are unique within a window only, so each window may have its own gauge00.
      gaugeKeys_.clear();
      section_ = Section::window;
    } else if (lname == "rig") {
      section_ = Section::rig;
    } else {
      section_ = Section::other;  // titles, views, colours, the default view: not the rig's
    }
  }

  void readRigKey(const std::string& key, std::string_view value) {
    // A misspelt key here stops the load, unlike one in a window section, which only adds a
    // warning.
    if (key != "modules" && key != "modules_win32") throw fail("unknown key '" + key + "' in [Rig]");
    std::string_view dir = stripComment(value);
    if (dir.empty()) throw fail(key + "= names no folder");
    const bool own = key == kOwnModulesKey;
    // The build's own key wins in either order: on Windows, modules_win32=a and modules=b give a
    // whichever comes first. If the same key is repeated, the last one holds.
    if (own || (key == "modules" && !ownModules_)) config_.moduleDir = std::filesystem::path(std::string(dir));
    ownModules_ = ownModules_ || own;
  }

  void readWindowKey(const std::string& key, std::string_view value, PanelWindow& window) {
    if (auto background = backgroundKey(key)) readBackgroundFile(key, *background, stripComment(value), window);
    else if (key == "size_mm" || key == "background_size") readSize(key, stripComment(value), window);
    // A virtual cockpit's pixel_size sizes it where size_mm does not; a window's means nothing here.
    else if (key == "pixel_size" && window.virtualCockpit) {
      // A width of 0 means no size yet, as readSize refuses zero. A size_mm that comes later still
      // overwrites what pixel_size set.
      if (window.width == 0) readSize(key, stripComment(value), window);
    } else if (key == "pixel_size") return;
    else if (key == "background_color") readBackground(stripComment(value), window);
    else if (numbered(key, "gauge")) readGauge(key, value, window);
    else if (kIgnoredKeys.count(key) == 0)
      config_.warnings.push_back(std::string(source_) + ":" + std::to_string(lineNo_) + ": unknown key '" + key +
                                 "' in [" + window.name + "], passed over");
  }

  void readBackgroundFile(const std::string& key, std::pair<int, bool> which, std::string_view file,
                          PanelWindow& window) {
    if (file.empty()) throw fail(key + "= names no bitmap");
    // A repeated key replaces the earlier bitmap, so there is at most one entry for each pair of
    // width and night flag.
    std::erase_if(window.backgroundFiles, [&](const PanelWindow::BackgroundFile& f) {
      return f.size == which.first && f.night == which.second;
    });
    window.backgroundFiles.push_back({which.first, which.second, std::string(file), lineNo_});
  }

  void readSize(const std::string& key, std::string_view v, PanelWindow& window) {
    std::size_t comma = v.find(',');
    auto w = parseInt(v.substr(0, comma));
    // The missing comma is tested apart because npos + 1 wraps to 0, and "800" would then be read
    // as both width and height.
    auto h = comma == std::string_view::npos ? std::nullopt : parseInt(v.substr(comma + 1));
    if (!w || !h || *w <= 0 || *h <= 0) throw fail(key + " needs two positive whole numbers W,H, found '" + std::string(v) + "'");
    if (*w > limits::kMaxWindowSide || *h > limits::kMaxWindowSide)
      throw fail(key + " " + std::to_string(*w) + "," + std::to_string(*h) + " is past the rig's largest window, " +
                 std::to_string(limits::kMaxWindowSide) + " pixels a side");
    window.width = *w;
    window.height = *h;
  }

  void readBackground(std::string_view v, PanelWindow& window) {
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
      std::size_t comma = v.find(',');
      auto c = parseInt(v.substr(0, comma));
      // A comma must follow the first two numbers and must not follow the third, so both "1,2" and
      // "1,2,3,4" are refused.
      if (!c || *c < 0 || *c > 255 || (i < 2 && comma == std::string_view::npos) || (i == 2 && comma != std::string_view::npos))
        throw fail("background_color needs three numbers 0 to 255, R,G,B");
      rgb[i] = *c;
      v = comma == std::string_view::npos ? std::string_view{} : v.substr(comma + 1);
    }
    // Red goes in the lowest byte: 255,128,0 becomes 255 + 128 * 256 = 33023, or 0x0080FF.
    window.background = static_cast<std::uint32_t>(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
    // Tells a chosen black, whose value is 0, from no colour given.
    window.hasBackgroundColor = true;
  }

  // gaugeNN=module!gauge, x, y[, width[, height[, parameters]]]
  void readGauge(const std::string& key, std::string_view value, PanelWindow& window) {
    // Keys are compared as text, so gauge1 and gauge01 count as different gauges.
    if (!gaugeKeys_.insert(key).second) throw fail(key + " appears twice in [" + window.name + "]");
    std::string_view rest;
    // gaugeFields returns one to five fields, even for an empty value, so fields[0] is valid and
    // the index into names and slots stays below 5.
    std::vector<std::string_view> fields = gaugeFields(value, rest);
    GaugePlacement g;
    g.line = lineNo_;
    std::string_view ref = fields[0];
    std::size_t bang = ref.find('!');
    if (bang == std::string_view::npos) throw fail(key + ": expected module!gauge, found '" + std::string(ref) + "'");
    g.module = std::string(trim(ref.substr(0, bang)));
    g.gauge = std::string(trim(ref.substr(bang + 1)));
    if (g.module.empty()) throw fail(key + ": no module name before '!'");
    if (g.gauge.empty()) throw fail(key + ": no gauge name after '!'");
    // Folder parts lead from the panel's folder; nothing from the root.
    if (g.module.front() == '/' || g.module.front() == '\\')
      throw fail(key + ": module name '" + g.module + "' is an absolute path; name it from the panel's folder");
    if (g.module.find(':') != std::string::npos)
      throw fail(key + ": module name '" + g.module + "' names a drive; name it from the panel's folder");
    if (fields.size() < 3) throw fail(key + ": needs a position x, y after the gauge name");
    static const char* names[] = {"", "x", "y", "width", "height"};
    int* slots[] = {nullptr, &g.x, &g.y, &g.width, &g.height};
    // Indexes 1 and 2 are the position, which is required and may be negative; 3 and 4 are the
    // size, which may be blank but must otherwise be at least 1.
    for (std::size_t i = 1; i < fields.size(); ++i) {
      if (i >= 3 && fields[i].empty()) continue;  // blank: from the gauge's own size
      auto v = parseInt(fields[i]);
      if (!v) throw fail(key + ": " + names[i] + " '" + std::string(fields[i]) + "' is not a whole number");
      if (i >= 3 && *v <= 0) throw fail(key + ": " + names[i] + " must be positive, found " + std::to_string(*v));
      const std::string range = i < 3 ? limits::outside(*v, -limits::kMaxPosition, limits::kMaxPosition, names[i])
                                      : limits::outside(*v, 1, limits::kMaxGaugeSide, names[i]);
      if (!range.empty()) throw fail(key + ": " + range);
      *slots[i] = *v;
    }
    g.parameters = std::string(trim(rest));
    window.gauges.push_back(std::move(g));
  }

  // Fields up to the height may carry a trailing comment; the parameter
  // text after them (`rest`) is the gauge's, comment marks and all.
  static std::vector<std::string_view> gaugeFields(std::string_view value, std::string_view& rest) {
    std::vector<std::string_view> fields;
    rest = value;
    // "m!g, 0, 0, , , TEXT" gives the fields m!g, 0, 0 and two blanks, and leaves TEXT in rest.
    // With fewer than five commas rest ends up empty, so the gauge has no parameters.
    while (fields.size() < 5) {
      std::size_t comma = rest.find(',');
      std::size_t comment = rest.find("//");
      // A comment that starts before the next comma ends the fields, so in "20 // left, top" the
      // comma inside the comment does not begin another one.
      if (comment != std::string_view::npos && (comma == std::string_view::npos || comment < comma)) {
        fields.push_back(trim(rest.substr(0, comment)));
        rest = {};
        break;
      }
      if (comma == std::string_view::npos) {
        fields.push_back(trim(rest));
        rest = {};
        break;
      }
      fields.push_back(trim(rest.substr(0, comma)));
      rest = rest.substr(comma + 1);
      if (fields.size() == 5) break;
    }
    return fields;
  }

  std::string_view source_;
  PanelConfig config_;
  Section section_ = Section::none;
  std::set<std::pair<bool, int>> windowNumbers_;  // (virtual cockpit, NN)
  std::set<std::string> gaugeKeys_;
  bool ownModules_ = false;  // the build's own modules key was seen
  // Set for each line before it is handled; errors, warnings, gauges and background files take
  // their line number from it.
  int lineNo_ = 0;
};

}  // namespace

PanelConfig parsePanelConfig(std::string_view text, std::string_view source) {
  return PanelConfigReader(source).read(text);
}

PanelConfig loadPanelConfig(const std::filesystem::path& file) {
  // The file's text is a temporary that lives until the parse is done; the configuration holds its
  // own copies.
  PanelConfig config = parsePanelConfig(readTextFile(file, "panel configuration"), file.string());
  // A relative folder is taken from the configuration file's place, not the working directory:
  // modules=bin in panels/a.cfg gives panels/bin. An empty one stays empty, so it still shows that
  // none was named.
  if (!config.moduleDir.empty() && config.moduleDir.is_relative())
    config.moduleDir = file.parent_path() / config.moduleDir;
  config.folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  return config;
}

std::string windowFileName(const PanelWindow& w) {
  char name[32];
  // Pads to two digits: window 1 gives window01, virtual cockpit 1 gives vc01, and window 123
  // gives window123.
  std::snprintf(name, sizeof name, "%s%02d", w.virtualCockpit ? "vc" : "window", w.number);
  return name;
}

// Matches a section name or file name in any case, or a bare number for an ordinary window, and
// returns the first match in file order or null. The pointer leads into config.windows, so it is
// valid only while that vector is unchanged.
const PanelWindow* findWindow(const PanelConfig& config, std::string_view which) {
  const std::string want = lower(which);
  const bool number = !want.empty() && std::all_of(want.begin(), want.end(), [](char c) { return c >= '0' && c <= '9'; });
  for (const PanelWindow& w : config.windows) {
    if (lower(w.name) == want || windowFileName(w) == want) return &w;
    // At most four digits reach std::stoi, which would throw on a number too large for int; longer
    // numbers match by name only.
    if (number && !w.virtualCockpit && want.size() <= 4 && w.number == std::stoi(want)) return &w;
  }
  return nullptr;
}

}  // namespace rig
