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

// Builds the probe's inputs as plain data; nothing here runs the rig, and the only file read is
// the built plumbob module. Each family function appends to one shared vector through make, then
// sets the rarer fields (links, sized, mustSay, replay) on out.back(), so such a line must
// directly follow the push it belongs to. allInputs calls the families in a fixed order. Inputs
// that sit right at a limit often carry a deliberately bad trace line or panel, so that a number
// which is taken does not start a very long run.
std::string panel(const Context& c, const std::string& body) {
  return "[Window00]\n" + body + "\n[Rig]\nmodules=" + c.modules + "\n";
}
// Has no line end and stops after the position, so callers can append the next fields: with ", 10,
// " and "8193" it becomes "gauge00=kestrel!hover, 0, 0, 10, 8193", a width of 10 and a height of
// 8193.
const char* const kHover = "gauge00=kestrel!hover, 0, 0";
// Read whole and refused only when the run starts: a reader that takes a
// number at its limit ends at once.
const char* const kBadTrace = "trace nosuch 1\n";
// Refused by rig fly once its options are taken.
const char* const kBadPanel = "[Window00]\ngauge00=kestrel!hoover, 0, 0\n";

// Fills only the fields that nearly every input needs; links, sized, mustSay and replay stay empty
// until the caller sets them. The outcome is open unless Expect::refused is passed, while several
// of the add helpers below turn that default round.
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

// Puts each value into an otherwise good panel, so that a refusal can only come from that value.
// The loop near the end leaves size_mm out: there 8000 + 192 = 8192 lands on the limit and 8000 +
// 193 = 8193 is one past it, with the outcome left open.
void panelNumbers(const Context& c, std::vector<Input>& out) {
  const std::vector<std::string> render{"render", "p.cfg", "--out", "o.png"};
  struct Value {
    const char* text;
    bool past;  // past the limit: must be refused
  };
  // The limit is 8192 on both sides of zero. 2147483648 is one past a 32-bit int and the twenty
  // nines are past 64 bits, so a reader must notice overflow as well as range. For "1e3", "0x10"
  // and the empty text, `past` simply means refused: they break no limit but are not plain decimal
  // integers.
  const Value positions[] = {{"0", false},           {"8192", false},         {"-8192", false},
                             {"8193", true},         {"-8193", true},         {"2147483647", true},
                             {"-2147483648", true},  {"2147483648", true},    {"99999999999999999999", true},
                             {"1e3", true},          {"-0", false},           {"+5", false},
                             {"0x10", true},         {"", true}};
  for (const char* field : {"x", "y"})
    for (const Value& v : positions) {
      // The field is wrapped in std::string so that == compares text; two const char pointers
      // would be compared by address.
      const std::string line = field == std::string("x") ? std::string("gauge00=kestrel!hover, ") + v.text + ", 0"
                                                          : std::string("gauge00=kestrel!hover, 0, ") + v.text;
      out.push_back(make("numbers", std::string("gauge ") + field + "=" + v.text, render,
                         {{"p.cfg", panel(c, "size_mm=100,100\n" + line)}}, v.past ? Expect::refused : Expect::any));
    }
  // Unlike a position, a size of zero or less is refused. 4294967297 is 2^32 + 1, which becomes 1
  // when cut to 32 bits, so a reader that narrows before it checks the range would take it as a
  // good size.
  const Value sizes[] = {{"1", false},    {"8192", false}, {"8193", true}, {"0", true},
                         {"-1", true},    {"2147483647", true}, {"4294967297", true}};
  for (const char* field : {"width", "height"})
    for (const Value& v : sizes) {
      // The height row gives a width of 10 first, since height is the field after width and the
      // width must not be what fails.
      const std::string line = field == std::string("width") ? std::string(kHover) + ", " + v.text
                                                              : std::string(kHover) + ", 10, " + v.text;
      out.push_back(make("numbers", std::string("gauge ") + field + "=" + v.text, render,
                         {{"p.cfg", panel(c, "size_mm=64,64\n" + line)}}, v.past ? Expect::refused : Expect::any));
    }
  // Without a width, a height at the limit makes the unit wider than it.
  out.push_back(make("numbers", "gauge height 8192 alone", render,
                     {{"p.cfg", panel(c, "size_mm=64,64\n" + std::string(kHover) + ", , 8192")}}));
  // Each side is tried with the other at 1, so that only one side is at or past the limit and the
  // pixel count stays small.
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
  // Written by hand because panel() opens with [Window00]. The digits after "Window0" are
  // 2147483648, one more than a 32-bit int holds.
  out.push_back(make("numbers", "window number past int", render,
                     {{"p.cfg", "[Window02147483648]\n" + std::string(kHover) + "\n"}}, Expect::refused));
}

void scenarioNumbers(const Context& c, std::vector<Input>& out) {
  const std::vector<std::string> run{"run", "s.scn", "--trace", "t.csv"};
  // The panel line comes first, so the line under test is the second of s.scn. Callers pass
  // `lines` with its own line end.
  const auto scenario = [&](const std::string& label, const std::string& lines, Expect e) {
    out.push_back(make("numbers", label, run, {{"p.cfg", panel(c, kHover)}, {"s.scn", "panel p.cfg\n" + lines}}, e));
  };
  struct Line {
    const char* text;
    bool past;
  };
  // Frame numbers are taken up to 10000000. At 18 frames a second 555555.5 s is frame 9999999 and
  // 555556 s is frame 10000008, one on each side of that limit. 5e17 s gives 9e18, which still
  // fits a signed 64-bit integer, while 1e308 s times 18 overflows a double to infinity. So the
  // check has to hold for huge products and for infinity, not only for values just past the limit.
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
  // Rows at the limit are Expect::any because the added trace line brings a refusal of its own;
  // what they show is that the rig ends cleanly and soon.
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
  // These sit next to values that the loop above lets run. "nan" and "inf" are words of the format
  // while "NaN" and "+inf" are not, 1e309 is past the largest double where 1e308 is not, and
  // 2147483648 is one past the joystick value used above.
  for (const char* l : {"at 1 set 614 1e309", "at 1 set 614 NaN", "at 1 set 614 +inf", "at 1 joystick buttons=32",
                        "at 1 joystick x=2147483648"})
    scenario(l, std::string(l) + "\n", Expect::refused);
}

// Every input gets both p.cfg and bad.cfg in its folder, so a row may name either without listing
// files of its own.
void optionNumbers(const Context& c, std::vector<Input>& out) {
  const std::pair<std::string, std::string> p{"p.cfg", panel(c, kHover)};
  const std::pair<std::string, std::string> bad{"bad.cfg", kBadPanel};
  struct Opt {
    std::vector<std::string> args;
    Expect expect;
  };
  // A fly row with a good value names bad.cfg, so the run ends once the options are taken instead
  // of flying. Rows with a bad value need no panel, because the option itself must be refused. The
  // tune row at the budget's limit of 3600 is cut short in the same way, by a start value "x" that
  // is no number. 18446744073709551615 is 2^64 - 1, the largest 64-bit seed, and the row with
  // ...616 is one past it.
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
    // The label is the whole command line joined by single spaces, which keeps rows that differ in
    // one number apart.
    for (const std::string& a : o.args) label += (label.empty() ? "" : " ") + a;
    out.push_back(make("numbers", label, o.args, {p, bad}, o.expect));
  }
}

// A panel and a scenario with a line of every kind, to cut and to spoil.
std::string fullPanel(const Context& c) {
  // The cuts and spoils below count bytes from the start of this text, so an edit here moves where
  // they fall. The module path stands at the end to keep the early offsets the same for every
  // build folder.
  return "// four gauges\n[Window00]\nsize_mm=900,320\nbackground_color=10,20,30\n"
         "gauge00=kestrel!hover, 0, 0, 367, 265, defAlt 150 KprUp 1.1\ngauge01=plumbob!plumbob, 380, 10\n"
         "gauge02=quadrant!quadrant2, 400, 80\ngauge03=tamber!tamber, 580, 0, 260\n[Rig]\nmodules=" +
         c.modules + "\n";
}
// Everything fits in the 40 frames: at 18 fps "from 1s to 1.5s" covers frames 18 to 27, and the
// snapshot at 30 comes last. As with the panel, the spoil offsets in badBytes depend on this exact
// text.
const char* const kFullScenario =
    "# every line\npanel p.cfg\nfps 18\nlang 1033\nwindow 0\nframes 40\nclock 604\n"
    "trace hover 5 16 18\nwatch 614 128\nat 2 click 285 61\nat 4 set 614 120\nfrom 5 to 20 ramp 128 0 8192\n"
    "from 1s to 1.5s hold 278 132\nat 6 fail 21 on\nat 7 night on\nat 8 joystick x=100 y=-100 buttons=2,3\n"
    "at 30 snapshot s.png\n";

// Cuts start at 0, the empty file, and never reach the full text: 300 bytes would give the cuts 0,
// 9, ... 297, which is 34 inputs. The outcome is left open, because a cut at the end of a line can
// leave a shorter but good file.
void truncations(const Context& c, std::vector<Input>& out) {
  const std::string p = fullPanel(c), s = kFullScenario;
  for (std::size_t cut = 0; cut < p.size(); cut += 9)
    out.push_back(make("truncate", "panel cut at " + std::to_string(cut), {"render", "p.cfg", "--out", "o.png"},
                       {{"p.cfg", p.substr(0, cut)}}));
  // The panel stays whole here, so only the scenario's cut can change the outcome.
  for (std::size_t cut = 0; cut < s.size(); cut += 9)
    out.push_back(make("truncate", "scenario cut at " + std::to_string(cut), {"run", "s.scn", "--trace", "t.csv"},
                       {{"p.cfg", p}, {"s.scn", s.substr(0, cut)}}));
  // Read in binary and whole, so that the cuts below are true prefixes of the built module. If the
  // file can't be opened, `module` is empty and so is each cut.
  std::ifstream in(std::filesystem::path(c.modules) / "plumbob.so", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string module = bytes.str();
  // The length is rounded down: half of 50001 bytes is 25000. 0.0 gives an empty file and 0.999
  // loses only the tail, where a library that looks sound at its head is still incomplete. The
  // panel says modules=mods, a folder beside it, so that the cut copy is loaded and not the
  // build's own module.
  for (double f : {0.0, 0.001, 0.01, 0.1, 0.3, 0.5, 0.9, 0.99, 0.999})
    out.push_back(make("truncate", "module cut at " + std::to_string(f), {"render", "p.cfg", "--out", "o.png"},
                       {{"p.cfg", "[Window00]\ngauge00=plumbob!plumbob, 0, 0\n[Rig]\nmodules=mods\n"},
                        {"mods/plumbob.so", module.substr(0, static_cast<std::size_t>(module.size() * f))}}));
}

// Writes a byte order mark and then pairs each byte with a zero: "[W" becomes FF FE 5B 00 57 00,
// or FE FF 00 5B 00 57 when `big` is set. It takes each byte as one character, so the result is
// the same text only for ASCII.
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
  // The NUL is built by count, because a std::string made from the literal "\0" would be empty. In
  // "\xC3\x28" the first byte opens a two-byte UTF-8 sequence that the second, a plain "(", does
  // not continue.
  const Spoil spoils[] = {{"NUL", std::string(1, '\0')}, {"0xFF", "\xFF"},     {"0x80", "\x80"},
                          {"CR", "\r"},                   {"ctrl-Z", "\x1A"},   {"tab", "\t"},
                          {"UTF-8 BOM", "\xEF\xBB\xBF"},  {"bad UTF-8", "\xC3\x28"}};
  // The bytes are inserted, so none of the good text is lost. In the panel, offset 0 is before the
  // opening comment, 20 is inside "[Window00]", 60 splits the 10 of background_color and 95 comes
  // right after the gauge's second 0. In the scenario, 60 is the end of "frames 40" and 95 is
  // inside the word "watch".
  for (const Spoil& sp : spoils)
    for (std::size_t at : {std::size_t{0}, std::size_t{20}, std::size_t{60}, std::size_t{95}}) {
      out.push_back(make("bytes", std::string(sp.name) + " in the panel at " + std::to_string(at),
                         {"render", "p.cfg", "--out", "o.png"},
                         {{"p.cfg", p.substr(0, at) + sp.bytes + p.substr(at)}}));
      out.push_back(make("bytes", std::string(sp.name) + " in the scenario at " + std::to_string(at),
                         {"run", "s.scn", "--trace", "t.csv"},
                         {{"p.cfg", p}, {"s.scn", s.substr(0, at) + sp.bytes + s.substr(at)}}));
    }
  // One stray byte may do no harm, within a comment for instance, so the inputs above leave the
  // outcome open. A file in UTF-16 has a zero beside every character and no line of it can be read
  // as meant, so it must be refused.
  for (bool big : {false, true}) {
    out.push_back(make("bytes", std::string("UTF-16 panel") + (big ? " BE" : " LE"),
                       {"render", "p.cfg", "--out", "o.png"}, {{"p.cfg", utf16(p, big)}}, Expect::refused));
    out.push_back(make("bytes", std::string("UTF-16 scenario") + (big ? " BE" : " LE"),
                       {"run", "s.scn", "--trace", "t.csv"}, {{"p.cfg", p}, {"s.scn", utf16(s, big)}},
                       Expect::refused));
  }
  // The text opens with a "//" comment, so a reader that ends lines only at '\n' would see the
  // whole file as that one comment, with no window in it.
  std::string crOnly = p;
  for (char& ch : crOnly)
    if (ch == '\n') ch = '\r';
  out.push_back(make("bytes", "panel with CR line ends", {"render", "p.cfg", "--out", "o.png"}, {{"p.cfg", crOnly}}));
  // The million x's come after a width and a height, where the parameter text stands, so the
  // length of that text is what is tested and not the reading of a number.
  out.push_back(make("bytes", "a 1 MB panel line", {"render", "p.cfg", "--out", "o.png"},
                     {{"p.cfg", panel(c, std::string(kHover) + ", 10, 10, " + std::string(1 << 20, 'x'))}}));
  out.push_back(make("bytes", "100000 commas", {"render", "p.cfg", "--out", "o.png"},
                     {{"p.cfg", panel(c, std::string(kHover) + std::string(100000, ','))}}));
  out.push_back(make("bytes", "a 1 MB scenario word", {"run", "s.scn", "--trace", "t.csv"},
                     {{"p.cfg", p}, {"s.scn", "panel p.cfg\nat 1 set 614 " + std::string(1 << 20, '9') + "\n"}}));
  // The zero byte is added by count because a literal would end there and lose the " 1" behind it.
  // Width and height are left empty to reach the parameter field.
  out.push_back(make("bytes", "NUL in the parameter text", {"render", "p.cfg", "--out", "o.png"},
                     {{"p.cfg", panel(c, std::string(kHover) + ", , , KprUp" + std::string(1, '\0') + " 1")}}));
}

// Here a refusal is the default: almost every row has an output that would destroy an input or
// that can't be created. The few rows with Expect::any use odd but lawful names.
void paths(const Context& c, std::vector<Input>& out) {
  const std::string p = panel(c, kHover);
  const std::pair<std::string, std::string> cfg{"p.cfg", p};
  const auto add = [&](const std::string& label, std::vector<std::string> args,
                       std::vector<std::pair<std::string, std::string>> files, Expect e = Expect::refused) {
    out.push_back(make("paths", label, std::move(args), std::move(files), e));
  };
  // Ends with a line end, so rows can append further lines. Some append "at 1 ..." after this "at
  // 2 ...", so the lines of a scenario are not always in frame order.
  const std::string scn = "panel p.cfg\nat 2 set 614 1\n";
  add("render over the panel", {"render", "q.png", "--out", "q.png"}, {{"q.png", p}});
  add("render over the panel by ./", {"render", "q.png", "--out", "./q.png"}, {{"q.png", p}});
  // The folder d has to exist, since the system resolves d/.. only through a real folder.
  add("render over the panel by d/..", {"render", "q.png", "--out", "d/../q.png"}, {{"q.png", p}, {"d", "/"}});
  // Input and output have different names but are one file: the panel is read through the link
  // l.png while the output names the link's target.
  add("render over the panel through a link", {"render", "l.png", "--out", "q.png"}, {{"q.png", p}});
  out.back().links = {{"l.png", "q.png"}};
  add("render into a missing folder", {"render", "p.cfg", "--out", "none/o.png"}, {cfg});
  add("render onto a folder", {"render", "p.cfg", "--out", "o.png"}, {cfg, {"o.png", "/"}});
  add("render through a file", {"render", "p.cfg", "--out", "p.cfg/o.png"}, {cfg});
  add("render to an empty name", {"render", "p.cfg", "--out", ""}, {cfg});
  // 300 letters and ".png" make 304 bytes, where Linux allows 255 in one name.
  add("render to a name past NAME_MAX", {"render", "p.cfg", "--out", std::string(300, 'n') + ".png"}, {cfg});
  // An odd but lawful file name, passed as a single argument, so the run may succeed. If the name
  // ever went through a shell, the $(...) would run and leave a file called pwned in the folder.
  add("render to a name with quotes", {"render", "p.cfg", "--out", "a 'b' \"c\" $(touch pwned).png"}, {cfg},
      Expect::any);
  // The content "t" only makes x a plain file. In `files` the bytes "/" are reserved for a folder,
  // so no input can have a file that holds just a slash.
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
  // Two spellings of one file, a.png and ./a.png: comparing the names as text would miss that the
  // second snapshot replaces the first.
  add("two snapshots of one name", {"run", "s.scn", "--trace", "t.csv"},
      {cfg, {"s.scn", scn + "at 3 snapshot a.png\nat 4 snapshot ./a.png\n"}});
  // The first snapshot could be written and only the later one can't, so the refusal has to hold
  // for the run as a whole.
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
  // Naming f/trace.csv as a folder means that f itself exists and can be written to; only this one
  // file inside it is blocked.
  add("fly with the trace blocked", {"fly", "--no-plots", "--out", "f"}, {{"f/trace.csv", "/"}});
  add("fly over its panel", {"fly", "--no-plots", "--out", ".", "--panel", "report.md"}, {{"report.md", p}});
}

// A BMP file: 8 or 24 bits a pixel, rows of zeros; `rows` false: the
// headers alone (the rows are then made up by a sized file).
std::string bmp(int width, int height, int bits = 8, bool rows = true) {
  // An 8-bit file has a palette of 256 entries, 4 bytes each, between the headers and the pixels;
  // a 24-bit file has none.
  const std::uint32_t palette = bits == 8 ? 256 * 4 : 0;
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 at 24 bits is 15 bytes, and (15 +
  // 3) & ~3 = 16.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bits / 8) + 3) & ~3u;
  // The file header takes 14 bytes and the info header 40, so pixels start at 54 for 24 bits and
  // at 14 + 40 + 1024 = 1078 for 8 bits.
  const std::uint32_t offset = 14 + 40 + palette;
  // A negative height means rows stored from the top down; it changes the order and not the
  // amount, so the size uses its magnitude.
  const std::uint64_t size = offset + std::uint64_t{stride} * static_cast<std::uint64_t>(height < 0 ? -height : height);
  std::string out = "BM";
  // BMP numbers are little-endian whatever the machine, hence byte by byte: 16384 (0x4000) is
  // written 00 40 00 00.
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto u16 = [&](std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  };
  u32(static_cast<std::uint32_t>(size));
  u32(0);
  u32(offset);
  u32(40);
  u32(static_cast<std::uint32_t>(width));
  // A negative height goes out as two's complement: -16384 becomes 0xFFFFC000, which a reader must
  // take as signed.
  u32(static_cast<std::uint32_t>(height));
  u16(1);
  u16(static_cast<std::uint16_t>(bits));
  // The last 24 of the info header's 40 bytes. Zero here means no compression and a full palette,
  // so the 1024 zero bytes that follow are 256 black entries.
  for (int i = 0; i < 6; ++i) u32(0);
  out += std::string(palette, '\0');
  if (rows) out += std::string(size - offset, '\0');
  return out;
}
// The length of the file that bmp describes, for use as a `sized` entry: 16384 x 16384 at 8 bits
// is 1078 + 268435456 = 268436534 bytes. It must agree with bmp on headers and row padding. Unlike
// bmp it needs a height that is not negative, since the cast would turn a negative one into a huge
// number.
std::uint64_t bmpSize(int width, int height, int bits) {
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits / 8) + 3) & ~3ull;
  return 14 + 40 + (bits == 8 ? 1024 : 0) + stride * static_cast<std::uint64_t>(height);
}

// Limits on the whole: grids, files without end, bitmaps, traces.
void whole(const Context& c, std::vector<Input>& out) {
  const std::pair<std::string, std::string> cfg{"p.cfg", panel(c, kHover)};
  // Takes one more argument than the other families' helpers, the text that standard error must
  // hold, so that a refusal for some other reason does not pass for the limit's own.
  const auto add = [&](const std::string& label, std::vector<std::string> args,
                       std::vector<std::pair<std::string, std::string>> files, Expect e, std::string say = {}) {
    out.push_back(make("whole", label, std::move(args), std::move(files), e));
    out.back().mustSay = std::move(say);
  };
  // With both ends counted, 0:60:0.06 is 1001 winds and 0:360:0.36 is 1001 directions, and 1000
  // seeds make about 10^9 flights. The grid at the limit is 100 x 100 x 10 = 10^5. The tune with a
  // time limit has 7 winds, 12 directions and 100 seeds, which gives its 8400 flights.
  add("envelope of 10^9 flights", {"envelope", "--no-plot", "--winds", "0:60:0.06", "--directions", "0:360:0.36",
                                   "--seeds", "1000", "--out", "e"}, {}, Expect::refused, "flights");
  add("envelope of 10^6 flights", {"envelope", "--no-plot", "--winds", "0:60:0.6", "--directions", "0:360:0.36",
                                   "--seeds", "10", "--out", "e"}, {}, Expect::refused, "flights");
  // At the limit the grid is taken; its bad panel ends the run.
  add("envelope of 10^5 flights, a bad panel", {"envelope", "--no-plot", "--winds", "0:49.5:0.5", "--directions",
                                                "0:356.4:3.6", "--seeds", "10", "--panel", "b.cfg", "--out", "e"},
      {{"b.cfg", kBadPanel}}, Expect::refused, "hoover");
  add("tune of 8 x 10^6 flights", {"tune", "--budget", "1000000"}, {}, Expect::refused, "flights");
  add("tune of a held-out grid of 10^6", {"tune", "--winds", "0:60:0.06", "--directions", "0:360:0.36", "--held-out",
                                          "1000", "--budget", "1"}, {}, Expect::refused, "flights");
  // One evaluation is 8400 flights, far past the time limit.
  add("tune --time-limit within an evaluation", {"tune", "--winds", "0:30:5", "--directions", "0:330:30", "--seeds",
                                                 "100", "--budget", "5", "--time-limit", "0.3"}, {}, Expect::any);
  // One input for each command that reads a file named on its command line. /dev/zero never
  // reaches an end and its reported size says nothing of that, so a reader has to stop by counting
  // what it has read.
  for (const char* cmd : {"render", "check", "areas", "fly", "run"}) {
    std::vector<std::string> args;
    if (std::string(cmd) == "render") args = {"render", "z.cfg", "--out", "o.png"};
    else if (std::string(cmd) == "check") args = {"check", "z.cfg"};
    else if (std::string(cmd) == "areas") args = {"areas", "z.cfg", "1", "1"};
    else if (std::string(cmd) == "fly") args = {"fly", "--no-plots", "--out", "f", "--panel", "z.cfg"};
    else args = {"run", "z.cfg", "--trace", "t.csv"};
    add(std::string(cmd) + " of a link to endless zeros", args, {}, Expect::refused, "z.cfg");
    out.back().links = {{"z.cfg", "/dev/zero"}};
  }
  add("a scenario's panel a link to endless zeros", {"run", "s.scn", "--trace", "t.csv"}, {{"s.scn", "panel z.cfg\n"}},
      Expect::refused, "z.cfg");
  out.back().links = {{"z.cfg", "/dev/zero"}};
  // The folder mods/ is listed as a file entry so that it is there to hold the link set below.
  add("a module a link to endless zeros", {"render", "m.cfg", "--out", "o.png"},
      {{"m.cfg", "[Window00]\ngauge00=plumbob!plumbob, 0, 0\n[Rig]\nmodules=mods\n"}, {"mods/", "/"}},
      Expect::refused, "plumbob");
  out.back().links = {{"mods/plumbob.so", "/dev/zero"}};
  // The slashes form a single comment line in both files, so their content is harmless and only
  // the length matters: 17 x 2^20 bytes must be refused, while 15 x 2^20 may be drawn.
  add("a 17 MB panel", {"render", "big.cfg", "--out", "o.png"},
      {{"big.cfg", panel(c, kHover) + std::string(17u << 20, '/') + "\n"}}, Expect::refused, "big.cfg");
  add("a 15 MB panel", {"render", "big.cfg", "--out", "o.png"},
      {{"big.cfg", panel(c, std::string(kHover) + "\n//" + std::string(15u << 20, '/'))}}, Expect::any);
  // Gives " 1 2 ... 20000". The leading space lets it follow a keyword directly and lets find()
  // cut it at a whole number: up to " 1002" it holds 1 to 1001, and up to " 1000" it holds 1 to
  // 999.
  std::string ids;
  for (int i = 1; i <= 20000; ++i) ids += " " + std::to_string(i);
  add("watch 20000 variables for 3000 frames", {"run", "s.scn", "--trace", "t.csv"},
      {cfg, {"s.scn", "panel p.cfg\nframes 3000\nwatch" + ids + "\n"}}, Expect::refused, "1000");
  add("watch 20000 variables on 20 lines", {"run", "s.scn", "--trace", "t.csv"},
      {cfg, {"s.scn", [&] {
         std::string s = "panel p.cfg\nframes 3000\n";
         // Line l holds the ids l * 1000 + 1 to l * 1000 + 1000, so the last line ends at 20000.
         // No line has more than 1000, so only a count kept across lines can refuse this scenario.
         for (int l = 0; l < 20; ++l) {
           s += "watch";
           for (int i = 1; i <= 1000; ++i) s += " " + std::to_string(l * 1000 + i);
           s += "\n";
         }
         return s;
       }()}}, Expect::refused, "1000");
  add("trace 1001 elements", {"run", "s.scn", "--trace", "t.csv"},
      {cfg, {"s.scn", "panel p.cfg\ntrace hover" + ids.substr(0, ids.find(" 1002")) + "\n"}}, Expect::refused);
  // 999 watched variables and one traced element make 1000 together, which is the limit. The trace
  // line names no real gauge, so it also ends the run before its 3000 frames.
  add("watch 999 variables and trace one", {"run", "s.scn", "--trace", "t.csv"},
      {cfg, {"s.scn", "panel p.cfg\nframes 3000\nwatch" + ids.substr(0, ids.find(" 1000")) + "\n" + kBadTrace}},
      Expect::any);
  // Neither number is too large by itself, as 10000000 frames are allowed and two variables are
  // few. The product, 2 x 10^7 values, is what must be refused.
  add("10^7 frames of two watched variables", {"run", "s.scn", "--trace", "t.csv"},
      {cfg, {"s.scn", "panel p.cfg\nframes 10000000\nwatch 614 128\n"}}, Expect::refused, "trace values");
  // Backgrounds: the pixels from the header, before the file is read.
  const auto background = [&](const std::string& label, const std::string& sizeLine, std::string head,
                              std::uint64_t size, Expect e) {
    // The size line, when there is one, brings its own line end; without it the bitmap alone sizes
    // the window. bg.bmp has to stay last in this list, because the row with endless zeros removes
    // it by pop_back.
    add(label, {"render", "b.cfg", "--out", "o.png"},
        {{"b.cfg", panel(c, "file=bg.bmp\n" + sizeLine + kHover)}, {"bg.bmp", std::move(head)}}, e);
    // With a size, the file is the given head and then zeros up to that length, so hundreds of
    // megabytes of pixels are never held here. A size of 0 leaves the head as the whole file.
    if (size > 0) out.back().sized = {{"bg.bmp", size}};
  };
  background("8-bit 16384 x 16384 background under 400 x 300", "size_mm=400,300\n", bmp(16384, 16384, 8, false),
             bmpSize(16384, 16384, 8), Expect::any);
  background("24-bit 9000 x 9000 background under 400 x 300", "size_mm=400,300\n", bmp(9000, 9000, 24, false),
             bmpSize(9000, 9000, 24), Expect::any);
  background("8-bit 8192 x 8192 background", "", bmp(8192, 8192, 8, false), bmpSize(8192, 8192, 8), Expect::any);
  // At the limit its header passes and its missing rows are said (drawn
  // whole it takes 0.3 to 0.7 s, the largest window with it 2.6 s: both
  // measured by hand in docs/hardening.md).
  background("header of 8192 x 4096, no rows", "size_mm=400,300\n", bmp(8192, 4096, 8, false), 0, Expect::any);
  background("header of 16384 x -16384, no rows", "size_mm=400,300\n", bmp(16384, -16384, 8, false), 0, Expect::any);
  background("header of 65535 x 65535, no rows", "size_mm=400,300\n", bmp(65535, 65535, 8, false), 0, Expect::any);
  // The helper has just listed an empty bg.bmp. The two lines below take it out and put a link of
  // the same name in its place, as one name can't be both.
  background("a background that is endless zeros", "size_mm=400,300\n", "", 0, Expect::any);
  out.back().files.pop_back();
  out.back().links = {{"bg.bmp", "/dev/zero"}};
}

// One notion of the same file: backgrounds named in another case, with '\',
// through links and '..' are inputs of every command.
void sameFile(const Context& c, std::vector<Input>& out) {
  const auto add = [&](const std::string& label, std::vector<std::string> args,
                       std::vector<std::pair<std::string, std::string>> files, Expect e = Expect::refused) {
    out.push_back(make("same", label, std::move(args), std::move(files), e));
  };
  // A real bitmap of 1078 + 64 = 1142 bytes. Some rows store it under a .png or .csv name, because
  // only the identity of the file matters here and not its type.
  const std::string art = bmp(8, 8);
  const auto withBg = [&](const std::string& line) { return panel(c, line + "\n" + kHover); };
  // On a file system that tells case apart, BG.PNG and bg.png are different names, yet the panel's
  // BG.PNG is found as bg.png. The check against the output must therefore use the file found on
  // disk and not the panel's spelling.
  add("render over BG.PNG as bg.png", {"render", "p.cfg", "--out", "bg.png"},
      {{"p.cfg", withBg("file=BG.PNG")}, {"bg.png", art}});
  add("render over art\\bg.png as art/bg.png", {"render", "p.cfg", "--out", "art/bg.png"},
      {{"p.cfg", withBg("file=art\\bg.png")}, {"art/bg.png", art}});
  add("render over ART\\BG.PNG as art/bg.png", {"render", "p.cfg", "--out", "art/bg.png"},
      {{"p.cfg", withBg("file=ART\\BG.PNG")}, {"art/bg.png", art}});
  // The output meets only the night picture while the day one is untouched, so a check of `file=`
  // lines alone would let it through. The next row does the same for file_640.
  add("render over a night background", {"render", "p.cfg", "--out", "n.png"},
      {{"p.cfg", withBg("file=d.png\nfile_night=N.png")}, {"d.png", art}, {"n.png", art}});
  add("render over a sized background", {"render", "p.cfg", "--out", "w.png"},
      {{"p.cfg", withBg("file_640=W.PNG")}, {"w.png", art}});
  add("render over a background through a link", {"render", "p.cfg", "--out", "real.png"},
      {{"p.cfg", withBg("file=l.png")}, {"real.png", art}});
  out.back().links = {{"l.png", "real.png"}};
  // The panel holds d\..\BG.png, which combines a backslash, a step up and another case. The
  // folder d is listed so that the path resolves.
  add("render over a background by d/..", {"render", "p.cfg", "--out", "bg.png"},
      {{"p.cfg", withBg("file=d\\..\\BG.png")}, {"bg.png", art}, {"d", "/"}});
  // Built by hand because panel() opens with [Window00], and this needs the section [VCockpit01]
  // that --window names.
  add("render over a virtual cockpit's background", {"render", "p.cfg", "--window", "VCockpit01", "--out", "vc.png"},
      {{"p.cfg", "[VCockpit01]\nfile=VC.png\n" + std::string(kHover) + "\n[Rig]\nmodules=" + c.modules + "\n"},
       {"vc.png", art}});
  add("render all beside file=WINDOW00.PNG", {"render", "p.cfg", "--window", "all", "--out", "."},
      {{"p.cfg", withBg("file=WINDOW00.PNG")}, {"window00.png", art}});
  add("snapshot over a background", {"run", "s.scn", "--trace", "t.csv"},
      {{"p.cfg", withBg("file=BG.PNG")}, {"bg.png", art}, {"s.scn", "panel p.cfg\nat 1 snapshot bg.png\n"}});
  add("trace over a background", {"run", "s.scn", "--trace", "bg.csv"},
      {{"p.cfg", withBg("file=BG.CSV")}, {"bg.csv", art}, {"s.scn", "panel p.cfg\nat 1 set 614 1\n"}});
  add("fly over a background", {"fly", "--no-plots", "--out", ".", "--panel", "p.cfg"},
      {{"p.cfg", withBg("file=01-On-The-Skids.png")}, {"01-on-the-skids.png", art}});
  add("envelope over a background", {"envelope", "--no-plot", "--out", ".", "--panel", "p.cfg"},
      {{"p.cfg", withBg("file=ENVELOPE.CSV")}, {"envelope.csv", art}});
  add("live screenshot over a background", {"live", "--quit-after", "0.1", "--panel", "p.cfg", "--screenshot", "bg.png"},
      {{"p.cfg", withBg("file=BG.PNG")}, {"bg.png", art}});
  // The counterpart of the first row: here the panel names bg.png exactly and the output BG.png is
  // a new file wherever case counts. It may succeed, and the outcome is open because on some file
  // systems the two are one file.
  add("render beside a background of another case", {"render", "p.cfg", "--out", "BG.png"},
      {{"p.cfg", withBg("file=bg.png")}, {"bg.png", art}}, Expect::any);
}

// rig live's outputs: against its inputs, and all or nothing.
void liveOutputs(const Context& c, std::vector<Input>& out) {
  // The module folder is given on the command line, so rows without --panel need no panel file.
  // The short --quit-after ends the live run by itself.
  const auto add = [&](const std::string& label, std::vector<std::string> extra,
                       std::vector<std::pair<std::string, std::string>> files, Expect e = Expect::refused) {
    std::vector<std::string> args{"live", "--quit-after", "0.1", "--modules", c.modules};
    args.insert(args.end(), extra.begin(), extra.end());
    out.push_back(make("live", label, std::move(args), std::move(files), e));
  };
  const std::string p = panel(c, kHover);
  add("record over its panel", {"--panel", "p.scn", "--record", "p.scn"}, {{"p.scn", p}});
  add("record over its panel by ./", {"--panel", "p.scn", "--record", "./p.scn"}, {{"p.scn", p}});
  add("trace over its panel", {"--panel", "p.csv", "--trace", "p.csv"}, {{"p.csv", p}});
  add("screenshot over its panel", {"--panel", "p.png", "--screenshot", "p.png"}, {{"p.png", p}});
  add("record onto a folder", {"--record", "d.scn"}, {{"d.scn", "/"}});
  // A recording of r.scn keeps its panel beside it as r.panel.cfg. The folder of that name blocks
  // the copy while r.scn itself could still be written.
  add("record whose panel copy is a folder", {"--record", "r.scn"}, {{"r.panel.cfg", "/"}});
  // The recording could be written here and only the trace can't. The refusal must cover both, or
  // half of the outputs would be left behind.
  add("trace onto a folder after a recording", {"--record", "r.scn", "--trace", "d.csv"}, {{"d.csv", "/"}});
  add("screenshot onto a folder after a recording", {"--record", "r.scn", "--screenshot", "d.png"}, {{"d.png", "/"}});
  add("trace over its panel through a link", {"--panel", "p.cfg", "--record", "r.scn", "--trace", "t.csv"},
      {{"p.cfg", p}});
  out.back().links = {{"t.csv", "p.cfg"}};
  add("record and trace of one name", {"--record", "r.scn", "--trace", "./r.scn"}, {});
  add("record into a missing folder", {"--record", "none/r.scn"}, {});
  add("every output", {"--record", "r.scn", "--trace", "t.csv", "--screenshot", "s.png"}, {}, Expect::any);
}

// Recordings replay wherever they lie.
void replays(const Context& c, std::vector<Input>& out) {
  const std::string p = panel(c, kHover);
  // With `ownPanel` the panel file lies in the odd folder, which thereby exists. Without it the
  // built-in panel is used and the folder is listed by itself, because the recording needs
  // somewhere to go.
  const auto add = [&](const std::string& label, const std::string& folder, bool ownPanel,
                       std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"live", "--quit-after", "0.1"};
    std::vector<std::pair<std::string, std::string>> files;
    if (ownPanel) {
      args.insert(args.end(), {"--panel", folder + "/p.cfg"});
      files.push_back({folder + "/p.cfg", p});
    } else {
      args.insert(args.end(), {"--modules", c.modules});
      files.push_back({folder + "/", "/"});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"--record", folder + "/r.scn"});
    out.push_back(make("replay", label, std::move(args), std::move(files)));
    // Runs in the same folder after a success, and then it must succeed too. This shows that the
    // folder names written into the recording are read back as the same paths.
    out.back().replay = {"run", folder + "/r.scn", "--trace", "t.csv"};
  };
  // Each name holds something the scenario format could take for its own: a space, the comment
  // marks # and //, either kind of quote, blanks at the ends and a tab.
  for (const char* folder : {"a b", "c#d", "e'f", "g\"h", "i//j", " k ", "l\tm"}) {
    add(std::string("panel in '") + folder + "'", folder, true);
    add(std::string("built-in panel recorded into '") + folder + "'", folder, false);
  }
  std::vector<std::string> modules{"--modules", "m n"};
  // The helper adds --modules with the build's folder and then `modules`, so the arguments run:
  // live, --quit-after, 0.1, --modules, the build's folder, --modules, "m n". Erasing positions 3
  // and 4 drops the first pair and leaves "m n", which is a link to the build's folder. A change
  // to the order of the helper's arguments has to be followed in that erase.
  add("modules in 'm n'", "r", false, modules);
  out.back().links = {{"m n", c.modules}};
  out.back().args.erase(out.back().args.begin() + 3, out.back().args.begin() + 5);  // the built-in one's --modules
  // Flight lines at and past the run's limit.
  const std::pair<std::string, std::string> cfg{"p.cfg", p};
  // The bad trace line is added only where the frame is allowed, to end a run of ten million
  // frames at once. Refused rows go without it, so that the refusal must come from the line under
  // test.
  const auto flight = [&](const std::string& line, Expect e) {
    out.push_back(make("replay", line, {"run", "s.scn", "--trace", "t.csv"},
                       {cfg, {"s.scn", "panel p.cfg\n" + line + "\n" + (e == Expect::any ? kBadTrace : "")}}, e));
  };
  flight("flight at 10000000 release", Expect::any);
  flight("flight at 10000001 release", Expect::refused);
  flight("flight at 18446744073709551615 reset", Expect::refused);
  flight("flight at 18446744073709551616 gusts on", Expect::refused);
  flight("at 1 snapshot \"a b.png", Expect::refused);
}

// A missing or broken background: one warning naming the panel file and line.
void backgroundWarnings(const Context& c, std::vector<Input>& out) {
  struct Case {
    const char* label;
    std::string line, bitmap;  // bitmap empty: none on disk; "/": a folder
  };
  // The last bitmap is headers and palette only, but they claim 16384 x 16384 pixels, so it can be
  // turned down from the header alone.
  const Case cases[] = {{"missing", "file=gone.bmp", ""},
                        {"a folder", "file=bg.bmp", "/"},
                        {"broken", "file=bg.bmp", "BM broken"},
                        {"past the pixels", "file=bg.bmp", bmp(16384, 16384, 8, false)}};
  for (const Case& k : cases) {
    // The background stands on the third line of p.cfg, after [Window00] and size_mm, and the
    // expected warning says "p.cfg:3:". A line added above it would have to change that number as
    // well.
    std::vector<std::pair<std::string, std::string>> files{
        {"p.cfg", panel(c, "size_mm=400,300\n" + k.line + "\n" + kHover)},
        {"s.scn", "panel p.cfg\nat 1 set 614 1\n"}};
    if (!k.bitmap.empty()) files.push_back({"bg.bmp", k.bitmap});
    // Every command that loads a panel, kept short: the envelope has one wind, one direction and
    // one seed, a single flight, and live quits after 0.1 s.
    const std::vector<std::vector<std::string>> commands{
        {"render", "p.cfg", "--out", "o.png"},
        {"run", "s.scn", "--trace", "t.csv"},
        {"check", "p.cfg"},
        {"fly", "--no-plots", "--out", "f", "--panel", "p.cfg"},
        {"envelope", "--no-plot", "--out", "e", "--panel", "p.cfg", "--winds", "0", "--directions", "0", "--seeds", "1"},
        {"live", "--quit-after", "0.1", "--panel", "p.cfg"}};
    for (const auto& args : commands) {
      // args and files are copied, not moved, because the same files serve all six commands of a
      // case.
      out.push_back(make("warn", std::string(k.label) + " background, " + args[0], args, files));
      // rig check lists it in its report on standard output.
      out.back().mustSay = args[0] == "check" ? "" : "p.cfg:3: warning: background bitmap";
    }
  }
}

// Messages that name what is wrong.
void messages(const Context& c, std::vector<Input>& out) {
  // The expected text comes before the outcome, so rows that want a refusal can leave the outcome
  // out. A background problem is only a warning, so those rows pass Expect::any.
  const auto add = [&](const std::string& label, std::vector<std::string> args,
                       std::vector<std::pair<std::string, std::string>> files, std::string say,
                       Expect e = Expect::refused) {
    out.push_back(make("messages", label, std::move(args), std::move(files), e));
    out.back().mustSay = std::move(say);
  };
  add("a folder as the background", {"render", "p.cfg", "--out", "o.png"},
      {{"p.cfg", panel(c, std::string("file=bg.bmp\n") + kHover)}, {"bg.bmp", "/"}}, "is a folder", Expect::any);
  add("a folder as the panel", {"render", "d.cfg", "--out", "o.png"}, {{"d.cfg", "/"}}, "is a folder");
  add("a folder as the scenario", {"run", "d.scn", "--trace", "t.csv"}, {{"d.scn", "/"}}, "is a folder");
  // The panel asks for plumbob while the folder is called PLUMBOB.so; the message must name the
  // entry as it is on disk.
  add("a folder as the module", {"render", "m.cfg", "--out", "o.png"},
      {{"m.cfg", "[Window00]\ngauge00=plumbob!plumbob, 0, 0\n[Rig]\nmodules=mods\n"}, {"mods/PLUMBOB.so", "/"}},
      "mods/PLUMBOB.so: is a folder");
  // The panel holds a real carriage return, and the message must show it as a backslash and an r.
  // Printed raw, it would send the terminal back to the start of the line and hide part of the
  // message.
  add("a CR in a module name", {"render", "p.cfg", "--out", "o.png"},
      {{"p.cfg", panel(c, "gauge00=kes\rtrel!hover, 0, 0")}}, "kes\\rtrel");
  // The literal is the byte 0x1B and then "g": the hex escape ends there because g is no hex
  // digit. The message has to spell the byte as \x1b, as a raw one could start a terminal control
  // sequence.
  add("an escape in a background name", {"render", "p.cfg", "--out", "o.png"},
      {{"p.cfg", panel(c, std::string("file=b\x1bg.bmp\n") + kHover)}}, "b\\x1bg", Expect::any);
  add("a CR in an output name", {"render", "p.cfg", "--out", "o\r/o.png"}, {{"p.cfg", panel(c, kHover)}}, "o\\r");
  add("a bitmap sizes the window past 8192", {"render", "p.cfg", "--out", "o.png"},
      {{"p.cfg", panel(c, std::string("file=WIDE.bmp\n") + kHover)}, {"wide.bmp", bmp(16384, 1)}},
      "p.cfg:2: background bitmap WIDE.bmp");
  std::ifstream in(std::filesystem::path(c.modules) / "plumbob.so", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string module = bytes.str();
  struct Machine {
    const char* name;
    unsigned char elfClass, machine;
  };
  // Byte 4 of an ELF file is its class, 1 for 32 bits and 2 for 64, and bytes 18 and 19 are the
  // machine number, low byte first.
  for (const Machine& m : {Machine{"i386", 1, 3}, Machine{"AArch64", 2, 183}, Machine{"ARM", 1, 40}}) {
    std::string other = module;
    // The commas make all three assignments depend on the size test, which keeps index 19 inside
    // the string. The rest of the module stays as built, so the processor named in the header is
    // what must be reported.
    if (other.size() > 20) other[4] = static_cast<char>(m.elfClass), other[18] = static_cast<char>(m.machine), other[19] = 0;
    add(std::string("a module built for ") + m.name, {"render", "p.cfg", "--out", "o.png"},
        {{"p.cfg", "[Window00]\ngauge00=plumbob!plumbob, 0, 0\n[Rig]\nmodules=mods\n"}, {"mods/plumbob.so", other}},
        std::string("another processor (") + m.name);
  }
}

}  // namespace

// A new family runs only once it is called here. The order of the calls is the order of the
// inputs, and each function just appends, so none depends on what an earlier one has added.
std::vector<Input> allInputs(const Context& c) {
  std::vector<Input> out;
  panelNumbers(c, out);
  scenarioNumbers(c, out);
  optionNumbers(c, out);
  truncations(c, out);
  badBytes(c, out);
  paths(c, out);
  whole(c, out);
  sameFile(c, out);
  liveOutputs(c, out);
  replays(c, out);
  backgroundWarnings(c, out);
  messages(c, out);
  return out;
}

}  // namespace probe
