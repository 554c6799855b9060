// Scenarios: the format, the run, its trace and snapshots, and the rig
// command line's handling of bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "rig/number.h"
#include "rig/option_checks.h"
#include "rig/scenario.h"
#include "support.h"

using namespace rigtest;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as written, so texts compare exactly. A file that cannot be opened
// reads as an empty string, not an error; a caller that counts lines then sees 0 of them.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The newline ends a line rather than starting another: "a\nb\n" gives two entries, as does
// "a\nb", and an empty text gives none. The row counts below rely on this.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A scenario folder with a panel of test gauges.
struct Bench {
  // Exists before the constructor body writes into it, and takes all files of the bench with it
  // when the bench goes.
  TempDir dir;
  Bench() {
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before anything loads it. The second gauge sits at x 64: tests that aim at the mouse
    // gauge add 64 to the gauge pixel they want.
    std::ofstream(dir.path() / "panel.cfg") << "[Window00]\n"
                                               "gauge00=rigtest!needles, 0, 0\n"
                                               "gauge01=rigtest!mouse, 64, 0\n"
                                               "gauge02=rigtest!flags, 0, 48\n"
                                               "[Rig]\nmodules=" GAUGE_MODULE_DIR "\n";
  }
  // An existing file of the same name is replaced, so writing s.scn a second time leaves the count
  // of files() as it was.
  fs::path write(const std::string& name, const std::string& text) const {
    std::ofstream(dir.path() / name) << text;
    return dir.path() / name;
  }
  // Counts regular files directly in the folder, by adding 1 or 0 for each entry; the failure
  // tests compare this number before and after a run. A leftover under any name changes it, not
  // just one under the expected output name.
  std::size_t files() const {
    std::size_t n = 0;
    for (auto& e : fs::directory_iterator(dir.path())) n += e.is_regular_file();
    return n;
  }
};

}  // namespace

TEST(Scenario, MalformedLineIsReportedWithItsNumber) {
  struct Case { const char* text; const char* error; } cases[] = {
      {"at 1 set 100 5\n", "s.scn: names no panel (a line: panel FILE)"},
      {"panel p.cfg\nat 1 set 100\n", "s.scn:2: expected: set ID VALUE"},
      {"panel p.cfg\nat x set 100 1\n", "s.scn:2: frame 'x' is not a frame number (or a time like 2.5s)"},
      {"panel p.cfg\nat 1 ramp 100 0 1\n", "s.scn:2: unknown action 'ramp' (set, click, joystick, fail, night, snapshot)"},
      {"panel p.cfg\nfrom 5 to 2 ramp 100 0 1\n", "s.scn:2: a span must not end before it starts"},
      {"panel p.cfg\nfrom 5 ramp 100 0 1\n", "s.scn:2: expected: from FRAME to FRAME ramp|hold ..."},
      {"panel p.cfg\nat 1 fail 21 maybe\n", "s.scn:2: expected on or off, found 'maybe'"},
      {"panel p.cfg\nat 1 joystick q=3\n", "s.scn:2: unknown joystick setting 'q' (x, y, z, rz, buttons, attached)"},
      {"panel p.cfg\nat 1 joystick buttons=40\n", "s.scn:2: buttons are 0 to 31"},
      {"panel p.cfg\nfps 0\n", "s.scn:2: frame rate must be positive"},
      {"panel p.cfg\ntrace needles 0\n", "s.scn:2: element orders count from 1"},
      {"panel p.cfg\nat 1 set 100 NaN\n", "s.scn:2: value 'NaN' is not a number"},
      {"panel p.cfg\nat 1 set 100 1e309\n", "s.scn:2: value '1e309' is not a number"},
      {"panel p.cfg\nfrom 1 to 3 ramp 100 0 inf\n", "s.scn:2: value 'inf' is not a number"},
      {"panel p.cfg\nsnap 3\n", "s.scn:2: unknown line 'snap'"},
  };
  // The whole message is compared. A text that parses without error gives "" from errorOf and so
  // fails here as well.
  for (auto c : cases) EXPECT_EQ(errorOf([&] { rig::parseScenario(c.text, "s.scn", "."); }), c.error) << c.text;
}

// Values the simulator can hand a gauge that are not finite, by name; the
// spellings of numbers refused above stay refused.
TEST(Scenario, SetTakesValuesThatAreNotFiniteByName) {
  const struct {
    const char* value;
    double expected;
  } cases[] = {
      {"inf", std::numeric_limits<double>::infinity()},
      {"-inf", -std::numeric_limits<double>::infinity()},
      {"nan", std::numeric_limits<double>::quiet_NaN()},
  };
  for (const auto& c : cases) {
    const rig::Scenario sc =
        rig::parseScenario(std::string("panel p.cfg\nat 1 set 100 ") + c.value + "\n", "s.scn", ".");
    // Stops the test when no action was read, since the next lines index the first one.
    ASSERT_EQ(sc.actions.size(), 1u) << c.value;
    // NaN compares unequal even to itself, so it needs its own test; the infinities compare as
    // usual.
    if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(sc.actions[0].value)) << c.value;
    else EXPECT_EQ(sc.actions[0].value, c.expected) << c.value;
  }
}

// One grammar for every number the rig reads: a text reads, or is refused,
// alike in a scenario's set line, its flight line and an option, each place
// with its own error line; only the set line takes nan and inf by name (above).
TEST(Numbers, OneGrammarInScenarioFlightLinesAndOptions) {
  // Stands for "refused" in the table. A text may read as a real and still be refused as a whole
  // number: "5." is 5 in the first column and nothing in the second.
  constexpr std::optional<double> no;
  struct Case {
    const char* text;
    std::optional<double> real, whole;
  } cases[] = {
      {"5", 5, 5},        {"+5", 5, 5},        {"-5", -5, -5},      {"007", 7, 7},      {"010", 10, 10},
      {"0.25", 0.25, no}, {".5", 0.5, no},     {"5.", 5, no},       {"1e3", 1000, no},
      {"+1e-3", 1e-3, no}, {"99999999999999999999", 1e20, no},
      {"+-5", no, no},    {"-+5", no, no},     {"++5", no, no},     {"+", no, no},
      {"-", no, no},      {"5x", no, no},      {"0x10", no, no},    {"1,5", no, no},
      {"nan", no, no},    {"inf", no, no},     {"1e999", no, no},
  };
  // The ranges are wide enough to hold each number the table expects to be read, 1e20 being the
  // largest real and 10 the largest whole. A refusal is therefore about how the text is written or
  // what the type can hold, not about these limits.
  const CLI::Validator real = rig::realIn(-1e30, 1e30), whole = rig::countIn(-1000, 1000), seed = rig::seedCheck();
  for (const Case& c : cases) {
    const std::string text = c.text;
    SCOPED_TRACE(text);
    EXPECT_EQ(rig::readNumber<double>(text), c.real);
    EXPECT_EQ(rig::readNumber<int>(text), c.whole);
    // A seed is a whole number that is not negative: "-5" passes as whole but not here.
    // 99999999999999999999 is too large for 64 bits too, so the whole column answers for seeds as
    // well.
    const bool isSeed = c.whole && *c.whole >= 0;
    EXPECT_EQ(rig::readNumber<std::uint64_t>(text).has_value(), isSeed);

    // Stays empty when the set line should parse, which is so for readable reals and for nan and
    // inf, the two the other places refuse.
    std::string setError;
    const std::string set = "panel p.cfg\nat 1 set 100 " + text + "\n";
    const bool byName = text == "nan" || text == "inf";
    if (c.real) EXPECT_EQ(rig::parseScenario(set, "s.scn", ".").actions.at(0).value, *c.real);
    else if (!byName) setError = "s.scn:2: value '" + text + "' is not a number";
    EXPECT_EQ(errorOf([&] { rig::parseScenario(set, "s.scn", "."); }), setError);
    EXPECT_EQ(errorOf([&] { rig::parseScenario("panel p.cfg\nflight seed " + text + "\n", "s.scn", "."); }),
              isSeed ? "" : "s.scn:2: seed '" + text + "' is not a whole number");

    // A CLI11 validator may rewrite the string it is given, so each check gets its own copy and
    // the expected messages keep the text as typed. An empty result means accepted.
    std::string r = text, w = text, s = text;
    EXPECT_EQ(real(r), c.real ? "" : "'" + text + "' is not a number " + rig::rangeText(-1e30, 1e30));
    EXPECT_EQ(whole(w), c.whole ? "" : "'" + text + "' is not a whole number from -1000 to 1000");
    EXPECT_EQ(seed(s), isSeed ? "" : "seed '" + text + "' is not a whole number from 0 to 18446744073709551615");
    // CLI11 converts the text the check leaves: 007 and 010 as decimals.
    if (isSeed) {
      CLI::App app;
      // Starts at a value no seed in the table has, so an option that was never stored shows up in
      // the comparison below.
      std::uint64_t given = 1;
      // A transform, unlike a plain check, passes on the text as the validator rewrote it. Without
      // the rewriting, a leading zero could be taken for octal and "010" arrive as 8 instead of
      // 10.
      app.add_option("--seed", given)->transform(rig::seedCheck());
      std::vector<std::string> args = {text, "--seed"};  // CLI11 takes them last first
      app.parse(args);
      EXPECT_EQ(given, *c.whole);
    }
  }
}

// At 20 frames a second, 1.5s is frame 30, 0.5s frame 10 and 2s frame 40. The text has no frames
// line, so the length of the run comes from the end of the ramp.
TEST(Scenario, TimesInSecondsCountInFramesOfItsRate) {
  rig::Scenario s = rig::parseScenario("panel p.cfg\nfps 20\nat 1.5s set 1 1\nfrom 0.5s to 2s ramp 1 0 1\n", "s", ".");
  ASSERT_EQ(s.actions.size(), 2u);
  EXPECT_EQ(s.actions[0].from, 30u);
  EXPECT_EQ(s.actions[1].from, 10u);
  EXPECT_EQ(s.actions[1].to, 40u);
  EXPECT_EQ(s.frames, 40u) << "runs to the last frame named";
}

// Each action shows in the row of its own frame, so it takes effect before that row is written.
// The ramp on 101 runs over frames 2 to 4: 0 at frame 2, (3 - 2) / (4 - 2) * 100 = 50 at frame 3,
// and 100 at frame 4.
TEST(Scenario, RunSetsRampsClicksSwitchesAndTraces) {
  Bench b;
  fs::path scn = b.write("s.scn",
                         "panel panel.cfg\n"
                         "frames 6\n"
                         "clock 604\n"
                         "trace needles 2 3   # the degrees needle and the table needle\n"
                         "trace flags 9\n"
                         "watch 604 101\n"
                         "at 1 set 100 45\n"
                         "from 2 to 4 ramp 101 0 100\n"
                         "at 3 click 76 12     // mouse gauge pixel (12, 12)\n"
                         "at 4 fail 21 on\n"
                         "at 5 night on\n"
                         "at 5 snapshot night.png\n");
  rig::RunOptions o;
  o.trace = b.dir.path() / "t.csv";
  std::vector<std::uint64_t> sourceFrames;
  // Called once a frame with the number of the frame about to run; the panel still reports the one
  // before, so what a source sets can count for that frame.
  o.source = [&](rig::Panel& p, std::uint64_t f) {
    sourceFrames.push_back(f);
    EXPECT_EQ(p.frameNumber(), f - 1);
  };
  rig::RunResult r = rig::runScenario(rig::loadScenario(scn), o);
  EXPECT_EQ(r.frames, 6u);
  EXPECT_EQ(sourceFrames, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  // The snapshot has a relative name and no output folder is set, so it is expected beside the
  // scenario, not in the folder the test runs in.
  EXPECT_TRUE(fs::exists(b.dir.path() / "night.png"));

  auto rows = lines(slurp(o.trace));
  // One heading row and six frames; rows[n] is therefore frame n.
  ASSERT_EQ(rows.size(), 7u);
  // Each traced element takes three columns, in the order of the trace lines, and the watched
  // variables follow in the order of the watch line.
  EXPECT_EQ(rows[0],
            "frame,time,keys,needles.2.value,needles.2.text,needles.2.drawn,needles.3.value,needles.3.text,"
            "needles.3.drawn,flags.9.value,flags.9.text,flags.9.drawn,var.604,var.101");
  // No rate is given, and the time of frame 1 is 1/18 s. The clock line makes variable 604 carry
  // the same number as the time column. The text columns of these elements are empty, hence the
  // doubled commas.
  EXPECT_EQ(rows[1], "1,0.05555555555555555,,45,,1,0,,1,0,,1,0.05555555555555555,0");
  EXPECT_EQ(rows[2], "2,0.1111111111111111,,45,,1,0,,1,0,,1,0.1111111111111111,0");
  EXPECT_EQ(rows[3], "3,0.16666666666666666,1001=12012,45,,1,50,,1,0,,1,0.16666666666666666,50");
  // The failure switched on at frame 4 shows as flags.9.drawn going from 1 to 0.
  EXPECT_EQ(rows[4], "4,0.2222222222222222,,45,,1,100,,1,0,,0,0.2222222222222222,100");
}

// A hold is pressed before its first frame and released before its last:
// on the repeating area (3 frames apart at 18 frames/s) a hold from 4 is
// called in frame 4 and again in 6, 9, ... while held; a release a frame late
// would add a call in the last frame of 4 to 6 and of 4 to 12.
TEST(Scenario, HoldRepeatsOverItsSpanAndIsReleasedBeforeItsLastFrame) {
  struct Case { const char* span; std::vector<int> calls; } cases[] = {
      {"from 4 to 4", {4}},  // no length: a click
      {"from 4 to 5", {4}},
      {"from 4 to 6", {4}},
      {"from 4 to 7", {4, 6}},
      {"from 4 to 12", {4, 6, 9}},
  };
  for (const Case& c : cases) {
    // A new folder and panel for each span, so no press or trace carries over from the case
    // before.
    Bench b;
    // The repeating area of gauge "mouse": gauge pixels (40, 30) to (50, 40).
    fs::path scn = b.write("s.scn", std::string("panel panel.cfg\nframes 14\n") + c.span + " hold 109 35\n");
    rig::RunOptions o;
    o.trace = b.dir.path() / "t.csv";
    rig::runScenario(rig::loadScenario(scn), o);
    std::vector<int> calls;
    const auto rows = lines(slurp(o.trace));
    // Starts at 1 to skip the heading row, which makes the index the frame number.
    for (std::size_t f = 1; f < rows.size(); ++f)
      if (rows[f].find("1003=0") != std::string::npos) calls.push_back(static_cast<int>(f));
    EXPECT_EQ(calls, c.calls) << c.span;
  }
}

TEST(Scenario, RunThatFailsLeavesNoOutputBehind) {
  Bench b;
  fs::path scn = b.write("s.scn", "panel panel.cfg\ntrace nosuch 1\nat 2 snapshot a.png\n");
  rig::RunOptions o;
  o.trace = b.dir.path() / "t.csv";
  // Taken once the scenario file exists, so only what the runs leave behind can change the count.
  std::size_t before = b.files();
  EXPECT_EQ(errorOf([&] { rig::runScenario(rig::loadScenario(scn), o); }),
            "line 2: trace names no gauge 'nosuch' of the panel");
  // The first snapshot could be written and the second cannot, for want of its folder. The failure
  // must also take back what frame 1 produced.
  scn = b.write("s.scn", "panel panel.cfg\nat 1 snapshot a.png\nat 2 snapshot nofolder/b.png\n");
  EXPECT_NE(errorOf([&] { rig::runScenario(rig::loadScenario(scn), o); }).find("cannot be written"), std::string::npos);
  EXPECT_EQ(b.files(), before) << "neither the trace nor the first snapshot";
}

#if defined(RIG_EXECUTABLE)
namespace {
// The status is what std::system returned, not the program's exit code, so the tests only ask
// whether it is zero.
struct Outcome {
  int status;
  std::string err;
};
// Runs the program inside the bench folder, so relative names in the arguments resolve there. The
// arguments are left unquoted for the shell to split into words. Standard output is dropped, and
// standard error goes through a file that is removed again before returning, as it would otherwise
// count in files().
Outcome runRig(const Bench& b, const std::string& args) {
  fs::path err = b.dir.path() / "stderr.txt";
  std::string cmd = "cd '" + b.dir.path().string() + "' && '" RIG_EXECUTABLE "' " + args + " 2> '" + err.string() + "' > /dev/null";
  int status = std::system(cmd.c_str());
  std::string text = slurp(err);
  // A sanitizer build adds its report after a rule of dashes; that is not the rig's.
  if (std::size_t rule = text.find("-----"); rule != std::string::npos) text.erase(rule);
  Outcome r{status, text};
  fs::remove(err);
  return r;
}
}  // namespace

TEST(CommandLine, BadInputIsOneLineNonZeroAndNoOutputFile) {
  Bench b;
  b.write("bad.cfg", "[Window00]\ngauge00=rigtest needles, 0, 0\n");
  b.write("missing.cfg", "[Window00]\ngauge00=rigtest!nosuch, 0, 0\n[Rig]\nmodules=" GAUGE_MODULE_DIR "\n");
  b.write("bad.scn", "panel panel.cfg\nat 1 bogus\n");
  // The expected texts are looked for as parts of the message, because some messages carry a path
  // in front that differs from run to run.
  struct Case { const char* args; const char* error; } cases[] = {
      {"render bad.cfg --out a.png", "rig: bad.cfg:2: gauge00: expected module!gauge, found 'rigtest needles'"},
      {"render missing.cfg --out a.png", "no gauge named 'nosuch'"},
      {"render panel.cfg --out a.png --set 614", "rig: --set '614': expected ID=VALUE"},
      {"render panel.cfg --out a.png --set 614=3x", "rig: --set '614=3x': expected ID=VALUE"},
      {"render nofile.cfg --out a.png", "rig: nofile.cfg: cannot be read"},
      {"render panel.cfg --out nofolder/a.png", "nofolder/a.png: cannot be written"},
      {"render panel.cfg --out a.png --modules nowhere", "nowhere/rigtest.so: no such module file"},
      {"run bad.scn --trace t.csv", "rig: bad.scn:2: unknown action 'bogus'"},
      {"areas panel.cfg 1", "y is required"},
  };
  // Counted after the three faulty inputs are written, so it stands for a folder with inputs only.
  std::size_t before = b.files();
  for (auto c : cases) {
    Outcome r = runRig(b, c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
    // Exactly one newline: the message is a single line and is properly ended.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_EQ(b.files(), before) << c.args;
  }
}

TEST(CommandLine, RenderRunAndAreasDoTheirWork) {
  Bench b;
  b.write("s.scn", "panel panel.cfg\nframes 3\ntrace needles 2\nat 2 snapshot s.png\n");
  EXPECT_EQ(runRig(b, "render panel.cfg --out a.png --set 100=45 --night --fail 21 --lang 1049 --frames 2").status, 0);
  EXPECT_TRUE(fs::exists(b.dir.path() / "a.png"));
  EXPECT_EQ(runRig(b, "run s.scn --trace t.csv --out-dir .").status, 0);
  // One heading row and three frames.
  EXPECT_EQ(lines(slurp(b.dir.path() / "t.csv")).size(), 4u);
  EXPECT_TRUE(fs::exists(b.dir.path() / "s.png"));
  fs::path out = b.dir.path() / "areas.txt";
  // The first two points lie on the gauge at x 64, giving gauge pixels (12, 12) and (56, 40); the
  // third is on the gauge at the origin and the last is on none. A point without a gauge is an
  // answer, not an error, so the status is still zero.
  for (const char* point : {"76 12", "120 40", "10 10", "500 10"}) {
    // Here standard output is what is tested, so runRig, which drops it, will not do. Appending
    // collects the four answers in one file in the order of the points.
    std::string cmd = "cd '" + b.dir.path().string() + "' && '" RIG_EXECUTABLE "' areas panel.cfg " + point + " >> '" +
                      out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  EXPECT_EQ(slurp(out),
            "gauge 1 rigtest!mouse at gauge pixel (12, 12): area 1 cursor 5 help 7 flags 0x20000000\n"
            "gauge 1 rigtest!mouse at gauge pixel (56, 40): area 0 cursor -1 help 99 flags 0x00000000\n"
            "gauge 0 rigtest!needles at gauge pixel (10, 10): no mouse area\n"
            "no gauge at (500, 10)\n");
}
#endif
