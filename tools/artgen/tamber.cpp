// The gas-generator margin dial. The rest mark, the start of the scale and
// the 0 mark lie on the needle table's three points as seen from the pivot;
// the scale's units are spaced evenly in angle between -5 and 0 and carried
// on to +5 at the same spacing.
#include <cmath>
#include <numbers>

#include "art.h"

namespace artgen {
namespace {

constexpr double pi = std::numbers::pi;

constexpr int kW = 300, kH = 303;
constexpr double kPx = 147.5, kPy = 151.5;  // centre of the pivot pixel (147, 151)

constexpr Rgb kFace{20, 21, 23};
constexpr Rgb kWhite{240, 240, 240};
constexpr Rgb kGreenBand{0, 176, 60};
constexpr Rgb kOrange{255, 140, 0};
constexpr Rgb kRed{232, 30, 30};

double pointAngle(int x, int y) { return std::atan2(y + 0.5 - kPy, x + 0.5 - kPx); }

const double kRest = pointAngle(40, 221);
const double kStart = pointAngle(19, 164);
const double kZero = pointAngle(144, 21) + 2 * pi;  // unwrapped past the start
const double kUnit = (kZero - kStart) / 5;
double unitAngle(double u) { return kZero + u * kUnit; }  // u from -5 to +5

double px(double a, double r) { return kPx + r * std::cos(a); }
double py(double a, double r) { return kPy + r * std::sin(a); }

void radial(cairo_t* cr, double a, double r0, double r1, double width) {
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, px(a, r0), py(a, r0));
  cairo_line_to(cr, px(a, r1), py(a, r1));
  cairo_stroke(cr);
}

void band(cairo_t* cr, double a0, double a1, double r0, double r1, Rgb colour) {
  setColour(cr, colour);
  cairo_new_path(cr);
  cairo_arc(cr, kPx, kPy, r1, a0, a1);
  cairo_arc_negative(cr, kPx, kPy, r0, a1, a0);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void lamp(cairo_t* cr, double cx, double cy) {
  setColour(cr, {8, 8, 9});
  cairo_arc(cr, cx, cy, 6.5, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_t* glass = cairo_pattern_create_radial(cx - 1.5, cy - 2, 0.5, cx, cy, 5.5);
  cairo_pattern_add_color_stop_rgb(glass, 0, 1.0, 0.55, 0.50);
  cairo_pattern_add_color_stop_rgb(glass, 0.5, 0.78, 0.10, 0.10);
  cairo_pattern_add_color_stop_rgb(glass, 1, 0.42, 0.04, 0.05);
  cairo_set_source(cr, glass);
  cairo_arc(cr, cx, cy, 5.5, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_destroy(glass);
  setColour(cr, kRed);
  cairo_rectangle(cr, cx + 10, cy - 2, 16, 4);
  cairo_fill(cr);
}

Image8 face(const Fonts& fonts) {
  Canvas c(kW, kH);
  cairo_t* cr = c.cr();
  for (auto [x, y] : {std::pair{16.0, 16.0}, {kW - 16.0, 16.0}, {16.0, kH - 16.0}, {kW - 16.0, kH - 16.0}})
    drawScrew(cr, x, y, 7, x < kW / 2 ? 35 : 70);
  // Bezel and face.
  setColour(cr, {10, 10, 11});
  cairo_arc(cr, kPx, kPy, 147, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_t* bezel = cairo_pattern_create_linear(kPx - 110, kPy - 110, kPx + 110, kPy + 110);
  cairo_pattern_add_color_stop_rgb(bezel, 0, 0.50, 0.51, 0.53);
  cairo_pattern_add_color_stop_rgb(bezel, 0.5, 0.30, 0.31, 0.33);
  cairo_pattern_add_color_stop_rgb(bezel, 1, 0.14, 0.15, 0.16);
  cairo_set_source(cr, bezel);
  cairo_arc(cr, kPx, kPy, 146, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_destroy(bezel);
  setColour(cr, {6, 6, 7});
  cairo_arc(cr, kPx, kPy, 138.5, 0, 2 * pi);
  cairo_fill(cr);
  setColour(cr, kFace);
  cairo_arc(cr, kPx, kPy, 137, 0, 2 * pi);
  cairo_fill(cr);

  // Faint needle shadow lying on the rest mark.
  cairo_save(cr);
  cairo_translate(cr, kPx, kPy);
  cairo_rotate(cr, kRest);
  setColour(cr, {52, 56, 60});
  cairo_move_to(cr, 0, -6);
  cairo_line_to(cr, 112, -1.2);
  cairo_line_to(cr, 112, 1.2);
  cairo_line_to(cr, 0, 6);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);

  // Colour bands on the outer edge of the scale.
  constexpr double b0 = 124, b1 = 132;
  band(cr, unitAngle(-5), unitAngle(-3), b0, b1, kGreenBand);
  band(cr, unitAngle(-3), kZero, b0, b1, kOrange);
  band(cr, unitAngle(2), unitAngle(5), b0, b1, kRed);

  // White ticks, one per unit; the 0 mark is red and the ends are long.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  setColour(cr, kWhite);
  for (int u = -5; u <= 5; ++u) {
    if (u == 0) continue;
    bool end = u == -5 || u == 5;
    radial(cr, unitAngle(u), end ? 106 : 114, 132, end ? 4 : 2.5);
    if (u < 5) radial(cr, unitAngle(u + 0.5), 120, 132, 1.5);
  }
  radial(cr, unitAngle(-0.5), 120, 132, 1.5);
  radial(cr, kRest, 118, 132, 3);
  setColour(cr, kRed);
  radial(cr, kZero, 100, 134, 5);
  // Index triangle just right of the 0 mark, pointing out at the scale.
  {
    double a = unitAngle(0.45);
    double side = 0.035;
    cairo_move_to(cr, px(a, 113), py(a, 113));
    cairo_line_to(cr, px(a - side, 101), py(a - side, 101));
    cairo_line_to(cr, px(a + side, 101), py(a + side, 101));
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  // One-engine-inoperative limits: dashed radials with their legend.
  const double dashes[] = {4, 3};
  cairo_set_dash(cr, dashes, 2, 0);
  setColour(cr, kOrange);
  radial(cr, unitAngle(1.2), 70, 123, 2);
  setColour(cr, kRed);
  radial(cr, unitAngle(2), 70, 123, 2);
  cairo_set_dash(cr, nullptr, 0, 0);
  setColour(cr, kWhite);
  {
    double a = unitAngle(1.6);
    fillText(cr, {fonts.bold(), 7}, "OEI", px(a, 80), py(a, 80) + 3.5, Align::centre);
  }

  // Figures inside the scale ends, a little up the scale so that neither
  // the needle at rest nor the needle at +5 covers them.
  const TextStyle figures{fonts.bold(), 15};
  const double lo = unitAngle(-4.45), hi = unitAngle(4.4);
  fillText(cr, figures, "-5", px(lo, 90), py(lo, 90) + 7.5, Align::centre);
  fillText(cr, figures, "+5", px(hi, 88), py(hi, 88) + 7.5, Align::centre);

  // Lamps and the dark square are painted; nothing drives them.
  lamp(cr, 68, 222);
  lamp(cr, 76, 242);
  setColour(cr, {40, 42, 45});
  roundedRect(cr, 220, 216, 18, 18, 2);
  cairo_fill(cr);
  setColour(cr, {6, 7, 8});
  cairo_rectangle(cr, 222, 218, 14, 14);
  cairo_fill(cr);

  // Caption and readout window under the hub.
  setColour(cr, kWhite);
  fillText(cr, {fonts.bold(), 11}, "NG %RPM", kPx, 205, Align::centre);
  setColour(cr, {70, 72, 76});
  roundedRect(cr, 108, 213, 102, 44, 3);
  cairo_fill(cr);
  setColour(cr, {3, 5, 5});
  cairo_rectangle(cr, 110, 215, 98, 40);
  cairo_fill(cr);
  return quantise(c, {{30, 30, 30}, {kFace, kWhite, kRed, kOrange, kGreenBand}});
}

Image8 needle() {
  Canvas c(144, 56);
  cairo_t* cr = c.cr();
  constexpr double cx = 29.5, cy = 29.5;
  // Tapering pointer, lighter along its upper edge.
  cairo_pattern_t* blue = cairo_pattern_create_linear(0, cy - 7, 0, cy + 7);
  cairo_pattern_add_color_stop_rgb(blue, 0, 0.72, 0.88, 0.98);
  cairo_pattern_add_color_stop_rgb(blue, 1, 0.45, 0.68, 0.86);
  cairo_set_source(cr, blue);
  cairo_move_to(cr, cx + 10, cy - 7);
  cairo_line_to(cr, 144, cy - 1.3);
  cairo_line_to(cr, 144, cy + 1.3);
  cairo_line_to(cr, cx + 10, cy + 7);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(blue);
  // Hub disc with a rim and a centre cap.
  setColour(cr, {10, 34, 36});
  cairo_arc(cr, cx, cy, 25, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_t* hub = cairo_pattern_create_radial(cx - 8, cy - 9, 2, cx, cy, 24);
  cairo_pattern_add_color_stop_rgb(hub, 0, 0.16, 0.42, 0.44);
  cairo_pattern_add_color_stop_rgb(hub, 1, 0.05, 0.22, 0.24);
  cairo_set_source(cr, hub);
  cairo_arc(cr, cx, cy, 23.5, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_destroy(hub);
  setColour(cr, {12, 40, 42});
  cairo_arc(cr, cx, cy, 6, 0, 2 * pi);
  cairo_fill(cr);
  setColour(cr, {90, 140, 145});
  cairo_arc(cr, cx - 1, cy - 1, 2, 0, 2 * pi);
  cairo_fill(cr);
  return quantise(c, {kFace, {}});
}

}  // namespace

ModuleArt tamberArt(const Fonts& fonts) {
  ModuleArt art{"tamber", {}};
  art.resources.push_back({256, kEnglish, bitmapName(256), face(fonts)});
  art.resources.push_back({4352, kEnglish, bitmapName(4352), needle()});
  return art;
}

}  // namespace artgen
