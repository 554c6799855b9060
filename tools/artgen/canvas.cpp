/*
 * Wraps a cairo image surface for drawing, loads the two Liberation Sans faces and offers the
 * text, rectangle and screw drawing used on it. Fonts finds each file through fontconfig, opens it
 * with FreeType and hands the face to cairo, so teardown has to run in the opposite order. Text is
 * measured by its inked outline, not its advance width, and fillText uses that measure to place
 * it. The helpers work on a plain cairo context and restore its settings, except for setColour,
 * which changes the source, and roundedRect, which leaves a path behind.
 */
#include "canvas.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace artgen {

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  // One check covers both objects: a context created on a failed surface takes over that surface's
  // error.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot create a " + std::to_string(width) + " x " +
                             std::to_string(height) + " drawing surface");
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// The flush makes pending drawing visible in memory before it is read. Rows are stride bytes apart
// and pixels 4 bytes: with a stride of 40, pixel (3, 2) is at byte 92. The colour comes
// premultiplied by alpha, and x and y are not checked against the size.
std::uint32_t Canvas::argb(int x, int y) const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  return *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x);
}

// The handles start as null so that release() can tell which of them were opened.
struct Fonts::FtLib {
  FT_Library library = nullptr;
  FT_Face regular = nullptr;
  FT_Face bold = nullptr;
};

namespace {

// Fontconfig answers with the nearest font it has when the wanted one is missing, so the family of
// the match is compared and a substitute is refused with an exception. The path belongs to the
// match pattern and is copied before that is destroyed.
std::string findFontFile(const char* pattern) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  std::string file;
  FcChar8* family = nullptr;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      std::string_view(reinterpret_cast<char*>(family)) == "Liberation Sans" &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<char*>(path);
  if (match) FcPatternDestroy(match);
  if (file.empty())
    throw std::runtime_error(std::string("font \"") + pattern +
                             "\" not found (the package fonts-liberation provides it)");
  return file;
}

// The face is written straight into the caller's FtLib, so release() can free it even if a later
// step throws.
cairo_font_face_t* openFace(FT_Library library, const char* pattern, FT_Face& face) {
  std::string file = findFontFile(pattern);
  if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
    throw std::runtime_error("cannot load font file " + file);
  // cairo only borrows the FreeType face; release() frees it after cairo lets go.
  return cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
}

}  // namespace

Fonts::Fonts() : lib_(new FtLib) {
  try {
    if (!FcInit()) throw std::runtime_error("fontconfig failed to start");
    if (FT_Init_FreeType(&lib_->library) != 0) throw std::runtime_error("FreeType failed to start");
    regular_ = openFace(lib_->library, "Liberation Sans:style=Regular", lib_->regular);
    bold_ = openFace(lib_->library, "Liberation Sans:style=Bold", lib_->bold);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so whatever was opened
    // so far is freed here.
    release();
    throw;
  }
}

Fonts::~Fonts() { release(); }

// Copes with a half-built object, since each handle is tested first. Cairo's reset expects no
// cairo objects still in use, so canvases drawn with these fonts must be gone by then.
void Fonts::release() {
  if (regular_) cairo_font_face_destroy(regular_);
  if (bold_) cairo_font_face_destroy(bold_);
  regular_ = bold_ = nullptr;
  // Drops cairo's font caches so the FreeType faces are no longer in use.
  cairo_debug_reset_static_data();
  if (lib_) {
    if (lib_->regular) FT_Done_Face(lib_->regular);
    if (lib_->bold) FT_Done_Face(lib_->bold);
    if (lib_->library) FT_Done_FreeType(lib_->library);
    delete lib_;
    lib_ = nullptr;
  }
  FcFini();
}

namespace {

void selectFont(cairo_t* cr, const TextStyle& style) {
  cairo_set_font_face(cr, style.face);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  // Size 1000 to measure the capital H, then the size that gives capHeight.
  cairo_set_font_size(cr, 1000.0);
  cairo_text_extents_t h;
  cairo_text_extents(cr, "H", &h);
  // If H measures 700 at size 1000, a capHeight of 14 gives size 20. xScale then stretches the
  // width only and leaves the height as asked.
  double size = 1000.0 * style.capHeight / h.height;
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, size * style.xScale, size);
  cairo_set_font_matrix(cr, &m);
}

// Extent of the visible outline: left is its distance from the pen position, width runs from its
// leftmost to its rightmost edge.
struct Ink {
  double left, width;
};

// Lays the text out as a path at the origin, without drawing it. cairo_save does not keep the
// current path, so a path the caller has begun is lost. The copy supplies the terminating null
// that a string_view need not have.
Ink measure(cairo_t* cr, const TextStyle& style, std::string_view text) {
  std::string s(text);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_identity_matrix(cr);
  selectFont(cr, style);
  cairo_move_to(cr, 0, 0);
  cairo_text_path(cr, s.c_str());
  double x1, y1, x2, y2;
  cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  cairo_new_path(cr);
  cairo_restore(cr);
  return {x1, x2 - x1};
}

}  // namespace

double textWidth(cairo_t* cr, const TextStyle& style, std::string_view text) {
  return measure(cr, style, text).width;
}

// x refers to the ink, so the side bearing is taken off the pen position: right-aligned at 100
// with ink.left 2 and width 30, the ink starts at 70 and the pen at 68.
void fillText(cairo_t* cr, const TextStyle& style, std::string_view text, double x, double baseline,
              Align align) {
  Ink ink = measure(cr, style, text);
  double left = x;
  if (align == Align::centre) left = x - ink.width / 2;
  if (align == Align::right) left = x - ink.width;
  std::string s(text);
  cairo_save(cr);
  selectFont(cr, style);
  cairo_new_path(cr);
  cairo_move_to(cr, left - ink.left, baseline);
  cairo_text_path(cr, s.c_str());
  cairo_fill(cr);
  cairo_restore(cr);
}

void setColour(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void fillRect(cairo_t* cr, int x, int y, int w, int h, Rgb c) {
  cairo_save(cr);
  // Without antialiasing the edges stay hard, with no blended pixels along them.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  setColour(cr, c);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Only adds the outline to the current path, clockwise from the top right corner; the caller fills
// or strokes it. The new sub-path keeps cairo from joining the first arc to an earlier point. r
// should be at most half the shorter side.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  constexpr double pi = std::numbers::pi;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
  cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

// t runs from 0 for a to 1 for b: channels 100 and 200 at 0.25 give 125. Outside that range a
// result may not fit in 8 bits.
Rgb mix(Rgb a, Rgb b, double t) {
  auto ch = [t](int p, int q) { return static_cast<std::uint8_t>(std::lround(p + (q - p) * t)); };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

// Expects an empty current path, as the first arc would otherwise be joined to it.
void drawScrew(cairo_t* cr, double cx, double cy, double r, double slotAngleDeg) {
  constexpr double pi = std::numbers::pi;
  cairo_save(cr);
  // Countersink shadow, then the head lit from the upper left.
  setColour(cr, {20, 21, 23});
  cairo_arc(cr, cx + 0.4, cy + 0.6, r + 0.9, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_t* head = cairo_pattern_create_radial(cx - r * 0.45, cy - r * 0.5, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(head, 0.0, 0.86, 0.87, 0.88);
  cairo_pattern_add_color_stop_rgb(head, 0.55, 0.56, 0.57, 0.59);
  cairo_pattern_add_color_stop_rgb(head, 1.0, 0.30, 0.31, 0.33);
  cairo_set_source(cr, head);
  cairo_arc(cr, cx, cy, r, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_destroy(head);
  // Cross recess.
  double a = slotAngleDeg * pi / 180.0;
  double len = r * 0.62;
  // The width never drops below 1: r = 5 gives 1.4, while r = 3 would give 0.84 and is raised to
  // 1.
  cairo_set_line_width(cr, std::max(1.0, r * 0.28));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  setColour(cr, {38, 39, 42});
  // Two bars at right angles through the centre; at slotAngleDeg 0 one is horizontal and the other
  // vertical.
  for (int k = 0; k < 2; ++k) {
    double b = a + k * pi / 2;
    cairo_move_to(cr, cx - len * std::cos(b), cy - len * std::sin(b));
    cairo_line_to(cr, cx + len * std::cos(b), cy + len * std::sin(b));
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace artgen
