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
      {"[Window00]\ngauge00=a b, 0, 0\n", "test.cfg:2: gauge00: expected module!gauge, found 'a b'"},
      {"[Window00]\ngauge00=!b, 0, 0\n", "test.cfg:2: gauge00: no module name before '!'"},
      {"[Window00]\ngauge00=a!, 0, 0\n", "test.cfg:2: gauge00: no gauge name after '!'"},
      {"[Window00]\ngauge00=/opt/m!b, 0, 0\n", "test.cfg:2: gauge00: module name '/opt/m' is an absolute path; name it from the panel's folder"},
      {"[Window00]\ngauge00=\\\\host\\m!b, 0, 0\n", "test.cfg:2: gauge00: module name '\\\\host\\m' is an absolute path; name it from the panel's folder"},
      {"[Window00]\ngauge00=C:Gauges\\m!b, 0, 0\n", "test.cfg:2: gauge00: module name 'C:Gauges\\m' names a drive; name it from the panel's folder"},
      {"[Window00]\nfile_1024_night= // none\n", "test.cfg:2: file_1024_night= names no bitmap"},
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
  // The whole message is compared, not a part of it: a change to the parser's wording or to its
  // line count has to be made in this table too.
  for (auto c : cases) EXPECT_EQ(errorOf([&] { rig::parsePanelConfig(c.text, "test.cfg"); }), c.error) << c.text;
}

// Covers CR LF line ends, comments, keys and sections that are no use to the rig, and gauge lines
// with some or all of the optional fields left out.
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
  // [Window Titles] begins with the same word but makes no window; only [Window00] and [Window01]
  // count.
  ASSERT_EQ(c.windows.size(), 2u);
  const rig::PanelWindow& w = c.windows[0];
  EXPECT_EQ(w.name, "Window00");
  EXPECT_EQ(w.number, 0);
  EXPECT_EQ(c.windows[1].number, 1);
  EXPECT_EQ(w.width, 640);
  EXPECT_EQ(w.height, 480);
  // Red sits in the low byte here, so 10,20,30 packs to 0x1E140A. Pixels from the bitmap decoder
  // are the other way round, with red in the high byte.
  EXPECT_EQ(w.background, 10u | (20u << 8) | (30u << 16));
  ASSERT_EQ(w.gauges.size(), 4u);
  const rig::GaugePlacement& hover = w.gauges[0];
  EXPECT_EQ(hover.module, "kestrel");
  EXPECT_EQ(hover.gauge, "hover");
  EXPECT_EQ(hover.x, 10);
  EXPECT_EQ(hover.y, 20);
  EXPECT_EQ(hover.width, 367);
  EXPECT_EQ(hover.height, 265);
  // Everything after the fourth comma belongs to the gauge and is kept as written. In gauge01 the
  // marks come straight after the position, so there they start a comment and the parameters stay
  // empty.
  EXPECT_EQ(hover.parameters, "KprUp 2 // TnUp 3") << "the gauge's text keeps its comment marks";
  EXPECT_EQ(hover.line, 11);
  EXPECT_EQ(w.gauges[1].parameters, "");
  // A size of 0 means that none was given; an explicit size has to be positive. Blank fields
  // between commas, as in gauge02, count as not given, and each side is separate: gauge03 has a
  // width of 150 and no height.
  EXPECT_EQ(w.gauges[1].width, 0);
  EXPECT_EQ(w.gauges[2].width, 0);
  EXPECT_EQ(w.gauges[3].width, 150);
  EXPECT_EQ(w.gauges[3].height, 0);
  // Parsing text leaves the folder as written, with the trailing comment removed. Only
  // loadPanelConfig, which knows where the file lies, joins it to a path.
  EXPECT_EQ(c.moduleDir, "mods");
}

TEST(Config, MissingSizesFollowTheGaugesOwnSize) {
  // The three lines give no size, a width alone and a height alone. The side left out follows the
  // gauge's own proportions: 32 wide becomes 24 high, and 96 high becomes 128 wide.
  rig::Panel panel(panelOf("gauge00=rigtest!needles, 10, 5\ngauge01=rigtest!icons, 0, 60, 32\ngauge02=rigtest!bars, 100, 0, , 96\n"), {});
  struct Case { int gauge, x, y, w, h; } cases[] = {{0, 10, 5, 64, 48}, {1, 0, 60, 32, 24}, {2, 100, 0, 128, 96}};
  for (auto c : cases) {
    rig::GaugeInfo g = panel.gaugeInfo(c.gauge);
    EXPECT_EQ(g.x, c.x);
    EXPECT_EQ(g.y, c.y);
    EXPECT_EQ(g.width, c.w);
    EXPECT_EQ(g.height, c.h);
  }
  // The right edges are 10 + 64 = 74, 0 + 32 = 32 and 100 + 128 = 228; the bottom edges are 53, 84
  // and 96. The window takes the largest of each.
  EXPECT_EQ(panel.windowWidth(), 228) << "no size_mm: the gauges' bounding box";
  EXPECT_EQ(panel.windowHeight(), 96);
}

// modules_win32= is the Win32 rig's folder; this one keeps modules=,
// whichever comes first.
TEST(Config, LinuxRigTakesModulesOverTheWin32Folder) {
  // Both orders are tried because a parser that let the later key overwrite the earlier would pass
  // with one of them. The Win32 check reads the same two texts and expects gau, so the result
  // depends on which rig is built.
  for (const char* text : {"[Rig]\nmodules=so\nmodules_win32=gau\n", "[Rig]\nmodules_win32=gau\nmodules=so\n"})
    EXPECT_EQ(rig::parsePanelConfig(text, "test.cfg").moduleDir, "so") << text;
  EXPECT_EQ(rig::parsePanelConfig("[Rig]\nmodules_win32=gau\n", "test.cfg").moduleDir, "")
      << "a folder of .gau files is no folder for this rig";
}

TEST(Config, FileModuleFolderIsTakenFromWhereTheFileLies) {
  TempDir dir;
  // Only sub is created. The mods folder named in the file does not exist, so loading must join
  // the path without asking for the folder.
  std::filesystem::create_directories(dir.path() / "sub");
  {
    // The stream is a temporary that ends with this statement, so the file is written out and
    // closed before it is loaded.
    std::ofstream(dir.path() / "sub" / "panel.cfg") << "[Window00]\n[Rig]\nmodules=../mods\n";
  }
  rig::PanelConfig c = rig::loadPanelConfig(dir.path() / "sub" / "panel.cfg");
  // The expected path keeps its \"..\" part: the two are joined, not folded into the shorter form.
  EXPECT_EQ(c.moduleDir, dir.path() / "sub" / "../mods");
  std::string e = errorOf([&] { rig::loadPanelConfig(dir.path() / "none.cfg"); });
  EXPECT_NE(e.find("none.cfg: cannot be read"), std::string::npos);
}

// An aircraft's own configuration: a byte-order mark, CR LF, sections and
// keys the rig has no use for, a virtual cockpit, names with blanks and
// folder parts. Unknown keys are one warning each, never an error.
TEST(Config, AircraftPanelReadsWithUnknownKeysPassedOver) {
  const std::string text =
      "\xEF\xBB\xBF[Window Titles]\r\nWindow00=Main Panel\r\n\r\n"
      "[VIEWS]\r\nVIEW_FORWARD_WINDOWS=MAIN_PANEL\r\n"
      "[Color]\r\nDay=255,255,255\r\n[Default View]\r\nX=0\r\n"
      "[WINDOW00]\r\n"
      "FILE=Panel.bmp\r\nfile_1024=panel_1024.bmp // the wide one\r\nfile_1024_night=panel_1024_night.bmp\r\n"
      "Size_MM=1024, 768\t \r\n \t\r\n"
      "windowsize_ratio=1.000\r\nwindow_size_ratio=1.0\r\nposition=7\r\nvisible=1\r\nident=MAIN_PANEL\r\n"
      "window_size=1.0,0.4\r\nwindow_pos=0,0.6\r\nzorder=2\r\nsizeable=0\r\nnomenu=1\r\nalpha=1\r\n"
      "child_3d=1\r\nrender_3d_window=1\r\ntype=SPECIAL\r\nno_luminous=1\r\nhidden=1\r\npixel_size=1,1\r\n"
      "Gauge00=KingAir!Throttle Quadrant,  10, 20, 100, 80\r\n"
      "gauge01=../../Shared Avionics/DLLs/FMGS!FMGS1, 200, 0\r\n"
      "wibble=3\r\n"
      "[Window01]\r\nident=10021\r\nGAUGE00=kestrel!hover, 0, 0\r\n"
      "[Vcockpit01]\r\nBackground_color=0,0,0\r\nsize_mm=512,512\r\npixel_size=256,256\r\ntexture=$VC01\r\n"
      "gauge00=Shared\\Gauges!Clock, 0, 0, 50, 50\r\nfrobnicate=1\r\n";
  rig::PanelConfig c = rig::parsePanelConfig(text, "panel.cfg");
  // The two windows and the virtual cockpit each make an entry, in file order. The titles, views,
  // colour and default view sections make none.
  ASSERT_EQ(c.windows.size(), 3u);
  const rig::PanelWindow& w = c.windows[0];
  // The name keeps the file's spelling, although findWindow below matches it without regard to
  // case.
  EXPECT_EQ(w.name, "WINDOW00");
  EXPECT_EQ(w.width, 1024);
  EXPECT_EQ(w.height, 768);
  // Each file key adds an entry in file order. The number in the key becomes size, with 0 for
  // plain file=, and the _night ending sets the night flag.
  ASSERT_EQ(w.backgroundFiles.size(), 3u);
  EXPECT_EQ(w.backgroundFiles[0].file, "Panel.bmp");
  EXPECT_EQ(w.backgroundFiles[0].size, 0);
  EXPECT_EQ(w.backgroundFiles[1].file, "panel_1024.bmp");
  EXPECT_EQ(w.backgroundFiles[1].size, 1024);
  EXPECT_TRUE(w.backgroundFiles[2].night);
  ASSERT_EQ(w.gauges.size(), 2u);
  EXPECT_EQ(w.gauges[0].module, "KingAir");
  EXPECT_EQ(w.gauges[0].gauge, "Throttle Quadrant");
  // Folder parts stay in the module name, blanks and leading \"..\" included. Only absolute paths
  // and drive names are refused.
  EXPECT_EQ(w.gauges[1].module, "../../Shared Avionics/DLLs/FMGS");
  EXPECT_EQ(w.gauges[1].gauge, "FMGS1");
  EXPECT_FALSE(w.virtualCockpit);
  const rig::PanelWindow& vc = c.windows[2];
  EXPECT_TRUE(vc.virtualCockpit);
  EXPECT_EQ(vc.number, 1);
  EXPECT_EQ(vc.width, 512);  // size_mm wins over pixel_size
  // Black packs to 0, so the colour value alone cannot tell a given 0,0,0 from no colour; the flag
  // does.
  EXPECT_TRUE(vc.hasBackgroundColor);
  EXPECT_EQ(rig::windowFileName(vc), "vc01");
  // The cockpit answers to a short name and to its section name. The result points into c.windows,
  // so it is good only while c lives and its list is unchanged.
  EXPECT_EQ(rig::findWindow(c, "VC01"), &vc);
  EXPECT_EQ(rig::findWindow(c, "vcockpit01"), &vc);
  // A bare number picks the ordinary window, though Vcockpit01 also has number 1.
  EXPECT_EQ(rig::findWindow(c, "1"), &c.windows[1]);
  EXPECT_EQ(rig::findWindow(c, "window00"), &w);
  // A name that matches nothing gives a null pointer, not an error, so callers must test the
  // result.
  EXPECT_EQ(rig::findWindow(c, "Window07"), nullptr);
  // Known keys that the rig does not use, such as zorder or nomenu, pass in silence; only wibble
  // and frobnicate warn. In [Rig] an unknown key is an error instead.
  ASSERT_EQ(c.warnings.size(), 2u);
  EXPECT_EQ(c.warnings[0], "panel.cfg:35: unknown key 'wibble' in [WINDOW00], passed over");
  EXPECT_EQ(c.warnings[1], "panel.cfg:45: unknown key 'frobnicate' in [Vcockpit01], passed over");
}
