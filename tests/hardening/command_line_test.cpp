// Bad input to the rig command line, as a user meets it: every case ends in
// exactly one error line on stderr, a non-zero exit, and no output file,
// whole or partial, left behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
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
#include <string_view>
#include <vector>

namespace hardening {
namespace {

namespace fs = std::filesystem;

// Tables of Case rows feed one parameterized test. It writes a row's files into a fresh Bench,
// lists the folder, runs the rig executable through the shell, then checks exit status, stderr and
// the folder listing again. The first listing is the baseline, so everything a row needs has to be
// on disk before it is taken. The separate tests after the tables reuse Bench, panelWith and bmp
// for what a row cannot say: runs that succeed with a warning, recordings played back, a memory
// limit, the first line on stdout. Paths in arguments are relative to the bench's folder, where
// the shell starts the rig.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  // A stream that failed to open inserts nothing, so a file that is not there reads as an empty
  // string, just like an empty one.
  s << in.rdbuf();
  return s.str();
}

// A folder of its own for each case: the panel, scenario and module files
// the case writes, and nothing else once the rig has run.
class Bench {
 public:
  // The serial number tells apart the benches of one process, the random number those of test
  // processes running at the same time. The folder "mods" is made for every bench, so each listing
  // holds "mods/" even when the case puts no module there.
  Bench() {
    static std::atomic<int> serial{0};
    dir_ = fs::temp_directory_path() /
           ("hardening-cli-" + std::to_string(std::random_device{}()) + "-" + std::to_string(serial++));
    fs::create_directories(dir_ / "mods");
  }
  // The error_code overload keeps a failed removal from throwing, which in a destructor would end
  // the whole test program. remove_all deletes a symbolic link itself and does not follow it, so
  // links to /dev/zero or to the built modules leave their targets alone.
  ~Bench() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A copy would share the folder, and whichever of the two was destroyed first would delete it
  // under the other.
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  const fs::path& dir() const { return dir_; }
  // The name may hold a folder, as in "mods/bad.so", but the stream makes no folders: they must
  // exist before the call. Binary mode and the string's own length put NUL bytes and line ends on
  // disk as given.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Every file and folder under the folder, relative; folders end in '/'.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    // The iterator does not descend into linked folders. fs::relative resolves links before it
    // compares, so a link is listed under its target's path: l.png linked to real.png shows as a
    // second "real.png". Listings before and after a run still compare equal as long as the run
    // changes no entry.
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      out.push_back(fs::relative(e.path(), dir_).string() + (e.is_directory() ? "/" : ""));
    // Folders are walked in no fixed order, while callers compare whole lists, some of them with
    // literal ones. The order is by byte value: "mods/", "out.png", "p.cfg".
    std::sort(out.begin(), out.end());
    return out;
  }

  // What one run left behind: the exit code, or -1 if the shell itself did not exit normally, and
  // the full text of both streams.
  struct Outcome {
    int status;
    std::string err, out;
  };
  // Runs the rig in the bench's folder and waits for it to end. The arguments go to the shell as
  // they stand, so a row can use quotes or a ? pattern, and a caller with an awkward path must
  // quote it first, as quoted() does.
  Outcome rig(const std::string& args) const {
    // Both streams are caught in files beside the bench's folder, not in it. Inside, they would
    // turn up in files() and every check that a run left nothing behind would have to allow for
    // them.
    const fs::path err = dir_.parent_path() / (dir_.filename().string() + ".stderr");
    const fs::path out = dir_.parent_path() / (dir_.filename().string() + ".stdout");
    // The leak checker of the sanitizer build would add its report of the
    // suppressions used to the one line; rig live opens its window on no
    // display.
    const std::string cmd = "cd '" + dir_.string() + "' && SDL_VIDEODRIVER=dummy LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}" +
                            "print_suppressions=0\" '" RIG_EXECUTABLE "' " + args + " > '" + out.string() + "' 2> '" +
                            err.string() + "'";
    const int status = std::system(cmd.c_str());
    // A shell reports a command killed by a signal as 128 plus the signal's number, so a crash is
    // a non-zero status as well. It takes the checks on the text of stderr to tell a crash from a
    // refusal. The two files are read here, before they are removed below.
    Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(err), slurp(out)};
    fs::remove(err);
    fs::remove(out);
    return o;
  }

 private:
  fs::path dir_;
};

std::string panelWith(const std::string& gaugeLine) {
  return "[Window00]\n" + gaugeLine + "\n[Rig]\nmodules=" GAUGE_MODULE_DIR "\n";
}

// A module file made for the case in the bench's folder "mods".
enum class ModuleFile { none, randomBytes, text, truncatedHead, truncatedTail, otherProcessor };

// One run of the rig and what it must say. The panel is written first, then the scenario, then the
// entries of `more` in their order, then the module, so a folder in `more` has to stand before the
// files inside it. The error is looked for anywhere in stderr and may be just the telling part of
// the line.
struct Case {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores,
  // and may occur only once in its table.
  const char* name;
  std::string panel;               // p.cfg
  std::string scenario;            // s.scn (empty: none)
  ModuleFile module = ModuleFile::none;
  std::string args;                // after "rig"
  std::string error;               // what the one line says, in part
  std::vector<std::pair<std::string, std::string>> more = {};  // more files, by name; text "/": a folder,
                                                               // "->TARGET": a link
};

std::vector<Case> cases() {
  const std::string hover = panelWith("gauge00=kestrel!hover, 0, 0");
  // The relative "mods" is the bench's own folder, where makeModule puts bad.so. A row that uses
  // this panel therefore also names a ModuleFile kind other than none.
  const std::string mods = "[Window00]\ngauge00=bad!hover, 0, 0\n[Rig]\nmodules=mods\n";
  const std::string render = "render p.cfg --out out.png";
  // A snapshot is written before the trace fails: it must go too.
  const std::string snapshotThenTrace = "panel p.cfg\nframes 3\nat 1 snapshot snap.png\n";
  // Rows for an unwritable path use the file p.cfg as if it were a folder. Creating p.cfg/out.png
  // fails for every user, root included, whereas a folder without write permission would not stop
  // a test run as root.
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
      // An option is named, before a subcommand or in one, whatever else the
      // line lacks.
      {"NoSubcommand", hover, "", ModuleFile::none, "", "name a subcommand: render, run, areas, check, fly"},
      {"UnknownOptionFirst", hover, "", ModuleFile::none, "--bogus", "unknown option '--bogus'"},
      {"ShortOptionFirst", hover, "", ModuleFile::none, "-v", "unknown option '-v'"},
      {"UnknownOptionBeforeTheSubcommand", hover, "", ModuleFile::none, "--bogus render p.cfg --out out.png",
       "unknown option '--bogus'"},
      {"UnknownOptionWithoutThePanel", hover, "", ModuleFile::none, "render --bogus",
       "unknown option '--bogus' (rig render --help tells the usage)"},
      {"UnknownOptionWithAValue", hover, "", ModuleFile::none, "render p.cfg --out out.png --frame=3",
       "unknown option '--frame'"},
      // One wording for a range, whole numbers and real ones.
      {"WholeNumberRange", hover, "", ModuleFile::none, "fly --fps 0 --no-plots --out f",
       "--fps: '0' is not a whole number from 1 to 1000"},
      {"RealRange", hover, "", ModuleFile::none, "fly --wind -5 --no-plots --out f",
       "--wind: '-5' is not a number from 0 to 60"},
      {"WindFromRange", hover, "", ModuleFile::none, "fly --wind-from 361 --no-plots --out f",
       "--wind-from: '361' is not a number from 0 to 360"},
      {"LiveWindFromRange", hover, "", ModuleFile::none, "live --wind-from -1 --quit-after 0",
       "--wind-from: '-1' is not a number from 0 to 360"},
      {"SweepRange", hover, "", ModuleFile::none, "envelope --winds 0:99 --no-plot --out e",
       "--winds \"0:99\": the values are not numbers from 0 to 60"},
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
  // Some rows stand one past a limit, such as 8193 against 8192, and pin the limit itself. Others
  // use the ends of the integer types, where arithmetic before the check would overflow: the last
  // 64-bit seed plus one more seed would wrap round to 0. In GaugesSpanPastTheWindow both numbers
  // are allowed by themselves, and only their sum, 8000 + 8000 = 16000, is too wide.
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
       "y: '2147483647' is not a whole number from -16384 to 16384"},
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
      {"WindNan", hover, "", ModuleFile::none, "fly --wind nan --no-plots --out f", "--wind: 'nan' is not a number from 0 to 60"},
      {"LiveSeedNegative", hover, "", ModuleFile::none, "live --seed -1 --quit-after 0",
       "seed '-1' is not a whole number from 0 to 18446744073709551615"},
      {"LiveWindNan", hover, "", ModuleFile::none, "live --wind nan --quit-after 0", "--wind: 'nan' is not a number from 0 to 60"},
  };
}

// A run that fails, or would destroy an input, leaves nothing of its own.
std::vector<Case> outputCases() {
  const std::string hover = panelWith("gauge00=kestrel!hover, 0, 0");
  const std::string run = "run s.scn --trace t.csv";
  // Inputs carry names such as q.png or t.csv because the rig writes pictures only as PNG and
  // traces only as CSV; with another ending the run would stop at that rule and never reach the
  // one tested. Paths such as mods/../q.png and ./t.csv require that files are compared, not
  // spellings. Where a snapshot could be made before the failure, the unchanged listing shows that
  // it was not left behind.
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
  // N counts the NUL that ends the literal, hence N - 1. The length has to be passed on: from
  // "a\0b" this makes three bytes, where a string built from the bare pointer would stop after
  // "a".
  return std::string(text, N - 1);
}

// Bytes that are not text, and a folder where a file is expected.
std::vector<Case> byteCases() {
  const std::string hover = panelWith("gauge00=kestrel!hover, 0, 0");
  const std::string render = "render p.cfg --out out.png";
  // In these literals a digit from 0 to 7 straight after \0 would be taken into the escape, and so
  // would a hexadecimal digit after \xFF; the character that follows has to be of another kind.
  // The UTF-16 rows hold a byte-order mark and a few characters, low byte first in "[\0W\0i\0" and
  // high byte first in "\0p\0a".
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
      {"FolderAsModule", "[Window00]\ngauge00=kestrel!hover, 0, 0\n[Rig]\nmodules=mods\n", "", ModuleFile::none,
       render, "mods/kestrel.so: is a folder, not a module file", {{"mods/kestrel.so", "/"}}},
  };
}

// A BMP file of zero pixels: 8 bits each, with the palette; `rows` false:
// the headers and palette alone.
std::string bmp(int width, int height, bool rows = true) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) & ~3 = 8, a width
  // of 8 stays 8.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 3) & ~3u;
  // File header, info header and a palette of 256 entries of four bytes make 1078 bytes before the
  // first pixel. An 8 x 8 picture is 1078 + 64 = 1142 bytes in all. The sizes are 32-bit: 16384 x
  // 16384 comes to 268436534 and fits, but a picture of 4 GB would wrap.
  const std::uint32_t offset = 14 + 40 + 1024, size = offset + stride * static_cast<std::uint32_t>(height);
  std::string out = "BM";
  // Appends the low byte first, as BMP wants it, whatever the byte order of the machine: 1078, or
  // 0x436, becomes 36 04 00 00.
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The order is the format's. Size, a reserved zero and the pixel offset complete the file header
  // after "BM"; the 40 opens the info header with its own length, followed by width and height.
  for (std::uint32_t v : {size, 0u, offset, 40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
    u32(v);
  // The length is given because the literal holds NULs and would otherwise end after its first
  // byte.
  out += std::string("\1\0\x08\0", 4);  // one plane, 8 bits
  // The rest of the info header. Zero stands for no compression and, in the count of colours, for
  // the full palette of 256 that the 1024 bytes below provide.
  out += std::string(24, '\0');
  // Without rows the header still announces the full size, so the file is far shorter than it
  // claims. A 16384 x 16384 picture then costs 1078 bytes here and is refused for its dimensions
  // only if the rig checks those before it misses the pixels.
  out += std::string(1024 + (rows ? size - offset : 0), '\0');
  return out;
}

// Limits on the whole: what one input may make the rig fly, read or hold.
std::vector<Case> wholeCases() {
  const std::string hover = panelWith("gauge00=kestrel!hover, 0, 0");
  const std::string run = "run s.scn --trace t.csv";
  // Builds a watch line of the numbers 1 to 1001, one more than the rig takes. It is the third
  // line of the scenario, as the expected "s.scn:3:" says.
  std::string watch1001 = "panel p.cfg\nframes 3000\nwatch";
  for (int i = 1; i <= 1001; ++i) watch1001 += " " + std::to_string(i);
  // Here the numbers pass one by one and only their product is too much. Winds from 0 to 60 by
  // 0.06 are 1001 values, directions from 0 to 360 by 0.36 another 1001, and 1000 seeds make
  // 1002001000 flights. 10000000 frames are allowed, but with two watched variables they make
  // 20000000 trace values. The row with the time limit flies 7 winds x 12 directions x 100 seeds,
  // which is 8400 flights.
  return {
      {"EnvelopeGridPast", hover, "", ModuleFile::none,
       "envelope --no-plot --out e --winds 0:60:0.06 --directions 0:360:0.36 --seeds 1000",
       "flights: 1001 winds x 1001 directions x 1000 seeds make 1002001000, past the rig's largest, 100000"},
      {"TuneRunPast", hover, "", ModuleFile::none, "tune --budget 1000000",
       "flights: 1000000 evaluations of 24 training flights, 36 validation flights a candidate and 120 held-out "
       "flights a check make 24000768, past the rig's largest, 10000000"},
      // One evaluation is 8400 flights: the limit ends it while it runs.
      {"TuneTimeLimitEndsAnEvaluation", hover, "", ModuleFile::none,
       "tune --winds 0:30:5 --directions 0:330:30 --seeds 100 --budget 5 --time-limit 0.3",
       "the time limit, 0.3 s, ended the search before its first evaluation was done"},
      {"PanelAnEndlessDevice", hover, "", ModuleFile::none, "render z.cfg --out out.png",
       "z.cfg: is longer than the rig reads of a panel configuration, 16 MB (it is not a regular file)",
       {{"z.cfg", "->/dev/zero"}}},
      {"ScenarioAnEndlessDevice", hover, "", ModuleFile::none, "run z.scn --trace t.csv",
       "z.scn: is longer than the rig reads of a scenario, 16 MB", {{"z.scn", "->/dev/zero"}}},
      {"PanelPastItsSize", hover + std::string(17u << 20, '/'), "", ModuleFile::none, "render p.cfg --out out.png",
       "p.cfg: is longer than the rig reads of a panel configuration, 16 MB"},
      {"WatchedPast", hover, watch1001, ModuleFile::none, run,
       "s.scn:3: watches and traces 1001 values, past the rig's largest, 1000"},
      {"TraceValuesPast", hover, "panel p.cfg\nframes 10000000\nwatch 614 128\n", ModuleFile::none, run,
       "s.scn: 10000000 frames of 2 watched variables and 0 traced elements make 20000000 trace values, past the "
       "rig's largest, 10000000"},
      {"FlightFramePast", hover, "panel p.cfg\nflight at 10000001 release\n", ModuleFile::none, run,
       "s.scn:2: frame '10000001' lies past the longest run, 10000000 frames"},
      {"FlightFramePast64Bits", hover, "panel p.cfg\nflight at 18446744073709551616 reset\n", ModuleFile::none, run,
       "s.scn:2: frame '18446744073709551616' lies past the longest run"},
      {"ModuleForAnotherProcessor", "[Window00]\ngauge00=bad!hover, 0, 0\n[Rig]\nmodules=mods\n", "",
       ModuleFile::otherProcessor, "render p.cfg --out out.png",
       "mods/bad.so: a module built for another processor (AArch64; this rig runs on"},
      {"BitmapSizesTheWindowPast", panelWith("file=WIDE.bmp\ngauge00=kestrel!hover, 0, 0"), "", ModuleFile::none,
       "render p.cfg --out out.png",
       "p.cfg:2: background bitmap WIDE.bmp sizes [Window00]: the window would be 16384 x 1 pixels, past the rig's "
       "largest, 8192 a side",
       {{"wide.bmp", bmp(16384, 1)}}},
      {"ControlCharacterInAName", panelWith("gauge00=kes\rtrel!hover, 0, 0"), "", ModuleFile::none,
       "render p.cfg --out out.png", "kes\\rtrel.so: no such module file"},
  };
}

// Backgrounds found as the rig finds them are inputs of every command.
std::vector<Case> sameFileCases() {
  // Puts the background lines ahead of the gauge, inside [Window00].
  const auto with = [](const std::string& lines) { return panelWith(lines + "\ngauge00=kestrel!hover, 0, 0"); };
  // These are BMP bytes whatever the file is called. The rows give them .png and .csv names
  // because the same path must also be acceptable as an output.
  const std::string art = bmp(8, 8);
  const std::string scenario = "panel p.cfg\nat 1 snapshot bg.png\n";
  // The panel spells the background differently from the file on disk: in other letter case, with
  // backslashes, through d\.. or through a link. Comparing the panel's text with the output path
  // would find no match, so the refusal has to rest on the file that was really found. For fly and
  // envelope the clash is with a file they name themselves inside the --out folder.
  return {
      {"BackgroundInAnotherCase", with("file=BG.PNG"), "", ModuleFile::none, "render p.cfg --out bg.png",
       "bg.png: is one of this run's inputs", {{"bg.png", art}}},
      {"BackgroundWithBackslashes", with("file=ART\\BG.PNG"), "", ModuleFile::none, "render p.cfg --out art/bg.png",
       "art/bg.png: is one of this run's inputs", {{"art", "/"}, {"art/bg.png", art}}},
      {"BackgroundUpAFolder", with("file=d\\..\\bg.png"), "", ModuleFile::none, "render p.cfg --out bg.png",
       "bg.png: is one of this run's inputs", {{"d", "/"}, {"bg.png", art}}},
      {"BackgroundThroughALink", with("file=l.png"), "", ModuleFile::none, "render p.cfg --out real.png",
       "real.png: is one of this run's inputs", {{"real.png", art}, {"l.png", "->real.png"}}},
      {"NightBackground", with("file=d.png\nfile_night=N.png"), "", ModuleFile::none, "render p.cfg --out n.png",
       "n.png: is one of this run's inputs", {{"d.png", art}, {"n.png", art}}},
      {"VirtualCockpitBackground",
       "[VCockpit01]\nfile=VC.png\ngauge00=kestrel!hover, 0, 0\n[Rig]\nmodules=" GAUGE_MODULE_DIR "\n", "",
       ModuleFile::none, "render p.cfg --window VCockpit01 --out vc.png", "vc.png: is one of this run's inputs",
       {{"vc.png", art}}},
      {"SnapshotOverABackground", with("file=BG.PNG"), scenario, ModuleFile::none, "run s.scn --trace t.csv",
       "bg.png: is one of this run's inputs", {{"bg.png", art}}},
      {"FlyOverABackground", with("file=01-On-The-Skids.png"), "", ModuleFile::none,
       "fly --no-plots --out . --panel p.cfg", "01-on-the-skids.png: is one of this run's inputs",
       {{"01-on-the-skids.png", art}}},
      {"EnvelopeOverABackground", with("file=ENVELOPE.CSV"), "", ModuleFile::none,
       "envelope --no-plot --out . --panel p.cfg", "envelope.csv: is one of this run's inputs",
       {{"envelope.csv", art}}},
      {"LiveScreenshotOverABackground", with("file=BG.PNG"), "", ModuleFile::none,
       "live --quit-after 0.1 --panel p.cfg --screenshot bg.png", "bg.png: is one of this run's inputs",
       {{"bg.png", art}}},
  };
}

// rig live's outputs: checked before the window opens, all or nothing.
std::vector<Case> liveCases() {
  const std::string hover = panelWith("gauge00=kestrel!hover, 0, 0");
  // Should a row be let through, --quit-after closes the window after a tenth of a second;
  // otherwise a failing row could leave the whole suite waiting.
  const std::string live = "live --quit-after 0.1 --modules '" GAUGE_MODULE_DIR "' ";
  // A recording made without --panel also writes a copy of the built-in panel, r.scn giving
  // r.panel.cfg, so that second output can be blocked as well. In the row with both a recording
  // and a trace the blocked file is the trace, and neither r.scn nor r.panel.cfg may remain.
  return {
      {"RecordOverItsPanel", hover, "", ModuleFile::none, live + "--panel q.scn --record ./q.scn",
       "./q.scn: is one of this run's inputs", {{"q.scn", hover}}},
      {"TraceOverItsPanel", hover, "", ModuleFile::none, live + "--panel q.csv --trace q.csv",
       "q.csv: is one of this run's inputs", {{"q.csv", hover}}},
      {"RecordOntoAFolder", hover, "", ModuleFile::none, live + "--record d.scn",
       "d.scn: is a folder; the output is a file", {{"d.scn", "/"}}},
      {"PanelCopyOntoAFolder", hover, "", ModuleFile::none, live + "--record r.scn",
       "r.panel.cfg: is a folder; the output is a file", {{"r.panel.cfg", "/"}}},
      {"TraceOntoAFolderAfterARecording", hover, "", ModuleFile::none, live + "--record r.scn --trace d.csv",
       "d.csv: is a folder; the output is a file", {{"d.csv", "/"}}},
      // The shell's ? finds the folder whose name holds a line break.
      {"RecordOfAPanelNoLineCanName", hover, "", ModuleFile::none, live + "--panel 'a'?'b/p.cfg' --record r.scn",
       "b/p.cfg holds a line break; no scenario line can name it", {{"a\nb", "/"}, {"a\nb/p.cfg", hover}}},
      {"RecordAndTraceOfOneName", hover, "", ModuleFile::none, live + "--record r.scn --trace r.csv --screenshot r.png --panel r.csv",
       "r.csv: is one of this run's inputs", {{"r.csv", hover}}},
  };
}

// Writes mods/bad.so in the state the case asks for. It relies on the "mods" folder that the Bench
// constructor makes and on panels that name the module "bad".
void makeModule(const Bench& b, ModuleFile kind) {
  const fs::path target = b.dir() / "mods" / "bad.so";
  // The cut and the patched kinds start from a real module, so kestrel.so must have been built
  // before these tests run.
  const std::string real = slurp(fs::path(GAUGE_MODULE_DIR) / "kestrel.so");
  switch (kind) {
    case ModuleFile::none:
      return;
    case ModuleFile::randomBytes: {
      // With a fixed seed mt19937 gives the same numbers on every platform, so a failure here can
      // be repeated with the same bytes.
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
      // The first third keeps the ELF header whole, so the file looks like a module at first and
      // the rig has to notice that parts the header promises are gone.
      b.write("mods/bad.so", real.substr(0, real.size() / 3));
      return;
    case ModuleFile::truncatedTail:
      // The table of section headers usually ends an ELF file. Cutting 100 bytes damages that
      // table and leaves the code before it complete, so a check on the loaded parts alone would
      // not see it.
      b.write("mods/bad.so", real.substr(0, real.size() - 100));
      return;
    case ModuleFile::otherProcessor: {
      std::string other = real;
      // The machine number is a 16-bit field at byte 18, low byte first in a little-endian module,
      // so 183 goes here and 0 into the next byte. The rest of the module stays valid, which
      // leaves the processor as the only thing to object to. On an AArch64 machine the patch would
      // change nothing, so the row needs a host of another kind.
      other[18] = static_cast<char>(183);  // e_machine: AArch64
      other[19] = 0;
      b.write("mods/bad.so", other);
      return;
    }
  }
}

// gtest finds this through the namespace of Case and prints a failing row as its command line.
// Without it the parameter would appear as a dump of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << "rig " << c.args; }

// Holds no state of its own; it ties the single test body below to the tables. A new row in a
// table is a new test without further code.
class CommandLine : public ::testing::TestWithParam<Case> {};

// A row passes only if all five checks hold, so the wording of an error and the cleaning up after
// it are tested in one run.
TEST_P(CommandLine, OneErrorLineNonZeroExitNoOutputFile) {
  const Case& c = GetParam();
  Bench b;
  b.write("p.cfg", c.panel);
  if (!c.scenario.empty()) b.write("s.scn", c.scenario);
  for (const auto& [name, text] : c.more) {
    // A folder entry also makes its missing parents. For a link, the two characters "->" are
    // dropped and the rest is stored as the target; a relative one such as real.png is resolved
    // from the link's own folder and need not exist yet.
    if (text == "/") fs::create_directories(b.dir() / name);
    else if (text.starts_with("->")) fs::create_symlink(text.substr(2), b.dir() / name);
    else b.write(name, text);
  }
  makeModule(b, c.module);
  // Must come after the last file is written and before the run, or the case's own files would
  // count as left behind.
  const std::vector<std::string> before = b.files();

  const Bench::Outcome r = b.rig(c.args);
  EXPECT_NE(r.status, 0);
  // One line break means one message: a second error, a usage text or a report from another
  // process would raise the count, silence would make it 0.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(r.err.starts_with("rig: ")) << r.err;
  EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  // Compares names and kinds of entries, not contents. A folder made on the way counts as well:
  // for --out new/deep neither "new/" nor "new/deep/" may remain. An input that was deleted would
  // show up too.
  EXPECT_EQ(b.files(), before);
}

// Each table has its own prefix, which can be used to filter a run by group and lets two tables
// use the same row name. The lambda gives tests the row's name; without it they would be numbered,
// and the numbers would shift with every row inserted.
INSTANTIATE_TEST_SUITE_P(BadInput, CommandLine, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Limits, CommandLine, ::testing::ValuesIn(limitCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(AllOrNothing, CommandLine, ::testing::ValuesIn(outputCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(NotText, CommandLine, ::testing::ValuesIn(byteCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Whole, CommandLine, ::testing::ValuesIn(wholeCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(SameFile, CommandLine, ::testing::ValuesIn(sameFileCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Live, CommandLine, ::testing::ValuesIn(liveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A name for the shell, whatever it holds.
std::string quoted(const std::string& s) {
  std::string out = "'";
  // Between single quotes the shell treats nothing as special, not even a backslash, so a single
  // quote has to close the text, stand escaped outside it and open it again: e'f becomes 'e'\''f'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A missing, foldered, broken or oversized background: one warning naming
// the panel file and line in every command that draws, flies or checks it,
// and the command goes on.
TEST(CommandLineControl, BackgroundWarningInEveryCommand) {
  struct Kind {
    const char* name;
    std::string bitmap;  // on disk as bg.bmp; empty: none; "/": a folder
    const char* says;
  };
  // Headers and palette only; the 268435456 pixels they announce are never written.
  std::string huge = bmp(16384, 16384, false);
  const Kind kinds[] = {{"missing", "", "background bitmap bg.bmp not found beside the panel"},
                        {"folder", "/", "background bitmap bg.bmp is a folder, not a bitmap"},
                        {"broken", "BM broken", "background bitmap bg.bmp: "},
                        {"huge", huge, "background bitmap bg.bmp: bitmap of 16384 x 16384 is 268435456 "
                                       "pixels, past the rig's largest, 33554432"}};
  // Each of these must exit with 0. They run one after another in the same bench, so later ones
  // find the earlier outputs beside the panel.
  const char* commands[] = {"render p.cfg --out o.png", "run s.scn --trace t.csv",
                            "fly --no-plots --out f --panel p.cfg",
                            "envelope --no-plot --out e --panel p.cfg --winds 0 --directions 0 --seeds 1",
                            "live --quit-after 0.1 --panel p.cfg"};
  for (const Kind& k : kinds) {
    Bench b;
    // size_mm fixes the window's size, so the background does not decide it. Without that line an
    // oversized bitmap would make the window too large, which is an error and not a warning, as
    // the row BitmapSizesTheWindowPast shows.
    b.write("p.cfg", panelWith("file=bg.bmp\nsize_mm=300,300\ngauge00=kestrel!hover, 0, 0"));
    b.write("s.scn", "panel p.cfg\nat 1 set 614 1\n");
    if (k.bitmap == "/") fs::create_directories(b.dir() / "bg.bmp");
    else if (!k.bitmap.empty()) b.write("bg.bmp", k.bitmap);
    for (const char* args : commands) {
      const Bench::Outcome r = b.rig(args);
      EXPECT_EQ(r.status, 0) << k.name << ": " << args << "\n" << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << k.name << ": " << args << "\n" << r.err;
      // A warning starts with the file and line, without the "rig: " that marks the error ending a
      // run.
      EXPECT_TRUE(r.err.starts_with(std::string("p.cfg:2: warning: ") + k.says)) << k.name << ": " << args << "\n" << r.err;
    }
    // rig check lists it under its window.
    const Bench::Outcome check = b.rig("check p.cfg");
    // rig check puts the warning on stdout as part of its listing, indented and with the word
    // before the place instead of after it.
    EXPECT_NE(check.out.find(std::string("  warning: p.cfg:2: ") + k.says), std::string::npos) << k.name << "\n" << check.out;
  }
}

// A recording replays wherever it lies: its panel and module folders are
// quoted when they hold a blank, a # or a quote.
TEST(CommandLineControl, RecordingsReplayWhereverTheyLie) {
  // Each name holds something a scenario line could misread: a blank inside, a #, either kind of
  // quote, and blanks at both ends that trimming would lose.
  for (const char* folder : {"a b", "c#d", "e'f", "g\"h", " k "}) {
    Bench b;
    fs::create_directories(b.dir() / folder);
    b.write(std::string(folder) + "/p.cfg", panelWith("gauge00=kestrel!hover, 0, 0"));
    const std::string scn = quoted(std::string(folder) + "/r.scn");
    Bench::Outcome r = b.rig("live --quit-after 0.1 --panel " + quoted(std::string(folder) + "/p.cfg") + " --record " + scn);
    // There is nothing to replay if the recording failed. ASSERT leaves the whole test, so the
    // folders after this one are then not tried.
    ASSERT_EQ(r.status, 0) << folder << ": " << r.err;
    r = b.rig("run " + scn + " --trace t.csv");
    // On failure the recording itself is printed, because the quoting inside it is what is being
    // tested.
    EXPECT_EQ(r.status, 0) << folder << ": " << r.err << slurp(b.dir() / folder / "r.scn");
    // The built-in panel, its copy beside the recording, the modules through a folder with a blank.
    fs::create_symlink(GAUGE_MODULE_DIR, b.dir() / "m n");
    // The module folder is named relative to where the rig runs, while the recording lies one
    // folder deeper. The path written into it must still lead to the modules when it is replayed.
    r = b.rig("live --quit-after 0.1 --modules 'm n' --record " + quoted(std::string(folder) + "/s.scn"));
    ASSERT_EQ(r.status, 0) << folder << ": " << r.err;
    r = b.rig("run " + quoted(std::string(folder) + "/s.scn") + " --trace t.csv");
    EXPECT_EQ(r.status, 0) << folder << ": " << r.err << slurp(b.dir() / folder / "s.scn");
  }
}

// Memory that runs out is said in words, with what was being done, never as
// a bare std::bad_alloc (the sanitizers' allocator cannot run under a limit
// on the address space).
TEST(CommandLineControl, OutOfMemoryIsSaidWithWhatRanOut) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#else
  Bench b;
  // 8192 is the largest side the rig accepts, so no limit check stops this panel and only memory
  // can. The window has 67108864 pixels, and the 400000 KB allowed below come to about six bytes
  // for each, the program itself included.
  b.write("p.cfg", panelWith("size_mm=8192,8192\ngauge00=kestrel!hover, 0, 0"));
  const fs::path err = b.dir() / "err";
  // The limit has to be set in the shell that starts the rig, and Bench::rig has no place for
  // that, so the command is spelled out here. ulimit -v counts in KB.
  const std::string cmd = "cd '" + b.dir().string() + "' && (ulimit -v 400000; '" RIG_EXECUTABLE
                          "' render p.cfg --out o.png) 2> '" + err.string() + "'";
  const int status = std::system(cmd.c_str());
  // Exactly 1, not merely non-zero: an uncaught exception would abort the program and give another
  // status.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_EQ(slurp(err), "rig: out of memory drawing p.cfg: the input asks for more than this machine holds\n");
  // This time stderr was caught inside the bench's folder, so the file has to go before the
  // listing is compared.
  fs::remove(err);
  EXPECT_EQ(b.files(), (std::vector<std::string>{"mods/", "p.cfg"}));
#endif
}

// A bitmap's pixels are checked from its header: an 8-bit 16384 x 16384
// background under a small window is a warning, not gigabytes.
TEST(CommandLineControl, LargeBackgroundIsRefusedFromItsHeader) {
  Bench b;
  b.write("p.cfg", panelWith("file=bg.bmp\nsize_mm=400,300\ngauge00=kestrel!hover, 0, 0"));
  b.write("bg.bmp", bmp(16384, 16384, false));
  // Stretches the file to 1078 bytes plus 16384 x 16384 rows, the very length its header states.
  // The bitmap is then complete, and it can be refused only for its pixel count, not for being cut
  // short.
  fs::resize_file(b.dir() / "bg.bmp", 1078 + std::uint64_t{16384} * 16384);  // sparse: no disk taken
  const Bench::Outcome r = b.rig("render p.cfg --out o.png");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("268435456 pixels, past the rig's largest"), std::string::npos) << r.err;
  struct rusage children {};
  // Linux reports here, in KB, the largest resident size among all the children this process has
  // waited for, so runs started by earlier tests in the same process count too. The bound is 1 GB,
  // which is what 268435456 pixels would take at four bytes each.
  getrusage(RUSAGE_CHILDREN, &children);
  EXPECT_LT(children.ru_maxrss, 1L << 20) << "KB resident at most";
}

// The same runs with good input do write their files: the cases above fail
// for the reason they name, not for want of a working rig.
TEST(CommandLineControl, GoodInputWritesItsFiles) {
  Bench b;
  b.write("p.cfg", panelWith("gauge00=kestrel!hover, 0, 0"));
  b.write("s.scn", "panel p.cfg\nframes 3\nat 1 snapshot snap.png\n");
  EXPECT_EQ(b.rig("render p.cfg --out out.png").status, 0);
  EXPECT_EQ(b.rig("run s.scn --trace t.csv").status, 0);
  // The full listing is compared, so a stray temporary file would fail the test as surely as a
  // missing picture or trace.
  EXPECT_EQ(b.files(), (std::vector<std::string>{"mods/", "out.png", "p.cfg", "s.scn", "snap.png", "t.csv"}));
}

// A list option takes one value a time: the panel after it stays the panel.
TEST(CommandLineControl, ListOptionBeforeThePanel) {
  Bench b;
  b.write("p.cfg", panelWith("gauge00=kestrel!hover, 0, 0"));
  // The option is repeated for each value. The row ListOptionLeavesThePanel covers the other
  // spelling, "--fail 21 18 p.cfg", where 18 is taken as the panel and p.cfg is left over.
  EXPECT_EQ(b.rig("render --fail 21 --fail 18 p.cfg --out out.png").status, 0);
  EXPECT_EQ(b.files(), (std::vector<std::string>{"mods/", "out.png", "p.cfg"}));
}

// The text the unit reads as 0 is said, once a name, and the picture made.
TEST(CommandLineControl, HoverTextWarnings) {
  Bench b;
  // The two empty fields stand where a size would, and the parameter text follows them. In it
  // KprUp runs into "=" instead of a blank, and kprturn has the wrong letter case.
  b.write("p.cfg", panelWith("gauge00=kestrel!hover, 0, 0, , , KprUp=1.2 kprturn 2"));
  const Bench::Outcome r = b.rig("render p.cfg --out out.png");
  EXPECT_EQ(r.status, 0);
  // The whole of stderr is compared, so the order of the two warnings matters and a third one
  // would fail the test.
  EXPECT_EQ(r.err,
            "p.cfg:2: warning: the unit reads a name followed by a blank and a number; KprUp is set to 0 here, which "
            "leaves the Up axis without control\n"
            "p.cfg:2: warning: kprturn is not read: the unit's name is KprTurn, and letter case counts\n");
}

// tune's starting text is read as the unit reads it: what it passes over is
// said (the missing module folder then ends the run), and a text that gives
// no start is refused in one line.
TEST(CommandLineControl, TuneStartText) {
  const struct {
    // Already quoted for the shell where it holds a blank or an equals sign, since it is pasted
    // into the command as it is.
    const char* start;
    const char* err;
  } cases[] = {
      {"'KprUp 1,2'", "--start: warning: KprUp 1,2 reads as 1: the unit's number ends at ','\n"},
      {"KprUp", "rig: --start: parameter text: KprUp is not followed by a number\n"},
      {"'KprUp=1.2'", "rig: --start: parameter text: KprUp is not followed by a number\n"},
      {"'KprUp 1e400'", "rig: --start: parameter text: KprUp 1e400 is past the largest number the unit holds\n"},
  };
  for (const auto& c : cases) {
    Bench b;
    const Bench::Outcome r =
        b.rig(std::string("tune --start ") + c.start + " --budget 1 --winds 0 --directions 0 --modules none");
    EXPECT_NE(r.status, 0) << c.start;
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    // A refused text must be all that is said. The warning row is compared only at its start,
    // because the run goes on after it and then ends on the missing module folder with a line of
    // its own.
    if (std::string_view(c.err).starts_with("rig: ")) EXPECT_EQ(r.err, c.err);
  }
}

// Each command that flies says first what it took by default, and only that.
TEST(CommandLineControl, FirstLineSaysWhatWasDefaulted) {
  // A module folder that is not there ends each run once the line is out.
  struct Line {
    const char* args;
    // Without its line break. The rows show what counts as defaulted: giving a default value
    // explicitly, as in --sas on --seed 1 --fps 18, takes it off the list, and with --wind 0 no
    // direction is reported as missing, since calm air has none.
    const char* first;
  } lines[] = {
      {"fly --no-plots --out f",
       "rig fly: defaulted: rate damper on (--sas), wind 10 kt from 270 (--wind), gust seed 1 (--seed), 18 frames/s "
       "(--fps)"},
      {"fly --no-plots --out f --sas off --wind 0 --seed 2 --fps 30", "rig fly: no setting defaulted"},
      {"fly --no-plots --out f --wind 5", "rig fly: defaulted: rate damper on (--sas), wind from 270 (--wind-from), "
                                          "gust seed 1 (--seed), 18 frames/s (--fps)"},
      {"fly --no-plots --out f --wind-from 90", "rig fly: defaulted: rate damper on (--sas), wind 10 kt (--wind), "
                                                "gust seed 1 (--seed), 18 frames/s (--fps)"},
      {"fly --no-plots --out f --wind 5 --wind-from 90 --sas on --seed 1 --fps 18", "rig fly: no setting defaulted"},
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
    // stdout is read through the pipe and stderr is dropped, because the missing module folder is
    // bound to produce an error there. The exit status is not looked at for the same reason.
    const std::string cmd =
        "cd '" + b.dir().string() + "' && '" RIG_EXECUTABLE "' " + l.args + " --modules none 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    // Cleared so that a run without output compares as an empty string. fgets stores at most 511
    // characters here, so an expected line has to stay shorter than that.
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    EXPECT_TRUE(read) << l.args;
    EXPECT_EQ(std::string(line), std::string(l.first) + "\n") << l.args;
  }
}

TEST(CommandLineControl, VersionIsTheProjectsForEverySubcommand) {
  for (const char* args : {"--version", "render --version", "fly --version", "tune --version"}) {
    // Needs no bench: asking for the version reads and writes no files, so it can run in the
    // test's own folder.
    const std::string cmd = "'" RIG_EXECUTABLE "' " + std::string(args);
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    // pclose waits for the command and returns its status. Here it must be 0, since a version
    // request is a success even after a subcommand whose required arguments are absent.
    EXPECT_EQ(pclose(p), 0) << args;
    EXPECT_TRUE(read) << args;
    EXPECT_STREQ(line, "rig " RIG_VERSION "\n") << args;
  }
}

}  // namespace
}  // namespace hardening
