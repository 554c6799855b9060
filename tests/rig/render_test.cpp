// Pixels where a position is fixed: a needle's angle, a slider's top-left
// corner, a bar's fill height; transparency, hiding, night, scaling, text.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <random>

#include "rig/draw/fonts.h"
#include "rig/draw/png.h"
#include "support.h"

using namespace rigtest;

namespace {
const Rgba kGrey{128, 128, 128, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};
const Rgba kGreen{0, 200, 0, 255}, kBlue{0, 0, 200, 255}, kNearBlack{1, 1, 1, 255};

rig::Image drawn(const std::string& gauge, std::initializer_list<std::pair<int, double>> vars) {
  rig::Panel panel(single(gauge), {});
  for (auto [id, v] : vars) panel.setVariable(id, v);
  panel.frame();
  return panel.renderGauge(0);
}
}  // namespace

TEST(Render, NeedlePointsWhereItsAngleSays) {
  // Pivot (32, 24); each needle reaches 19 pixels from it.
  rig::Image img = drawn("needles", {{100, 90}, {101, 100}, {102, 0}});
  EXPECT_EQ(pixel(img, 32, 24 + 12), kWhite) << "90 degrees: straight down";
  EXPECT_EQ(pixel(img, 32, 24 - 12), kWhite) << "table value 100: 270 degrees, up";
  EXPECT_EQ(pixel(img, 32 + 12, 24), kGrey);
  img = drawn("needles", {{100, 0}, {101, 0}, {102, 0}});
  EXPECT_EQ(pixel(img, 32 + 12, 24), kWhite) << "0 degrees: as drawn, to the right";
  EXPECT_EQ(pixel(img, 32, 24 - 12), kGrey);
}

TEST(Render, SliderMarkerTopLeftCornerLandsOnItsPosition) {
  // x 3 at 2 px/unit, y -2 at -3 px/unit from (20, 20): top-left (26, 26);
  // the marker's corners are pure black, so transparent.
  rig::Image img = drawn("sliders", {{110, 3}, {111, -2}});
  EXPECT_EQ(pixel(img, 26, 26), kGrey);
  EXPECT_EQ(pixel(img, 27, 26), kWhite);
  EXPECT_EQ(pixel(img, 26, 27), kWhite);
  EXPECT_EQ(pixel(img, 25, 27), kGrey);
  EXPECT_EQ(pixel(img, 27, 25), kGrey);
  EXPECT_EQ(pixel(img, 30, 28), kWhite);
  EXPECT_EQ(pixel(img, 31, 28), kGrey);
}

TEST(Render, BarFillsItsWindowFromTheBottomByItsShare) {
  struct Case { double value; int filledRows; } cases[] = {{0, 0}, {50, 5}, {100, 10}, {30, 3}};
  for (auto c : cases) {
    rig::Image img = drawn("bars", {{140, c.value}});
    for (int y = 10; y < 20; ++y) {
      bool green = y >= 20 - c.filledRows;
      EXPECT_EQ(pixel(img, 12, y), green ? kGreen : kNearBlack) << c.value << " row " << y;
      EXPECT_EQ(pixel(img, 10, y), kGrey) << "pure black of the window shows nothing";
    }
  }
}

TEST(Render, IconShowsItsImageAndHidesAloneAtMinusOne) {
  EXPECT_EQ(pixel(drawn("icons", {{120, 2}}), 12, 12), kBlue);
  rig::Image img = drawn("icons", {{120, -1}});
  EXPECT_EQ(pixel(img, 12, 12), kGrey);
  EXPECT_EQ(pixel(img, 32, 12), kWhite) << "the nested element";
}

TEST(Render, TransparencyHidingFailuresAndNight) {
  rig::Panel panel(single("flags"), {});
  panel.frame();
  rig::Image img = panel.renderGauge(0);
  EXPECT_EQ(pixel(img, 5, 5), kGrey) << "flag 0x1: pure black not drawn";
  EXPECT_EQ(pixel(img, 15, 5), kBlack) << "without it, drawn";
  EXPECT_EQ(pixel(img, 41, 6), kWhite);
  EXPECT_EQ(pixel(img, 6, 21), kWhite);

  panel.setVariable(151, 2);
  panel.setFailure(21, true);
  panel.frame();
  img = panel.renderGauge(0);
  EXPECT_EQ(pixel(img, 41, 6), kGrey) << "hidden with nested";
  EXPECT_EQ(pixel(img, 51, 6), kGrey) << "nested under it";
  EXPECT_EQ(pixel(img, 6, 21), kGrey) << "failure 21, action 3";
  EXPECT_EQ(pixel(img, 16, 21), kWhite) << "action 0";

  panel.setNight(true);
  img = panel.renderGauge(0);
  EXPECT_EQ(pixel(img, 26, 6), kWhite) << "self-lit";
  EXPECT_EQ(pixel(img, 32, 6), (Rgba{77, 77, 77, 255})) << "dimmed";
  EXPECT_EQ(pixel(img, 60, 40), (Rgba{38, 38, 38, 255})) << "dimmed background";
}

TEST(Render, GaugesAreScaledIntoTheirBoxesOverTheWindowBackground) {
  rig::PanelConfig c = panelOf("size_mm=200,100\nbackground_color=10,20,30\ngauge00=rigtest!icons, 50, 0, 128, 96\n");
  rig::Panel panel(c, {});
  panel.setVariable(120, 2);
  panel.frame();
  rig::Image img = panel.render();
  ASSERT_EQ(img.width, 200);
  ASSERT_EQ(img.height, 100);
  EXPECT_EQ(pixel(img, 10, 10), (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(pixel(img, 50 + 2 * 12, 2 * 12), kBlue);
  EXPECT_EQ(pixel(img, 50 + 2 * 32 + 1, 2 * 12 + 1), kWhite);
  EXPECT_EQ(pixel(img, 50 + 2 * 40, 2 * 40), kGrey);
  EXPECT_EQ(pixel(img, 190, 98), (Rgba{10, 20, 30, 255}));
}

TEST(Render, SliderHalvesRoundAwayFromTheScalesZero) {
  // Slider A sits at (20, 20) for value 0, x 2 px/unit, y -3 px/unit.
  struct Case {
    double x, y;
    int left, top;
  } cases[] = {
      {0.25, 0, 21, 20},  {-0.25, 0, 19, 20},  // +-0.5 px
      {0.75, 0, 22, 20},  {-0.75, 0, 18, 20},  // +-1.5 px
      {1.25, 0, 23, 20},  {-1.25, 0, 17, 20},  // +-2.5 px
      {0, 0.5, 20, 18},   {0, -0.5, 20, 22},   // -+1.5 px down
  };
  for (const Case& c : cases) {
    rig::Image img = drawn("sliders", {{110, c.x}, {111, c.y}});
    int left = 99, top = 99;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < 38; ++x)  // slider B lies further right
        if (pixel(img, x, y) == kWhite) left = std::min(left, x), top = std::min(top, y);
    EXPECT_EQ(left, c.left) << "x " << c.x;
    EXPECT_EQ(top, c.top) << "y " << c.y;
  }
}

TEST(Render, StringIsCentredInItsBoxAtOneSizeWhateverItShows) {
  // Box (2, 2, 60, 20), room for 5 characters: the widest text of 5 fits,
  // and a short text is drawn at the same size.
  struct Ink {
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
  };
  auto inkOf = [](double a, double b, double& size) {
    rig::Panel panel(single("strings"), {});
    panel.setVariable(130, a);
    panel.setVariable(131, b);
    panel.frame();
    rig::Image img = panel.renderGauge(0);
    EXPECT_EQ(pixel(img, 3, 3), (Rgba{32, 48, 64, 255})) << "background colour fills the box";
    size = panel.textSize(0, 2);
    Ink ink;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < img.width; ++x)
        if (pixel(img, x, y).r > 200) {
          ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
          ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
  };
  double shortSize = 0, longSize = 0;
  const Ink shortText = inkOf(40, 2, shortSize), longText = inkOf(99999, 0, longSize);
  for (const Ink& ink : {shortText, longText}) {
    ASSERT_GE(ink.maxX, 0);
    EXPECT_GE(ink.minX, 3);
    EXPECT_LE(ink.maxX, 60);
    EXPECT_GE(ink.minY, 2);
    EXPECT_LE(ink.maxY, 21);
    EXPECT_LE(std::abs((ink.minX - 2) - (61 - ink.maxX)), 3) << "centred across";
    EXPECT_LE(std::abs((ink.minY - 2) - (21 - ink.maxY)), 4) << "centred down";
  }
  EXPECT_GT(shortSize, 5);
  EXPECT_EQ(shortSize, longSize);
  EXPECT_EQ(shortText.maxY - shortText.minY, longText.maxY - longText.minY) << "digits of one height";
  EXPECT_GT(longText.maxX - longText.minX, 2 * (shortText.maxX - shortText.minX)) << "five digits, not two";
}

TEST(Render, WindowIsThePlainDrawingFrameAfterFrame) {
  // What the window keeps between frames (its still images, laid-out
  // strings, what was drawn on) and the narrowed sampling of turned needles
  // must leave every pixel as drawing it all afresh does, while icons swap
  // and hide, sliders and needles move, failures and night come and go.
  struct Case {
    const char* name;
    const char* gauges;
  } cases[] = {
      {"side by side",
       "background_color=40,90,150\n"
       "gauge00=rigtest!needles, 0, 0\ngauge01=rigtest!sliders, 64, 0\ngauge02=rigtest!icons, 128, 0\n"
       "gauge03=rigtest!strings, 192, 0\ngauge04=rigtest!bars, 0, 48\ngauge05=rigtest!flags, 64, 48\n"
       "gauge06=rigold!old, 128, 48\ngauge07=rigtest!holes, 200, 60\n"},
      {"overlapping and scaled",
       "background_color=40,90,150\n"
       "gauge00=rigtest!icons, 0, 0\ngauge01=rigtest!needles, 40, 20\ngauge02=rigtest!flags, 120, 0, 96, 72\n"
       "gauge03=rigtest!bars, 0, 70\ngauge04=rigold!old, 200, 80\ngauge05=rigtest!holes, 250, 10\n"},
      // Every gauge scaled (up, down, by odd and by unequal factors), at the
      // window's edges, touching and overlapping: each keeps its still
      // parts at its placed size, and where one changes, those whose
      // filters reach there paint again in turn.
      {"all scaled, touching and overlapping",
       "size_mm=420,260\nbackground_color=40,90,150\n"
       "gauge00=rigtest!needles, 0, 0, 128, 96\ngauge01=rigtest!sliders, 128, 0, 256, 192\n"
       "gauge02=rigtest!icons, 100, 80, 67, 50\ngauge03=rigtest!strings, 0, 192, 96, 68\n"
       "gauge04=rigtest!bars, 96, 192, 32, 24\ngauge05=rigtest!flags, 128, 192, 96, 30\n"
       "gauge06=rigold!old, 224, 192, 196, 68\ngauge07=rigtest!holes, 384, 0, 36, 36\n"},
      // A gauge at its own size as near a scaled one as their pixels can
      // come without meeting, and ones touching.
      {"scaled beside own size",
       "size_mm=340,110\nbackground_color=40,90,150\n"
       "gauge00=rigtest!needles, 0, 0\ngauge01=rigtest!sliders, 68, 0, 128, 96\n"
       "gauge02=rigtest!holes, 200, 2, 20, 20\ngauge03=rigtest!bars, 226, 0\ngauge04=rigtest!icons, 0, 52, 63, 47\n"},
      {"scaled touching own size",
       "size_mm=340,110\nbackground_color=40,90,150\n"
       "gauge00=rigtest!icons, 0, 0\ngauge01=rigtest!holes, 64, 4, 20, 20\ngauge02=rigtest!holes, 10, 48, 20, 20\n"
       "gauge03=rigtest!sliders, 84, 0, 128, 96\n"},
  };
  for (const Case& c : cases) {
    rig::Panel panel(panelOf(c.gauges), {});
    for (int k = 0; k < 48; ++k) {
      panel.setVariable(100, k * 7.3);
      panel.setVariable(101, (k * 13) % 100);
      panel.setVariable(102, k % 10);
      panel.setVariable(110, k % 5 - 2);
      panel.setVariable(111, (k / 2) % 3);
      panel.setVariable(120, (k / 3) % 4 - 1);
      panel.setVariable(125, (k / 2) % 4 - 1);
      panel.setVariable(130, k * 3);
      panel.setVariable(131, k % 4);
      panel.setVariable(140, (k * 11) % 100);
      panel.setVariable(141, (k * 17) % 100);
      panel.setVariable(151, (k / 5) % 3);
      panel.setVariable(200, k * 9.1);
      panel.setFailure(21, k % 10 >= 6);
      panel.setNight(k % 16 >= 11);
      panel.frame();
      rig::Image drawn = panel.render();
      ASSERT_EQ(firstDifference(drawn, panel.renderPlain()), "") << c.name << ", frame " << k;
    }
  }
}

TEST(Render, ArialResolvesToAMetricCompatibleFace) {
  EXPECT_EQ(rig::fontFamilyFor("Arial", 400), "Liberation Sans");
  EXPECT_EQ(rig::fontStyleFor("Arial", 700), "Bold");
  EXPECT_EQ(rig::fontStyleFor("Arial", 400), "Regular");
}

TEST(Render, Form610IsDrawnThroughItsGenerateAndDrawRoutines) {
  rig::Panel panel(panelOf("gauge00=rigold!old, 0, 0\n"), {});
  panel.setVariable(200, 90);
  panel.frame();
  panel.clearKeyEvents();
  rig::Image img = panel.renderGauge(0);
  ASSERT_EQ(panel.keyEvents().size(), 2u);
  EXPECT_EQ(panel.keyEvents()[0].id, 4005u);
  EXPECT_EQ(panel.keyEvents()[1].id, 4006u);
  EXPECT_EQ(pixel(img, 32, 36), kWhite);
}

TEST(Render, PngIsWrittenWholeOrNotAtAll) {
  TempDir dir;
  rig::Panel panel(single("icons"), {});
  panel.frame();
  rig::writePng(panel.render(), dir.path() / "a.png");
  EXPECT_GT(std::filesystem::file_size(dir.path() / "a.png"), 50u);
  EXPECT_THROW(rig::writePng(panel.render(), dir.path() / "missing" / "b.png"), rig::Error);
  EXPECT_THROW(rig::writePng(rig::Image{}, dir.path() / "c.png"), rig::Error);
  std::size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

namespace {

// The pixels libpng reads back from a file, as 8-bit RGBA.
rig::Image readWithLibpng(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  rig::Image out;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba = std::move(rgba);
  return out;
}

// The pixels ImageMagick reads back, through its `stream` tool (8-bit RGBA
// on its output); empty when it cannot.
std::vector<std::uint8_t> readWithImageMagick(const std::filesystem::path& file) {
  const std::string command = "stream -map rgba -storage-type char '" + file.string() + "' - 2>/dev/null";
  std::vector<std::uint8_t> bytes;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return bytes;
  std::uint8_t chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  if (pclose(p) != 0) bytes.clear();
  return bytes;
}

}  // namespace

// Both packings are lossless: a drawn panel, and noise with every alpha, read
// back the same by libpng and by ImageMagick (tools/setup.sh installs it for
// the tests).
TEST(Render, PngsOfEitherPackingReadBackAsWritten) {
  rig::Panel panel(panelOf("gauge00=rigtest!needles, 0, 0\ngauge01=rigtest!strings, 64, 0\n"), {});
  panel.setVariable(100, 45);
  panel.frame();
  rig::Image noise;
  noise.width = 97;
  noise.height = 61;
  std::mt19937 rng(5);
  for (int i = 0; i < noise.width * noise.height * 4; ++i) noise.rgba.push_back(static_cast<std::uint8_t>(rng()));
  TempDir dir;
  int n = 0;
  for (const rig::Image& image : {panel.render(), noise})
    for (rig::PngPacking packing : {rig::PngPacking::small, rig::PngPacking::fast}) {
      const std::filesystem::path file = dir.path() / ("p" + std::to_string(n++) + ".png");
      rig::writePng(image, file, packing);
      const rig::Image back = readWithLibpng(file);
      EXPECT_EQ(firstDifference(back, image), "") << file << " through libpng";
      EXPECT_EQ(readWithImageMagick(file), image.rgba) << file << " through ImageMagick";
    }
}

// A gauge passed over as missing stands as an outlined box of its line's size
// (one side given: a square; none: 100 pixels a side), drawn alike by
// render() and renderPlain(); the window around it is untouched.
TEST(Render, MissingGaugeIsAnOutlinedBox) {
  const Rgba kOutline{255, 0, 255, 255};
  struct Case {
    const char* line;
    int x, y, w, h;
  } cases[] = {
      {"gauge01=nosuch!dial, 100, 20, 60, 40", 100, 20, 60, 40},
      {"gauge01=nosuch!dial, 100, 20, 60", 100, 20, 60, 60},
      {"gauge01=nosuch!dial, 100, 20, , 50", 100, 20, 50, 50},
      {"gauge01=nosuch!dial, 100, 20", 100, 20, 100, 100},
  };
  for (const Case& c : cases) {
    rig::PanelConfig config = panelOf(std::string("gauge00=rigtest!needles, 0, 0\n") + c.line + "\n");
    config.windows[0].width = 300;
    config.windows[0].height = 200;
    rig::PanelOptions options;
    options.skipMissing = true;
    rig::Panel panel(config, options);
    ASSERT_EQ(panel.gaugeCount(), 1) << c.line;
    panel.frame();
    const rig::Image img = panel.render();
    EXPECT_EQ(firstDifference(img, panel.renderPlain()), "") << c.line;
    const int right = c.x + c.w - 1, bottom = c.y + c.h - 1;
    for (auto [x, y] : {std::pair{c.x, c.y}, {right, c.y}, {c.x, bottom}, {right, bottom}, {c.x + 1, c.y + c.h / 2}})
      EXPECT_EQ(pixel(img, x, y), kOutline) << c.line << " at " << x << "," << y;
    const Rgba inside = pixel(img, c.x + c.w / 2, bottom - 4);
    EXPECT_NE(inside, kOutline) << c.line;
    EXPECT_NE(inside, pixel(img, right + 2, c.y + c.h / 2)) << c.line << ": the box is tinted";
    EXPECT_NE(pixel(img, right + 1, c.y), kOutline) << c.line;
    EXPECT_NE(pixel(img, c.x, bottom + 1), kOutline) << c.line;
  }
}
