// Drawing surface, fonts and the few shapes every panel part shares.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace artgen {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Rgb, Rgb) = default;
};

// An ARGB surface that starts fully transparent; what stays transparent
// becomes the key colour (pure black) when the picture is quantised.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Premultiplied 0xAARRGGBB as cairo keeps it.
  std::uint32_t argb(int x, int y) const;

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Liberation Sans, loaded from its file so that no desktop font setting
// (hinting, sub-pixel order) changes the pixels from one machine to the next.
class Fonts {
 public:
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  cairo_font_face_t* regular() const { return regular_; }
  cairo_font_face_t* bold() const { return bold_; }

 private:
  struct FtLib;
  void release();
  FtLib* lib_;
  cairo_font_face_t* regular_ = nullptr;
  cairo_font_face_t* bold_ = nullptr;
};

enum class Align { left, centre, right };

struct TextStyle {
  cairo_font_face_t* face;
  double capHeight;     // height of a capital H in pixels
  double xScale = 1.0;  // < 1 condenses
};

// Ink width of the text in pixels.
double textWidth(cairo_t* cr, const TextStyle& style, std::string_view text);

// Fills the text in the current source; x is the ink's left edge, centre or
// right edge, baseline the y of the capitals' foot.
void fillText(cairo_t* cr, const TextStyle& style, std::string_view text, double x, double baseline,
              Align align);

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);
// Pixel-exact rectangle: whole pixels, no antialiasing.
void fillRect(cairo_t* cr, int x, int y, int w, int h, Rgb c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A cross-head screw seen from the front, lit from the upper left.
void drawScrew(cairo_t* cr, double cx, double cy, double r, double slotAngleDeg);
Rgb mix(Rgb a, Rgb b, double t);

}  // namespace artgen
