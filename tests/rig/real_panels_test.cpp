// Panels as aircraft ship them: modules beside the panel and in sibling
// folders, third-party gauges that are not here, background bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <tuple>

#include "rig/module.h"
#include "support.h"

using namespace rigtest;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as given, so the CR LF line ends and the byte order mark in the
// panel texts reach the loader unchanged. The stream is a temporary that closes at the end of its
// statement, so the file is complete on disk when the caller goes on to load it.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A 24-bit BMP file, or 8-bit through a palette of the colours used.
void writeBmp(const fs::path& file, int w, int h, std::uint32_t (*colour)(int x, int y), bool eightBit) {
  // Filled in the order in which colours first turn up, scanning from the top row. It stays empty
  // for 24 bits, which the header sums below rely on. An index is one byte, so for 8 bits the
  // colour function may return at most 256 different values.
  std::vector<std::uint32_t> palette;
  const int bpp = eightBit ? 1 : 3;
  // BMP rows are padded to a multiple of four bytes: 5 pixels of 3 bytes make 15, rounded up to
  // 16. The padding bytes keep the zero that the rows are filled with.
  const int stride = (w * bpp + 3) & ~3;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = colour(x, y);
      // Rows are stored bottom up, as a positive height in the header declares. With 60 rows of
      // 240 bytes, y 0 goes to row 59, at byte 14160; without the flip the picture would be read
      // upside down.
      std::uint8_t* p = &rows[static_cast<std::size_t>(h - 1 - y) * stride + x * bpp];
      if (eightBit) {
        auto it = std::find(palette.begin(), palette.end(), c);
        // The iterator must be taken anew from insert: growing the vector may move its storage,
        // and the index below is measured from the new begin().
        if (it == palette.end()) it = palette.insert(palette.end(), c);
        *p = static_cast<std::uint8_t>(it - palette.begin());
      } else {
        // The colour is 0xRRGGBB and the file wants blue, green, red: 0xFF0000 is stored as 0, 0,
        // 255.
        p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
      }
    }
  // A file header of 14 bytes and an info header of 40. Fields not set below stay 0, among them
  // the compression at offset 30, where 0 means uncompressed.
  std::vector<std::uint8_t> out(54, 0);
  // Copied bytewise because offsets such as 10 and 14 are not aligned for a 32-bit store. The
  // value goes out in the host's byte order, which must be little-endian to suit the format.
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&out[at], &v, 4); };
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&out[at], &v, 2); };
  out[0] = 'B', out[1] = 'M';
  // Where the pixels begin, after the palette of four bytes a colour: 54 for 24 bits, 54 + 8 = 62
  // for an 8-bit picture of two colours.
  put32(10, static_cast<std::uint32_t>(54 + 4 * palette.size()));
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  put16(26, 1);
  put16(28, static_cast<std::uint16_t>(bpp * 8));
  // The count has to be given for 8 bits, since 0 there stands for a full palette of 256 and would
  // not agree with the pixel offset above.
  put32(46, static_cast<std::uint32_t>(palette.size()));
  // Each palette entry is blue, green, red and a zero byte, the same order as a 24-bit pixel.
  for (std::uint32_t c : palette)
    for (int s : {0, 8, 16, 24}) out.push_back(static_cast<std::uint8_t>(s == 24 ? 0 : (c >> s) & 0xFF));
  out.insert(out.end(), rows.begin(), rows.end());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// Left half red, right half black (the 3D view's part).
std::uint32_t halves(int x, int) { return x < 40 ? 0xFF0000u : 0u; }
std::uint32_t blue(int, int) { return 0x0000FFu; }

}  // namespace

// Needs rigtest, rigold and plumbob built in GAUGE_MODULE_DIR. The first two are copied under
// names of another case, so that an exact match of the file name cannot find them in the
// aircraft's folders.
TEST(RealPanels, ModulesFoundBesideThePanelThenInTheModulesFolderInAnyCase) {
  TempDir dir;
  const fs::path aircraft = dir.path() / "Aircraft" / "Hopper" / "panel";
  fs::create_directories(aircraft);
  fs::create_directories(dir.path() / "Aircraft" / "Shared Avionics" / "DLLs");
  fs::copy_file(fs::path(GAUGE_MODULE_DIR) / "rigtest.so", dir.path() / "Aircraft" / "Shared Avionics" / "DLLs" / "RigTest.SO");
  fs::copy_file(fs::path(GAUGE_MODULE_DIR) / "rigold.so", aircraft / "RIGOLD.so");
  // `why` is a part of the expected error text and is compared only when `found` is false.
  struct Case { const char* module; bool found; const char* why; };
  const Case cases[] = {
      {"rigold", true, ""},                                           // beside the panel, other case
      {"plumbob", true, ""},                                          // the modules folder
      {"../../Shared Avionics/DLLs/rigtest", true, ""},               // folder parts, file in other case
      {"..\\..\\shared avionics\\dlls\\RIGTEST", true, ""},           // backslashes, folders in other case
      {"Shared Avionics/rigtest", false, "no such module file"},      // folder parts: the panel's folder only
      {"nosuch", false, "nosuch.so: no such module file (nor "},
      {"/usr/lib/x", false, "is an absolute path"},
      {"C:\\Gauges\\x", false, "names a drive"},
  };
  for (const Case& c : cases) {
    rig::ModuleLookup m = rig::findModule(aircraft, GAUGE_MODULE_DIR, c.module);
    EXPECT_EQ(!m.file.empty(), c.found) << c.module << ": " << m.error;
    if (!c.found) {
      EXPECT_NE(m.error.find(c.why), std::string::npos) << c.module << ": " << m.error;
    }
  }
  // A rigold.so lies in the modules folder as well, the one copied from above. Getting the panel's
  // own file back shows that the panel's folder is searched first, even when only the modules
  // folder has the name in its exact case.
  EXPECT_EQ(rig::findModule(aircraft, GAUGE_MODULE_DIR, "rigold").file, aircraft / "RIGOLD.so");
}

TEST(RealPanels, MissingThirdPartyGaugeIsPassedOverOnlyWhenAsked) {
  TempDir dir;
  write(dir.path() / "panel.cfg",
        "\xEF\xBB\xBF[Window00]\r\nsize_mm=300,200\r\n"
        "gauge00=Vendor!Fuel Flow, 0, 0, 40, 40\r\ngauge01=rigtest!needles, 50, 0\r\n"
        "gauge02=rigtest!No Such Gauge, 100, 0\r\n");
  rig::PanelConfig c = rig::loadPanelConfig(dir.path() / "panel.cfg");
  rig::PanelOptions o;
  o.moduleDir = GAUGE_MODULE_DIR;
  // Without skipMissing the constructor fails as a whole instead of leaving the gauge out.
  EXPECT_NE(errorOf([&] { rig::Panel p(c, o); }).find("Vendor.so: no such module file"), std::string::npos);
  o.skipMissing = true;
  rig::Panel p(c, o);
  // Only loaded gauges are counted, one of the three lines. The two warnings follow the order of
  // the lines: first a module that is not there, then a module that loads but has no gauge of that
  // name.
  EXPECT_EQ(p.gaugeCount(), 1);
  ASSERT_EQ(p.warnings().size(), 2u);
  EXPECT_NE(p.warnings()[0].find("(gauge on line 3), passed over"), std::string::npos) << p.warnings()[0];
  EXPECT_NE(p.warnings()[1].find("no gauge named 'No Such Gauge'"), std::string::npos) << p.warnings()[1];
}

TEST(RealPanels, BackgroundIsDrawnUnderTheGaugesBlackShowingTheColour) {
  if (!rig::kDraws) GTEST_SKIP() << "this rig does not draw";
  for (bool eightBit : {true, false}) {
    TempDir dir;
    // The file's name differs in case from the file= key, so the empty warnings checked below also
    // show that the bitmap is found in any case.
    writeBmp(dir.path() / "Panel.BMP", 80, 60, halves, eightBit);
    writeBmp(dir.path() / "panel_night.bmp", 80, 60, blue, eightBit);
    const std::string gaugeLine = "gauge00=rigtest!needles, 50, 10\r\n";
    write(dir.path() / "panel.cfg", "[Window00]\r\nfile=panel.bmp\r\nfile_night=panel_night.bmp\r\n"
                                    "background_color=0,255,0\r\n" + gaugeLine);
    // The reference: the same window size, colour and gauge but no bitmap, so whatever differs
    // from pure green in its picture was drawn by the gauge.
    write(dir.path() / "plain.cfg", "[Window00]\r\nsize_mm=80,60\r\nbackground_color=0,255,0\r\n" + gaugeLine);
    rig::PanelOptions o;
    o.moduleDir = GAUGE_MODULE_DIR;
    rig::Panel with(rig::loadPanelConfig(dir.path() / "panel.cfg"), o);
    rig::Panel without(rig::loadPanelConfig(dir.path() / "plain.cfg"), o);
    EXPECT_TRUE(with.warnings().empty());
    with.frame();
    without.frame();
    ASSERT_EQ(with.windowWidth(), 80);  // sized by its bitmap
    rig::Image a = with.render(), b = without.render();
    ASSERT_EQ(a.width, b.width);
    const rig::GaugeInfo g = with.gaugeInfo(0);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const bool inGauge = x >= g.x && x < g.x + g.width && y >= g.y && y < g.y + g.height;
        if (inGauge) {
          // Where the gauge draws, it is on top; elsewhere in its box the background.
          Rgba p = pixel(a, x, y), q = pixel(b, x, y);
          // Pure green in the reference means that the gauge left the pixel alone, and there the
          // bitmap may show through, so nothing is compared.
          if (q != Rgba{0, 255, 0, 255}) {
            ASSERT_EQ(p, q) << eightBit << " " << x << "," << y;
          }
          continue;
        }
        // The bitmap's left half is red. Its right half is black, which is not drawn and lets the
        // window's green background colour through.
        Rgba want = x < 40 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
        ASSERT_EQ(pixel(a, x, y), want) << eightBit << " " << x << "," << y;
      }
    with.setNight(true);
    with.frame();
    // This pixel is outside the gauge and red by day. At night it is the blue of the second bitmap
    // at full strength, not dimmed.
    EXPECT_EQ(pixel(with.render(), 5, 5), (Rgba{0, 0, 255, 255}));
  }
}

TEST(RealPanels, MissingBackgroundIsOneWarningAndTheGaugesAreDrawn) {
  TempDir dir;
  write(dir.path() / "panel.cfg", "[Window00]\nfile=gone.bmp\ngauge00=rigtest!needles, 0, 0\n");
  rig::PanelOptions o;
  o.moduleDir = GAUGE_MODULE_DIR;
  rig::Panel p(rig::loadPanelConfig(dir.path() / "panel.cfg"), o);
  ASSERT_EQ(p.warnings().size(), 1u);
  EXPECT_NE(p.warnings()[0].find("panel.cfg:2: background bitmap gone.bmp not found beside the panel"), std::string::npos) << p.warnings()[0];
  EXPECT_EQ(p.gaugeCount(), 1);
}

#if defined(RIG_EXECUTABLE)
// The whole of it from the command line: a BOM and CR LF, two windows and a
// virtual cockpit, a third-party gauge that is not here.
TEST(RealPanels, CheckListsEveryLineAndRenderAllWritesEachWindow) {
  TempDir dir;
  write(dir.path() / "panel.cfg",
        "\xEF\xBB\xBF// an aircraft's panel\r\n[Window Titles]\r\nwindow00=Main\r\n"
        "[Window00]\r\nsize_mm=600,300\r\nfile_1024_night=dark.bmp\r\nident=MAIN_PANEL\r\n"
        "gauge00=kestrel!hover, 0, 0, 367, 265, KprUp 1.5 defAlt 150\r\ngauge01=plumbob!plumbob, 300, 10\r\n"
        "gauge02=Vendor!Fuel Flow, 380, 100\r\n"
        "[Window01]\r\ngauge00=quadrant!quadrant2, 0, 0\r\n"
        "[VCockpit01]\r\npixel_size=320,320\r\ngauge00=tamber!tamber, 0, 0, 300\r\n");
  // Runs the program inside the temporary folder, so the arguments can name files relative to it.
  // Returns the exit code, taken out of the wait status that system() gives, with standard output
  // and errors together as one text.
  auto run = [&](const std::string& args) {
    const fs::path out = dir.path() / "out.txt";
    std::string cmd = "cd '" + dir.path().string() + "' && '" RIG_EXECUTABLE "' " + args + " --modules '" +
                      GAUGE_MODULE_DIR + "' > '" + out.string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::pair{WEXITSTATUS(status), text};
  };
  auto [status, text] = run("check panel.cfg");
  // One gauge line that does not load is enough for exit code 1, yet the listing still goes on
  // through the remaining windows.
  EXPECT_EQ(status, 1) << text;
  for (const char* want : {"[Window00] (window00) 600 x 300, 3 gauge line(s)", "kestrel!hover", "KprUp       x 1.5",
                           "defAlt      150 ft", "plumbob!plumbob", "overlaps the gauge on line 9", "overlaps the gauge on line 8",
                           "Vendor!Fuel Flow               does not load:", "Vendor.so: no such module file",
                           "[Window01] (window01)", "[VCockpit01] (vc01) 320 x 320", "tamber!tamber",
                           "some gauge lines do not load"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // A plain return and not a skip, so that the check half above still counts as passed in a rig
  // that does not draw.
  if (!rig::kDraws) return;
  std::tie(status, text) = run("render panel.cfg --window all --out pictures");
  EXPECT_EQ(status, 1) << text;  // without --skip-missing the missing gauge is an error
  // With the option the missing gauge is still reported, but the exit code is 0. For all windows,
  // --out names a folder that receives one picture per window.
  std::tie(status, text) = run("render panel.cfg --window all --out pictures --skip-missing");
  EXPECT_EQ(status, 0) << text;
  EXPECT_NE(text.find("Vendor.so: no such module file"), std::string::npos) << text;
  for (const char* png : {"window00.png", "window01.png", "vc01.png"})
    EXPECT_TRUE(fs::exists(dir.path() / "pictures" / png)) << png;
  // The window is called vc01 in the listing, so its name is matched in any case. It has no
  // missing gauge of its own and therefore renders without --skip-missing.
  std::tie(status, text) = run("render panel.cfg --window VC01 --out vc.png");
  EXPECT_EQ(status, 0) << text;
}

// What check tells a panel designer: the background files each window names
// (which the width picks, the format, the fault) with the size they give,
// the gauges that share one module's state, and the warnings at their lines.
TEST(RealPanels, CheckListsBackgroundsAndSharedUnits) {
  // Each text in `want` has to occur somewhere in the output, in no particular order, and no text
  // in `absent` may. `absent` has a default so that a case can leave it out.
  struct Case {
    const char* name;
    std::string panel;
    std::vector<std::string> want;
    std::vector<std::string> absent = {};
  };
  // Two lines of the same gauge, 300 pixels apart so that they do not overlap. The gains differ,
  // 1.0 and 1.2, to show which line's text is applied.
  const std::string hover = "gauge00=kestrel!hover, 0, 0, , , KprUp 1.0\ngauge01=kestrel!hover, 0, 300, , , KprUp=1.2\n";
  const Case cases[] = {
      {"BackgroundSizesTheWindow", "[Window00]\nfile=bg.bmp\nfile_1024=wide.bmp\nfile_night=rle.bmp\ngauge00=plumbob!plumbob, 0, 0\n",
       {"[Window00] (window00), 1 gauge line(s)\n",
        "  background, line 2: file=bg.bmp: BMP, 24 bits a pixel, uncompressed, 640 x 480; picked by day\n",
        "  background, line 3: file_1024=wide.bmp: BMP, 8 bits a pixel, uncompressed, 1024 x 768; not picked for this "
        "window's width\n",
        "  background, line 4: file_night=rle.bmp: BMP, 8 bits a pixel, RLE8, 640 x 480; picked at night; bitmap "
        "compression 1 is not supported (only uncompressed): the window is drawn without it\n",
        "  window size 640 x 480, from file=bg.bmp\n"},
       {"shared:"}},
      {"MissingBackgroundLeavesTheGaugesExtent", "[Window00]\nfile=gone.bmp\ngauge00=plumbob!plumbob, 0, 0\n",
       {"  background, line 2: file=gone.bmp; picked by day; not found beside the panel: the window is drawn without it\n",
        "  window size ", ", from the gauges' extent\n"}},
      {"SizeMmOverTheBackground", "[Window00]\nsize_mm=800,600\nfile=bg.bmp\ngauge00=plumbob!plumbob, 0, 0\n",
       {"picked by day\n", "  window size 800 x 600, from size_mm\n"}},
      {"TwoHoverLinesOneUnit", "[Window00]\n" + hover,
       {"\nshared: line 2 [Window00], line 3 [Window00] load one module, kestrel: its gauges share its state\n",
        "the gains of the line set up last apply",
        "  [Window00] drawn alone (as the rig draws a window): the gains of line 3 apply (\"KprUp=1.2\")\n"},
       {"virtual cockpit both open", "background, line"}},
      {"PanelAndVirtualCockpit",
       "[Window00]\ngauge00=kestrel!hover, 0, 0, , , KprUp 1.5\n[VCockpit01]\npixel_size=512,512\n"
       "gauge00=kestrel!hover, 0, 0\n",
       {"shared: line 2 [Window00], line 5 [VCockpit01] load one module, kestrel",
        "[Window00] drawn alone (as the rig draws a window): the gains of line 2 apply (\"KprUp 1.5\")\n",
        "[VCockpit01] drawn alone (as the rig draws a window): the gains of line 5 apply (no text: the base gains)\n",
        "with the 2D panel and the virtual cockpit both open in the simulator, the window whose gauges are set up last "
        "gives the gains"}},
      {"TextWarningsTellTheirLine",
       "[Window00]\ngauge00=plumbob!plumbob, 400, 0\ngauge01=kestrel!hover, 0, 0, , , KprUp 1,2 KprRight 1e400 defAlt 2000\n"
       "wibble=1\n",
       {"panel.cfg:3: warning: KprUp 1,2 reads as 1: the unit's number ends at ','\n",
        "panel.cfg:3: warning: KprRight 1e400 is past the largest number the unit holds: it reads as infinity\n",
        "panel.cfg:3: warning: defAlt 2000 is outside 10 to 999 ft", "panel.cfg:4: warning: unknown key 'wibble'"}},
      {"OneHoverLineSharesNothing", "[Window00]\ngauge00=kestrel!hover, 0, 0\ngauge01=plumbob!plumbob, 400, 0\n", {},
       {"shared:"}},
  };
  for (const Case& c : cases) {
    // A new folder for each case, holding the same three bitmaps whether or not its panel names
    // them, so a bitmap is listed only because a key asks for it.
    TempDir dir;
    const auto red = [](int, int) -> std::uint32_t { return 0xFF0000; };
    writeBmp(dir.path() / "bg.bmp", 640, 480, red, false);
    writeBmp(dir.path() / "wide.bmp", 1024, 768, red, true);
    writeBmp(dir.path() / "rle.bmp", 640, 480, red, true);
    {
      // Opened for reading and writing because writing alone would empty the file. Only the low
      // byte of the compression field changes; the pixels remain uncompressed, so the header alone
      // must lead to the refusal. The block closes the stream before the program reads the file.
      std::fstream rle(dir.path() / "rle.bmp", std::ios::in | std::ios::out | std::ios::binary);
      rle.seekp(30);
      rle.put(1);  // BI_RLE8
    }
    write(dir.path() / "panel.cfg", c.panel);
    const fs::path out = dir.path() / "out.txt";
    const std::string cmd = "cd '" + dir.path().string() + "' && '" RIG_EXECUTABLE "' check panel.cfg --modules '" +
                            GAUGE_MODULE_DIR + "' > '" + out.string() + "' 2>&1";
    // Exit code 0 in all these cases: missing or unsupported backgrounds and doubtful gauge texts
    // are warnings, while a gauge that does not load gives 1 in the test above.
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << c.name;
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& w : c.want) EXPECT_NE(text.find(w), std::string::npos) << c.name << ": " << w << "\n" << text;
    for (const std::string& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << c.name << ": " << a << "\n" << text;
  }
}
#endif
