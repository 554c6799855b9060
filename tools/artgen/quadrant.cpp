// The two-needle lever position dial. Its major marks sit on the points of
// the needles' nonlinearity tables, seen from the pivot; minor marks split
// each interval evenly in angle, as the host interpolates. Nothing printed
// lies where a needle can stand over it: marks and figures are beyond the
// needles' reach, the caption in the sector below the hub that the 250
// degrees of the scale leave free.
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "art.h"

namespace artgen {
namespace {

constexpr double pi = std::numbers::pi;

// Pixel centres: the pivot pixel (65, 71) and the table points.
constexpr double kPx = 65.5, kPy = 71.5;
struct Mark {
  int x, y;
  const char* figure;
};
constexpr std::array<Mark, 6> kMarks{{{42, 112, "0"},
                                      {18, 78, "20"},
                                      {28, 38, "40"},
                                      {66, 20, "60"},
                                      {105, 38, "80"},
                                      {114, 79, "100"}}};

// The needles' pictures reach 36 pixels out from the pivot's centre (the tip
// pixel and the one a turned picture smears into); print from here outwards.
constexpr double kNeedleReach = 37.5;
// A thin bezel leaves the ticks room outside the figures.
constexpr double kFaceRadius = 52.8;
constexpr double kTickEnd = kFaceRadius + 0.5;  // over the dark ring
// The "100", clockwise past its mark, clear of a needle standing on it.
constexpr double kPastFullScale = 17 * pi / 180;
constexpr double kFullScaleFigureRadius = 41;
// The caption, under the hub and right of the 0: capitals 10 pixels tall.
constexpr double kCaptionHeight = 10;
constexpr double kCaptionWidth = 42;
constexpr double kCaptionCentreX = 78, kCaptionBaseline = 110.5;

constexpr Rgb kFace{16, 16, 16};
constexpr Rgb kWhite{240, 240, 240};
constexpr Rgb kBright{239, 231, 74};
constexpr Rgb kDeep{222, 206, 49};

// Screen angle (radians, clockwise from +x) of a table point, unwrapped so
// the scale increases monotonically from 0 to 100.
double markAngle(std::size_t i) {
  double a = std::atan2(kMarks[i].y + 0.5 - kPy, kMarks[i].x + 0.5 - kPx);
  double first = std::atan2(kMarks[0].y + 0.5 - kPy, kMarks[0].x + 0.5 - kPx);
  while (a < first) a += 2 * pi;
  return a;
}

void radial(cairo_t* cr, double a, double r0, double r1, double width) {
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, kPx + r0 * std::cos(a), kPy + r0 * std::sin(a));
  cairo_line_to(cr, kPx + r1 * std::cos(a), kPy + r1 * std::sin(a));
  cairo_stroke(cr);
}

Image8 dial(const Fonts& fonts, const char* label) {
  Canvas c(128, 128);
  cairo_t* cr = c.cr();
  // Mounting bracket across the top, behind the bezel.
  cairo_pattern_t* bracket = cairo_pattern_create_linear(0, 2, 0, 22);
  cairo_pattern_add_color_stop_rgb(bracket, 0, 0.36, 0.37, 0.39);
  cairo_pattern_add_color_stop_rgb(bracket, 1, 0.20, 0.21, 0.22);
  cairo_set_source(cr, bracket);
  roundedRect(cr, 5, 2, 121, 20, 6);
  cairo_fill(cr);
  cairo_pattern_destroy(bracket);
  drawScrew(cr, kPx - 50, 11, 4.5, 30);
  drawScrew(cr, kPx + 50, 11, 4.5, 60);
  drawScrew(cr, 8, 120, 3.5, 15);
  drawScrew(cr, 123, 120, 3.5, 50);
  // Bezel, lit from the upper left, around the near-black face.
  setColour(cr, {10, 10, 11});
  cairo_arc(cr, kPx, kPy, 56.2, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_t* bezel = cairo_pattern_create_linear(kPx - 40, kPy - 40, kPx + 40, kPy + 40);
  cairo_pattern_add_color_stop_rgb(bezel, 0, 0.46, 0.47, 0.49);
  cairo_pattern_add_color_stop_rgb(bezel, 1, 0.16, 0.17, 0.18);
  cairo_set_source(cr, bezel);
  cairo_arc(cr, kPx, kPy, 55.5, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_destroy(bezel);
  setColour(cr, {8, 8, 8});
  cairo_arc(cr, kPx, kPy, kFaceRadius + 0.7, 0, 2 * pi);
  cairo_fill(cr);
  setColour(cr, kFace);
  cairo_arc(cr, kPx, kPy, kFaceRadius, 0, 2 * pi);
  cairo_fill(cr);

  setColour(cr, kWhite);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // Short ticks at the rim, each figure just inside its tick.
  const TextStyle figures{fonts.bold(), 6};
  for (std::size_t i = 0; i < kMarks.size(); ++i) {
    double a = markAngle(i);
    radial(cr, a, 48.7, kTickEnd, 2.4);
    if (i + 1 < kMarks.size()) {
      double b = markAngle(i + 1);
      for (int k = 1; k < 4; ++k) radial(cr, a + (b - a) * k / 4.0, k == 2 ? 49.5 : 50.2, kTickEnd, 1.2);
    }
    double w = textWidth(cr, figures, kMarks[i].figure), h = figures.capHeight;
    double at = a, r = kNeedleReach + 0.3 + std::fabs(w / 2 * std::cos(a)) + std::fabs(h / 2 * std::sin(a));
    if (i + 1 == kMarks.size()) {
      // The wide "100" would reach the rim; below its mark is the part of
      // the face the needles never sweep.
      at = a + kPastFullScale;
      r = kFullScaleFigureRadius;
    }
    fillText(cr, figures, kMarks[i].figure, kPx + r * std::cos(at), kPy + r * std::sin(at) + h / 2, Align::centre);
  }
  TextStyle type{fonts.bold(), kCaptionHeight};
  double width = textWidth(cr, type, label);
  if (width > kCaptionWidth) type.xScale = kCaptionWidth / width;
  fillText(cr, type, label, kCaptionCentreX, kCaptionBaseline, Align::centre);
  return quantise(c, {{30, 30, 30}, {kFace, kWhite}});
}

// A needle pointing to +x with its hub ring around pixel (9, 4).
void hub(cairo_t* cr) {
  setColour(cr, {150, 152, 156});
  cairo_arc(cr, 9.5, 4.5, 4.4, 0, 2 * pi);
  cairo_fill(cr);
  setColour(cr, {52, 53, 56});
  cairo_arc(cr, 9.5, 4.5, 2.2, 0, 2 * pi);
  cairo_fill(cr);
}

// White needle with a dark window holding `strokes` light strokes.
Image8 whiteNeedle(int windowX, int strokes) {
  Canvas c(45, 9);
  cairo_t* cr = c.cr();
  fillRect(cr, 12, 2, 25, 5, kWhite);
  setColour(cr, kWhite);
  cairo_move_to(cr, 37, 2);
  cairo_line_to(cr, 45, 4);
  cairo_line_to(cr, 45, 5);
  cairo_line_to(cr, 37, 7);
  cairo_close_path(cr);
  cairo_fill(cr);
  const int windowW = 2 * strokes + 3;
  fillRect(cr, windowX, 3, windowW, 3, {34, 34, 36});
  for (int s = 0; s < strokes; ++s) fillRect(cr, windowX + 2 + 2 * s, 3, 1, 3, {215, 215, 215});
  hub(cr);
  return quantise(c, {kFace, {kWhite}});
}

Image8 yellowNeedle(Rgb colour) {
  Canvas c(45, 9);
  cairo_t* cr = c.cr();
  fillRect(cr, 12, 3, 33, 3, colour);
  hub(cr);
  return quantise(c, {kFace, {colour}});
}

}  // namespace

ModuleArt quadrantArt(const Fonts& fonts) {
  ModuleArt art{"quadrant", {}};
  auto add = [&](int id, Language lang, Image8 image) {
    art.resources.push_back({id, lang, bitmapName(id, lang), std::move(image)});
  };
  add(4096, kRussian, dial(fonts, "\u0420\u0423\u0414 %"));
  add(8192, kRussian, whiteNeedle(16, 1));
  add(12288, kRussian, whiteNeedle(28, 2));
  add(4096, kEnglish, dial(fonts, "LEVER %"));
  add(8192, kEnglish, yellowNeedle(kBright));
  add(12288, kEnglish, yellowNeedle(kDeep));
  return art;
}

}  // namespace artgen
