// What the rig refuses to load, and how it says so.
#include <gtest/gtest.h>

#include <fstream>

#include "support.h"

using namespace rigtest;
namespace fs = std::filesystem;

namespace {

// Builds panels that are meant to fail and checks the message each failure leaves. The helper here
// wraps one gauge line in a panel configuration and returns the error's text, while copyPrefix
// makes a module that is cut short. The later tests look at the line number in the message, at the
// events sent while a half-built panel is taken down, and at the options, and the last one loads
// panels that must succeed.
std::string loadError(const std::string& line, const fs::path& dir = {}) {
  return errorOf([&] { rig::Panel panel(panelOf("gauge00=" + line + ", 0, 0\n", dir), {}); });
}

// The share is a fraction of the size, rounded down to whole bytes: 0.5 of 1001 bytes copies 500.
void copyPrefix(const fs::path& from, const fs::path& to, double share) {
  std::ifstream in(from, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() * share));
}

}  // namespace

TEST(Loading, EachFaultOfAModuleIsOneLineNamingTheFileAndTheReason) {
  // File and reason are looked for separately, so the wording between them may change without
  // breaking the test.
  struct Case { const char* line; const char* file; const char* reason; } cases[] = {
      {"nosuch!g", "nosuch.so", "no such module file"},
      {"rigbadid!plain", "rigbadid.so", "module id 0x12, not 0x13"},
      {"rignolinkage!plain", "rignolinkage.so", "no Linkage export"},
      {"rignoimports!plain", "rignoimports.so", "no ImportTable export"},
      {"rigbad!nosuch", "rigbad.so", "no gauge named 'nosuch' (it has: plain, v700, missing, corrupt)"},
      {"rigbad!v700", "rigbad.so", "gauge 'v700' has header version 700, not 610 or 800"},
      {"rigbad!missing", "rigbad.so", "bitmap 77 not found in the module's resources"},
      {"rigbad!corrupt", "rigbad.so", "bitmap 90 (language 1033): bitmap rows need 256 bytes, only 32 present"},
  };
  for (auto c : cases) {
    std::string e = loadError(c.line);
    EXPECT_NE(e.find(c.file), std::string::npos) << e;
    EXPECT_NE(e.find(c.reason), std::string::npos) << e;
    EXPECT_EQ(e.find('\n'), std::string::npos) << e;
  }
}

TEST(Loading, FileThatIsNotAModuleOrIsCutShortIsRefusedBeforeTheLoaderSeesIt) {
  TempDir dir;
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before a panel opens them.
  std::ofstream(dir.path() / "text.so") << "plain text, not a module\n";
  copyPrefix(fs::path(GAUGE_MODULE_DIR) / "rigtest.so", dir.path() / "cut.so", 0.5);
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7f
  // escape. The file has the ELF mark but ends after 7 bytes, well short of a full header.
  std::ofstream(dir.path() / "tiny.so", std::ios::binary).write("\x7f" "ELF\2\1\1", 7);
  struct Case { const char* line; const char* reason; } cases[] = {
      {"text!g", "text.so: not a loadable module (no ELF header)"},
      {"cut!needles", "cut.so: truncated module"},
      {"tiny!g", "tiny.so: not a loadable module"},
  };
  for (auto c : cases) {
    std::string e = loadError(c.line, dir.path());
    EXPECT_NE(e.find(c.reason), std::string::npos) << e;
  }
}

TEST(Loading, ConfigurationLineNumberIsAddedToAGaugeThatFails) {
  std::string e = errorOf([] {
    rig::Panel p(panelOf("// two gauges\ngauge00=rigtest!needles, 0, 0\ngauge01=rigbad!v700, 0, 0\n"), {});
  });
  EXPECT_NE(e.find("(gauge on line 4)"), std::string::npos) << e;  // line 1 is the section header
}

TEST(Loading, GaugesSetUpBeforeOneFailsAreKilledAndTheirModulesReleased) {
  std::vector<rig::KeyEvent> seen;
  rig::PanelOptions o;
  // The constructor throws, so no panel remains to be asked for its key events, and the sink has
  // to collect them.
  o.keyEventSink = [&](const rig::KeyEvent& k) { seen.push_back(k); };
  std::string e = errorOf([&] { rig::Panel p(panelOf("gauge00=rigtest!phases, 0, 0\ngauge01=rigbad!missing, 0, 0\n"), o); });
  EXPECT_NE(e.find("bitmap 77"), std::string::npos);
  // Guards the index below, which would wrap round with fewer than two events.
  ASSERT_GE(seen.size(), 2u);
  // The gauge has to be killed before its module is deinitialised, so these are the last two
  // events, in this order.
  EXPECT_EQ(seen[seen.size() - 2].id, 3012u) << "kill";
  EXPECT_EQ(seen.back().id, 3999u) << "module deinit";
}

TEST(Loading, PanelNeedsItsWindowAndAModuleFolder) {
  rig::PanelConfig c = panelOf("gauge00=rigtest!needles, 0, 0\n");
  rig::PanelOptions o;
  o.window = 3;
  EXPECT_EQ(errorOf([&] { rig::Panel p(c, o); }), "the panel configuration has no [Window03] section");
  // The default options choose a window that exists, which leaves the empty folder as the fault.
  c.moduleDir.clear();
  EXPECT_EQ(errorOf([&] { rig::Panel p(c, {}); }), "no module folder given (modules= in [Rig], or --modules)");
  // Drops window 3 from the first check, so the frame rate is the only fault left.
  o = {};
  o.framesPerSecond = 0;
  EXPECT_EQ(errorOf([&] { rig::Panel p(panelOf(""), o); }), "frame rate 0 is not positive");
}

TEST(Loading, InstancesOfOneModuleShareItAndAnEmptyWindowIsFine) {
  // Each gauge is 64 x 48, so the one at x 64 makes the window 128 wide and the one at y 48 makes
  // it 96 high.
  rig::Panel panel(panelOf("gauge00=rigtest!needles, 0, 0\ngauge01=rigtest!icons, 64, 0\ngauge02=rigold!old, 0, 48\n"), {});
  EXPECT_EQ(panel.gaugeCount(), 3);
  EXPECT_EQ(panel.gaugeIndex("icons"), 1);
  EXPECT_EQ(panel.gaugeIndex("nosuch"), -1);
  EXPECT_EQ(panel.gaugeInfo(2).version, 610);
  EXPECT_EQ(panel.windowWidth(), 128);
  EXPECT_EQ(panel.windowHeight(), 96);
  rig::Panel empty(panelOf(""), {});
  EXPECT_EQ(empty.gaugeCount(), 0);
  empty.frame();
}
