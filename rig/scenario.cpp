/*
 * A scenario text becomes settings and timed actions, and these drive a panel frame by frame into
 * a CSV trace and PNG snapshots. Reading has two stages: the lines fill one Scenario while timed
 * actions wait, and their frames are worked out at the end, when the frame rate is known. The run
 * then applies what is due before a frame, steps the panel, adds a trace row and takes the
 * snapshots. Outputs are reserved under temporary names before the first frame and committed after
 * the last. scenarioWord goes the other way, writing a name so that the reader gets it back.
 */
#include "rig/scenario.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

#include "rig/draw/png.h"
#include "rig/flight_trace.h"
#include "rig/format.h"
#include "rig/limits.h"
#include "rig/lines.h"
#include "rig/file_identity.h"
#include "rig/number.h"
#include "rig/output.h"

namespace rig {
namespace {

// The words of a line, its comment (from # or //) left out. Within double
// quotes blanks, # and // belong to the word, and "" stands for one quote;
// empty when a quote is left open.
std::optional<std::vector<std::string>> words(std::string_view s) {
  std::vector<std::string> out;
  std::string word;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quoted) {
      // Within quotes, two quotes in a row add one and are both used up. A lone quote ends the
      // quoting but not the word, so a"b c"d is the single word ab cd.
      if (c != '"') word += c;
      else if (i + 1 < s.size() && s[i + 1] == '"') word += '"', ++i;
      else quoted = false;
      continue;
    }
    // Ends the line even in the middle of a word: alt#2 gives alt. A single slash belongs to the
    // word, so a plain path needs no quotes.
    if (c == '#' || (c == '/' && i + 1 < s.size() && s[i + 1] == '/')) break;
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (inWord) out.push_back(std::move(word)), word.clear(), inWord = false;
      continue;
    }
    // Set apart from the word's text, which may be empty: a pair of quotes with nothing between
    // them still counts as a word.
    inWord = true;
    if (c == '"') quoted = true;
    else word += c;
  }
  if (quoted) return std::nullopt;
  if (inWord) out.push_back(std::move(word));
  return out;
}

std::string csvField(std::string_view s) {
  // A comma, quote, line break or blank at either end brings on the quotes, and quotes inside are
  // doubled: 5" is written "5""". Other text, the empty one included, passes as it is.
  if (s.find_first_of(",\"\n\r") == std::string_view::npos && (s.empty() || (s.front() != ' ' && s.back() != ' ')))
    return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

namespace {

// A timed action as its line gives it: its frames are worked out once the
// whole file is read, since times in seconds need the frame rate.
struct TimedAction {
  ScenarioAction action;
  // The words as written, such as 120 or 2.5s. `to` stays empty for an "at" line, which
  // placeInFrames turns into a span of one frame.
  std::string from, to;
};

// One scenario file, line by line: each kind of line read into the settings,
// the traced elements or the actions it builds.
class ScenarioReader {
 public:
  ScenarioReader(std::string_view source, const std::filesystem::path& baseDir) : source_(source), baseDir_(baseDir) {
    sc_.baseDir = baseDir;
  }

  // Good for one call, as the scenario is gathered in members and moved out at the end. Settings
  // may stand before or after the actions that depend on them. A repeated setting replaces the
  // earlier one, while flight, trace and watch lines add up.
  Scenario read(std::string_view text) {
    checkText(text, source_);
    Lines lines(text);
    std::string_view line;
    while (lines.next(line)) {
      lineNo_ = lines.number();
      auto read = words(line);
      if (!read) throw fail("a double quote is not closed (a quote within quotes is written twice: \"\")");
      const Words& w = *read;
      if (w.empty()) continue;
      if (w[0] == "at" || w[0] == "from") timed_.push_back(readTimed(w));
      else if (!readSetting(w)) throw fail("unknown line '" + std::string(w[0]) + "'");
    }
    if (sc_.panel.empty()) throw Error(std::string(source_) + ": names no panel (a line: panel FILE)");
    // Must come before the size check, which multiplies by sc_.frames: without a frames line, that
    // number is settled here.
    placeInFrames();
    checkTraceSize();
    loop::parseFlightLines(sc_.flight, source_, sc_.framesPerSecond);  // its errors now, before anything runs
    return std::move(sc_);
  }

 private:
  using Words = std::vector<std::string>;

  // Names the line in lineNo_, so that must be current: read sets it for each line, and
  // placeInFrames sets it back to the line of the action at hand.
  Error fail(const std::string& reason) const {
    return Error(std::string(source_) + ":" + std::to_string(lineNo_) + ": " + reason);
  }
  // For a setting, n counts the keyword too; for an action it counts just what follows the verb.
  // So "fps 30" needs 2, and "set 7 1.5" also needs 2.
  void need(const Words& w, std::size_t n, const char* usage) const {
    if (w.size() != n) throw fail(std::string("expected: ") + usage);
  }
  int integer(std::string_view s, const char* what) const {
    auto v = readNumber<int>(s);
    if (!v) throw fail(std::string(what) + " '" + std::string(s) + "' is not a whole number");
    return *v;
  }
  double real(std::string_view s, const char* what) const {
    auto v = readNumber<double>(s);
    if (!v) throw fail(std::string(what) + " '" + std::string(s) + "' is not a number");
    return *v;
  }
  void checkRange(long long v, long long lo, long long hi, const char* what) const {
    // An empty text from limits::outside means that the value is in range.
    const std::string why = limits::outside(v, lo, hi, what);
    if (!why.empty()) throw fail(why);
  }
  int point(std::string_view s, const char* what) const {
    const int v = integer(s, what);
    checkRange(v, -limits::kMaxPoint, limits::kMaxPoint, what);
    return v;
  }
  static std::string pastLastFrame(const std::string& what) {
    return what + " lies past the longest run, " + std::to_string(limits::kMaxFrames) + " frames";
  }
  bool onOff(std::string_view s) const {
    if (s == "on") return true;
    if (s == "off") return false;
    throw fail("expected on or off, found '" + std::string(s) + "'");
  }

  // The run's settings and what it traces; false for a line of another kind.
  bool readSetting(const Words& w) {
    std::string_view key = w[0];
    if (key == "panel") {
      need(w, 2, "panel FILE");
      // A relative name is taken from baseDir_; an absolute one replaces it in this join.
      sc_.panel = baseDir_ / std::string(w[1]);
    } else if (key == "modules") {
      need(w, 2, "modules DIR");
      sc_.moduleDir = baseDir_ / std::string(w[1]);
    } else if (key == "fps") {
      need(w, 2, "fps N");
      sc_.framesPerSecond = integer(w[1], "frame rate");
      // Frame numbers are turned into times by dividing by this rate, so zero must not get
      // through.
      if (sc_.framesPerSecond <= 0) throw fail("frame rate must be positive");
      checkRange(sc_.framesPerSecond, 1, limits::kMaxFramesPerSecond, "frame rate");
    } else if (key == "lang") {
      need(w, 2, "lang ID");
      sc_.language = integer(w[1], "language");
      if (sc_.language < 0 || sc_.language > limits::kMaxLanguage) throw fail("language must be 0 to 65535");
    } else if (key == "window") {
      need(w, 2, "window NN");
      sc_.window = integer(w[1], "window");
    } else if (key == "joystick" && w.size() == 2 && w[1] == "attached") {
      // Any other line that starts with joystick falls through to "unknown line"; the action of
      // that name needs an "at" before it.
      sc_.joystickAttached = true;
    } else if (key == "frames") {
      need(w, 2, "frames N");
      int n = integer(w[1], "frame count");
      if (n <= 0) throw fail("frame count must be positive");
      if (static_cast<std::uint64_t>(n) > limits::kMaxFrames)
        throw fail(pastLastFrame("frame count " + std::string(w[1])));
      // Above zero by now, which leaves 0 free to mean that no length was given.
      sc_.frames = static_cast<std::uint64_t>(n);
    } else if (key == "clock") {
      need(w, 2, "clock ID");
      // An id of 0 is the same as no clock line: runScenario sets no variable for it.
      sc_.clockVariable = integer(w[1], "variable id");
    } else if (key == "flight") {
      // Kept as words with their line number, because parseFlightLines needs the frame rate and a
      // later line may still set it.
      sc_.flight.push_back({lineNo_, std::vector<std::string>(w.begin() + 1, w.end())});
    } else if (key == "trace") {
      readTrace(w);
    } else if (key == "watch") {
      if (w.size() < 2) throw fail("expected: watch ID...");
      for (std::size_t i = 1; i < w.size(); ++i) sc_.watch.push_back(integer(w[i], "variable id"));
      // Checked after each watch or trace line, so that the error names the line that went past
      // the bound.
      checkColumns();
    } else {
      return false;
    }
    return true;
  }

  void readTrace(const Words& w) {
    if (w.size() < 3) throw fail("expected: trace GAUGE ORDER...");
    for (std::size_t i = 2; i < w.size(); ++i) {
      int order = integer(w[i], "element order");
      if (order < 1) throw fail("element orders count from 1");
      // One entry for each order: "trace alt 1 3" makes two, both carrying this line's number for
      // the errors of traceColumns.
      sc_.trace.push_back({std::string(w[1]), order, lineNo_});
    }
    checkColumns();
  }

  // Each watched variable and traced element is a column of every frame's
  // trace line, held until the run ends.
  void checkColumns() const {
    const std::size_t n = sc_.watch.size() + sc_.trace.size();
    if (n > limits::kMaxTraceColumns)
      throw fail("watches and traces " + std::to_string(n) + " values, past the rig's largest, " +
                 std::to_string(limits::kMaxTraceColumns));
  }
  void checkTraceSize() const {
    // A traced element fills three fields, its value, text and drawn flag: 1000 frames with 2
    // watches and 4 elements make 1000 * (2 + 12) = 14000 values. Both factors have passed limits
    // of their own by now.
    const std::uint64_t values = sc_.frames * (sc_.watch.size() + 3 * sc_.trace.size());
    if (values > limits::kMaxTraceValues)
      throw Error(std::string(source_) + ": " + std::to_string(sc_.frames) + " frames of " +
                  std::to_string(sc_.watch.size()) + " watched variables and " + std::to_string(sc_.trace.size()) +
                  " traced elements make " + std::to_string(values) + " trace values, past the rig's largest, " +
                  std::to_string(limits::kMaxTraceValues));
  }

  // "at FRAME ACTION..." or "from FRAME to FRAME ACTION...".
  TimedAction readTimed(const Words& w) {
    TimedAction timed;
    timed.action.line = lineNo_;
    std::size_t at = 0;
    // Falls back to word 0 so that a line of a single word still reaches the usage error below.
    timed.from = std::string(w[1 < w.size() ? 1 : 0]);
    if (w.size() < 3) throw fail("expected: at FRAME ACTION or from FRAME to FRAME ACTION");
    const bool span = w[0] == "from";
    if (span) {
      if (w.size() < 5 || w[2] != "to") throw fail("expected: from FRAME to FRAME ramp|hold ...");
      timed.to = std::string(w[3]);
      at = 4;
    } else {
      at = 2;
    }
    // The verb stands at `at` and its arguments follow. In "from 10 to 20 ramp 7 0 1" it is word
    // 4, and the arguments are 7, 0 and 1. The size checks above make sure that the verb exists.
    Words args(w.begin() + static_cast<std::ptrdiff_t>(at) + 1, w.end());
    readAction(w[at], args, span, timed.action);
    return timed;
  }

  // Verbs are tied to the form of their line: ramp and hold need a span, the others a single
  // frame, so "at 5 ramp 7 0 1" ends as an unknown action. Fields that a kind does not use keep
  // their defaults.
  void readAction(std::string_view verb, const Words& args, bool span, ScenarioAction& a) {
    using K = ScenarioAction::Kind;
    if (verb == "set" && !span) {
      need(args, 2, "set ID VALUE");
      a.kind = K::set;
      a.id = integer(args[0], "variable id");
      // The simulator can hand a gauge values that are not finite; a
      // scenario gives them by name.
      if (args[1] == "nan") a.value = std::numeric_limits<double>::quiet_NaN();
      else if (args[1] == "inf") a.value = std::numeric_limits<double>::infinity();
      else if (args[1] == "-inf") a.value = -std::numeric_limits<double>::infinity();
      else a.value = real(args[1], "value");
    } else if (verb == "ramp" && span) {
      need(args, 3, "ramp ID FROM_VALUE TO_VALUE");
      a.kind = K::ramp;
      a.id = integer(args[0], "variable id");
      a.value = real(args[1], "value");
      a.endValue = real(args[2], "value");
    } else if ((verb == "click" && !span) || (verb == "hold" && span)) {
      need(args, 2, verb == "click" ? "click X Y" : "hold X Y");
      a.kind = verb == "click" ? K::click : K::hold;
      a.x = point(args[0], "x");
      a.y = point(args[1], "y");
    } else if (verb == "joystick" && !span) {
      a.kind = K::joystick;
      // Attached unless a setting says attached=0. The state is built anew for each line, so an
      // axis left out has its default and not the value of an earlier joystick action.
      a.joystick.attached = true;
      for (auto arg : args) readJoystickSetting(arg, a.joystick);
    } else if (verb == "fail" && !span) {
      need(args, 2, "fail ID on|off");
      a.kind = K::fail;
      a.id = integer(args[0], "failure id");
      a.on = onOff(args[1]);
    } else if (verb == "night" && !span) {
      need(args, 1, "night on|off");
      a.kind = K::night;
      a.on = onOff(args[0]);
    } else if (verb == "snapshot" && !span) {
      need(args, 1, "snapshot FILE.png");
      a.kind = K::snapshot;
      // Kept as written and joined to the output directory when the run starts, unlike the panel
      // and module names, which are joined while reading.
      a.file = std::string(args[0]);
    } else {
      throw fail("unknown action '" + std::string(verb) + "'" +
                 (span ? " for a span (ramp, hold)" : " (set, click, joystick, fail, night, snapshot)"));
    }
  }

  // NAME=VALUE of a joystick action.
  void readJoystickSetting(std::string_view arg, Panel::Joystick& j) const {
    std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos) throw fail("joystick settings are NAME=VALUE, found '" + std::string(arg) + "'");
    std::string_view n = arg.substr(0, eq), v = arg.substr(eq + 1);
    if (n == "x") j.x = integer(v, "x");
    else if (n == "y") j.y = integer(v, "y");
    else if (n == "z") j.z = integer(v, "z");
    else if (n == "rz") j.rz = integer(v, "rz");
    else if (n == "attached") j.attached = integer(v, "attached") != 0;
    else if (n == "buttons") {
      std::string_view list = v;
      // "buttons=1,4" marks 1, then 4, and stops when nothing is left. The word none stops it as
      // well, marking no button.
      while (!list.empty() && list != "none") {
        std::size_t comma = list.find(',');
        int b = integer(list.substr(0, comma), "button");
        if (b < 0 || b > 31) throw fail("buttons are 0 to 31");
        j.buttons[b] = 0x80;
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
      }
    } else {
      throw fail("unknown joystick setting '" + std::string(n) + "' (x, y, z, rz, buttons, attached)");
    }
  }

  // Takes a frame number as it is, or a time rounded to the nearest frame: 2.5s at 30 frames per
  // second is frame 75. It relies on the final frame rate, so it must not be called while lines
  // are still being read.
  std::uint64_t frameOf(const std::string& s) const {
    if (!s.empty() && s.back() == 's') {
      auto t = readNumber<double>(std::string_view(s).substr(0, s.size() - 1));
      if (!t || *t < 0) throw fail("time '" + s + "' is not a number of seconds");
      const double frame = std::round(*t * sc_.framesPerSecond);
      // The negated comparison refuses a NaN too. It has to come before the cast, which is
      // undefined for a value that does not fit.
      if (!(frame <= static_cast<double>(limits::kMaxFrames))) throw fail(pastLastFrame("time '" + s + "'"));
      return static_cast<std::uint64_t>(frame);
    }
    if (s.starts_with('-')) throw fail("frame '" + s + "' is not a frame number (or a time like 2.5s)");
    auto f = readNumber<std::uint64_t>(s);
    if (!f) {
      // Digits that still failed to read are taken for a number too large for 64 bits, and the
      // message says so instead of calling it no number.
      const bool digits = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (digits) throw fail(pastLastFrame("frame '" + s + "'"));
      throw fail("frame '" + s + "' is not a frame number (or a time like 2.5s)");
    }
    if (*f > limits::kMaxFrames) throw fail(pastLastFrame("frame '" + s + "'"));
    return *f;
  }

  // The actions at their frames; the run ends at the last one unless its
  // length is given.
  void placeInFrames() {
    std::uint64_t last = 0;
    for (TimedAction& timed : timed_) {
      lineNo_ = timed.action.line;
      timed.action.from = frameOf(timed.from);
      timed.action.to = timed.to.empty() ? timed.action.from : frameOf(timed.to);
      if (timed.action.to < timed.action.from) throw fail("a span must not end before it starts");
      last = std::max(last, timed.action.to);
      // Actions keep the order of the file, not that of their frames. When two lines set the same
      // variable for the same frame, the later line is applied last.
      sc_.actions.push_back(timed.action);
    }
    // Without a frames line, actions that end at 40 and 90 give a run of 90 frames, and a file
    // with no actions runs 1. A given length is not stretched: what lies past it does not happen.
    if (sc_.frames == 0) sc_.frames = std::max<std::uint64_t>(1, last);
  }

  // A view, so the caller's text must outlive the reader; in parseScenario the reader is gone
  // before the call returns.
  std::string_view source_;
  std::filesystem::path baseDir_;
  Scenario sc_;
  int lineNo_ = 0;
  std::vector<TimedAction> timed_;
};

}  // namespace

Scenario parseScenario(std::string_view text, std::string_view source, const std::filesystem::path& baseDir) {
  return ScenarioReader(source, baseDir).read(text);
}

Scenario loadScenario(const std::filesystem::path& file) {
  // The file's own directory becomes the base for the names in it.
  Scenario sc = parseScenario(readTextFile(file, "scenario"), file.string(), file.parent_path());
  // parseScenario gets a text and no path, so the path is filled in here; reserveOutputs lists it
  // among the inputs.
  sc.source = file;
  return sc;
}

namespace {

// `gauge` is the panel's index, `order` counts elements from 1, and `name` heads the CSV columns
// with the gauge as the scenario wrote it, such as alt.3.
struct Column {
  int gauge;
  int order;
  std::string name;
};

// The traced elements as the panel numbers them.
std::vector<Column> traceColumns(const Scenario& sc, const Panel& panel) {
  std::vector<Column> columns;
  for (const TraceElement& t : sc.trace) {
    int g = panel.gaugeIndex(t.gauge);
    // A name goes before a number: a gauge called 2 is found by that name, and otherwise 2 means
    // the gauge at index 2, counted from 0.
    if (g < 0) {
      auto n = readNumber<int>(t.gauge);
      if (n && *n >= 0 && *n < panel.gaugeCount()) g = *n;
    }
    if (g < 0) throw Error("line " + std::to_string(t.line) + ": trace names no gauge '" + t.gauge + "' of the panel");
    // ScenarioReader has already refused orders below 1, so the upper end is left to check.
    if (t.order > panel.gaugeInfo(g).elements)
      throw Error("line " + std::to_string(t.line) + ": gauge '" + t.gauge + "' has no element " + std::to_string(t.order));
    columns.push_back({g, t.order, t.gauge + "." + std::to_string(t.order)});
  }
  return columns;
}

// A ramp's value at frame f, without overflow: B - A can be infinite where A
// and B are not.
double rampValue(const ScenarioAction& a, std::uint64_t f) {
  // The share of the span that has passed: from 10 to 20, frame 15 gives 0.5, so a ramp of 0 to
  // 100 stands at 50. f must not lie below a.from, as the difference is unsigned. A span of one
  // frame takes the end value at once.
  const double t = a.to == a.from ? 1.0 : static_cast<double>(f - a.from) / static_cast<double>(a.to - a.from);
  const double span = a.endValue - a.value;
  if (std::isfinite(span)) return a.value + span * t;
  // From -1e308 to 1e308 the span is infinite. Weighting each end first keeps both terms finite,
  // and halfway they add up to 0.
  return a.value * (1 - t) + a.endValue * t;
}

// What the scenario does to the panel before frame f runs.
void applyActions(const Scenario& sc, Panel& panel, std::uint64_t f) {
  for (const ScenarioAction& a : sc.actions) {
    using K = ScenarioAction::Kind;
    // Frame 0 is before the first: what it names happens at frame 1.
    const std::uint64_t first = std::max<std::uint64_t>(a.from, 1), last = std::max<std::uint64_t>(a.to, 1);
    const bool now = first == f;
    switch (a.kind) {
      case K::set: if (now) panel.setVariable(a.id, a.value); break;
      case K::ramp:
        // Set again before every frame of the span, both ends included. A ramp from 0 to 10 is
        // first seen at frame 1, a tenth of the way along.
        if (f >= first && f <= last) panel.setVariable(a.id, rampValue(a, f));
        break;
      case K::click: if (now) panel.click(a.x, a.y); break;
      // Pressed before frame `first` and released before frame `last`: from 10 to 20, the button
      // is down while frames 10 to 19 run. If the run ends before `last`, no release is sent.
      case K::hold:
        // One of no length is a click.
        if (now && first == last) panel.click(a.x, a.y);
        else if (now) panel.mouseDown(a.x, a.y);
        else if (f == last) panel.mouseUp();
        break;
      case K::joystick: if (now) panel.setJoystick(a.joystick); break;
      case K::fail: if (now) panel.setFailure(a.id, a.on); break;
      case K::night: if (now) panel.setNight(a.on); break;
      // Left to runScenario, which takes the picture after the frame has run.
      case K::snapshot: break;
    }
  }
}

// The columns must stay in the order in which appendRow writes its fields: three for a traced
// element, one for a watch, the flight's at the end.
std::string csvHeader(const Scenario& sc, const std::vector<Column>& columns) {
  std::string csv = "frame,time,keys";
  for (const Column& c : columns) csv += "," + c.name + ".value," + c.name + ".text," + c.name + ".drawn";
  for (int id : sc.watch) csv += ",var." + std::to_string(id);
  if (!sc.flight.empty()) csv += flightTraceHeader();
  return csv + "\n";
}

// Frame f's trace line: the key events sent since `keysSeen`, the traced
// elements, the watched variables and the flight's state.
void appendRow(std::string& csv, const Scenario& sc, const Panel& panel, const std::vector<Column>& columns,
               std::uint64_t f, std::size_t keysSeen, const loop::FlightSource* flight) {
  const auto& keys = panel.keyEvents();
  std::string keyText;
  // Events before keysSeen stand in earlier rows. The new ones share one field as id=value, parted
  // by blanks, such as 12=1 13=0.
  for (std::size_t k = keysSeen; k < keys.size(); ++k)
    keyText += (keyText.empty() ? "" : " ") + std::to_string(keys[k].id) + "=" + std::to_string(keys[k].value);
  // The time follows from the frame number, so no rounding adds up over a run: at 30 frames per
  // second, frame 60 has time 2.
  csv += std::to_string(f) + "," + shortest(static_cast<double>(f) / sc.framesPerSecond) + "," + csvField(keyText);
  for (const Column& c : columns) {
    ElementView v = panel.element(c.gauge, c.order);
    csv += "," + shortest(v.value) + "," + csvField(v.text) + "," + (v.drawn ? "1" : "0");
  }
  for (int id : sc.watch) csv += "," + shortest(panel.variable(id));
  if (flight) csv += flightTraceFields(*flight);
  csv += "\n";
}

}  // namespace

namespace {

// Every output named before the first frame runs: a bad name costs no run.
// Gives the snapshots' temporary names, by action.
std::vector<std::filesystem::path> reserveOutputs(const Scenario& sc, const PanelConfig& config,
                                                  const RunOptions& options, OutputSet& outputs) {
  outputs.addInput(sc.source);
  for (const std::filesystem::path& in : panelInputs(sc.panel, config)) outputs.addInput(in);
  const std::filesystem::path outDir = !options.outDir.empty() ? options.outDir : sc.baseDir;
  // One slot for each action, so that the run finds a snapshot's name under its action's index;
  // the other slots stay empty. The trace's name goes behind them, where runScenario takes it with
  // temps.back().
  std::vector<std::filesystem::path> temps(sc.actions.size());
  if (!options.trace.empty()) temps.push_back(outputs.file(options.trace));
  for (std::size_t i = 0; i < sc.actions.size(); ++i) {
    const ScenarioAction& a = sc.actions[i];
    // Matches the test in the run: frame 0 counts as 1, and a snapshot past the last frame gets no
    // file.
    if (kDraws && a.kind == ScenarioAction::Kind::snapshot && std::max<std::uint64_t>(a.from, 1) <= sc.frames)
      temps[i] = outputs.file(outDir / a.file);
  }
  return temps;
}

void writeTrace(const std::filesystem::path& temp, const std::filesystem::path& target, const std::string& csv) {
  // Cleared so that a code left behind by an earlier call is not taken for the reason of this
  // failure.
  errno = 0;
  std::ofstream out(temp, std::ios::binary);
  if (out) out << csv;
  // Closing writes out what is still buffered, so a failure there, such as a full disk, shows in
  // the test that follows.
  out.close();
  if (!out) throw Error(target.string() + ": cannot be written (" + systemReason() + ")");
}

}  // namespace

RunResult runScenario(const Scenario& sc, const RunOptions& options) {
  PanelConfig config = loadPanelConfig(sc.panel);
  PanelOptions po;
  // A module directory in the options goes before the scenario's own.
  po.moduleDir = !options.moduleDir.empty() ? options.moduleDir : sc.moduleDir;
  po.framesPerSecond = sc.framesPerSecond;
  po.languagePreference = sc.language;
  po.window = sc.window;
  po.joystickAttached = sc.joystickAttached;
  // Declared before the panel, whose key event sink refers to it. Locals are destroyed in reverse
  // order, so the flight outlives the panel.
  std::optional<loop::FlightSource> flight;
  if (!sc.flight.empty()) {
    flight.emplace(loop::parseFlightLines(sc.flight, sc.panel.string(), sc.framesPerSecond));
    po.keyEventSink = [&flight](const KeyEvent& e) { flight->keyEvent(e); };
  }
  Panel panel(config, po);
  // A trace line that does not fit the panel throws here, before any output is reserved.
  const std::vector<Column> columns = traceColumns(sc, panel);
  OutputSet outputs;
  const std::vector<std::filesystem::path> temps = reserveOutputs(sc, config, options, outputs);

  const std::filesystem::path outDir = !options.outDir.empty() ? options.outDir : sc.baseDir;
  RunResult result;
  std::string csv = csvHeader(sc, columns);
  std::size_t keysSeen = 0;
  for (std::uint64_t f = 1; f <= sc.frames; ++f) {
    // The order decides who has the last word before a frame: the clock, then the scenario's
    // actions, then the flight, then the caller's source. Moving one changes which value the frame
    // sees where two set the same variable.
    if (sc.clockVariable != 0) panel.setVariable(sc.clockVariable, static_cast<double>(f) / sc.framesPerSecond);
    applyActions(sc, panel, f);
    if (flight) flight->beforeFrame(panel, f);
    if (options.source) options.source(panel, f);
    panel.frame();
    appendRow(csv, sc, panel, columns, f, keysSeen, flight ? &*flight : nullptr);
    // The next row starts from here, so an event is written in one row and not repeated.
    keysSeen = panel.keyEvents().size();
    for (std::size_t i = 0; i < sc.actions.size(); ++i) {
      const ScenarioAction& a = sc.actions[i];
      if (a.kind != ScenarioAction::Kind::snapshot || std::max<std::uint64_t>(a.from, 1) != f) continue;
      if constexpr (!kDraws) continue;
      outputs.writing([&] { writePng(panel.render(), temps[i]); });
      // Reports the final name, while the picture itself has gone to the temporary one.
      result.snapshots.push_back(outDir / a.file);
    }
    // Keeps the event list from growing through a long run. This must follow the row that writes
    // the events, and keysSeen must go back to 0 with the list, or the next rows would skip new
    // events.
    if (panel.keyEvents().size() > (1u << 16)) {
      panel.clearKeyEvents();
      keysSeen = 0;
    }
  }

  if (!options.trace.empty()) writeTrace(temps.back(), options.trace, csv);
  result.frames = sc.frames;
  for (const ScenarioAction& a : sc.actions) {
    // Counts what the scenario asks for within its length but this build does not do. A snapshot
    // at frame 0 counts as well, since a run has at least one frame.
    if (!kDraws && a.kind == ScenarioAction::Kind::snapshot && a.from <= sc.frames) ++result.snapshotsPassedOver;
    if (!kScriptedJoystick && a.kind == ScenarioAction::Kind::joystick && a.from <= sc.frames)
      ++result.joystickPassedOver;
  }
  if (!kScriptedJoystick && sc.joystickAttached) ++result.joystickPassedOver;
  // Comes after the last snapshot and the trace are written, so an error in any of them leaves the
  // function before the commit.
  outputs.commit();
  return result;
}

// The inverse of words(): the result reads back as one word with the same text. An empty name
// becomes "", and 5" dial becomes "5"" dial".
std::string scenarioWord(std::string_view name) {
  if (name.find_first_of("\r\n") != std::string_view::npos)
    throw Error("the name " + shownName(name) + " holds a line break; no scenario line can name it");
  // Without quotes an empty name would leave no word at all, a blank would split it, and # or //
  // would cut it short.
  const bool plain = !name.empty() && name.find("//") == std::string_view::npos &&
                     std::none_of(name.begin(), name.end(), [](char c) {
                       return c == '#' || c == '"' || std::isspace(static_cast<unsigned char>(c));
                     });
  if (plain) return std::string(name);
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace rig
