// The hover-hold unit's control/display panel. Positions are gauge pixels
// of the panel background unless a comment says bitmap pixels.
#include <cmath>
#include <numbers>

#include "art.h"

namespace artgen {
namespace {

constexpr double pi = std::numbers::pi;

constexpr Rgb kPlate{60, 63, 67};
constexpr Rgb kPlateLight{104, 108, 114};
constexpr Rgb kPlateDark{30, 32, 35};
constexpr Rgb kWhite{238, 240, 242};
constexpr Rgb kOpaqueBlack{1, 1, 1};
constexpr Rgb kScreen{5, 71, 70};
constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kTrendGreen{0, 192, 0};
constexpr Rgb kBright{64, 255, 64};
constexpr Rgb kCoverRed{168, 30, 32};
constexpr Rgb kButtonFace{88, 91, 96};

// The screen bitmap sits here and the opening behind it has its size.
constexpr int kScreenX = 55, kScreenY = 32, kScreenW = 200, kScreenH = 192;
// Crosshair zero in screen-bitmap pixels, and the reach of a marker value of 3.
constexpr int kCrossX = 95, kCrossY = 72;
constexpr int kCrossReach = 41, kTurnReach = 34;
constexpr int kSideScaleX = 141;  // centre column of the side scale's line
constexpr int kTurnScaleY = 135;  // centre row of the bottom scale's line

Image8 finish(const Canvas& c, Rgb matte, std::vector<Rgb> keep) { return quantise(c, {matte, std::move(keep)}); }

void fillPlate(cairo_t* cr, int w, int h) { fillRect(cr, 0, 0, w, h, kPlate); }

// --- panel background (10) ---------------------------------------------------

void plateEdge(cairo_t* cr, int w, int h) {
  fillRect(cr, 0, 0, w, 1, kPlateLight);
  fillRect(cr, 0, 0, 1, h, kPlateLight);
  fillRect(cr, 1, 1, w - 2, 1, mix(kPlate, kPlateLight, 0.5));
  fillRect(cr, 1, 1, 1, h - 2, mix(kPlate, kPlateLight, 0.5));
  fillRect(cr, 0, h - 1, w, 1, kPlateDark);
  fillRect(cr, w - 1, 0, 1, h, kPlateDark);
  fillRect(cr, 1, h - 2, w - 2, 1, mix(kPlate, kPlateDark, 0.5));
  fillRect(cr, w - 2, 1, 1, h - 3, mix(kPlate, kPlateDark, 0.5));
}

void screenFrame(cairo_t* cr) {
  constexpr double border = 6;
  const double x = kScreenX - border, y = kScreenY - border;
  const double w = kScreenW + 2 * border, h = kScreenH + 2 * border;
  // Drop shadow of the raised bezel on the plate.
  setColour(cr, kPlateDark, 0.55);
  roundedRect(cr, x + 1, y + 1.5, w, h, 5);
  cairo_fill(cr);
  // Bezel face, lit from above.
  cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(face, 0, 0.34, 0.35, 0.37);
  cairo_pattern_add_color_stop_rgb(face, 1, 0.17, 0.18, 0.19);
  cairo_set_source(cr, face);
  roundedRect(cr, x, y, w, h, 5);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
  // Chamfer highlight on the upper left of the outer edge.
  cairo_set_line_width(cr, 1);
  setColour(cr, {140, 145, 152});
  cairo_move_to(cr, x + 0.5, y + h - 5);
  cairo_line_to(cr, x + 0.5, y + 5);
  cairo_arc(cr, x + 5, y + 5, 4.5, pi, 1.5 * pi);
  cairo_line_to(cr, x + w - 5, y + 0.5);
  cairo_stroke(cr);
  // The opening's lip: shadowed at the top and left, catching light below.
  fillRect(cr, kScreenX - 1, kScreenY - 1, kScreenW + 2, 1, {14, 15, 16});
  fillRect(cr, kScreenX - 1, kScreenY - 1, 1, kScreenH + 2, {14, 15, 16});
  fillRect(cr, kScreenX - 1, kScreenY + kScreenH, kScreenW + 2, 1, {96, 100, 106});
  fillRect(cr, kScreenX + kScreenW, kScreenY - 1, 1, kScreenH + 2, {96, 100, 106});
  fillRect(cr, kScreenX, kScreenY, kScreenW, kScreenH, kOpaqueBlack);
}

// A square push-button with an arrow: 27 x 29 at (x, y).
void pushButton(cairo_t* cr, int x, int y, bool up) {
  constexpr int w = 27, h = 29;
  setColour(cr, {18, 19, 21});
  roundedRect(cr, x, y, w, h, 3);
  cairo_fill(cr);
  cairo_pattern_t* cap = cairo_pattern_create_linear(0, y + 1, 0, y + h - 1);
  cairo_pattern_add_color_stop_rgb(cap, 0, 0.30, 0.31, 0.33);
  cairo_pattern_add_color_stop_rgb(cap, 1, 0.15, 0.16, 0.17);
  cairo_set_source(cr, cap);
  roundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, 2.5);
  cairo_fill(cr);
  cairo_pattern_destroy(cap);
  cairo_set_line_width(cr, 1);
  setColour(cr, {120, 124, 130}, 0.8);
  cairo_move_to(cr, x + 4, y + 2);
  cairo_line_to(cr, x + w - 4, y + 2);
  cairo_stroke(cr);
  // Arrow: head and stem, centred on the button.
  const double cx = x + w / 2.0, cy = y + h / 2.0;
  const double s = up ? -1 : 1;  // direction the arrow points
  setColour(cr, kWhite);
  cairo_move_to(cr, cx, cy + s * 8.5);
  cairo_line_to(cr, cx + 6.5, cy + s * 1.5);
  cairo_line_to(cr, cx + 2, cy + s * 1.5);
  cairo_line_to(cr, cx + 2, cy - s * 8);
  cairo_line_to(cr, cx - 2, cy - s * 8);
  cairo_line_to(cr, cx - 2, cy + s * 1.5);
  cairo_line_to(cr, cx - 6.5, cy + s * 1.5);
  cairo_close_path(cr);
  cairo_fill(cr);
}

Image8 panelBackground(const Fonts& fonts) {
  constexpr int w = 367, h = 265;
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  fillPlate(cr, w, h);
  plateEdge(cr, w, h);
  drawScrew(cr, 11, 11, 5.5, 20);
  drawScrew(cr, w - 11, 11, 5.5, 65);
  drawScrew(cr, 11, h - 11, 5.5, 40);
  drawScrew(cr, w - 11, h - 11, 5.5, 10);
  screenFrame(cr);

  // Switch legends centred on the switch (15 wide at x 278).
  const TextStyle legend{fonts.bold(), 10};
  const double switchCx = 278 + 15 / 2.0;
  setColour(cr, kWhite);
  fillText(cr, legend, "ON", switchCx, 38, Align::centre);
  fillText(cr, legend, "OFF", switchCx, 94, Align::centre);

  pushButton(cr, 265, 118, true);
  pushButton(cr, 265, 150, false);
  // + and - between the buttons and the guard, on the buttons' centre rows.
  fillRect(cr, 296, 131, 9, 3, kWhite);
  fillRect(cr, 299, 128, 3, 9, kWhite);
  fillRect(cr, 296, 163, 9, 3, kWhite);

  const double columnCx = (265 + 362) / 2.0;
  setColour(cr, kWhite);
  fillText(cr, {fonts.bold(), 8}, "HOVER HEIGHT", columnCx, 194, Align::centre);
  fillText(cr, {fonts.regular(), 8}, "10 - 999 ft", columnCx, 208, Align::centre);
  return finish(c, kPlate, {kPlate, kWhite, kOpaqueBlack});
}

// --- markers (20, 30, 35) ----------------------------------------------------

Image8 pixelArt(const char* const rows[7], Rgb colour) {
  Canvas c(7, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x)
      if (rows[y][x] == '#') fillRect(c.cr(), x, y, 1, 1, colour);
  return finish(c, {0, 0, 0}, {colour});
}

Image8 actualMarker() {
  static const char* const rows[7] = {"..###..", ".#####.", "#######", "#######",
                                      "#######", ".#####.", "..###.."};
  return pixelArt(rows, kBright);
}

Image8 trendMarker() {
  static const char* const rows[7] = {"..###..", "..###..", "#######", "#######",
                                      "#######", "..###..", "..###.."};
  return pixelArt(rows, kTrendGreen);
}

Image8 setPointMarker() {
  static const char* const rows[7] = {"###.###", "#.....#", "#.....#", ".......",
                                      "#.....#", "#.....#", "###.###"};
  return pixelArt(rows, kBright);
}

// --- ON/OFF switch (50, 51) --------------------------------------------------

Image8 toggleSwitch(bool on) {
  constexpr int w = 15, h = 27;
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  fillPlate(cr, w, h);
  const double cx = w / 2.0, cy = h / 2.0;
  const double tipY = on ? 4.0 : h - 4.0;
  // Bushing nut.
  setColour(cr, kPlateDark, 0.6);
  cairo_arc(cr, cx + 0.5, cy + 0.8, 6.6, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_t* nut = cairo_pattern_create_radial(cx - 2.5, cy - 3, 0.5, cx, cy, 6.5);
  cairo_pattern_add_color_stop_rgb(nut, 0, 0.88, 0.89, 0.90);
  cairo_pattern_add_color_stop_rgb(nut, 0.6, 0.55, 0.56, 0.58);
  cairo_pattern_add_color_stop_rgb(nut, 1, 0.28, 0.29, 0.31);
  cairo_set_source(cr, nut);
  cairo_arc(cr, cx, cy, 6.5, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_destroy(nut);
  setColour(cr, {22, 23, 25});
  cairo_arc(cr, cx, cy, 3.2, 0, 2 * pi);
  cairo_fill(cr);
  // Lever shadow, then the chromed lever widening to its tip.
  setColour(cr, kPlateDark, 0.5);
  cairo_move_to(cr, cx - 1.0 + 1.2, cy);
  cairo_line_to(cr, cx - 2.0 + 1.2, tipY + 0.8);
  cairo_line_to(cr, cx + 2.0 + 1.2, tipY + 0.8);
  cairo_line_to(cr, cx + 1.0 + 1.2, cy);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_pattern_t* chrome = cairo_pattern_create_linear(cx - 2.5, 0, cx + 2.5, 0);
  cairo_pattern_add_color_stop_rgb(chrome, 0, 0.35, 0.36, 0.38);
  cairo_pattern_add_color_stop_rgb(chrome, 0.35, 0.95, 0.95, 0.96);
  cairo_pattern_add_color_stop_rgb(chrome, 1, 0.40, 0.41, 0.43);
  cairo_set_source(cr, chrome);
  cairo_move_to(cr, cx - 1.3, cy);
  cairo_line_to(cr, cx - 2.0, tipY);
  cairo_line_to(cr, cx + 2.0, tipY);
  cairo_line_to(cr, cx + 1.3, cy);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_arc(cr, cx, tipY, 3.0, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_destroy(chrome);
  setColour(cr, {255, 255, 255}, 0.85);
  cairo_arc(cr, cx - 0.9, tipY - 0.9, 1.0, 0, 2 * pi);
  cairo_fill(cr);
  return finish(c, kPlate, {kPlate});
}

// --- screen (60) -------------------------------------------------------------

Image8 screen(const Fonts& fonts) {
  Canvas c(kScreenW, kScreenH);
  cairo_t* cr = c.cr();
  setColour(cr, kScreen);
  roundedRect(cr, 0, 0, kScreenW, kScreenH, 10);
  cairo_fill(cr);

  // Crosshair: 3 x 3 dots every 10 pixels, end bars at the reach of +-3.
  auto dot = [&](int x, int y) { fillRect(cr, x - 1, y - 1, 3, 3, kGreen); };
  for (int d = -30; d <= 30; d += 10) {
    dot(kCrossX + d, kCrossY);
    dot(kCrossX, kCrossY + d);
  }
  for (int s : {-1, 1}) {
    fillRect(cr, kCrossX + s * kCrossReach - 1, kCrossY - 4, 3, 9, kGreen);
    fillRect(cr, kCrossX - 4, kCrossY + s * kCrossReach - 1, 9, 3, kGreen);
  }

  // Side scale: line, marks to its right; long at the ends, centre, halfway.
  // The line runs from the top end mark's upper row to the bottom mark's centre.
  fillRect(cr, kSideScaleX - 1, kCrossY - kCrossReach - 1, 3, 2 * kCrossReach + 2, kGreen);
  for (int k = -4; k <= 4; ++k) {
    const int d = static_cast<int>(std::lround(k * kCrossReach / 4.0));
    const bool isLong = k % 2 == 0;
    fillRect(cr, kSideScaleX + 2, kCrossY + d - 1, isLong ? 4 : 2, 3, kGreen);
  }

  // Bottom scale: line, marks rising towards its markers.
  fillRect(cr, kCrossX - kTurnReach - 1, kTurnScaleY - 1, 2 * kTurnReach + 3, 3, kGreen);
  for (int k = -2; k <= 2; ++k) {
    const int d = k * kTurnReach / 2;
    const bool isLong = k % 2 == 0;
    fillRect(cr, kCrossX + d - 1, kTurnScaleY - 1 - (isLong ? 4 : 2), 3, isLong ? 4 : 2, kGreen);
  }

  // The hover-height box, open at the top, with its unit.
  fillRect(cr, 51, 147, 2, 21, kGreen);
  fillRect(cr, 165, 147, 2, 21, kGreen);
  fillRect(cr, 51, 166, 116, 2, kGreen);
  setColour(cr, kGreen);
  fillText(cr, {fonts.bold(), 8}, "ft", 161, 162, Align::right);
  return finish(c, kOpaqueBlack, {kScreen, kGreen});
}

// --- guard (70, 71) and HVR legend (80) --------------------------------------

constexpr int kGuardW = 55, kGuardH = 112;
// The HVR button's face in guard-bitmap pixels, and its legend's box.
constexpr int kFaceX0 = 10, kFaceY0 = 67, kFaceX1 = 44, kFaceY1 = 101;
constexpr int kLegendX0 = 13, kLegendY0 = 80, kLegendX1 = 43, kLegendY1 = 91;

void hinge(cairo_t* cr) {
  // Mounting blocks on the plate above the barrel.
  for (double bx : {7.0, 38.0}) {
    setColour(cr, kPlateDark, 0.5);
    roundedRect(cr, bx + 1, 43, 10, 10, 1.5);
    cairo_fill(cr);
    setColour(cr, {78, 82, 87});
    roundedRect(cr, bx, 42, 10, 10, 1.5);
    cairo_fill(cr);
    drawScrew(cr, bx + 5, 46.5, 2.4, 45);
  }
  constexpr double y = 50, h = 11, x = 4, w = kGuardW - 8;
  setColour(cr, kPlateDark, 0.6);
  roundedRect(cr, x + 1, y + 1.5, w, h, 5);
  cairo_fill(cr);
  cairo_pattern_t* barrel = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(barrel, 0, 0.30, 0.31, 0.33);
  cairo_pattern_add_color_stop_rgb(barrel, 0.35, 0.86, 0.87, 0.89);
  cairo_pattern_add_color_stop_rgb(barrel, 1, 0.22, 0.23, 0.25);
  cairo_set_source(cr, barrel);
  roundedRect(cr, x, y, w, h, 5);
  cairo_fill(cr);
  cairo_pattern_destroy(barrel);
  // Knuckle joints.
  cairo_set_line_width(cr, 1);
  setColour(cr, {30, 31, 34}, 0.9);
  for (double kx : {19.5, 35.5}) {
    cairo_move_to(cr, kx, y + 0.5);
    cairo_line_to(cr, kx, y + h - 0.5);
  }
  cairo_stroke(cr);
}

void coverBody(cairo_t* cr, double y0, double y1, bool roundBottom, Rgb top, Rgb bottom) {
  constexpr double x0 = 3, x1 = kGuardW - 3, r = 6;
  cairo_new_sub_path(cr);
  if (roundBottom) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, pi / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, pi / 2, pi);
  } else {
    cairo_move_to(cr, x0, y1);
    cairo_arc(cr, x0 + r, y0 + r, r, pi, 1.5 * pi);
    cairo_arc(cr, x1 - r, y0 + r, r, 1.5 * pi, 2 * pi);
    cairo_line_to(cr, x1, y1);
  }
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r / 255.0, bottom.g / 255.0, bottom.b / 255.0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// A cross of ribs; raised ones catch light on their upper left edge,
// recessed ones on their lower right.
void cross(cairo_t* cr, double cx, double cy, double halfW, double halfH, Rgb rib, bool raised) {
  constexpr double t = 3.5;  // half the rib width
  auto bar = [&](double x, double y, double w, double h) {
    setColour(cr, raised ? Rgb{60, 8, 10} : Rgb{215, 80, 80}, 0.8);
    cairo_rectangle(cr, x + 1, y + 1, w, h);
    cairo_fill(cr);
    setColour(cr, raised ? Rgb{225, 95, 95} : Rgb{50, 6, 8}, 0.9);
    cairo_rectangle(cr, x - 0.5, y - 0.5, w, h);
    cairo_fill(cr);
    setColour(cr, rib);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  };
  bar(cx - t, cy - halfH, 2 * t, 2 * halfH);
  bar(cx - halfW, cy - t, 2 * halfW, 2 * t);
}

Image8 guardClosed() {
  Canvas c(kGuardW, kGuardH);
  cairo_t* cr = c.cr();
  fillPlate(cr, kGuardW, kGuardH);
  setColour(cr, kPlateDark, 0.6);
  roundedRect(cr, 4.5, 57, kGuardW - 6, kGuardH - 56, 6);
  cairo_fill(cr);
  coverBody(cr, 55, kGuardH - 3, true, {200, 48, 48}, {120, 18, 20});
  cairo_set_line_width(cr, 1);
  setColour(cr, {230, 110, 110}, 0.7);
  cairo_move_to(cr, 3.5, 103);
  cairo_line_to(cr, 3.5, 60);
  cairo_stroke(cr);
  cross(cr, kGuardW / 2.0, 83, 19, 22, kCoverRed, true);
  hinge(cr);
  return finish(c, kPlate, {kPlate});
}

// The button face is plain: only the lit legend of bitmap 80 puts letters on
// it, so an unlit button never reads as lit.
Image8 guardOpen() {
  Canvas c(kGuardW, kGuardH);
  cairo_t* cr = c.cr();
  fillPlate(cr, kGuardW, kGuardH);
  // The cover stands up: its inner face, with the back of the cross.
  setColour(cr, kPlateDark, 0.6);
  roundedRect(cr, 4.5, 5, kGuardW - 6, 50, 6);
  cairo_fill(cr);
  coverBody(cr, 3, 56, false, {150, 26, 28}, {96, 14, 16});
  cairo_set_line_width(cr, 2);
  setColour(cr, {190, 45, 46});
  roundedRect(cr, 4, 4, kGuardW - 8, 56, 5);
  cairo_stroke(cr);
  cross(cr, kGuardW / 2.0, 28, 19, 20, {112, 18, 20}, false);
  // The HVR button in its well.
  setColour(cr, {20, 21, 23});
  roundedRect(cr, kFaceX0 - 4, kFaceY0 - 4, kFaceX1 - kFaceX0 + 9, kFaceY1 - kFaceY0 + 9, 3);
  cairo_fill(cr);
  const int faceW = kFaceX1 - kFaceX0 + 1, faceH = kFaceY1 - kFaceY0 + 1;
  fillRect(cr, kFaceX0, kFaceY0, faceW, faceH, kButtonFace);
  fillRect(cr, kFaceX0, kFaceY0, faceW, 1, {128, 132, 138});
  fillRect(cr, kFaceX0, kFaceY0, 1, faceH, {118, 122, 128});
  fillRect(cr, kFaceX0, kFaceY1, faceW, 1, {58, 60, 64});
  fillRect(cr, kFaceX1, kFaceY0 + 1, 1, faceH - 1, {62, 64, 68});
  hinge(cr);
  return finish(c, kPlate, {kPlate, kButtonFace});
}

Image8 hvrLegend(const Fonts& fonts) {
  Canvas c(kGuardW, kGuardH);
  cairo_t* cr = c.cr();
  const int boxW = kLegendX1 - kLegendX0 + 1, boxH = kLegendY1 - kLegendY0 + 1;
  TextStyle style{fonts.bold(), double(boxH)};
  double natural = textWidth(cr, style, "HVR");
  if (natural > boxW) style.xScale = boxW / natural;
  setColour(cr, kTrendGreen);
  fillText(cr, style, "HVR", kLegendX0 + boxW / 2.0, kLegendY1 + 1, Align::centre);
  return finish(c, kButtonFace, {kTrendGreen});
}

// --- bars (100, 101) ---------------------------------------------------------

Image8 barPicture() {
  Canvas c(8, 110);
  fillRect(c.cr(), 0, 55, 8, 55, kBright);
  return finish(c, {0, 0, 0}, {kBright});
}

Image8 barWindow() {
  Canvas c(8, 55);
  fillRect(c.cr(), 0, 0, 8, 55, kGreen);
  fillRect(c.cr(), 1, 1, 6, 53, kOpaqueBlack);
  return finish(c, {0, 0, 0}, {kGreen, kOpaqueBlack});
}

}  // namespace

ModuleArt kestrelArt(const Fonts& fonts) {
  ModuleArt art{"kestrel", {}};
  auto add = [&](int id, Image8 image) { art.resources.push_back({id, kGerman, bitmapName(id), std::move(image)}); };
  add(10, panelBackground(fonts));
  add(20, actualMarker());
  add(30, trendMarker());
  add(35, setPointMarker());
  add(50, toggleSwitch(false));
  add(51, toggleSwitch(true));
  add(60, screen(fonts));
  add(70, guardClosed());
  add(71, guardOpen());
  add(80, hvrLegend(fonts));
  add(100, barPicture());
  add(101, barWindow());
  return art;
}

}  // namespace artgen
