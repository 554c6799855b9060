// Bad input to the rig command line, as a user meets it: every case ends in
// exactly one error line on stderr, a non-zero exit, and no output file,
// whole or partial, left behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace hardening {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of its own for each case: the panel, scenario and module files
// the case writes, and nothing else once the rig has run.
class Bench {
 public:
  Bench() {
    static std::atomic<int> serial{0};
    dir_ = fs::temp_directory_path() /
           ("hardening-cli-" + std::to_string(std::random_device{}()) + "-" + std::to_string(serial++));
    fs::create_directories(dir_ / "mods");
  }
  ~Bench() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  const fs::path& dir() const { return dir_; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Every file and folder under the folder, relative; folders end in '/'.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      out.push_back(fs::relative(e.path(), dir_).string() + (e.is_directory() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
  }

  struct Outcome {
    int status;
    std::string err;
  };
  Outcome rig(const std::string& args) const {
    const fs::path err = dir_.parent_path() / (dir_.filename().string() + ".stderr");
    // The leak checker of the sanitizer build would add its report of the
    // suppressions used to the one line.
    const std::string cmd = "cd '" + dir_.string() + "' && LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}" +
                            "print_suppressions=0\" '" RIG_EXECUTABLE "' " + args + " > /dev/null 2> '" +
                            err.string() + "'";
    const int status = std::system(cmd.c_str());
    Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(err)};
    fs::remove(err);
    return o;
  }

 private:
  fs::path dir_;
};

std::string panelWith(const std::string& gaugeLine) {
  return "[Window00]\n" + gaugeLine + "\n[Rig]\nmodules=" GAUGE_MODULE_DIR "\n";
}

// A module file made for the case in the bench's folder "mods".
enum class ModuleFile { none, randomBytes, text, truncatedHead, truncatedTail };

struct Case {
  const char* name;
  std::string panel;               // p.cfg
  std::string scenario;            // s.scn (empty: none)
  ModuleFile module = ModuleFile::none;
  std::string args;                // after "rig"
  std::string error;               // what the one line says, in part
  std::vector<std::pair<std::string, std::string>> more = {};  // more files, by name; text "/": a folder
};

std::vector<Case> cases() {
  const std::string hover = panelWith("gauge00=kestrel!hover, 0, 0");
  const std::string mods = "[Window00]\ngauge00=bad!hover, 0, 0\n[Rig]\nmodules=mods\n";
  const std::string render = "render p.cfg --out out.png";
  // A snapshot is written before the trace fails: it must go too.
  const std::string snapshotThenTrace = "panel p.cfg\nframes 3\nat 1 snapshot snap.png\n";
  return {
      {"MissingModule", panelWith("gauge00=nosuch!hover, 0, 0"), "", ModuleFile::none, render,
       "nosuch.so: no such module file"},
      {"RandomBytes", mods, "", ModuleFile::randomBytes, render, "bad.so: not a loadable module"},
      {"TextFile", mods, "", ModuleFile::text, render, "bad.so: not a loadable module (no ELF header)"},
      {"TruncatedModule", mods, "", ModuleFile::truncatedHead, render, "bad.so: truncated module"},
      {"ModuleCutShortAtItsEnd", mods, "", ModuleFile::truncatedTail, render, "bad.so: truncated module"},
      {"WrongModuleId", panelWith("gauge00=rigbadid!plain, 0, 0"), "", ModuleFile::none, render,
       "module id 0x12, not 0x13"},
      {"NoLinkage", panelWith("gauge00=rignolinkage!plain, 0, 0"), "", ModuleFile::none, render,
       "no Linkage export"},
      {"MissingGaugeName", panelWith("gauge00=kestrel!hoover, 0, 0"), "", ModuleFile::none, render,
       "no gauge named 'hoover' (it has: hover)"},
      {"MissingBitmap", panelWith("gauge00=rigbad!missing, 0, 0"), "", ModuleFile::none, render,
       "bitmap 77 not found"},
      {"CorruptBitmap", panelWith("gauge00=rigbad!corrupt, 0, 0"), "", ModuleFile::none, render,
       "bitmap 90 (language 1033): bitmap rows need"},
      {"ConfigNoBang", "[Window00]\ngauge00=kestrel hover, 0, 0\n", "", ModuleFile::none, render,
       "p.cfg:2: gauge00: expected module!gauge"},
      {"ConfigBadNumber", "[Window00]\ngauge00=kestrel!hover, 0, 1e3\n", "", ModuleFile::none, render,
       "p.cfg:2: gauge00: y '1e3' is not a whole number"},
      {"ConfigOutsideSection", "gauge00=kestrel!hover, 0, 0\n", "", ModuleFile::none, render,
       "p.cfg:1: 'gauge00' stands outside any section"},
      {"ConfigWindowNumberTooLarge", "[Window02147483648]\n", "", ModuleFile::none, render,
       "p.cfg:1: [Window02147483648]: window number out of range"},
      {"ConfigNoWindow00", "[Window01]\ngauge00=kestrel!hover, 0, 0\n[Rig]\nmodules=mods\n", "",
       ModuleFile::none, render,
       "no [Window00] section"},
      {"ScenarioUnknownAction", hover, "panel p.cfg\nat 1 jump 3\n", ModuleFile::none,
       "run s.scn --trace t.csv", "s.scn:2: unknown action 'jump'"},
      {"ScenarioBadValue", hover, "panel p.cfg\nat 1 set 614 1,5\n", ModuleFile::none,
       "run s.scn --trace t.csv", "s.scn:2: value '1,5' is not a number"},
      {"ScenarioTimeBeyondAnyFrame", hover, "panel p.cfg\nat 1e300s set 614 1\n", ModuleFile::none,
       "run s.scn --trace t.csv", "s.scn:2: time '1e300s' lies past the longest run, 10000000 frames"},
      {"ScenarioBadModule", panelWith("gauge00=rigbad!corrupt, 0, 0"), snapshotThenTrace,
       ModuleFile::none, "run s.scn --trace t.csv", "bitmap 90"},
      {"UnwritablePicture", hover, "", ModuleFile::none, "render p.cfg --out p.cfg/out.png",
       "p.cfg/out.png: cannot be written"},
      {"UnwritableTrace", hover, snapshotThenTrace, ModuleFile::none, "run s.scn --trace p.cfg/t.csv",
       "p.cfg/t.csv: cannot be written"},
      {"UnknownSubcommand", hover, "", ModuleFile::none, "bogus p.cfg",
       "unknown subcommand 'bogus'; the subcommands are render, run, areas, check, fly, tune, envelope"},
      {"HintNamesTheSubcommandsHelp", hover, "", ModuleFile::none, "fly --fps 0",
       "(rig fly --help tells the usage)"},
      {"ListOptionLeavesThePanel", hover, "", ModuleFile::none, "render --fail 21 18 p.cfg --out out.png",
       "not expected: p.cfg (rig render --help tells the usage)"},
      {"PictureNotPng", hover, "", ModuleFile::none, "render p.cfg --out out.jpg", "the rig writes PNG only"},
      {"TraceNotCsv", hover, snapshotThenTrace, ModuleFile::none, "run s.scn --trace t.txt", "the trace is CSV"},
      {"UnwritableSnapshotFolder", hover, snapshotThenTrace, ModuleFile::none,
       "run s.scn --trace t.csv --out-dir p.cfg", "p.cfg/snap.png"},
  };
}

// Numbers past the rig's limits, refused where they are read.
std::vector<Case> limitCases() {
  const std::string hover = panelWith("gauge00=kestrel!hover, 0, 0");
  const std::string render = "render p.cfg --out out.png";
  const std::string run = "run s.scn --trace t.csv";
  return {
      {"GaugeXPastInt", panelWith("gauge00=kestrel!hover, 2147483647, 0"), "", ModuleFile::none, render,
       "p.cfg:2: gauge00: x 2147483647 is outside -8192 to 8192"},
      {"GaugeYJustPast", panelWith("gauge00=kestrel!hover, 0, -8193"), "", ModuleFile::none, render,
       "gauge00: y -8193 is outside -8192 to 8192"},
      {"GaugeWidthPast", panelWith("gauge00=kestrel!hover, 0, 0, 8193"), "", ModuleFile::none, render,
       "gauge00: width 8193 is outside 1 to 8192"},
      {"WindowPast", "[Window00]\nsize_mm=8193,10\ngauge00=kestrel!hover, 0, 0\n", "", ModuleFile::none, render,
       "size_mm 8193,10 is past the rig's largest window, 8192 pixels a side"},
      {"GaugesSpanPastTheWindow", panelWith("gauge00=kestrel!hover, 8000, 0, 8000"), "", ModuleFile::none,
       render, "[Window00]: the window would be 16000 x"},
      {"AreasPointPast", hover, "", ModuleFile::none, "areas p.cfg 0 2147483647",
       "y: Value 2147483647 not in range -16384 to 16384"},
      {"FramePastTheLongestRun", hover, "panel p.cfg\nat 9223372036854775807 set 614 1\n", ModuleFile::none,
       run, "s.scn:2: frame '9223372036854775807' lies past the longest run, 10000000 frames"},
      {"FrameOnePast", hover, "panel p.cfg\nfrom 1 to 10000001 ramp 614 0 1\n", ModuleFile::none, run,
       "s.scn:2: frame '10000001' lies past the longest run"},
      {"FramePastUnsigned", hover, "panel p.cfg\nat 99999999999999999999 set 614 1\n", ModuleFile::none, run,
       "lies past the longest run"},
      {"TimePast", hover, "panel p.cfg\nat 5e17s set 614 1\n", ModuleFile::none, run,
       "s.scn:2: time '5e17s' lies past the longest run"},
      {"FrameCountPast", hover, "panel p.cfg\nframes 10000001\n", ModuleFile::none, run,
       "s.scn:2: frame count 10000001 lies past the longest run"},
      {"FrameRatePast", hover, "panel p.cfg\nfps 1001\n", ModuleFile::none, run,
       "s.scn:2: frame rate 1001 is outside 1 to 1000"},
      {"ClickPast", hover, "panel p.cfg\nat 1 click 16385 0\n", ModuleFile::none, run,
       "s.scn:2: x 16385 is outside -16384 to 16384"},
      {"SeedNegative", hover, "", ModuleFile::none, "fly --seed -1 --no-plots --out f",
       "seed '-1' is not a whole number from 0 to 18446744073709551615"},
      {"SeedPast64Bits", hover, "", ModuleFile::none, "tune --seed 18446744073709551616",
       "seed '18446744073709551616' is not a whole number"},
      {"BudgetNan", hover, "", ModuleFile::none, "tune --budget nan", "--budget: 'nan' is not a whole number from 1 to"},
      {"BudgetInfinite", hover, "", ModuleFile::none, "tune --budget inf", "--budget: 'inf' is not a whole number"},
      {"BudgetNone", hover, "", ModuleFile::none, "tune --budget 0", "--budget: '0' is not a whole number from 1 to"},
      {"SeedsPastTheLast", hover, "", ModuleFile::none,
       "envelope --first-seed 18446744073709551615 --seeds 2 --no-plot --out e",
       "2 gust seeds from 18446744073709551615 pass the last seed"},
      {"WindNan", hover, "", ModuleFile::none, "fly --wind nan --no-plots --out f", "--wind: nan is not a number"},
      {"LiveSeedNegative", hover, "", ModuleFile::none, "live --seed -1 --quit-after 0",
       "seed '-1' is not a whole number from 0 to 18446744073709551615"},
      {"LiveWindNan", hover, "", ModuleFile::none, "live --wind nan --quit-after 0", "--wind: nan is not a number"},
  };
}

// A run that fails, or would destroy an input, leaves nothing of its own.
std::vector<Case> outputCases() {
  const std::string hover = panelWith("gauge00=kestrel!hover, 0, 0");
  const std::string run = "run s.scn --trace t.csv";
  return {
      {"PanelAsPicture", hover, "", ModuleFile::none, "render q.png --out q.png",
       "q.png: is one of this run's inputs", {{"q.png", hover}}},
      {"PanelAsPictureByAnotherPath", hover, "", ModuleFile::none, "render q.png --out mods/../q.png",
       "mods/../q.png: is one of this run's inputs", {{"q.png", hover}}},
      {"ScenarioAsTrace", hover, "", ModuleFile::none, "run t.csv --trace ./t.csv",
       "./t.csv: is one of this run's inputs", {{"t.csv", "panel p.cfg\nat 2 set 614 1\n"}}},
      {"PanelAsSnapshot", hover, "panel p.cfg\nat 2 snapshot p.cfg\n", ModuleFile::none, run,
       "p.cfg: is one of this run's inputs"},
      {"TwoSnapshotsOfOneName", hover, "panel p.cfg\nat 2 snapshot a.png\nat 3 snapshot a.png\n",
       ModuleFile::none, run, "a.png: named twice as an output of this run"},
      {"SnapshotNamedAsTheTrace", hover, "panel p.cfg\nat 2 snapshot t.csv\n", ModuleFile::none, run,
       "t.csv: named twice"},
      {"TraceIsAFolder", hover, "panel p.cfg\nat 1 snapshot a.png\n", ModuleFile::none,
       "run s.scn --trace d.csv", "d.csv: is a folder; the output is a file", {{"d.csv", "/"}}},
      {"SecondSnapshotUnwritable", hover, "panel p.cfg\nat 1 snapshot a.png\nat 2 snapshot none/b.png\n",
       ModuleFile::none, run, "none/b.png: cannot be written (No such file or directory)"},
      {"RenderAllIntoAFile", hover, "", ModuleFile::none, "render p.cfg --window all --out x/y",
       "x/y: cannot be made a folder (Not a directory)", {{"x", "text"}}},
      {"RenderAllBadGaugeMakesNoFolder", panelWith("gauge00=kestrel!hoover, 0, 0"), "", ModuleFile::none,
       "render p.cfg --window all --out new/deep", "no gauge named 'hoover'"},
      {"FlyBadPanelMakesNoFolder", hover, "", ModuleFile::none, "fly --panel none.cfg --no-plots --out f",
       "none.cfg: cannot be read (No such file or directory)"},
      {"FlyIntoAFile", hover, "", ModuleFile::none, "fly --no-plots --out f", "f: cannot be made a folder",
       {{"f", "text"}}},
      {"FlyTraceBlockedByAFolder", hover, "", ModuleFile::none, "fly --no-plots --out f",
       "f/trace.csv: is a folder; the output is a file", {{"f/", "/"}, {"f/trace.csv", "/"}}},
      // The flights of a grid run in worker processes: their error is said
      // once, not once a worker.
      {"EnvelopeWorkersFail", hover, "", ModuleFile::none,
       "envelope --modules none --no-plot --out e --winds 0:5 --directions 0:90:90 --seeds 2 --jobs 3",
       "none/kestrel.so: no such module file"},
      {"TuneWorkersFail", hover, "", ModuleFile::none,
       "tune --modules none --budget 2 --winds 0:5 --directions 0:90:90 --seeds 2 --held-out 1 --jobs 3",
       "none/kestrel.so: no such module file"},
  };
}

// A literal's bytes, NULs and all.
template <std::size_t N>
std::string bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// Bytes that are not text, and a folder where a file is expected.
std::vector<Case> byteCases() {
  const std::string hover = panelWith("gauge00=kestrel!hover, 0, 0");
  const std::string render = "render p.cfg --out out.png";
  return {
      {"NulInAPanelLine", panelWith(bytes("gauge00=kestrel!ho\0ver, 0, 0")), "", ModuleFile::none,
       render, "p.cfg:2: holds a NUL byte; the file is not text"},
      {"NulInAKey", bytes("[Window00]\nsize\0=1,1\n"), "", ModuleFile::none, render,
       "p.cfg:2: holds a NUL byte"},
      {"NulInAScenario", hover, bytes("panel p.cfg\nat 1 set 614 1\0\n"), ModuleFile::none,
       "run s.scn --trace t.csv", "s.scn:2: holds a NUL byte"},
      {"Utf16Panel", bytes("\xFF\xFE[\0W\0i\0"), "", ModuleFile::none, render,
       "p.cfg: is UTF-16 text (it starts with a UTF-16 byte-order mark)"},
      {"Utf16BigEndianScenario", hover, bytes("\xFE\xFF\0p\0a"), ModuleFile::none,
       "run s.scn --trace t.csv", "s.scn: is UTF-16 text"},
      {"FolderAsPanel", hover, "", ModuleFile::none, "render mods --out out.png", "mods: is a folder, not a file"},
      {"FolderAsScenario", hover, "", ModuleFile::none, "run mods --trace t.csv", "mods: is a folder, not a file"},
  };
}

void makeModule(const Bench& b, ModuleFile kind) {
  const fs::path target = b.dir() / "mods" / "bad.so";
  const std::string real = slurp(fs::path(GAUGE_MODULE_DIR) / "kestrel.so");
  switch (kind) {
    case ModuleFile::none:
      return;
    case ModuleFile::randomBytes: {
      std::mt19937 random(7);
      std::string bytes(4096, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      b.write("mods/bad.so", bytes);
      return;
    }
    case ModuleFile::text:
      b.write("mods/bad.so", "not a module\n");
      return;
    case ModuleFile::truncatedHead:
      b.write("mods/bad.so", real.substr(0, real.size() / 3));
      return;
    case ModuleFile::truncatedTail:
      b.write("mods/bad.so", real.substr(0, real.size() - 100));
      return;
  }
}

void PrintTo(const Case& c, std::ostream* os) { *os << "rig " << c.args; }

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, OneErrorLineNonZeroExitNoOutputFile) {
  const Case& c = GetParam();
  Bench b;
  b.write("p.cfg", c.panel);
  if (!c.scenario.empty()) b.write("s.scn", c.scenario);
  for (const auto& [name, text] : c.more) {
    if (text == "/") fs::create_directories(b.dir() / name);
    else b.write(name, text);
  }
  makeModule(b, c.module);
  const std::vector<std::string> before = b.files();

  const Bench::Outcome r = b.rig(c.args);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(r.err.starts_with("rig: ")) << r.err;
  EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  EXPECT_EQ(b.files(), before);
}

INSTANTIATE_TEST_SUITE_P(BadInput, CommandLine, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Limits, CommandLine, ::testing::ValuesIn(limitCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(AllOrNothing, CommandLine, ::testing::ValuesIn(outputCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(NotText, CommandLine, ::testing::ValuesIn(byteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The same runs with good input do write their files: the cases above fail
// for the reason they name, not for want of a working rig.
TEST(CommandLineControl, GoodInputWritesItsFiles) {
  Bench b;
  b.write("p.cfg", panelWith("gauge00=kestrel!hover, 0, 0"));
  b.write("s.scn", "panel p.cfg\nframes 3\nat 1 snapshot snap.png\n");
  EXPECT_EQ(b.rig("render p.cfg --out out.png").status, 0);
  EXPECT_EQ(b.rig("run s.scn --trace t.csv").status, 0);
  EXPECT_EQ(b.files(), (std::vector<std::string>{"mods/", "out.png", "p.cfg", "s.scn", "snap.png", "t.csv"}));
}

// A list option takes one value a time: the panel after it stays the panel.
TEST(CommandLineControl, ListOptionBeforeThePanel) {
  Bench b;
  b.write("p.cfg", panelWith("gauge00=kestrel!hover, 0, 0"));
  EXPECT_EQ(b.rig("render --fail 21 --fail 18 p.cfg --out out.png").status, 0);
  EXPECT_EQ(b.files(), (std::vector<std::string>{"mods/", "out.png", "p.cfg"}));
}

// The text the unit reads as 0 is said, once a name, and the picture made.
TEST(CommandLineControl, HoverTextWarnings) {
  Bench b;
  b.write("p.cfg", panelWith("gauge00=kestrel!hover, 0, 0, , , KprUp=1.2 kprturn 2"));
  const Bench::Outcome r = b.rig("render p.cfg --out out.png");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "rig: warning: the unit reads a name followed by a blank and a number; KprUp is set to 0 here, which "
            "leaves the Up axis without control\n"
            "rig: warning: kprturn is not read: the unit's name is KprTurn, and letter case counts\n");
}

// tune's starting text is read as the unit reads it, and what it passes over
// is said (the missing module folder then ends the run).
TEST(CommandLineControl, TuneStartTextWarnings) {
  Bench b;
  const Bench::Outcome r = b.rig("tune --start 'KprUp=1.2' --budget 1 --winds 0 --directions 0 --modules none");
  EXPECT_TRUE(r.err.starts_with("rig: warning: --start: the unit reads a name followed by a blank and a number; "
                                "KprUp is set to 0 here"))
      << r.err;
}

// Each command that flies says first what it took by default, and only that.
TEST(CommandLineControl, FirstLineSaysWhatWasDefaulted) {
  // A module folder that is not there ends each run once the line is out.
  struct Line {
    const char* args;
    const char* first;
  } lines[] = {
      {"fly --no-plots --out f",
       "rig fly: defaulted: rate damper on (--sas), wind 10 kt from 270 (--wind), gust seed 1 (--seed), 18 frames/s "
       "(--fps)"},
      {"fly --no-plots --out f --sas off --wind 0 --seed 2 --fps 30", "rig fly: no setting defaulted"},
      {"fly --no-plots --out f --wind 5", "rig fly: defaulted: rate damper on (--sas), gust seed 1 (--seed), 18 "
                                          "frames/s (--fps)"},
      {"envelope --no-plot --out e --winds 0 --directions 0 --seeds 1 --sas off",
       "rig envelope: defaulted: 18 frames/s (--fps), gusts with W20 = the wind (--turbulence)"},
      {"tune --budget 1 --sas on --winds 0 --directions 0 --seed 3 --seeds 1 --held-out 1 --fps 30 --cost worst "
       "--validation 1 --keep 2 --softness 0.5 --method esch",
       "rig tune: no setting defaulted"},
      {"tune --budget 1 --winds 0 --directions 0 --seeds 1 --held-out 1 --fps 30 --cost worst --validation 1 --keep 2 "
       "--softness 0.5",
       "rig tune: defaulted: rate damper on (--sas), training seeds from 1 (--seed), controlled random search "
       "(--method)"},
  };
  for (const Line& l : lines) {
    Bench b;
    const std::string cmd =
        "cd '" + b.dir().string() + "' && '" RIG_EXECUTABLE "' " + l.args + " --modules none 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    EXPECT_TRUE(read) << l.args;
    EXPECT_EQ(std::string(line), std::string(l.first) + "\n") << l.args;
  }
}

TEST(CommandLineControl, VersionIsTheProjectsForEverySubcommand) {
  for (const char* args : {"--version", "render --version", "fly --version", "tune --version"}) {
    const std::string cmd = "'" RIG_EXECUTABLE "' " + std::string(args);
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    EXPECT_EQ(pclose(p), 0) << args;
    EXPECT_TRUE(read) << args;
    EXPECT_STREQ(line, "rig " RIG_VERSION "\n") << args;
  }
}

}  // namespace
}  // namespace hardening
