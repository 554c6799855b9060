// The panel configuration: the simulator's form, and one clear line for
// every malformed one.
#include <gtest/gtest.h>

#include <fstream>

#include "support.h"

using namespace rigtest;

TEST(Config, MalformedLineIsReportedWithItsNumberAndReason) {
  struct Case { const char* text; const char* error; } cases[] = {
      {"gauge00=a!b, 0, 0\n", "test.cfg:1: 'gauge00' stands outside any section"},
      {"[Window00\n", "test.cfg:1: section header without ']'"},
      {"[Window00]\n[window00]\n", "test.cfg:2: [window00] appears twice"},
      {"[Window00]\nsize_mm 10,10\n", "test.cfg:2: expected key=value, found 'size_mm 10,10'"},
      {"[Window00]\nsize_mm=10\n", "test.cfg:2: size_mm needs two positive whole numbers W,H, found '10'"},
      {"[Window00]\nsize_mm=0,10\n", "test.cfg:2: size_mm needs two positive whole numbers W,H, found '0,10'"},
      {"[Window00]\nguage00=a!b, 0, 0\n", "test.cfg:2: unknown key 'guage00' in [Window00]"},
      {"[Window00]\ngauge00=a b, 0, 0\n", "test.cfg:2: gauge00: expected module!gauge, found 'a b'"},
      {"[Window00]\ngauge00=!b, 0, 0\n", "test.cfg:2: gauge00: no module name before '!'"},
      {"[Window00]\ngauge00=a!, 0, 0\n", "test.cfg:2: gauge00: no gauge name after '!'"},
      {"[Window00]\ngauge00=../m!b, 0, 0\n", "test.cfg:2: gauge00: module name '../m' is a path, not a name"},
      {"[Window00]\ngauge00=a!b\n", "test.cfg:2: gauge00: needs a position x, y after the gauge name"},
      {"[Window00]\ngauge00=a!b, 1.5, 0\n", "test.cfg:2: gauge00: x '1.5' is not a whole number"},
      {"[Window00]\ngauge00=a!b, 0, , 5\n", "test.cfg:2: gauge00: y '' is not a whole number"},
      {"[Window00]\ngauge00=a!b, 0, 0, -4\n", "test.cfg:2: gauge00: width must be positive, found -4"},
      {"[Window00]\ngauge00=a!b, 0, 0, 10, wide\n", "test.cfg:2: gauge00: height 'wide' is not a whole number"},
      {"[Window00]\ngauge00=a!b,0,0\n\ngauge00=a!c,0,0\n", "test.cfg:4: gauge00 appears twice in [Window00]"},
      {"[Window00]\nbackground_color=1,2\n", "test.cfg:2: background_color needs three numbers 0 to 255, R,G,B"},
      {"[Rig]\nmodules=\n", "test.cfg:2: modules= names no folder"},
      {"[Rig]\nmodules_win32= // none\n", "test.cfg:2: modules_win32= names no folder"},
      {"[Rig]\nmodule=x\n", "test.cfg:2: unknown key 'module' in [Rig]"},
  };
  for (auto c : cases) EXPECT_EQ(errorOf([&] { rig::parsePanelConfig(c.text, "test.cfg"); }), c.error) << c.text;
}

TEST(Config, SimulatorFormReadsAsUsersWriteIt) {
  const char* text =
      "// A panel\r\n"
      "[Window Titles]\r\n"
      "window00=Main panel\r\n"
      "[Window00]\r\n"
      "file=panel.bmp\r\n"
      "size_mm=640, 480\r\n"
      "position=7\r\n"
      "visible=1\r\n"
      "ident=MAIN_PANEL\r\n"
      "background_color=10,20,30\r\n"
      "gauge00=kestrel!hover, 10, 20, 367, 265, KprUp 2 // TnUp 3\r\n"
      "gauge01=plumbob!plumbob, 400, 20 // the slip ball\r\n"
      "gauge02=quadrant!quadrant2, 400, 100, , , \r\n"
      "gauge03=tamber!tamber, 500, 100, 150\r\n"
      "\r\n"
      "[Window01]\r\n"
      "size_mm=100,100\r\n"
      "[Views]\r\n"
      "VIEW_FORWARD_DIR=0.0, 0.0, 0.0\r\n"
      "[Rig]\r\n"
      "modules=mods // relative to the file\r\n";
  rig::PanelConfig c = rig::parsePanelConfig(text, "panel.cfg");
  ASSERT_EQ(c.windows.size(), 2u);
  const rig::PanelWindow& w = c.windows[0];
  EXPECT_EQ(w.name, "Window00");
  EXPECT_EQ(w.number, 0);
  EXPECT_EQ(c.windows[1].number, 1);
  EXPECT_EQ(w.width, 640);
  EXPECT_EQ(w.height, 480);
  EXPECT_EQ(w.background, 10u | (20u << 8) | (30u << 16));
  ASSERT_EQ(w.gauges.size(), 4u);
  const rig::GaugePlacement& hover = w.gauges[0];
  EXPECT_EQ(hover.module, "kestrel");
  EXPECT_EQ(hover.gauge, "hover");
  EXPECT_EQ(hover.x, 10);
  EXPECT_EQ(hover.y, 20);
  EXPECT_EQ(hover.width, 367);
  EXPECT_EQ(hover.height, 265);
  EXPECT_EQ(hover.parameters, "KprUp 2 // TnUp 3") << "the gauge's text keeps its comment marks";
  EXPECT_EQ(hover.line, 11);
  EXPECT_EQ(w.gauges[1].parameters, "");
  EXPECT_EQ(w.gauges[1].width, 0);
  EXPECT_EQ(w.gauges[2].width, 0);
  EXPECT_EQ(w.gauges[3].width, 150);
  EXPECT_EQ(w.gauges[3].height, 0);
  EXPECT_EQ(c.moduleDir, "mods");
}

TEST(Config, MissingSizesFollowTheGaugesOwnSize) {
  rig::Panel panel(panelOf("gauge00=rigtest!needles, 10, 5\ngauge01=rigtest!icons, 0, 60, 32\ngauge02=rigtest!bars, 100, 0, , 96\n"), {});
  struct Case { int gauge, x, y, w, h; } cases[] = {{0, 10, 5, 64, 48}, {1, 0, 60, 32, 24}, {2, 100, 0, 128, 96}};
  for (auto c : cases) {
    rig::GaugeInfo g = panel.gaugeInfo(c.gauge);
    EXPECT_EQ(g.x, c.x);
    EXPECT_EQ(g.y, c.y);
    EXPECT_EQ(g.width, c.w);
    EXPECT_EQ(g.height, c.h);
  }
  EXPECT_EQ(panel.windowWidth(), 228) << "no size_mm: the gauges' bounding box";
  EXPECT_EQ(panel.windowHeight(), 96);
}

// modules_win32= is the Win32 rig's folder; this one keeps modules=,
// whichever comes first.
TEST(Config, LinuxRigTakesModulesOverTheWin32Folder) {
  for (const char* text : {"[Rig]\nmodules=so\nmodules_win32=gau\n", "[Rig]\nmodules_win32=gau\nmodules=so\n"})
    EXPECT_EQ(rig::parsePanelConfig(text, "test.cfg").moduleDir, "so") << text;
  EXPECT_EQ(rig::parsePanelConfig("[Rig]\nmodules_win32=gau\n", "test.cfg").moduleDir, "")
      << "a folder of .gau files is no folder for this rig";
}

TEST(Config, FileModuleFolderIsTakenFromWhereTheFileLies) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "sub");
  {
    std::ofstream(dir.path() / "sub" / "panel.cfg") << "[Window00]\n[Rig]\nmodules=../mods\n";
  }
  rig::PanelConfig c = rig::loadPanelConfig(dir.path() / "sub" / "panel.cfg");
  EXPECT_EQ(c.moduleDir, dir.path() / "sub" / "../mods");
  std::string e = errorOf([&] { rig::loadPanelConfig(dir.path() / "none.cfg"); });
  EXPECT_NE(e.find("none.cfg: cannot be read"), std::string::npos);
}
