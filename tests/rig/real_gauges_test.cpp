// The host behaviour the four gauge modules rely on, seen through the
// modules themselves when they are built: the needle table and rate limit
// of the lever gauge, the scripted joystick reaching the hover unit, the
// readout's hide bit, and the slip ball's pivot far outside its gauge.
#include <gtest/gtest.h>

#include <cmath>

#include "support.h"

using namespace rigtest;

namespace {
bool built(const char* module) {
  return std::filesystem::exists(std::filesystem::path(GAUGE_MODULE_DIR) / (std::string(module) + ".so"));
}
#define NEED(module) \
  if (!built(module)) GTEST_SKIP() << module << " is not built"
}  // namespace

TEST(RealGauges, LeverNeedleCrossesItsWholeScaleIn17Updates) {
  NEED("quadrant");
  rig::Panel panel(panelOf("gauge00=quadrant!quadrant2, 0, 0\n"), {});
  const int needle8192 = 3;  // background, needle 12288, needle 8192
  panel.setVariable(128, 0);
  panel.frame();
  const double zero = panel.element(0, needle8192).angle;
  panel.setVariable(128, 16384);
  int updates = 0;
  double last = zero;
  for (int k = 0; k < 30; ++k) {
    panel.frame();
    double a = panel.element(0, needle8192).angle;
    if (a != last) ++updates;
    EXPECT_LE(std::fabs(a - last), 15 + 1e-9);
    last = a;
  }
  EXPECT_EQ(updates, 17);
  EXPECT_NEAR(last - zero, 250, 2) << "clockwise through about 250 degrees";
  panel.setVariable(128, 20000);  // past the table's end: held at 100
  for (int k = 0; k < 5; ++k) panel.frame();
  EXPECT_DOUBLE_EQ(panel.element(0, needle8192).angle, last);
}

TEST(RealGauges, ScriptedJoystickReachesTheHoverUnit) {
  NEED("kestrel");
  rig::PanelOptions o;
  o.joystickAttached = true;
  rig::Panel panel(panelOf("gauge00=kestrel!hover, 0, 0\n"), o);
  const int mBar = 27;
  rig::Panel::Joystick js;
  js.attached = true;
  js.z = 25;
  panel.setJoystick(js);
  panel.frame();
  EXPECT_DOUBLE_EQ(panel.element(0, mBar).value, 25);
  EXPECT_DOUBLE_EQ(panel.element(0, mBar).fill, 55 * 0.75);
}

TEST(RealGauges, ReadoutHideBitIsHonouredAtEveryUpdate) {
  NEED("tamber");
  rig::Panel panel(panelOf("gauge00=tamber!tamber, 0, 0\n"), {});
  panel.setVariable(135, 16384);
  panel.setVariable(364, 0);
  panel.frame();
  EXPECT_FALSE(panel.element(0, 3).drawn);
  EXPECT_EQ(panel.element(0, 3).text, " 100.5") << "written also while hidden";
  panel.setVariable(364, -1);
  panel.frame();
  EXPECT_TRUE(panel.element(0, 3).drawn);
}

TEST(RealGauges, SlipBallHangsBelowItsFarPivotAtRest) {
  NEED("plumbob");
  rig::Panel panel(panelOf("gauge00=plumbob!plumbob, 0, 0\n"), {});
  panel.setVariable(69, 0);
  panel.frame();
  EXPECT_DOUBLE_EQ(panel.element(0, 2).angle, 0);
  rig::Image img = panel.renderGauge(0);
  ASSERT_EQ(img.width, 183);
  // The ball's bitmap (30 x 30) lies with its top-left at (77, 20): its
  // centre pixel is drawn, its corners are not.
  EXPECT_GT(pixel(img, 92, 35).a, 0);
  rig::Image empty = [&] {
    panel.setVariable(69, 127);
    panel.frame();
    return panel.renderGauge(0);
  }();
  EXPECT_NE(pixel(empty, 92, 35), pixel(img, 92, 35)) << "the ball has left the middle";
}

namespace {
// Frame after frame with every gauge moving, the hover unit switched on at
// frame 3 (its switch at `scale` times (285, 61)), a failure and night for a
// while: the window as render() keeps it must be the plain drawing.
void plainFrameAfterFrame(const rig::PanelConfig& config, int scale, int frames, const std::string& name) {
  rig::Panel panel(config, {});
  panel.setVariable(755, 30);
  panel.setVariable(759, 20);
  panel.setVariable(364, 1);
  for (int k = 0; k < frames; ++k) {
    if (k == 3) panel.click(285 * scale, 61 * scale);
    panel.setVariable(604, k / 18.0);
    panel.setVariable(614, 3 + 0.37 * k);
    panel.setVariable(81, k * 4.1);
    panel.setVariable(554, 0.5 * (k % 7));
    panel.setVariable(128, (k * 977) % 16384);
    panel.setVariable(163, (k * 331) % 16384);
    panel.setVariable(69, (k * 23) % 255 - 127);
    panel.setVariable(135, 14500 + 40.0 * k);
    panel.setFailure(21, k >= frames * 2 / 3 && k < frames * 2 / 3 + 6);
    panel.setNight(k >= frames * 7 / 9 && k < frames * 8 / 9);
    panel.frame();
    rig::Image drawn = panel.render();
    ASSERT_EQ(firstDifference(drawn, panel.renderPlain()), "") << name << ", frame " << k;
  }
}

rig::PanelConfig fourAt(int scale);
}  // namespace

TEST(RealGauges, PanelIsThePlainDrawingFrameAfterFrame) {
  // The four at their own sizes, side by side: the window keeps their
  // backgrounds and still parts between frames and samples each turned
  // needle only where its picture reaches; none of it may change a pixel.
  for (const char* m : {"kestrel", "plumbob", "quadrant", "tamber"}) NEED(m);
  plainFrameAfterFrame(fourAt(1), 1, 90, "at their own size");
}

TEST(RealGauges, ScaledPanelIsThePlainDrawingFrameAfterFrame) {
  // Scaled, each keeps its still parts at its placed size and paints again
  // only where what moves reaches, its neighbours too where their filters
  // meet; as the flight panel places them, tamber is shrunk to 265 pixels
  // high beside the unit at its own size.
  for (const char* m : {"kestrel", "plumbob", "quadrant", "tamber"}) NEED(m);
  plainFrameAfterFrame(panelOf("size_mm=830,265\nbackground_color=30,32,34\ngauge00=kestrel!hover, 0, 0\n"
                               "gauge01=tamber!tamber, 372, 0, , 265\ngauge02=quadrant!quadrant2, 670, 12\n"
                               "gauge03=plumbob!plumbob, 642, 190\n"),
                       1, 90, "the flight panel");
  plainFrameAfterFrame(fourAt(2), 2, 90, "at 2x");
  plainFrameAfterFrame(fourAt(4), 4, 24, "at 4x");
}

namespace {
// The four side by side, each at `scale` times its own size, with every
// readout showing a text of its full width.
rig::PanelConfig fourAt(int scale) {
  auto at = [&](const char* gauge, int x, int y, int w, int h) {
    std::string line = std::string(gauge) + ", " + std::to_string(x * scale) + ", " + std::to_string(y * scale);
    if (scale != 1) line += ", " + std::to_string(w * scale) + ", " + std::to_string(h * scale);
    return line + "\n";
  };
  return panelOf("gauge00=" + at("kestrel!hover", 0, 0, 367, 265) + "gauge01=" + at("plumbob!plumbob", 367, 0, 183, 51) +
                 "gauge02=" + at("quadrant!quadrant2", 367, 51, 128, 128) + "gauge03=" + at("tamber!tamber", 550, 0, 300, 303));
}

void showEveryReadout(rig::Panel& panel, int scale) {
  panel.setVariable(81, 358);    // heading
  panel.setVariable(554, 80);    // ground velocity: 47 knots
  panel.setVariable(555, 0);
  panel.setVariable(614, 250);   // height above ground: 999 ft
  panel.setVariable(344, 270);   // wind
  panel.setVariable(343, 48);
  panel.setVariable(759, 20);    // Ng readout
  panel.setVariable(135, 16384);
  panel.setVariable(364, 1);
  panel.frame();
  panel.click(285 * scale, 61 * scale);  // the hover unit on
  panel.frame();
}
}  // namespace

TEST(RealGauges, EveryStringShowsWholeInTheWindow) {
  // Each string drawn by itself, its text unclipped, against the same pixels
  // of the window: its glyphs stay inside its box (nothing cut at the edge)
  // and nothing drawn after it covers them. At 2x the gauges are drawn at
  // their own size and scaled, whose filter reaches a pixel beyond an edge.
  for (const char* m : {"kestrel", "plumbob", "quadrant", "tamber"}) NEED(m);
  for (int scale : {1, 2}) {
    rig::Panel panel(fourAt(scale), {});
    showEveryReadout(panel, scale);
    const rig::Image full = panel.render();
    const int spread = scale == 1 ? 0 : 2;
    int strings = 0;
    for (int g = 0; g < panel.gaugeCount(); ++g) {
      const rig::GaugeInfo info = panel.gaugeInfo(g);
      for (const rig::ElementView& e : panel.elements(g)) {
        if (e.kind != 2) continue;
        ++strings;
        const std::string what = info.gauge + " element " + std::to_string(e.order) + " '" + e.text + "' at " +
                                 std::to_string(scale) + "x";
        ASSERT_TRUE(e.drawn) << what;
        ASSERT_FALSE(e.text.empty()) << what;
        const int x0 = info.x + static_cast<int>(e.drawX) * scale, y0 = info.y + static_cast<int>(e.drawY) * scale;
        const int x1 = std::min(x0 + e.boxWidth * scale, info.x + info.width);
        const int y1 = std::min(y0 + e.boxHeight * scale, info.y + info.height);
        const rig::Image alone = panel.renderElement(g, e.order);
        const Rgba ground = pixel(alone, x0 + spread, y0 + spread);  // the box's own colour, or nothing
        int glyphs = 0;
        for (int y = 0; y < alone.height; ++y)
          for (int x = 0; x < alone.width; ++x) {
            const Rgba a = pixel(alone, x, y);
            const bool inBox = x >= x0 && x < x1 && y >= y0 && y < y1;
            const bool nearBox = x >= x0 - spread && x < x1 + spread && y >= y0 - spread && y < y1 + spread;
            const bool deepInBox = x >= x0 + spread && x < x1 - spread && y >= y0 + spread && y < y1 - spread;
            if (!nearBox) {
              ASSERT_EQ(a.a, 0) << what << ": ink outside its box at " << x << "," << y;
              continue;
            }
            if (!inBox || a == ground || a.a != 255 || !deepInBox) continue;
            ++glyphs;
            ASSERT_EQ(pixel(full, x, y), a) << what << ": covered at " << x << "," << y;
          }
        EXPECT_GT(glyphs, 10 * scale * scale) << what;
      }
    }
    EXPECT_EQ(strings, 12);
  }
}

TEST(RealGauges, StringBoxesOfOneSizeShareOneTextSize) {
  // All of the hover unit's 33 x 20 boxes hold three characters: the labels
  // "HDG", " GS", "RA ", "A M" and the readouts under them look alike.
  NEED("kestrel");
  rig::Panel panel(panelOf("gauge00=kestrel!hover, 0, 0\n"), {});
  showEveryReadout(panel, 1);
  panel.render();
  std::vector<std::pair<std::string, double>> sizes;
  for (const rig::ElementView& e : panel.elements(0))
    if (e.kind == 2 && e.boxWidth == 33 && e.boxHeight == 20) sizes.emplace_back(e.text, panel.textSize(0, e.order));
  ASSERT_EQ(sizes.size(), 7u);
  for (const auto& [text, size] : sizes) EXPECT_EQ(size, sizes.front().second) << "'" << text << "'";
  EXPECT_GE(sizes.front().second, 8) << "still readable";
}
