/*
 * Turns a seed into pairs of files, a panel layout and a scenario of timed inputs for it, which
 * the differential run can replay. For each pair the random panel text is written first, then a
 * live panel built from that same text shows which pixels reach which mouse area, and the scenario
 * is composed around them. One generator is passed by reference through all the steps of a pair,
 * so every draw shifts the ones after it: adding, removing or reordering a draw, or a row in a
 * table, changes what a seed gives. Coverage of the mouse areas gathers over all pairs and is
 * returned with the frame total.
 */
#include "tests/differential/scenarios.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "rig/loop/flight_loop.h"
#include "rig/panel.h"
#include "rig/scenario.h"

namespace differential {
namespace {

// splitmix64: the same numbers from a seed on any machine and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The unsigned sums and products wrap modulo 2^64, which the mixing relies on. Each call
  // advances the state by one step, so two calls in one expression need a fixed order of
  // evaluation.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  // The top 53 bits scaled by 2^-53 fit a double exactly, so the result runs from 0 up to but not
  // including 1.
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  double between(double low, double high) { return low + (high - low) * unit(); }
  // Both ends are included: integer(0, 3) takes the remainder by 4 and gives 0 to 3. It needs high
  // >= low, as high = low - 1 would divide by zero.
  int integer(int low, int high) { return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1)); }
  // Takes one draw whatever p is; 0 never comes true and 1 always does.
  bool chance(double p) { return unit() < p; }
  // The vector must not be empty, since its size is the divisor. The result refers into the
  // vector, so one picked from a temporary has to be copied within the same expression.
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[next() % v.size()];
  }

 private:
  std::uint64_t state_;
};

// to_chars without a precision writes the shortest text that reads back as the same double,
// whatever the locale. Neighbours such as 20 and above(20) thus stay distinct in the scenario, and
// 32 characters are room for any double.
std::string number(double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// The next double towards the bound, so a comparison with the edge is tried one representable step
// to either side.
double above(double v) { return std::nextafter(v, 1e308); }
double below(double v) { return std::nextafter(v, -1e308); }

// A variable the gauges read: its plausible range, and the values where a
// gauge compares, limits or changes its way of showing it. Halves such as
// 0.5 degrees and 100.25 % are ties of the readouts' rounding, where C
// runtimes that round them away from zero would part.
struct Variable {
  int id;
  double low, high;
  // Values need not lie within low and high. Repeating one makes it likelier, as valueOf picks
  // evenly among the entries.
  std::vector<double> edges;
};

// Rows are drawn for in this order, and the watch line lists them in it too. The edges follow the
// gauges' own constants: tamber divides raw speed by 163, so 163 * 100.25 shows as 100.25 percent,
// a tie at one decimal, while 14980 and 14 are its scale start and needle gate.
const std::vector<Variable>& variables() {
  static const std::vector<Variable> v = {
      {755, 21, 100, {20, above(20), below(20), 21, 0}},                                 // engagement condition
      {614, 0, 120, {0, 3.048, 30, 45.72, 999 / 3.28084, below(999 / 3.28084), 304.8, -1}},  // height, m
      {86, 0, 360, {0, 90, 180, 270, 360, -90, 359.99, 720.5, 1e8}},                        // heading, controller
      {81, 0, 360, {0, 0.5, 1.5, 359.5, 360, 999.5, -0.4, 4503599627370496.0}},             // heading, readout
      {554, -40, 40, {0, 5, -5, 167.08, 167.09, -200, 4503599627370495.5}},                 // north, ft/s
      {555, -40, 40, {0, 5, -5, 167.08, -167.09, 200}},                                     // east, ft/s
      {556, -10, 10, {0, 3.2808, -3.2808, 6.5617, -6.5617}},                                // climb, ft/s
      {70, -2000, 2000, {0, 91, -91, 1000, -65536}},                                        // turn rate, raw
      {77, -15, 15, {10, -10, 10.5, -10.5, above(10), below(-10), 0}},                      // pitch, deg
      {309, -8000, 8000, {0, 6000, -6000, 16383, -16384}},                                  // elevator
      {311, -8000, 8000, {0, 6000, -6000, 16383, -16384}},                                  // aileron
      {314, -8000, 8000, {0, 6000, -6000, 16383, -16384}},                                  // rudder
      {128, 0, 16384, {0, 5000, 8192, 15000, 16384, 20000, -1}},                            // collective
      {163, -16384, 16384, {0, 8192, 16384, -8192, -16384, 16385}},                         // second lever
      {69, -127, 127, {0, 127, -127, 128, -128, 64}},                                        // slip ball
      {135, 14000, 22000, {14980, below(14980), 16384, 163 * 100.25, 163 * 100.75, 0, 32768}},  // Ng, raw
      {759, 0, 30, {14, below(14), 0, 100}},                                                // needle gate
      {364, 0, 1, {0, 1, -1, 0.5}},                                                         // readout enable
      {343, 0, 40, {0, 15, 99, 99.5, 100}},                                                 // wind speed
      {344, 0, 360, {0, 270, 360, 359.5}},                                                  // wind direction
  };
  return v;
}

// Far outside any range: the gauges' limits and the readouts' fallbacks.
const std::vector<double> kExtremes = {1e300, -1e300, 1e-300, -0.0, 1e15, -1e15, 9007199254740993.0};

double valueOf(const Variable& v, Random& r) {
  // One draw decides the source: 25% an edge, 4% an extreme, 71% the plain range. Three in ten of
  // the range values are then rounded to hundredths, 12.3456 becoming 12.35.
  const double p = r.unit();
  if (p < 0.25) return r.pick(v.edges);
  if (p < 0.29) return r.pick(kExtremes);
  double x = r.between(v.low, v.high);
  if (r.chance(0.3)) x = std::round(x * 100) / 100;
  return x;
}

std::string hoverParameters(Random& r) {
  static const std::vector<std::string> names = {"KprTurn",   "TvTurn",  "TnTurn",     "KprRight",
                                                 "TvRight",   "TnRight", "KprForward", "TvForward",
                                                 "TnForward", "KprUp",   "TvUp",       "TnUp"};
  // Spellings that number() would not give, to exercise how the parameter text is read; the last
  // is no number at all.
  static const std::vector<std::string> odd = {"1e0", ".5", "+1.2", "2", "-1", "0", "1.5e-1", "3.", "x"};
  std::string text;
  const int count = r.integer(0, 8);
  for (int i = 0; i < count; ++i) {
    const std::string& name = r.pick(names);
    std::string value = r.chance(0.7) ? number(std::round(r.between(0.4, 2.5) * 1000) / 1000) : r.pick(odd);
    // One time in five the name runs straight into its value, as in "TvUp1.2". Names are drawn
    // independently, so one may come twice with different values.
    text += (text.empty() ? "" : " ") + name + (r.chance(0.8) ? " " : "") + value;
  }
  if (r.chance(0.7)) {
    static const std::vector<std::string> heights = {"150", "100", "10", "999", "5", "1500", "30.5", "60"};
    text += (text.empty() ? "defAlt " : " defAlt ") + r.pick(heights);
  }
  if (!text.empty() && r.chance(0.15)) {
    static const std::vector<std::string> marks = {"// ", "# ", "'"};
    // The position runs from 0 to the text's length, both included, so the mark may lead the text,
    // end it or split a name or a number.
    const std::size_t at = static_cast<std::size_t>(r.integer(0, static_cast<int>(text.size())));
    text.insert(at, r.pick(marks));
  }
  return text;
}

struct Placement {
  std::string module, gauge;
  int width = 0, height = 0;  // native
};

// The index here is the gauge's number in the probe panel and in the sizes taken from it.
// panelText's order lists exactly these four indices, so it has to change along with this table.
const std::vector<Placement> kGauges = {
    {"kestrel", "hover"}, {"plumbob", "plumbob"}, {"quadrant", "quadrant2"}, {"tamber", "tamber"}};

// The native sizes, from a panel of the four at their own size.
std::vector<Placement> nativeSizes(const std::filesystem::path& moduleDir) {
  // No size is given for the gauges, and they stand 1000 apart, so each reports its native size
  // under the index it has in kGauges.
  std::string text = "[Window00]\n";
  for (std::size_t i = 0; i < kGauges.size(); ++i)
    text += "gauge0" + std::to_string(i) + "=" + kGauges[i].module + "!" + kGauges[i].gauge + ", " +
            std::to_string(1000 * i) + ", 0\n";
  rig::PanelOptions options;
  options.moduleDir = moduleDir;
  rig::Panel panel(rig::parsePanelConfig(text, "probe"), options);
  std::vector<Placement> out = kGauges;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const rig::GaugeInfo g = panel.gaugeInfo(static_cast<int>(i));
    out[i].width = g.nativeWidth;
    out[i].height = g.nativeHeight;
  }
  return out;
}

std::string panelText(const std::vector<Placement>& natives, Random& r, const std::string& name) {
  std::vector<std::size_t> order = {0, 1, 2, 3};
  // Drawing slot 3 swaps the last gauge with itself, so the order really changes in 22.5% of
  // panels, not 30%.
  if (r.chance(0.3)) std::swap(order[static_cast<std::size_t>(r.integer(0, 3))], order[3]);
  std::ostringstream s;
  s << "// differential scenario " << name << "\n[Window00]\n";
  int x = r.integer(0, 12), right = 0, bottom = 0;
  // The gauge lines are collected apart because size_mm stands above them in the file but needs
  // the right and bottom edges known only after the last gauge.
  std::ostringstream gauges;
  for (std::size_t slot = 0; slot < order.size(); ++slot) {
    const Placement& p = natives[order[slot]];
    const int y = r.integer(0, 20);
    std::string size = ", , ";
    int w = p.width, h = p.height;
    const double scale = r.between(0.6, 1.5);
    if (r.chance(0.35)) {  // the height follows the width
      w = std::max(8, static_cast<int>(p.width * scale));
      // The config leaves the height empty; this is an estimate for the panel's bottom edge,
      // rounded up with one to spare. A native 200 by 100 at width 150 counts as 76 high.
      h = static_cast<int>(std::ceil(static_cast<double>(w) * p.height / p.width)) + 1;
      size = ", " + std::to_string(w) + ", ";
    } else if (r.chance(0.2)) {  // both: another aspect
      w = std::max(8, static_cast<int>(p.width * scale));
      h = std::max(8, static_cast<int>(p.height * r.between(0.6, 1.5)));
      size = ", " + std::to_string(w) + ", " + std::to_string(h);
    }
    std::string parameters;
    if (p.gauge == "hover") parameters = hoverParameters(r);
    else if (r.chance(0.25)) parameters = "scale " + number(r.between(0, 3));
    // The number is the slot, not the index in kGauges, so after a swap a gauge has to be found by
    // name.
    gauges << "gauge0" << slot << "=" << p.module << "!" << p.gauge << ", " << x << ", " << y << size;
    if (!parameters.empty()) gauges << ", " << parameters;
    gauges << "\n";
    right = std::max(right, x + w);
    bottom = std::max(bottom, y + h);
    // A gap of at least 2 keeps neighbours apart by the widths reckoned here.
    x += w + r.integer(2, 24);
  }
  if (r.chance(0.5)) s << "size_mm=" << right + 10 << "," << bottom + 10 << "\n";
  if (r.chance(0.5)) s << "background_color=" << r.integer(0, 255) << "," << r.integer(0, 255) << ",0\n";
  s << gauges.str();
  return s.str();
}

struct Area {
  int gauge = 0, index = 0;
  std::vector<std::pair<int, int>> pixels;
};

// Every mouse area of the panel by the panel pixels that reach it.
std::vector<Area> mouseAreas(const rig::Panel& panel, std::vector<std::pair<int, int>>& bare) {
  // The map sorts by gauge and area index, so the list that later picks index into has a fixed
  // order. An entry is made only together with its first pixel, hence no area has an empty pixel
  // list.
  std::map<std::pair<int, int>, Area> found;
  for (int g = 0; g < panel.gaugeCount(); ++g) {
    const rig::GaugeInfo info = panel.gaugeInfo(g);
    for (int y = info.y; y < info.y + info.height; ++y)
      for (int x = info.x; x < info.x + info.width; ++x) {
        const rig::AreaView v = panel.areaAt(x, y);
        // Where gauge rectangles meet, a pixel counts only for the gauge that the panel says it
        // reaches.
        if (v.gauge != g) continue;
        if (v.area < 0) {
          // Keeps a thin sample of the pixels without an area, one diagonal in 97, rather than a
          // list of them all.
          if ((x + y) % 97 == 0) bare.emplace_back(x, y);
          continue;
        }
        Area& a = found[{g, v.area}];
        a.gauge = g;
        a.index = v.area;
        a.pixels.emplace_back(x, y);
      }
  }
  std::vector<Area> out;
  for (auto& [key, area] : found) out.push_back(std::move(area));
  return out;
}

std::string scenarioText(const std::string& name, const rig::Panel& panel, Random& r, AreaCoverage& coverage) {
  std::ostringstream s;
  const int frames = r.integer(150, 350);
  // Repeated entries are weights: 18 comes up three times in seven.
  static const std::vector<int> rates = {18, 18, 18, 30, 25, 12, 60};
  static const std::vector<int> languages = {0, 0, 1033, 1049, 1031};
  const bool clock = r.chance(0.85);
  const bool stick = r.chance(0.5);
  s << "# differential scenario " << name << "\npanel " << name << ".cfg\n"
    << "fps " << r.pick(rates) << "\nlang " << r.pick(languages) << "\nframes " << frames << "\n";
  if (clock) s << "clock 604\n";
  if (stick) s << "joystick attached\n";
  for (int g = 0; g < panel.gaugeCount(); ++g) {
    const rig::GaugeInfo info = panel.gaugeInfo(g);
    s << "trace " << info.gauge;
    for (int order = 1; order <= info.elements; ++order) s << " " << order;
    s << "\n";
  }
  s << "watch 604";
  for (const Variable& v : variables()) s << " " << v.id;
  s << "\n\n";

  // Any frame from 0 to the frame count itself, both included.
  const auto frame = [&] { return r.integer(0, frames); };
  for (const Variable& v : variables()) {
    // Mostly a plausible start, so that the hold can be engaged and fly
    // (the edges of 755 and of the ground speed would keep it off).
    if (r.chance(0.9))
      s << "at 0 set " << v.id << " " << number(r.chance(0.85) ? r.between(v.low, v.high) : valueOf(v, r)) << "\n";
    const int changes = r.integer(0, v.id == 755 ? 2 : 6);
    for (int i = 0; i < changes; ++i) {
      const int from = frame();
      if (r.chance(0.55)) {
        s << "at " << from << " set " << v.id << " " << number(valueOf(v, r)) << "\n";
      } else {
        // The end may lie up to 90 frames past the start, and so beyond the scenario's last frame.
        s << "from " << from << " to " << from + r.integer(0, 90) << " ramp " << v.id << " "
          << number(valueOf(v, r)) << " " << number(valueOf(v, r)) << "\n";
      }
    }
  }
  if (!clock) {  // the simulation time by hand: pauses (a time step of 0) and a step back
    double t = r.between(0, 100);
    int f = 0;
    while (f < frames) {
      const int span = r.integer(1, 60);
      // A zero step holds the time still for the whole span; -0.5 runs it backwards.
      const double dt = r.chance(0.2) ? 0 : r.pick(std::vector<double>{1.0 / 18, 1.0 / 30, 0.05, -0.5, 0.1});
      // Each ramp takes up where the last one ended. From t = 10 with dt = 0.05 and span = 20,
      // frames 0 to 20 go from 10 to 11, and the next ramp starts at frame 21 from 11 again, one
      // more step of 0.
      s << "from " << f << " to " << f + span << " ramp 604 " << number(t) << " " << number(t + dt * span) << "\n";
      t += dt * span;
      f += span + 1;
    }
  }

  std::vector<std::pair<int, int>> bare;
  const std::vector<Area> areas = mouseAreas(panel, bare);
  const auto pixelOf = [&](const Area& a) { return a.pixels[r.next() % a.pixels.size()]; };
  // Keyed by the gauge's name, since its index varies with the slot order while the coverage is
  // shared by all scenarios.
  const auto keyOf = [&](const Area& a) { return std::make_pair(panel.gaugeInfo(a.gauge).gauge, a.index); };
  for (const Area& a : areas) coverage.areas.insert(keyOf(a));
  const auto click = [&](int at, std::pair<int, int> p) {
    s << "at " << at << " click " << p.first << " " << p.second << "\n";
  };
  const auto clickArea = [&](int at, const Area& a) {
    // Coverage notes that a click was written for the area, not what the click does when replayed.
    coverage.clicked.insert(keyOf(a));
    click(at, pixelOf(a));
  };
  const int hover = panel.gaugeIndex("hover");
  // Null when no pixel of the panel reaches the control, so callers test the result before they
  // click.
  const auto hoverArea = [&](rig::loop::HoverControl c) -> const Area* {
    for (const Area& a : areas)
      if (a.gauge == hover && a.index == static_cast<int>(c)) return &a;
    return nullptr;
  };
  // Most runs switch the unit on and engage it, so the hold has something to do.
  if (r.chance(0.85)) {
    // Each step adds at least one frame, so the three clicks fall in separate frames in this
    // order, the last by frame 55 at the latest, well within the shortest run of 150.
    int at = r.integer(0, 15);
    if (const Area* a = hoverArea(rig::loop::HoverControl::onOff)) clickArea(at, *a);
    if (r.chance(0.8)) {
      at += r.integer(1, 20);
      if (const Area* a = hoverArea(rig::loop::HoverControl::guard)) clickArea(at, *a);
      at += r.integer(1, 20);
      if (const Area* a = hoverArea(rig::loop::HoverControl::hvr)) clickArea(at, *a);
    }
  }
  // The switches that drop the hold less often than the rest.
  std::vector<Area> toggles, others;
  for (const Area& a : areas) {
    const bool toggle = a.gauge == hover && (a.index == static_cast<int>(rig::loop::HoverControl::onOff) ||
                                             a.index == static_cast<int>(rig::loop::HoverControl::guard) ||
                                             a.index == static_cast<int>(rig::loop::HoverControl::hvr));
    (toggle ? toggles : others).push_back(a);
  }
  const int clicks = r.integer(6, 24);
  for (int i = 0; i < clicks && !others.empty(); ++i) {
    // With all lists filled, about 8% of the clicks land on bare pixels, 5.5% on the toggles and
    // the rest on other areas.
    const int at = frame();  // drawn first: the order of arguments is the compiler's
    if (!bare.empty() && r.chance(0.08)) click(at, r.pick(bare));
    else if (!toggles.empty() && r.chance(0.06)) clickArea(at, r.pick(toggles));
    else clickArea(at, r.pick(others));
  }
  // Engaged again after whatever the clicks and the engagement condition did.
  const int engagements = r.integer(1, 4);
  for (int i = 0; i < engagements; ++i)
    if (const Area* a = hoverArea(rig::loop::HoverControl::hvr)) clickArea(frame(), *a);
  const int holds = r.integer(1, 4);
  for (int i = 0; i < holds && !areas.empty(); ++i) {
    const int from = frame();
    const Area& a = r.pick(areas);
    coverage.held.insert(keyOf(a));
    const auto p = pixelOf(a);
    s << "from " << from << " to " << from + r.integer(0, 60) << " hold " << p.first << " " << p.second << "\n";
  }
  // The unit's ranges (x 0 to 65535, y and rz +-8192, z 0 to 100), their
  // ends, moves just below and above what takes over a set-point (25 for y
  // and rz, 100 for x), now and then a value beyond the range.
  const int sticks = stick ? r.integer(2, 12) : r.integer(0, 3);
  // These follow the state the last written line left, beginning at the defaults, so that axis can
  // move relative to it.
  int x = 32768, y = 0, rz = 0;
  const auto axis = [&](int& last, int low, int high, int takeOver) {
    const double p = r.unit();
    // The nudge is always upward from the last value: y at 0 goes to 25 or 26. From the top end it
    // leads past the range.
    if (p < 0.3) last += r.chance(0.5) ? takeOver : takeOver + 1;
    else if (p < 0.45) last = r.chance(0.5) ? low : high;
    else if (p < 0.5) last = r.chance(0.5) ? low - 1000 : high + 1000;
    else last = r.integer(low, high);
    return last;
  };
  // A line sets the whole state (a name not given takes its default), so in
  // frame order, and with an attached stick mostly every axis.
  std::vector<int> at(static_cast<std::size_t>(sticks));
  for (int& f : at) f = frame();
  std::sort(at.begin(), at.end());
  const double given = stick ? 0.85 : 0.5;
  for (int f : at) {
    s << "at " << f << " joystick";
    if (r.chance(given)) s << " x=" << axis(x, 0, 65535, 100);
    else x = 32768;
    if (r.chance(given)) s << " y=" << axis(y, -8192, 8192, 25);
    else y = 0;
    if (r.chance(given)) s << " z=" << r.integer(-5, 105);
    if (r.chance(given)) s << " rz=" << axis(rz, -8192, 8192, 25);
    else rz = 0;
    if (r.chance(0.6)) {
      std::string buttons;
      // The third candidate may itself be 2 or 3, so a button can be listed twice.
      for (int b : {2, 3, r.integer(0, 31)})
        if (r.chance(0.5)) buttons += (buttons.empty() ? "" : ",") + std::to_string(b);
      s << " buttons=" << (buttons.empty() ? "none" : buttons);
    }
    if (r.chance(0.2)) s << " attached=0";
    s << "\n";
  }
  const int failures = r.integer(0, 4);
  for (int i = 0; i < failures; ++i) {
    const int id = r.chance(0.8) ? r.pick(std::vector<int>{21, 18}) : r.integer(1, 40);
    // On and off are drawn independently, so an "off" can come for a failure that was never set.
    s << "at " << frame() << " fail " << id << (r.chance(0.6) ? " on" : " off") << "\n";
  }
  const int nights = r.integer(0, 2);
  for (int i = 0; i < nights; ++i) s << "at " << frame() << " night " << (r.chance(0.6) ? "on" : "off") << "\n";
  if (r.chance(0.15)) {
    const int at = frame();
    // The scenario's name and the frame are both in the file name, so scenarios sharing one output
    // directory do not overwrite each other's images.
    s << "at " << at << " snapshot " << name << "-" << at << ".png\n";
  }
  return s.str();
}

void writeFile(const std::filesystem::path& file, const std::string& text) {
  // Binary mode keeps the line ends as "\n" on Windows too, so the files have the same bytes on
  // either system.
  std::ofstream out(file, std::ios::binary);
  out << text;
  // Closed before the test, so that a failure in flushing the last buffered text is caught as well
  // as one in opening or writing.
  out.close();
  if (!out) throw rig::Error(file.string() + ": cannot be written");
}

}  // namespace

Generated generateScenarios(const GenerateOptions& options) {
  std::filesystem::create_directories(options.dir);
  const std::vector<Placement> natives = nativeSizes(options.moduleDir);
  Generated out;
  for (int i = 0; i < options.count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "d%03d", i);
    // Every scenario has its own generator, so a larger count adds scenarios without altering the
    // earlier ones. Seed 1 starts number 7 at 1000010.
    Random r(options.seed * 1000003u + static_cast<std::uint64_t>(i));
    const std::string panel = panelText(natives, r, name);
    writeFile(options.dir / (std::string(name) + ".cfg"), panel);
    rig::PanelConfig config = rig::parsePanelConfig(panel, name);
    rig::PanelOptions po;
    po.moduleDir = options.moduleDir;
    // The panel is built from the text just written, so the chosen pixels belong to that very
    // layout. The generator carries on from where panelText left it.
    const std::string scenario = scenarioText(name, rig::Panel(config, po), r, out.coverage);
    writeFile(options.dir / (std::string(name) + ".scn"), scenario);
    // The frame count comes from parsing the finished text, not from the number drawn while
    // composing it.
    out.frames += rig::parseScenario(scenario, name, options.dir).frames;
  }
  return out;
}

}  // namespace differential
