// The slip indicator: a curved glass tube and the ball that swings in it.
// The ball is a needle whose pivot lies 436 pixels above its centre, so the
// tube follows that circle. Both carry full 256-entry palettes.
#include <cmath>
#include <numbers>

#include "art.h"

namespace artgen {
namespace {

constexpr double pi = std::numbers::pi;

// Circle of the ball's centre, in tube-bitmap coordinates.
constexpr double kArcCx = 92, kArcCy = -401, kArcR = 436;
constexpr double kHalfBore = 15.5;  // ball radius 14.5 and a one-pixel wall
constexpr int kTubeW = 183, kTubeH = 51;
constexpr Rgb kGlass{214, 217, 220};
constexpr Rgb kPanel{60, 63, 67};

void tubePath(cairo_t* cr) {
  // Centre-line ends where the round caps just reach the bitmap's sides.
  double left = kHalfBore, right = kTubeW - kHalfBore;
  double a0 = std::acos((right - kArcCx) / kArcR), a1 = std::acos((left - kArcCx) / kArcR);
  cairo_new_path(cr);
  cairo_arc(cr, kArcCx, kArcCy, kArcR, a0, a1);
}

Image8 tube() {
  Canvas c(kTubeW, kTubeH);
  cairo_t* cr = c.cr();
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Rim, then the glass shaded across the bore: a bright streak near the
  // upper wall, darker towards the lower one.
  tubePath(cr);
  setColour(cr, {118, 122, 127});
  cairo_set_line_width(cr, 2 * kHalfBore);
  cairo_stroke(cr);
  cairo_pattern_t* glass =
      cairo_pattern_create_radial(kArcCx, kArcCy, kArcR - kHalfBore, kArcCx, kArcCy, kArcR + kHalfBore);
  cairo_pattern_add_color_stop_rgb(glass, 0.00, 0.66, 0.68, 0.70);
  cairo_pattern_add_color_stop_rgb(glass, 0.14, 0.97, 0.97, 0.98);
  cairo_pattern_add_color_stop_rgb(glass, 0.32, 0.88, 0.89, 0.90);
  cairo_pattern_add_color_stop_rgb(glass, 0.80, 0.80, 0.81, 0.83);
  cairo_pattern_add_color_stop_rgb(glass, 1.00, 0.58, 0.60, 0.63);
  cairo_set_source(cr, glass);
  tubePath(cr);
  cairo_set_line_width(cr, 2 * kHalfBore - 2);
  cairo_stroke(cr);
  cairo_pattern_destroy(glass);
  // Reference lines, two pixels wide, each side of the ball at rest, laid
  // on by stroking the bore once more with them as the source.
  cairo_push_group(cr);
  fillRect(cr, 75, 0, 2, kTubeH, {36, 38, 42});
  fillRect(cr, 107, 0, 2, kTubeH, {36, 38, 42});
  cairo_pattern_t* lines = cairo_pop_group(cr);
  cairo_set_source(cr, lines);
  tubePath(cr);
  cairo_stroke(cr);
  cairo_pattern_destroy(lines);
  Image8 image = quantise(c, {kPanel, {}});
  fillPalette(image);
  return image;
}

Image8 ball() {
  Canvas c(30, 30);
  cairo_t* cr = c.cr();
  cairo_pattern_t* shade = cairo_pattern_create_radial(15, 7, 1, 15, 12, 18);
  cairo_pattern_add_color_stop_rgb(shade, 0.00, 0.95, 0.95, 0.95);
  cairo_pattern_add_color_stop_rgb(shade, 0.30, 0.68, 0.68, 0.69);
  cairo_pattern_add_color_stop_rgb(shade, 0.75, 0.30, 0.30, 0.31);
  cairo_pattern_add_color_stop_rgb(shade, 1.00, 0.12, 0.12, 0.13);
  cairo_set_source(cr, shade);
  cairo_arc(cr, 15, 15, 14.5, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  Image8 image = quantise(c, {kGlass, {}});
  fillPalette(image);
  return image;
}

}  // namespace

ModuleArt plumbobArt() {
  ModuleArt art{"plumbob", {}};
  art.resources.push_back({4096, kNeutral, bitmapName(4096), tube()});
  art.resources.push_back({4099, kNeutral, bitmapName(4099), ball()});
  return art;
}

}  // namespace artgen
