// The probe's inputs, by family: numbers at and past every limit, files cut
// short, bytes that are not text, and output paths that meet the inputs.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "probe.h"

namespace probe {
namespace {

std::string panel(const Context& c, const std::string& body) {
  return "[Window00]\n" + body + "\n[Rig]\nmodules=" + c.modules + "\n";
}
const char* const kHover = "gauge00=kestrel!hover, 0, 0";
// Read whole and refused only when the run starts: a reader that takes a
// number at its limit ends at once.
const char* const kBadTrace = "trace nosuch 1\n";
// Refused by rig fly once its options are taken.
const char* const kBadPanel = "[Window00]\ngauge00=kestrel!hoover, 0, 0\n";

Input make(const std::string& family, const std::string& label, std::vector<std::string> args,
           std::vector<std::pair<std::string, std::string>> files, Expect expect = Expect::any) {
  Input in;
  in.family = family;
  in.label = label;
  in.args = std::move(args);
  in.files = std::move(files);
  in.expect = expect;
  return in;
}

void panelNumbers(const Context& c, std::vector<Input>& out) {
  const std::vector<std::string> render{"render", "p.cfg", "--out", "o.png"};
  struct Value {
    const char* text;
    bool past;  // past the limit: must be refused
  };
  const Value positions[] = {{"0", false},           {"8192", false},         {"-8192", false},
                             {"8193", true},         {"-8193", true},         {"2147483647", true},
                             {"-2147483648", true},  {"2147483648", true},    {"99999999999999999999", true},
                             {"1e3", true},          {"-0", false},           {"+5", false},
                             {"0x10", true},         {"", true}};
  for (const char* field : {"x", "y"})
    for (const Value& v : positions) {
      const std::string line = field == std::string("x") ? std::string("gauge00=kestrel!hover, ") + v.text + ", 0"
                                                          : std::string("gauge00=kestrel!hover, 0, ") + v.text;
      out.push_back(make("numbers", std::string("gauge ") + field + "=" + v.text, render,
                         {{"p.cfg", panel(c, "size_mm=100,100\n" + line)}}, v.past ? Expect::refused : Expect::any));
    }
  const Value sizes[] = {{"1", false},    {"8192", false}, {"8193", true}, {"0", true},
                         {"-1", true},    {"2147483647", true}, {"4294967297", true}};
  for (const char* field : {"width", "height"})
    for (const Value& v : sizes) {
      const std::string line = field == std::string("width") ? std::string(kHover) + ", " + v.text
                                                              : std::string(kHover) + ", 10, " + v.text;
      out.push_back(make("numbers", std::string("gauge ") + field + "=" + v.text, render,
                         {{"p.cfg", panel(c, "size_mm=64,64\n" + line)}}, v.past ? Expect::refused : Expect::any));
    }
  // Without a width, a height at the limit makes the unit wider than it.
  out.push_back(make("numbers", "gauge height 8192 alone", render,
                     {{"p.cfg", panel(c, "size_mm=64,64\n" + std::string(kHover) + ", , 8192")}}));
  const Value windows[] = {{"8192,1", false}, {"1,8192", false},   {"8193,1", true},  {"1,8193", true},
                           {"32768,1", true}, {"2147483647,1", true}, {"0,1", true}, {"-1,1", true}};
  for (const Value& v : windows)
    out.push_back(make("numbers", std::string("size_mm=") + v.text, render,
                       {{"p.cfg", panel(c, std::string("size_mm=") + v.text + "\n" + kHover)}},
                       v.past ? Expect::refused : Expect::any));
  // The gauges alone size the window.
  for (const char* line : {"gauge00=kestrel!hover, 8000, 0, 192", "gauge00=kestrel!hover, 8000, 0, 193",
                           "gauge00=kestrel!hover, -8192, -8192, 8192, 8192"})
    out.push_back(make("numbers", std::string("box ") + line, render, {{"p.cfg", panel(c, line)}}));
  out.push_back(make("numbers", "window number past int", render,
                     {{"p.cfg", "[Window02147483648]\n" + std::string(kHover) + "\n"}}, Expect::refused));
}

void scenarioNumbers(const Context& c, std::vector<Input>& out) {
  const std::vector<std::string> run{"run", "s.scn", "--trace", "t.csv"};
  const auto scenario = [&](const std::string& label, const std::string& lines, Expect e) {
    out.push_back(make("numbers", label, run, {{"p.cfg", panel(c, kHover)}, {"s.scn", "panel p.cfg\n" + lines}}, e));
  };
  struct Line {
    const char* text;
    bool past;
  };
  const Line frames[] = {{"at 10000000 set 614 1", false},        {"at 10000001 set 614 1", true},
                         {"at 9223372036854775807 set 614 1", true}, {"at 9223372036854775808 set 614 1", true},
                         {"at 18446744073709551616 set 614 1", true}, {"at -1 set 614 1", true},
                         {"at 555555.5s set 614 1", false},        {"at 555556s set 614 1", true},
                         {"at 5e17s set 614 1", true},             {"at 1e308s set 614 1", true},
                         {"at -0.1s set 614 1", true},             {"at nans set 614 1", true},
                         {"from 1 to 10000000 ramp 614 0 1", false}, {"from 1 to 10000001 ramp 614 0 1", true},
                         {"from 1 to 9223372036854775807 ramp 614 0 1", true},
                         {"from 0 to 18446744073709551615 hold 278 132", true},
                         {"frames 10000000", false},               {"frames 10000001", true},
                         {"frames 2147483648", true},              {"fps 1000", false},
                         {"fps 1001", true},                       {"fps 2147483648", true},
                         {"fps 0", true},                          {"lang 65535", false},
                         {"lang 65536", true},                     {"window 2147483648", true},
                         {"at 1 click 16384 -16384", false},       {"at 1 click 16385 0", true},
                         {"at 1 click 0 -2147483648", true},       {"from 1 to 2 hold 2147483647 0", true},
                         {"clock 2147483648", true},               {"watch 2147483648", true},
                         {"trace hover 2147483648", true}};
  for (const Line& l : frames) {
    // At the limit the run would be long: the bad trace line ends it once read.
    scenario(l.text, std::string(l.text) + "\n" + (l.past ? "" : kBadTrace), l.past ? Expect::refused : Expect::any);
  }
  // Values that run, at their edges.
  for (const char* l : {"from 5 to 5 hold 278 132", "from 0 to 0 ramp 614 3 7", "from 5 to 5 ramp 614 3 7",
                        "from 1 to 9 ramp 614 -1.7976931348623157e308 1.7976931348623157e308",
                        "at 1 set 614 1e308", "at 1 set 614 -4.9e-324", "at 3 joystick x=2147483647 y=-2147483648",
                        "at 1 fail 2147483647 on", "at 1 set 614 nan", "at 1 set 614 inf", "at 1 set 614 -inf"})
    scenario(std::string("runs: ") + l, std::string(l) + "\nframes 12\n", Expect::any);
  for (const char* l : {"at 1 set 614 1e309", "at 1 set 614 NaN", "at 1 set 614 +inf", "at 1 joystick buttons=32",
                        "at 1 joystick x=2147483648"})
    scenario(l, std::string(l) + "\n", Expect::refused);
}

void optionNumbers(const Context& c, std::vector<Input>& out) {
  const std::pair<std::string, std::string> p{"p.cfg", panel(c, kHover)};
  const std::pair<std::string, std::string> bad{"bad.cfg", kBadPanel};
  struct Opt {
    std::vector<std::string> args;
    Expect expect;
  };
  const Opt opts[] = {
      {{"render", "p.cfg", "--out", "o.png", "--frames", "1000001"}, Expect::refused},
      {{"render", "p.cfg", "--out", "o.png", "--frames", "-1"}, Expect::refused},
      {{"render", "p.cfg", "--out", "o.png", "--fps", "1000"}, Expect::any},
      {{"render", "p.cfg", "--out", "o.png", "--fps", "1001"}, Expect::refused},
      {{"render", "p.cfg", "--out", "o.png", "--lang", "65536"}, Expect::refused},
      {{"render", "p.cfg", "--out", "o.png", "--set", "614=1e999"}, Expect::refused},
      {{"render", "p.cfg", "--out", "o.png", "--set", "2147483648=1"}, Expect::refused},
      {{"render", "p.cfg", "--out", "o.png", "--fail", "2147483648"}, Expect::refused},
      {{"areas", "p.cfg", "16384", "-16384"}, Expect::any},
      {{"areas", "p.cfg", "16385", "0"}, Expect::refused},
      {{"areas", "p.cfg", "0", "-2147483649"}, Expect::refused},
      {{"areas", "p.cfg", "2147483647", "0"}, Expect::refused},
      {{"fly", "--no-plots", "--out", "f", "--panel", "bad.cfg", "--seed", "18446744073709551615"}, Expect::any},
      {{"fly", "--no-plots", "--out", "f", "--panel", "bad.cfg", "--seed", "0"}, Expect::any},
      {{"fly", "--no-plots", "--out", "f", "--seed", "18446744073709551616"}, Expect::refused},
      {{"fly", "--no-plots", "--out", "f", "--seed", "-1"}, Expect::refused},
      {{"fly", "--no-plots", "--out", "f", "--seed", "99999999999999999999999"}, Expect::refused},
      {{"fly", "--no-plots", "--out", "f", "--seed", "1e3"}, Expect::refused},
      {{"fly", "--no-plots", "--out", "f", "--fps", "1001"}, Expect::refused},
      {{"fly", "--no-plots", "--out", "f", "--fps", "0"}, Expect::refused},
      {{"fly", "--no-plots", "--out", "f", "--panel", "bad.cfg", "--wind", "60"}, Expect::any},
      {{"fly", "--no-plots", "--out", "f", "--wind", "60.001"}, Expect::refused},
      {{"fly", "--no-plots", "--out", "f", "--wind", "nan"}, Expect::refused},
      {{"fly", "--no-plots", "--out", "f", "--wind", "inf"}, Expect::refused},
      {{"fly", "--no-plots", "--out", "f", "--wind", "-1e-300"}, Expect::refused},
      {{"tune", "--budget", "3600", "--start", "KprUp x"}, Expect::any},
      {{"tune", "--budget", "3600.5"}, Expect::refused},
      {{"tune", "--budget", "nan"}, Expect::refused},
      {{"tune", "--budget", "-nan"}, Expect::refused},
      {{"tune", "--budget", "inf"}, Expect::refused},
      {{"tune", "--budget", "1e400"}, Expect::refused},
      {{"tune", "--budget", "0.5"}, Expect::refused},
      {{"tune", "--seed", "-1"}, Expect::refused},
      {{"tune", "--wind", "nan"}, Expect::refused},
  };
  for (const Opt& o : opts) {
    std::string label;
    for (const std::string& a : o.args) label += (label.empty() ? "" : " ") + a;
    out.push_back(make("numbers", label, o.args, {p, bad}, o.expect));
  }
}

// A panel and a scenario with a line of every kind, to cut and to spoil.
std::string fullPanel(const Context& c) {
  return "// four gauges\n[Window00]\nsize_mm=900,320\nbackground_color=10,20,30\n"
         "gauge00=kestrel!hover, 0, 0, 367, 265, defAlt 150 KprUp 1.1\ngauge01=plumbob!plumbob, 380, 10\n"
         "gauge02=quadrant!quadrant2, 400, 80\ngauge03=tamber!tamber, 580, 0, 260\n[Rig]\nmodules=" +
         c.modules + "\n";
}
const char* const kFullScenario =
    "# every line\npanel p.cfg\nfps 18\nlang 1033\nwindow 0\nframes 40\nclock 604\n"
    "trace hover 5 16 18\nwatch 614 128\nat 2 click 285 61\nat 4 set 614 120\nfrom 5 to 20 ramp 128 0 8192\n"
    "from 1s to 1.5s hold 278 132\nat 6 fail 21 on\nat 7 night on\nat 8 joystick x=100 y=-100 buttons=2,3\n"
    "at 30 snapshot s.png\n";

void truncations(const Context& c, std::vector<Input>& out) {
  const std::string p = fullPanel(c), s = kFullScenario;
  for (std::size_t cut = 0; cut < p.size(); cut += 9)
    out.push_back(make("truncate", "panel cut at " + std::to_string(cut), {"render", "p.cfg", "--out", "o.png"},
                       {{"p.cfg", p.substr(0, cut)}}));
  for (std::size_t cut = 0; cut < s.size(); cut += 9)
    out.push_back(make("truncate", "scenario cut at " + std::to_string(cut), {"run", "s.scn", "--trace", "t.csv"},
                       {{"p.cfg", p}, {"s.scn", s.substr(0, cut)}}));
  std::ifstream in(std::filesystem::path(c.modules) / "plumbob.so", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string module = bytes.str();
  for (double f : {0.0, 0.001, 0.01, 0.1, 0.3, 0.5, 0.9, 0.99, 0.999})
    out.push_back(make("truncate", "module cut at " + std::to_string(f), {"render", "p.cfg", "--out", "o.png"},
                       {{"p.cfg", "[Window00]\ngauge00=plumbob!plumbob, 0, 0\n[Rig]\nmodules=mods\n"},
                        {"mods/plumbob.so", module.substr(0, static_cast<std::size_t>(module.size() * f))}}));
}

std::string utf16(const std::string& s, bool big) {
  std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
  for (char ch : s) {
    if (big) out += '\0';
    out += ch;
    if (!big) out += '\0';
  }
  return out;
}

void badBytes(const Context& c, std::vector<Input>& out) {
  const std::string p = fullPanel(c), s = kFullScenario;
  struct Spoil {
    const char* name;
    std::string bytes;
  };
  const Spoil spoils[] = {{"NUL", std::string(1, '\0')}, {"0xFF", "\xFF"},     {"0x80", "\x80"},
                          {"CR", "\r"},                   {"ctrl-Z", "\x1A"},   {"tab", "\t"},
                          {"UTF-8 BOM", "\xEF\xBB\xBF"},  {"bad UTF-8", "\xC3\x28"}};
  for (const Spoil& sp : spoils)
    for (std::size_t at : {std::size_t{0}, std::size_t{20}, std::size_t{60}, std::size_t{95}}) {
      out.push_back(make("bytes", std::string(sp.name) + " in the panel at " + std::to_string(at),
                         {"render", "p.cfg", "--out", "o.png"},
                         {{"p.cfg", p.substr(0, at) + sp.bytes + p.substr(at)}}));
      out.push_back(make("bytes", std::string(sp.name) + " in the scenario at " + std::to_string(at),
                         {"run", "s.scn", "--trace", "t.csv"},
                         {{"p.cfg", p}, {"s.scn", s.substr(0, at) + sp.bytes + s.substr(at)}}));
    }
  for (bool big : {false, true}) {
    out.push_back(make("bytes", std::string("UTF-16 panel") + (big ? " BE" : " LE"),
                       {"render", "p.cfg", "--out", "o.png"}, {{"p.cfg", utf16(p, big)}}, Expect::refused));
    out.push_back(make("bytes", std::string("UTF-16 scenario") + (big ? " BE" : " LE"),
                       {"run", "s.scn", "--trace", "t.csv"}, {{"p.cfg", p}, {"s.scn", utf16(s, big)}},
                       Expect::refused));
  }
  std::string crOnly = p;
  for (char& ch : crOnly)
    if (ch == '\n') ch = '\r';
  out.push_back(make("bytes", "panel with CR line ends", {"render", "p.cfg", "--out", "o.png"}, {{"p.cfg", crOnly}}));
  out.push_back(make("bytes", "a 1 MB panel line", {"render", "p.cfg", "--out", "o.png"},
                     {{"p.cfg", panel(c, std::string(kHover) + ", 10, 10, " + std::string(1 << 20, 'x'))}}));
  out.push_back(make("bytes", "100000 commas", {"render", "p.cfg", "--out", "o.png"},
                     {{"p.cfg", panel(c, std::string(kHover) + std::string(100000, ','))}}));
  out.push_back(make("bytes", "a 1 MB scenario word", {"run", "s.scn", "--trace", "t.csv"},
                     {{"p.cfg", p}, {"s.scn", "panel p.cfg\nat 1 set 614 " + std::string(1 << 20, '9') + "\n"}}));
  out.push_back(make("bytes", "NUL in the parameter text", {"render", "p.cfg", "--out", "o.png"},
                     {{"p.cfg", panel(c, std::string(kHover) + ", , , KprUp" + std::string(1, '\0') + " 1")}}));
}

void paths(const Context& c, std::vector<Input>& out) {
  const std::string p = panel(c, kHover);
  const std::pair<std::string, std::string> cfg{"p.cfg", p};
  const auto add = [&](const std::string& label, std::vector<std::string> args,
                       std::vector<std::pair<std::string, std::string>> files, Expect e = Expect::refused) {
    out.push_back(make("paths", label, std::move(args), std::move(files), e));
  };
  const std::string scn = "panel p.cfg\nat 2 set 614 1\n";
  add("render over the panel", {"render", "q.png", "--out", "q.png"}, {{"q.png", p}});
  add("render over the panel by ./", {"render", "q.png", "--out", "./q.png"}, {{"q.png", p}});
  add("render over the panel by d/..", {"render", "q.png", "--out", "d/../q.png"}, {{"q.png", p}, {"d", "/"}});
  add("render over the panel through a link", {"render", "l.png", "--out", "q.png"}, {{"q.png", p}});
  out.back().links = {{"l.png", "q.png"}};
  add("render into a missing folder", {"render", "p.cfg", "--out", "none/o.png"}, {cfg});
  add("render onto a folder", {"render", "p.cfg", "--out", "o.png"}, {cfg, {"o.png", "/"}});
  add("render through a file", {"render", "p.cfg", "--out", "p.cfg/o.png"}, {cfg});
  add("render to an empty name", {"render", "p.cfg", "--out", ""}, {cfg});
  add("render to a name past NAME_MAX", {"render", "p.cfg", "--out", std::string(300, 'n') + ".png"}, {cfg});
  add("render to a name with quotes", {"render", "p.cfg", "--out", "a 'b' \"c\" $(touch pwned).png"}, {cfg},
      Expect::any);
  add("render all into a file", {"render", "p.cfg", "--window", "all", "--out", "x"}, {cfg, {"x", "t"}});
  add("render all of a bad panel", {"render", "b.cfg", "--window", "all", "--out", "n/m"},
      {{"b.cfg", panel(c, "gauge00=kestrel!hoover, 0, 0")}});
  add("render all into the panel's folder", {"render", "p.cfg", "--window", "all", "--out", "."}, {cfg}, Expect::any);
  add("render a folder", {"render", "d", "--out", "o.png"}, {{"d", "/"}});
  add("render a missing panel", {"render", "none.cfg", "--out", "o.png"}, {});
  add("trace over the scenario", {"run", "t.csv", "--trace", "t.csv"}, {cfg, {"t.csv", scn}});
  add("trace over the panel", {"run", "s.scn", "--trace", "p.csv"},
      {{"p.csv", p}, {"s.scn", "panel p.csv\nat 2 set 614 1\n"}});
  add("trace as a snapshot", {"run", "s.scn", "--trace", "t.csv"}, {cfg, {"s.scn", scn + "at 3 snapshot t.csv\n"}});
  add("snapshot over the panel", {"run", "s.scn", "--trace", "t.csv"}, {cfg, {"s.scn", scn + "at 3 snapshot p.cfg\n"}});
  add("snapshot over the scenario", {"run", "s.scn", "--trace", "t.csv"},
      {cfg, {"s.scn", scn + "at 3 snapshot s.scn\n"}});
  add("two snapshots of one name", {"run", "s.scn", "--trace", "t.csv"},
      {cfg, {"s.scn", scn + "at 3 snapshot a.png\nat 4 snapshot ./a.png\n"}});
  add("second snapshot unwritable", {"run", "s.scn", "--trace", "t.csv"},
      {cfg, {"s.scn", scn + "at 1 snapshot a.png\nat 4 snapshot none/b.png\n"}});
  add("snapshot onto a folder", {"run", "s.scn", "--trace", "t.csv"},
      {cfg, {"s.scn", scn + "at 1 snapshot a.png\nat 4 snapshot d\n"}, {"d", "/"}});
  add("trace onto a folder", {"run", "s.scn", "--trace", "d.csv"},
      {cfg, {"s.scn", scn + "at 1 snapshot a.png\n"}, {"d.csv", "/"}});
  add("trace through a file", {"run", "s.scn", "--trace", "p.cfg/t.csv"},
      {cfg, {"s.scn", scn + "at 1 snapshot a.png\n"}});
  add("snapshots into a file", {"run", "s.scn", "--trace", "t.csv", "--out-dir", "p.cfg"},
      {cfg, {"s.scn", scn + "at 1 snapshot a.png\n"}});
  add("scenario is a folder", {"run", "d", "--trace", "t.csv"}, {{"d", "/"}});
  add("scenario's panel is a folder", {"run", "s.scn", "--trace", "t.csv"}, {{"d", "/"}, {"s.scn", "panel d\n"}});
  add("fly into a file", {"fly", "--no-plots", "--out", "f"}, {{"f", "t"}});
  add("fly a bad panel", {"fly", "--no-plots", "--out", "f/g", "--panel", "b.cfg"}, {{"b.cfg", kBadPanel}});
  add("fly a missing panel", {"fly", "--no-plots", "--out", "f", "--panel", "none.cfg"}, {});
  add("fly a folder as panel", {"fly", "--no-plots", "--out", "f", "--panel", "d"}, {{"d", "/"}});
  add("fly with the trace blocked", {"fly", "--no-plots", "--out", "f"}, {{"f/trace.csv", "/"}});
  add("fly over its panel", {"fly", "--no-plots", "--out", ".", "--panel", "report.md"}, {{"report.md", p}});
}

}  // namespace

std::vector<Input> allInputs(const Context& c) {
  std::vector<Input> out;
  panelNumbers(c, out);
  scenarioNumbers(c, out);
  optionNumbers(c, out);
  truncations(c, out);
  badBytes(c, out);
  paths(c, out);
  return out;
}

}  // namespace probe
