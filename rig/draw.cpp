// Drawing with cairo: each gauge's tree depth first, straight into the
// window at its own size, else into an image of its own scaled into its box.
// A frame costs what moves in it: the window starts from a backdrop that
// holds what stays put, only the pixels drawn on are converted to RGBA, and a
// turned needle is sampled only where its picture reaches. None of it changes
// a pixel; Panel::renderPlain draws the same without any of it.
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "rig/engine.h"

namespace rig {
namespace detail {
namespace {

// Night: what is not self-lit keeps this share of its brightness.
constexpr double kNightShare = 0.3;
constexpr double kPi = 3.14159265358979323846;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
struct FaceDeleter {
  void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
using Face = std::unique_ptr<cairo_font_face_t, FaceDeleter>;
struct ScaledFontDeleter {
  void operator()(cairo_scaled_font_t* f) const { cairo_scaled_font_destroy(f); }
};
using ScaledFont = std::unique_ptr<cairo_scaled_font_t, ScaledFontDeleter>;
struct RegionDeleter {
  void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
using Region = std::unique_ptr<cairo_region_t, RegionDeleter>;

// A position worked out from a value, on whole pixels: halves go away from
// where the value 0 puts it, so that values of either sign land alike.
double onPixel(double at, double zero) { return zero + std::round(at - zero); }

std::uint32_t dimmed(std::uint32_t rgb) {
  auto c = [&](int shift) { return static_cast<std::uint32_t>(std::lround(((rgb >> shift) & 0xFF) * kNightShare)) << shift; };
  return c(16) | c(8) | c(0);
}

// The caller destroys the pattern.
FcPattern* matchFont(const std::string& family, int weight) {
  FcInit();
  FcPattern* want = FcPatternCreate();
  FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
  // Win32 weights are the OpenType scale (400 normal, 700 bold).
  FcPatternAddInteger(want, FC_WEIGHT, FcWeightFromOpenType(weight <= 0 ? 400 : std::min(weight, 1000)));
  FcPatternAddBool(want, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, want, &result);
  FcPatternDestroy(want);
  if (!match) throw Error("no font found for '" + family + "'");
  return match;
}

std::string fontProperty(const std::string& family, int weight, const char* property) {
  FcPattern* match = matchFont(family, weight);
  FcChar8* value = nullptr;
  std::string out;
  if (FcPatternGetString(match, property, 0, &value) == FcResultMatch && value) out = reinterpret_cast<const char*>(value);
  FcPatternDestroy(match);
  return out;
}

struct Fonts {
  Fonts() { FcInit(); }
  ~Fonts() {
    faces.clear();
    for (auto* p : patterns) FcPatternDestroy(p);
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The named font as fontconfig resolves it ("Arial": a metric-compatible
  // face such as Liberation Sans), at the Win32 weight given.
  cairo_font_face_t* face(const std::string& family, int weight) {
    auto key = std::make_pair(family, weight);
    if (auto it = faces.find(key); it != faces.end()) return it->second.get();
    FcPattern* match = matchFont(family, weight);
    patterns.push_back(match);
    Face f(cairo_ft_font_face_create_for_pattern(match));
    cairo_font_face_t* raw = f.get();
    faces.emplace(key, std::move(f));
    return raw;
  }

  std::map<std::pair<std::string, int>, Face> faces;
  std::vector<FcPattern*> patterns;
};

struct Point {
  double x, y;
};

// Corners in order round the outline, none repeated.
std::vector<Point> convexHull(std::vector<Point> p) {
  std::sort(p.begin(), p.end(), [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return p;
  auto cross = [](const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<Point> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  h.resize(k - 1);
  return h;
}

// The still images a gauge draws first: its drawn elements from the start
// of the tree while they are plain copies of a bitmap (static images, icons,
// sliders). Each is one blit of a cached surface, so the same parts give the
// same pixels.
struct LeadPart {
  const Bitmap* bitmap = nullptr;
  bool transparent = false, dim = false;
  double x = 0, y = 0;  // top-left as blitted
  bool operator==(const LeadPart&) const = default;
};

// The top-left of what an element blits, where value 0 puts it at the
// element's position less its offset.
double placedX(const ElementState& s) {
  return onPixel(s.drawX, static_cast<double>(s.element->position.x) - s.element->offset.x);
}
double placedY(const ElementState& s) {
  return onPixel(s.drawY, static_cast<double>(s.element->position.y) - s.element->offset.y);
}

bool isBlit(int kind) { return kind == gauge::kStaticImage || kind == gauge::kSlider || kind == gauge::kIcon; }

LeadPart leadPart(const ElementState& s, bool night) {
  const std::uint32_t f = s.element->imageFlags;
  return {s.bitmap, (f & gauge::kImageTransparent) != 0, night && !(f & gauge::kImageSelfLit), placedX(s), placedY(s)};
}

// One gauge's share of the backdrop.
struct GaugeLead {
  const Instance* instance = nullptr;
  gauge::Box box{};
  int nativeWidth = 0, nativeHeight = 0;
  bool scaled = false;
  bool inBackdrop = false;                 // its lead-in is drawn there
  std::vector<LeadPart> parts;             // what the backdrop holds of it
  std::size_t limit = std::numeric_limits<std::size_t>::max();  // most parts to take
  // A gauge whose lead-in changed keeps only the part before the change; after
  // a while of no change the rest is tried again, less often each time.
  int steady = 0;
  int patience = 64;
};

// The window before anything moves: its background and, for each gauge at
// its own size that no other gauge's box reaches, its lead-in. A render
// starts from a copy of it; a gauge whose lead-in still matches draws only
// what follows. Nothing under such a gauge but the background, so its pixels
// are the ones a full draw gives.
struct Backdrop {
  bool valid = false;
  int width = 0, height = 0;
  std::uint32_t background = 0;
  bool night = false;
  std::vector<std::uint32_t> pixels;   // as cairo draws: premultiplied, native order
  std::vector<std::uint8_t> rgba;      // the same as a finished image
  std::vector<GaugeLead> gauges;       // in the order of core.instances
  bool patchable = false;              // every gauge that shows is in it
};

struct CairoCache final : DrawCache {
  Backdrop backdrop;
  // Bitmap surfaces by bitmap, transparency and night dimming.
  std::map<std::tuple<const Bitmap*, bool, bool>, Surface> surfaces;
  std::map<const Bitmap*, Surface> masks;
  std::map<std::pair<const Bitmap*, bool>, std::vector<std::vector<Point>>> outlines;
  // Text sizes of string elements, by face, box and character count.
  std::map<std::tuple<cairo_font_face_t*, int, int, int>, double> sizes;
  Fonts fonts;
  // Single-colour strings as laid out: the font at its fitted size and the
  // glyphs where they go, by face, text, box and alignment. Readouts show
  // the same few texts over and over.
  struct Layout {
    ScaledFont font;
    std::vector<cairo_glyph_t> glyphs;
    double size = 0;
  };
  std::map<std::tuple<cairo_font_face_t*, std::string, int, int, int, int, int, std::uint32_t>, Layout> layouts;
  std::unique_ptr<cairo_font_options_t, void (*)(cairo_font_options_t*)> fontOptions{makeFontOptions(),
                                                                                      cairo_font_options_destroy};

  static cairo_font_options_t* makeFontOptions() {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    return o;
  }

  cairo_surface_t* surface(const Bitmap& b, bool transparent, bool dim) {
    auto key = std::make_tuple(&b, transparent, dim);
    if (auto it = surfaces.find(key); it != surfaces.end()) return it->second.get();
    // Opaque bitmaps, also those whose transparent colour never occurs, need
    // no alpha, which lets them be copied rather than blended.
    const bool holes = transparent && std::find(b.pixels.begin(), b.pixels.end(), 0u) != b.pixels.end();
    Surface s(cairo_image_surface_create(holes ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, b.width, b.height));
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < b.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < b.width; ++x) {
        std::uint32_t rgb = b.at(x, y);
        if (transparent && rgb == 0) {
          row[x] = 0;  // pure black is not drawn
          continue;
        }
        row[x] = 0xFF000000u | (dim ? dimmed(rgb) : rgb);
      }
    }
    cairo_surface_mark_dirty(s.get());
    cairo_surface_t* raw = s.get();
    surfaces.emplace(key, std::move(s));
    return raw;
  }

  // Where a bitmap shows anything, as convex pieces in its pixels (one for
  // each few rows), grown by a pixel and a half: a bilinear sample further
  // out than half a pixel from every pixel that shows is empty; the rest is
  // to spare. None where nothing shows.
  const std::vector<std::vector<Point>>& outline(const Bitmap& b, bool transparent) {
    auto key = std::make_pair(&b, transparent);
    if (auto it = outlines.find(key); it != outlines.end()) return it->second;
    constexpr double kGrow = 1.5;
    constexpr int kRowsAPiece = 8;
    std::vector<std::vector<Point>> pieces;
    for (int y0 = 0; y0 < b.height; y0 += kRowsAPiece) {
      std::vector<Point> points;
      for (int y = y0; y < std::min(b.height, y0 + kRowsAPiece); ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < b.width; ++x)
          if (!transparent || b.at(x, y) != 0) {
            if (left < 0) left = x;
            right = x + 1;
          }
        if (left < 0) continue;
        for (double py : {y - kGrow, y + 1 + kGrow}) {
          points.push_back({left - kGrow, py});
          points.push_back({right + kGrow, py});
        }
      }
      if (!points.empty()) pieces.push_back(convexHull(std::move(points)));
    }
    return outlines.emplace(key, std::move(pieces)).first->second;
  }

  // Where a moving image's window shows its picture: not pure black.
  cairo_surface_t* mask(const Bitmap& b) {
    if (auto it = masks.find(&b); it != masks.end()) return it->second.get();
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_A8, b.width, b.height));
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) data[static_cast<std::ptrdiff_t>(y) * stride + x] = b.at(x, y) ? 0xFF : 0;
    cairo_surface_mark_dirty(s.get());
    cairo_surface_t* raw = s.get();
    masks.emplace(&b, std::move(s));
    return raw;
  }
};

CairoCache& cacheOf(PanelCore& core) {
  if (!core.drawCache) core.drawCache = std::make_unique<CairoCache>();
  return static_cast<CairoCache&>(*core.drawCache);
}

void setColour(cairo_t* cr, std::uint32_t c, bool dim) {
  // Win32 colour: 0x00BBGGRR.
  std::uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  if (dim) rgb = dimmed(rgb);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

static_assert(std::endian::native == std::endian::little, "the pixel conversion assumes little-endian");

// Premultiplied native ARGB to straight RGBA bytes, in place, for a rectangle
// of an image whose rows are `width` pixels.
void toStraightRgba(std::uint8_t* data, std::size_t width, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; ++y) {
    std::uint8_t* const d = data + (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x0)) * 4;
    const std::size_t n = static_cast<std::size_t>(w);
    // A byte swap of red and blue (little-endian) for the opaque pixels,
    // which most are ...
    std::uint32_t alphaAll = 0xFFu;
    for (std::size_t x = 0; x < n; ++x) {
      std::uint32_t p;
      std::memcpy(&p, d + 4 * x, 4);
      alphaAll &= p >> 24;
      p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
      std::memcpy(d + 4 * x, &p, 4);
    }
    if (alphaAll == 0xFFu) continue;
    // ... and the others undone from premultiplication.
    for (std::size_t x = 0; x < n; ++x) {
      std::uint8_t* q = d + 4 * x;
      const std::uint32_t a = q[3];
      if (a == 255) continue;
      if (a == 0) {
        q[0] = q[1] = q[2] = 0;
        continue;
      }
      auto un = [&](std::uint32_t c) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
      q[0] = un(q[0]);
      q[1] = un(q[1]);
      q[2] = un(q[2]);
    }
  }
}

void toStraightRgba(Image& img) { toStraightRgba(img.rgba.data(), static_cast<std::size_t>(img.width), 0, 0, img.width, img.height); }

// A render that starts from the backdrop's finished RGBA: the pixels about to
// be drawn on are first put back to the backdrop's own, and only those are
// converted at the end.
class Patch {
 public:
  Patch(const Backdrop& b, Image& img, cairo_surface_t* surface)
      : backdrop_(b), image_(img), surface_(surface), drawn_(cairo_region_create()) {}

  // Window pixels (clipped to it) that drawing may touch next.
  void need(cairo_region_t* r) {
    const cairo_rectangle_int_t window{0, 0, image_.width, image_.height};
    cairo_region_intersect_rectangle(r, &window);
    cairo_region_subtract(r, drawn_.get());
    const int n = cairo_region_num_rectangles(r);
    if (n == 0) return;
    cairo_surface_flush(surface_);
    const std::size_t width = static_cast<std::size_t>(image_.width);
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t c;
      cairo_region_get_rectangle(r, i, &c);
      for (int y = c.y; y < c.y + c.height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(c.x);
        std::memcpy(image_.rgba.data() + at * 4, backdrop_.pixels.data() + at, static_cast<std::size_t>(c.width) * 4);
      }
      cairo_surface_mark_dirty_rectangle(surface_, c.x, c.y, c.width, c.height);
    }
    cairo_region_union(drawn_.get(), r);
  }

  void finish() {
    cairo_surface_flush(surface_);
    const int n = cairo_region_num_rectangles(drawn_.get());
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t c;
      cairo_region_get_rectangle(drawn_.get(), i, &c);
      toStraightRgba(image_.rgba.data(), static_cast<std::size_t>(image_.width), c.x, c.y, c.width, c.height);
    }
  }

 private:
  const Backdrop& backdrop_;
  Image& image_;
  cairo_surface_t* surface_;
  Region drawn_;  // pixels that are cairo's now, not yet RGBA
};

// A gauge whose lead-in the render's backdrop already holds.
struct LeadCheck {
  GaugeLead* gauge = nullptr;
  std::uint32_t background = 0;  // the window's, under the gauge
  Patch* patch = nullptr;        // set where the render keeps track of what it draws on
  bool used = false;             // its tree has been drawn once
  bool changed = false;          // the backdrop no longer fits it
};

// Gauge pixels an element's drawing can touch, with a pixel to spare; false
// where it draws nothing.
bool elementReach(const ElementState& s, int gw, int gh, cairo_rectangle_int_t& out) {
  const gauge::ElementHeader* e = s.element;
  double x0 = 0, y0 = 0, x1 = gw, y1 = gh;  // anywhere in the gauge unless known better
  auto rect = [&](double x, double y, double w, double h) {
    x0 = x;
    y0 = y;
    x1 = x + w;
    y1 = y + h;
  };
  switch (s.kind) {
    case gauge::kStaticImage:
    case gauge::kSlider:
    case gauge::kIcon:
      if (!s.bitmap) return false;
      rect(placedX(s), placedY(s), s.bitmap->width, s.bitmap->height);
      break;
    case gauge::kNeedle:  // the canvas works it out from the needle's outline
      if (!s.bitmap) return false;
      break;
    case gauge::kMovingImage:
      if (s.window) rect(placedX(s), placedY(s), s.window->width, s.window->height);
      break;
    case gauge::kString: {
      const auto* st = reinterpret_cast<const gauge::StringElement*>(e);
      if (st->width <= 0 || st->height <= 0) return false;
      rect(e->position.x, e->position.y, st->width, st->height);
      break;
    }
    default:
      return false;
  }
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) {
    x0 = y0 = 0;
    x1 = gw;
    y1 = gh;
  }
  const double l = std::max(0.0, std::floor(x0) - 1), t = std::max(0.0, std::floor(y0) - 1);
  const double r = std::min(static_cast<double>(gw), std::ceil(x1) + 1), b = std::min(static_cast<double>(gh), std::ceil(y1) + 1);
  if (l >= r || t >= b) return false;
  out = {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t)};
  return true;
}

class CairoCanvas final : public Canvas {
 public:
  // A plain canvas takes no short cuts: each needle is sampled over its
  // whole box and each string laid out afresh.
  CairoCanvas(cairo_t* cr, CairoCache& cache, bool night, LeadCheck* lead = nullptr, bool plain = false)
      : cr_(cr), cache_(cache), night_(night), lead_(lead), plain_(plain) {
    cairo_set_font_options(cr_, cache_.fontOptions.get());
  }

  void drawTree(Instance& inst) override {
    std::size_t start = 0;
    // Only the first drawing of the tree lands on the backdrop; a second one
    // in the same frame goes over the first.
    if (lead_ && !lead_->used) {
      lead_->used = true;
      start = skipLead(inst);
    }
    if (lead_ && lead_->patch) {
      const GaugeLead& g = *lead_->gauge;
      Region reach(cairo_region_create());
      for (std::size_t i = start; i < inst.elements.size(); ++i) {
        const ElementState& s = inst.elements[i];
        if (!s.drawn) continue;
        if (s.kind == gauge::kNeedle && s.bitmap) {
          needleReach(s, g, reach.get());
          continue;
        }
        cairo_rectangle_int_t r;
        if (elementReach(s, g.nativeWidth, g.nativeHeight, r)) {
          r.x += g.box.x;
          r.y += g.box.y;
          cairo_region_union_rectangle(reach.get(), &r);
        }
      }
      lead_->patch->need(reach.get());
    }
    for (std::size_t i = start; i < inst.elements.size(); ++i)
      if (inst.elements[i].drawn) drawElement(inst.elements[i]);
  }

  // Draws the lead-in of the tree as it stands, at most g.limit parts, and
  // keeps what it drew.
  void drawLead(Instance& inst, GaugeLead& g) {
    g.parts.clear();
    for (ElementState& s : inst.elements) {
      if (!s.drawn) continue;
      if (!isBlit(s.kind) || g.parts.size() >= g.limit) break;
      g.parts.push_back(leadPart(s, night_));
      drawElement(s);
    }
  }

  // The gauge did not draw its tree this frame: what it shows is the bare
  // background.
  void dropLead() {
    eraseToBackground();
    lead_->gauge->limit = 0;
    lead_->gauge->steady = 0;
    lead_->changed = true;
  }

  // One element by itself, its text not clipped to its box: what the full
  // drawing shows of it can be checked against this.
  void drawAlone(ElementState& s) {
    clipText_ = false;
    if (s.drawn) drawElement(s);
    clipText_ = true;
  }

 private:
  // Where the tree's drawing starts: past the lead-in if the backdrop holds
  // it as it is now; from the start, on the bare background, if not.
  std::size_t skipLead(const Instance& inst) {
    GaugeLead& g = *lead_->gauge;
    std::size_t k = 0, i = 0;
    for (; i < inst.elements.size() && k < g.parts.size(); ++i) {
      const ElementState& s = inst.elements[i];
      if (!s.drawn) continue;
      if (!isBlit(s.kind) || !(leadPart(s, night_) == g.parts[k])) break;
      ++k;
    }
    if (k == g.parts.size()) {
      if (g.limit != std::numeric_limits<std::size_t>::max() && ++g.steady >= g.patience) {
        g.limit = std::numeric_limits<std::size_t>::max();
        g.steady = 0;
        g.patience = std::min(g.patience * 2, 1 << 20);
        lead_->changed = true;
      }
      return i;
    }
    eraseToBackground();
    g.limit = k;
    g.steady = 0;
    lead_->changed = true;
    return 0;
  }

  void eraseToBackground() {
    if (lead_->patch) {
      const GaugeLead& g = *lead_->gauge;
      const cairo_rectangle_int_t r{g.box.x, g.box.y, g.nativeWidth, g.nativeHeight};
      Region all(cairo_region_create_rectangle(&r));
      lead_->patch->need(all.get());
    }
    cairo_save(cr_);
    setColour(cr_, lead_->background, night_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }

  // At a whole-pixel top-left.
  void blit(cairo_surface_t* surface, double x, double y) {
    cairo_set_source_surface(cr_, surface, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_paint(cr_);
  }

  void drawElement(ElementState& s) {
    const gauge::ElementHeader* e = s.element;
    const bool transparent = e->imageFlags & gauge::kImageTransparent;
    const bool dim = night_ && !(e->imageFlags & gauge::kImageSelfLit);
    switch (s.kind) {
      case gauge::kStaticImage:
      case gauge::kSlider:
      case gauge::kIcon:
        if (s.bitmap) blit(cache_.surface(*s.bitmap, transparent, dim), placedX(s), placedY(s));
        break;
      case gauge::kNeedle: {
        if (!s.bitmap) break;
        cairo_save(cr_);
        bool square = std::fmod(s.angle, 90.0) == 0;
        if (!square && !plain_ && !clipToNeedle(s, transparent)) {
          cairo_restore(cr_);
          break;
        }
        // About the pivot pixel's centre, so that pixel stays where it is.
        cairo_translate(cr_, e->position.x + 0.5, e->position.y + 0.5);
        cairo_rotate(cr_, s.angle * kPi / 180.0);
        cairo_set_source_surface(cr_, cache_.surface(*s.bitmap, transparent, dim), -e->offset.x - 0.5,
                                 -e->offset.y - 0.5);
        cairo_pattern_set_filter(cairo_get_source(cr_), square ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        cairo_paint(cr_);
        cairo_restore(cr_);
        break;
      }
      case gauge::kMovingImage: {
        // The window is drawn, and the picture shows through its pixels
        // that are not pure black.
        double wx = placedX(s), wy = placedY(s);
        blit(cache_.surface(*s.window, transparent, dim), wx, wy);
        cairo_set_source_surface(cr_, cache_.surface(*s.bitmap, transparent, dim), wx - onPixel(s.shift, 0),
                                 wy - onPixel(s.fill, 0));
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
        cairo_mask_surface(cr_, cache_.mask(*s.window), wx, wy);
        break;
      }
      case gauge::kString:
        drawString(s, transparent, dim);
        break;
      default:
        break;
    }
  }

  // A turned needle is sampled over its whole bounding box, most of which
  // its picture does not reach. Clips to the pixel rows its outline crosses,
  // whole pixels so nothing inside is changed; false where it shows nothing.
  // Cairo narrows the drawing to the clip and fits its sampling to the
  // middle of what is left, so the clip also keeps the corners of the box
  // (a few pixels around where they fall): the picture is then sampled at
  // exactly the points it would be without the clip.
  bool clipToNeedle(const ElementState& s, bool transparent) {
    const std::vector<std::vector<Point>>& pieces = cache_.outline(*s.bitmap, transparent);
    if (pieces.empty()) return false;
    const gauge::ElementHeader* e = s.element;
    const double a = s.angle * kPi / 180.0, c = std::cos(a), sn = std::sin(a);
    if (!std::isfinite(c) || !std::isfinite(sn)) return true;  // cairo decides
    const double px = e->position.x + 0.5, py = e->position.y + 0.5;
    const double ox = -e->offset.x - 0.5, oy = -e->offset.y - 0.5;
    auto turned = [&](double u, double v) { return Point{px + u * c - v * sn, py + u * sn + v * c}; };
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    if (cx0 >= cx1 || cy0 >= cy1) return false;
    // The bounding box as cairo works it out: the picture grown by the
    // filter's half pixel, turned, rounded out to whole pixels.
    double bx0 = std::numeric_limits<double>::infinity(), by0 = bx0, bx1 = -bx0, by1 = -bx0;
    for (double u : {ox - 0.5, ox + s.bitmap->width + 0.5})
      for (double v : {oy - 0.5, oy + s.bitmap->height + 0.5}) {
        const Point q = turned(u, v);
        bx0 = std::min(bx0, q.x);
        bx1 = std::max(bx1, q.x);
        by0 = std::min(by0, q.y);
        by1 = std::max(by1, q.y);
      }
    const int x0 = static_cast<int>(std::floor(cx0)), x1 = static_cast<int>(std::ceil(cx1));
    const int y0 = std::max(static_cast<int>(std::floor(cy0)), static_cast<int>(std::floor(by0)));
    const int y1 = std::min(static_cast<int>(std::ceil(cy1)), static_cast<int>(std::ceil(by1)));
    if (y0 >= y1) return false;
    // Each piece's reach over each whole pixel row, edge by edge.
    const auto rows = static_cast<std::size_t>(y1 - y0);
    left_.assign(rows, std::numeric_limits<double>::infinity());
    right_.assign(rows, -std::numeric_limits<double>::infinity());
    for (const std::vector<Point>& piece : pieces) {
      poly_.clear();
      for (const Point& h : piece) poly_.push_back(turned(h.x + ox, h.y + oy));
      for (std::size_t i = 0; i < poly_.size(); ++i) {
        const Point& p = poly_[i];
        const Point& q = poly_[(i + 1) % poly_.size()];
        const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
        const int r0 = std::max(y0, static_cast<int>(std::floor(lo))), r1 = std::min(y1 - 1, static_cast<int>(std::floor(hi)));
        for (int y = r0; y <= r1; ++y) {
          const double a0 = std::max<double>(y, lo), a1 = std::min<double>(y + 1, hi);
          double xa, xb;
          if (p.y == q.y) {
            xa = std::min(p.x, q.x);
            xb = std::max(p.x, q.x);
          } else {
            xa = p.x + (q.x - p.x) * (a0 - p.y) / (q.y - p.y);
            xb = p.x + (q.x - p.x) * (a1 - p.y) / (q.y - p.y);
            if (xa > xb) std::swap(xa, xb);
          }
          const auto k = static_cast<std::size_t>(y - y0);
          left_[k] = std::min(left_[k], xa);
          right_[k] = std::max(right_[k], xb);
        }
      }
    }
    cairo_new_path(cr_);
    band_ = {};
    for (int y = y0; y < y1; ++y) {
      const auto k = static_cast<std::size_t>(y - y0);
      if (!(left_[k] <= right_[k])) continue;
      const int l = std::max(x0, static_cast<int>(std::floor(left_[k]))), r = std::min(x1, static_cast<int>(std::ceil(right_[k])));
      if (l >= r) continue;
      // Rows go together while the box they make holds fewer pixels beyond
      // their own than a box costs: pixman sets up (and clears a scanline
      // buffer) for each.
      constexpr long kBoxCost = 128;
      if (band_.rows > 0 && band_.top + band_.rows == y) {
        const int bl = std::min(band_.left, l), br = std::max(band_.right, r);
        const long merged = static_cast<long>(br - bl) * (band_.rows + 1);
        if (merged - band_.own - (r - l) < kBoxCost) {
          band_ = {band_.top, band_.rows + 1, bl, br, band_.own + (r - l)};
          continue;
        }
      }
      flushBand();
      band_ = {y, 1, l, r, r - l};
    }
    flushBand();
    constexpr int kSpare = 2;
    const double left = std::max(std::floor(bx0), std::floor(cx0)), up = std::max(std::floor(by0), std::floor(cy0));
    const double right = std::min(std::ceil(bx1), std::ceil(cx1)) - 1, down = std::min(std::ceil(by1), std::ceil(cy1)) - 1;
    cairo_rectangle(cr_, left - kSpare, up - kSpare, 2 * kSpare + 1, 2 * kSpare + 1);
    cairo_rectangle(cr_, right - kSpare, down - kSpare, 2 * kSpare + 1, 2 * kSpare + 1);
    cairo_clip(cr_);
    return true;
  }

  // Only where a needle's picture reaches can its pixels change: the boxes
  // of its outline's pieces as turned, a pixel to spare (window pixels).
  void needleReach(const ElementState& s, const GaugeLead& g, cairo_region_t* reach) {
    const std::vector<std::vector<Point>>& pieces = cache_.outline(*s.bitmap, s.element->imageFlags & gauge::kImageTransparent);
    const gauge::ElementHeader* e = s.element;
    const double a = s.angle * kPi / 180.0, c = std::cos(a), sn = std::sin(a);
    const cairo_rectangle_int_t whole{g.box.x, g.box.y, g.nativeWidth, g.nativeHeight};
    if (!std::isfinite(c) || !std::isfinite(sn)) {
      cairo_region_union_rectangle(reach, &whole);
      return;
    }
    const double px = e->position.x + 0.5, py = e->position.y + 0.5;
    const double ox = -e->offset.x - 0.5, oy = -e->offset.y - 0.5;
    for (const std::vector<Point>& piece : pieces) {
      double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
      for (const Point& h : piece) {
        const double u = h.x + ox, v = h.y + oy;
        const double x = px + u * c - v * sn, y = py + u * sn + v * c;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
      const double l = std::max(0.0, std::floor(x0) - 1), t = std::max(0.0, std::floor(y0) - 1);
      const double r = std::min<double>(g.nativeWidth, std::ceil(x1) + 1), b = std::min<double>(g.nativeHeight, std::ceil(y1) + 1);
      if (!(l < r && t < b)) continue;
      const cairo_rectangle_int_t box{g.box.x + static_cast<int>(l), g.box.y + static_cast<int>(t), static_cast<int>(r - l),
                                      static_cast<int>(b - t)};
      cairo_region_union_rectangle(reach, &box);
    }
  }

  void flushBand() {
    if (band_.rows > 0) cairo_rectangle(cr_, band_.left, band_.top, band_.right - band_.left, band_.rows);
    band_.rows = 0;
  }

  // Single-line text at the element's one size (elementSize), clipped to
  // its box.
  void drawString(ElementState& s, bool transparent, bool dim) {
    const auto* st = reinterpret_cast<const gauge::StringElement*>(s.element);
    const double bx = s.element->position.x, by = s.element->position.y;
    const int bw = st->width, bh = st->height;
    if (bw <= 0 || bh <= 0) return;
    if (!(transparent && (st->backColour & 0xFFFFFF) == 0)) {
      setColour(cr_, st->backColour, dim);
      cairo_rectangle(cr_, bx, by, bw, bh);
      cairo_fill(cr_);
    }
    std::string text(s.text.data(), strnlen(s.text.data(), s.text.size()));
    if (text.empty()) return;
    cairo_font_face_t* face = cache_.fonts.face(st->font ? st->font : "", st->weight);
    cairo_save(cr_);
    if (clipText_) {
      cairo_rectangle(cr_, bx, by, bw, bh);
      cairo_clip(cr_);
    }
    int first = st->highlightFirst, count = st->highlightCount;
    const bool oneColour = first < 0 || count <= 0 || first >= static_cast<int>(text.size());
    const bool cached = oneColour && !plain_;
    auto key = std::make_tuple(face, text, s.element->position.x, s.element->position.y, bw, bh, st->characters,
                               st->textFlags);
    if (cached) {
      if (auto it = cache_.layouts.find(key); it != cache_.layouts.end()) {
        // What cairo_show_text does, without laying it out again.
        cairo_set_scaled_font(cr_, it->second.font.get());
        s.textSize = it->second.size;
        setColour(cr_, st->textColour, dim);
        cairo_show_glyphs(cr_, it->second.glyphs.data(), static_cast<int>(it->second.glyphs.size()));
        cairo_restore(cr_);
        return;
      }
    }
    cairo_set_font_face(cr_, face);
    const double size = elementSize(face, bw, bh, st->characters);
    s.textSize = size;
    cairo_set_font_size(cr_, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr_, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(cr_, text.c_str(), &te);
    double x = bx;
    if (st->textFlags & gauge::kTextCentre) x = bx + (bw - te.x_advance) / 2;
    else if (st->textFlags & 0x2) x = bx + bw - te.x_advance;  // right-aligned
    double y = by + fe.ascent;
    if (st->textFlags & gauge::kTextVCentre) y = by + (bh - (fe.ascent + fe.descent)) / 2 + fe.ascent;
    else if (st->textFlags & 0x8) y = by + bh - fe.descent;  // bottom
    if (cached) {
      CairoCache::Layout layout{ScaledFont(cairo_scaled_font_reference(cairo_get_scaled_font(cr_))), {}, size};
      cairo_glyph_t* glyphs = nullptr;
      int n = 0;
      if (cairo_scaled_font_text_to_glyphs(layout.font.get(), x, y, text.data(), static_cast<int>(text.size()), &glyphs,
                                           &n, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
        layout.glyphs.assign(glyphs, glyphs + n);
        cairo_glyph_free(glyphs);
        setColour(cr_, st->textColour, dim);
        cairo_show_glyphs(cr_, layout.glyphs.data(), n);
        if (cache_.layouts.size() > 4096) cache_.layouts.clear();
        cache_.layouts.emplace(std::move(key), std::move(layout));
      } else {
        setColour(cr_, st->textColour, dim);
        cairo_move_to(cr_, x, y);
        cairo_show_text(cr_, text.c_str());
      }
    } else if (oneColour) {
      setColour(cr_, st->textColour, dim);
      cairo_move_to(cr_, x, y);
      cairo_show_text(cr_, text.c_str());
    } else {
      std::size_t a = static_cast<std::size_t>(first);
      std::size_t b = std::min(text.size(), a + static_cast<std::size_t>(count));
      std::string parts[3] = {text.substr(0, a), text.substr(a, b - a), text.substr(b)};
      std::uint32_t colours[3] = {st->textColour, st->highlightColour, st->textColour};
      cairo_move_to(cr_, x, y);
      for (int i = 0; i < 3; ++i) {
        if (parts[i].empty()) continue;
        double cx, cy;
        cairo_get_current_point(cr_, &cx, &cy);
        setColour(cr_, colours[i], dim);
        cairo_move_to(cr_, cx, cy);
        cairo_show_text(cr_, parts[i].c_str());
      }
    }
    cairo_restore(cr_);
  }

  // One size for the element whatever text it shows: the largest whole size
  // whose line fits the box's height and at which its character count of the
  // face's widest character fits the box's width. So equal boxes of equal
  // counts look alike and no text of that many characters is cut. A count
  // that would not fit even at one pixel is room for text, not a width, and
  // leaves the size to the height. Metrics are unhinted, so they grow in
  // proportion to the size: one measurement gives it.
  double elementSize(cairo_font_face_t* face, int bw, int bh, int characters) {
    auto key = std::make_tuple(face, bw, bh, characters);
    if (auto it = cache_.sizes.find(key); it != cache_.sizes.end()) return it->second;
    if (cache_.sizes.size() > 4096) cache_.sizes.clear();
    constexpr double kReference = 100;
    cairo_save(cr_);
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, kReference);
    cairo_font_extents_t fe;
    cairo_font_extents(cr_, &fe);
    const double byHeight = bh * kReference / (fe.ascent + fe.descent);
    double byWidth = byHeight;
    if (characters > 0) {
      // The characters a readout writes: printable ASCII.
      double widest = 0;
      char one[2] = {0, 0};
      for (char c = ' '; c <= '~'; ++c) {
        one[0] = c;
        cairo_text_extents_t te;
        cairo_text_extents(cr_, one, &te);
        widest = std::max(widest, te.x_advance);
      }
      if (widest > 0) byWidth = bw * kReference / (static_cast<double>(characters) * widest);
      if (byWidth < 1) byWidth = byHeight;
    }
    cairo_restore(cr_);
    const double size = std::max(1.0, std::floor(std::min(byHeight, byWidth) + 1e-9));
    cache_.sizes.emplace(key, size);
    return size;
  }

  cairo_t* cr_;
  CairoCache& cache_;
  bool night_;
  LeadCheck* lead_;
  bool plain_;
  bool clipText_ = true;
  std::vector<Point> poly_;
  std::vector<double> left_, right_;
  struct Band {
    int top = 0, rows = 0, left = 0, right = 0;
    long own = 0;  // pixels of its rows' own spans
  } band_;
};

// Larger than this cairo makes no image surface.
constexpr int kMaxSurfaceSide = 32767;

// Whether cairo can hold an image of this size.
constexpr bool drawableSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide;
}

// An image's pixels as cairo's ARGB32 over its own bytes: drawing lands in the
// image, which toStraightRgba then turns into what it promises.
Surface surfaceOver(Image& img) {
  return Surface(cairo_image_surface_create_for_data(img.rgba.data(), CAIRO_FORMAT_ARGB32, img.width, img.height,
                                                     img.width * 4));
}

// Draws one gauge in its own pixels onto `cr`, clipped to its size.
void drawInstance(PanelCore& core, Instance& inst, cairo_t* cr, LeadCheck* lead = nullptr) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, inst.nativeWidth, inst.nativeHeight);
  cairo_clip(cr);
  CairoCanvas canvas(cr, cacheOf(core), core.night, lead);
  if (inst.is800) {
    canvas.drawTree(inst);
  } else {
    // The older form draws through its own routines, which hand the tree back.
    gauge::GaugeHeader* g = inst.header;
    CallScope scope(core, &inst, &canvas);
    if (g->generate) g->generate(0);
    if (g->draw) g->draw();
  }
  if (lead && !lead->used) canvas.dropLead();
  cairo_restore(cr);
}

Surface renderInstance(PanelCore& core, Instance& inst) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inst.nativeWidth, inst.nativeHeight));
  Context cr(cairo_create(surface.get()));
  drawInstance(core, inst, cr.get());
  cairo_surface_flush(surface.get());
  return surface;
}

bool scaledIn(const Instance& inst) { return inst.box.width != inst.nativeWidth || inst.box.height != inst.nativeHeight; }

struct Rect {
  std::int64_t x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  bool meets(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The window pixels a gauge's drawing can touch. A scaled one reaches past
// its box by the filter's spread; one whose scale is unusable, anywhere.
Rect reachOf(const Instance& inst) {
  const gauge::Box& b = inst.box;
  if (!scaledIn(inst)) return {b.x, b.y, std::int64_t{b.x} + inst.nativeWidth, std::int64_t{b.y} + inst.nativeHeight};
  constexpr std::int64_t kAll = std::int64_t{1} << 40;
  if (inst.nativeWidth <= 0 || inst.nativeHeight <= 0 || b.width <= 0 || b.height <= 0) return {-kAll, -kAll, kAll, kAll};
  const double f = std::max({1.0, static_cast<double>(b.width) / inst.nativeWidth,
                             static_cast<double>(b.height) / inst.nativeHeight});
  const std::int64_t m = 4 + 2 * static_cast<std::int64_t>(std::ceil(std::min(f, 1e6)));
  return {b.x - m, b.y - m, std::int64_t{b.x} + b.width + m, std::int64_t{b.y} + b.height + m};
}

bool backdropFits(const PanelCore& core, const Backdrop& b) {
  if (!b.valid || b.width != core.windowWidth || b.height != core.windowHeight ||
      b.background != core.window.background || b.night != core.night || b.gauges.size() != core.instances.size())
    return false;
  for (std::size_t i = 0; i < b.gauges.size(); ++i) {
    const GaugeLead& g = b.gauges[i];
    const Instance& inst = *core.instances[i];
    if (g.instance != &inst || g.box.x != inst.box.x || g.box.y != inst.box.y || g.box.width != inst.box.width ||
        g.box.height != inst.box.height || g.nativeWidth != inst.nativeWidth || g.nativeHeight != inst.nativeHeight)
      return false;
  }
  return true;
}

Backdrop& backdropFor(PanelCore& core, CairoCache& cache) {
  Backdrop& b = cache.backdrop;
  if (backdropFits(core, b)) return b;
  std::vector<GaugeLead> before = std::move(b.gauges);
  b.gauges.clear();
  b.width = core.windowWidth;
  b.height = core.windowHeight;
  b.background = core.window.background;
  b.night = core.night;
  std::vector<Rect> reach;
  for (std::size_t i = 0; i < core.instances.size(); ++i) {
    const Instance& inst = *core.instances[i];
    GaugeLead g;
    if (i < before.size() && before[i].instance == &inst) {
      g.limit = before[i].limit;
      g.steady = before[i].steady;
      g.patience = before[i].patience;
    }
    g.instance = &inst;
    g.box = inst.box;
    g.nativeWidth = inst.nativeWidth;
    g.nativeHeight = inst.nativeHeight;
    g.scaled = scaledIn(inst);
    b.gauges.push_back(std::move(g));
    reach.push_back(reachOf(inst));
  }
  const Rect window{0, 0, b.width, b.height};
  for (std::size_t i = 0; i < b.gauges.size(); ++i) {
    GaugeLead& g = b.gauges[i];
    if (g.scaled || reach[i].empty() || !reach[i].meets(window)) continue;
    bool alone = true;
    for (std::size_t j = 0; j < reach.size() && alone; ++j)
      if (j != i && !reach[j].empty() && reach[j].meets(reach[i])) alone = false;
    g.inBackdrop = alone;
  }
  b.patchable = true;
  for (std::size_t i = 0; i < b.gauges.size(); ++i)
    if (!b.gauges[i].inBackdrop && !reach[i].empty() && reach[i].meets(window)) b.patchable = false;

  b.pixels.assign(static_cast<std::size_t>(b.width) * b.height, 0);
  Surface s(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(b.pixels.data()), CAIRO_FORMAT_ARGB32,
                                                b.width, b.height, b.width * 4));
  Context cr(cairo_create(s.get()));
  setColour(cr.get(), b.background, b.night);
  cairo_paint(cr.get());
  for (std::size_t i = 0; i < b.gauges.size(); ++i) {
    GaugeLead& g = b.gauges[i];
    if (!g.inBackdrop) continue;
    Instance& inst = *core.instances[i];
    cairo_save(cr.get());
    cairo_translate(cr.get(), inst.box.x, inst.box.y);
    cairo_rectangle(cr.get(), 0, 0, inst.nativeWidth, inst.nativeHeight);
    cairo_clip(cr.get());
    CairoCanvas canvas(cr.get(), cache, b.night);
    canvas.drawLead(inst, g);
    cairo_restore(cr.get());
  }
  cr.reset();
  cairo_surface_finish(s.get());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(b.pixels.data());
  b.rgba.assign(bytes, bytes + b.pixels.size() * 4);
  toStraightRgba(b.rgba.data(), static_cast<std::size_t>(b.width), 0, 0, b.width, b.height);
  b.valid = true;
  return b;
}

}  // namespace
}  // namespace detail

std::string fontFamilyFor(const std::string& font, int weight) {
  return detail::fontProperty(font, weight, FC_FAMILY);
}
std::string fontStyleFor(const std::string& font, int weight) {
  return detail::fontProperty(font, weight, FC_STYLE);
}

Image Panel::renderGauge(int gauge) const {
  auto& core = impl_->core;
  detail::Instance& inst = const_cast<detail::Instance&>(instance(gauge));
  Image img;
  if (inst.nativeWidth < 0 || inst.nativeHeight < 0 || inst.nativeWidth > detail::kMaxSurfaceSide ||
      inst.nativeHeight > detail::kMaxSurfaceSide)
    return img;
  img.width = inst.nativeWidth;
  img.height = inst.nativeHeight;
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);  // transparent
  if (img.rgba.empty()) return img;
  {
    detail::Surface s = detail::surfaceOver(img);
    detail::Context cr(cairo_create(s.get()));
    detail::drawInstance(core, inst, cr.get());
    cr.reset();
    cairo_surface_finish(s.get());
  }
  detail::toStraightRgba(img);
  return img;
}

Image Panel::renderElement(int gauge, int order) const {
  auto& core = impl_->core;
  detail::Instance& inst = const_cast<detail::Instance&>(instance(gauge));
  core.view(inst, order);  // an element it has
  detail::ElementState& s = inst.elements[static_cast<std::size_t>(order - 1)];
  Image img;
  if (!detail::drawableSize(core.windowWidth, core.windowHeight)) return img;
  detail::CairoCache& cache = detail::cacheOf(core);
  img.width = core.windowWidth;
  img.height = core.windowHeight;
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);  // transparent
  {
    detail::Surface window = detail::surfaceOver(img);
    detail::Context cr(cairo_create(window.get()));
    cairo_translate(cr.get(), inst.box.x, inst.box.y);
    if (!detail::scaledIn(inst)) {
      detail::CairoCanvas(cr.get(), cache, core.night, nullptr, true).drawAlone(s);
    } else if (detail::drawableSize(inst.nativeWidth, inst.nativeHeight)) {
      // Scaled as render() scales the gauge.
      detail::Surface g(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inst.nativeWidth, inst.nativeHeight));
      {
        detail::Context gc(cairo_create(g.get()));
        detail::CairoCanvas(gc.get(), cache, core.night, nullptr, true).drawAlone(s);
      }
      cairo_surface_flush(g.get());
      cairo_scale(cr.get(), static_cast<double>(inst.box.width) / inst.nativeWidth,
                  static_cast<double>(inst.box.height) / inst.nativeHeight);
      cairo_set_source_surface(cr.get(), g.get(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
      cairo_paint(cr.get());
    }
    cr.reset();
    cairo_surface_finish(window.get());
  }
  detail::toStraightRgba(img);
  return img;
}

double Panel::textSize(int gauge, int order) const {
  auto& core = impl_->core;
  const detail::Instance& inst = instance(gauge);
  core.view(inst, order);
  return inst.elements[static_cast<std::size_t>(order - 1)].textSize;
}

Image Panel::renderPlain() const {
  auto& core = impl_->core;
  Image img;
  if (!detail::drawableSize(core.windowWidth, core.windowHeight)) return img;
  detail::CairoCache& cache = detail::cacheOf(core);
  img.width = core.windowWidth;
  img.height = core.windowHeight;
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  {
    detail::Surface window = detail::surfaceOver(img);
    detail::Context cr(cairo_create(window.get()));
    detail::setColour(cr.get(), core.window.background, core.night);
    cairo_paint(cr.get());
    auto drawTree = [&](detail::Instance& inst, cairo_t* c) {
      cairo_save(c);
      cairo_rectangle(c, 0, 0, inst.nativeWidth, inst.nativeHeight);
      cairo_clip(c);
      detail::CairoCanvas canvas(c, cache, core.night, nullptr, true);
      if (inst.is800 || inst.treeInstalled) canvas.drawTree(inst);
      cairo_restore(c);
    };
    for (auto& ip : core.instances) {
      detail::Instance& inst = *ip;
      cairo_save(cr.get());
      cairo_translate(cr.get(), inst.box.x, inst.box.y);
      if (!detail::scaledIn(inst)) {
        drawTree(inst, cr.get());
      } else {
        detail::Surface g(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inst.nativeWidth, inst.nativeHeight));
        {
          detail::Context gc(cairo_create(g.get()));
          drawTree(inst, gc.get());
        }
        cairo_surface_flush(g.get());
        cairo_scale(cr.get(), static_cast<double>(inst.box.width) / inst.nativeWidth,
                    static_cast<double>(inst.box.height) / inst.nativeHeight);
        cairo_set_source_surface(cr.get(), g.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
        cairo_paint(cr.get());
      }
      cairo_restore(cr.get());
    }
    cr.reset();
    cairo_surface_finish(window.get());
  }
  detail::toStraightRgba(img);
  return img;
}

Image Panel::render() const {
  auto& core = impl_->core;
  Image img;
  if (!detail::drawableSize(core.windowWidth, core.windowHeight)) return img;
  detail::CairoCache& cache = detail::cacheOf(core);
  detail::Backdrop& backdrop = detail::backdropFor(core, cache);
  img.width = core.windowWidth;
  img.height = core.windowHeight;
  // Where every gauge that shows is in the backdrop, the render starts from
  // its finished pixels and converts only what is drawn on; else from
  // cairo's, converted whole.
  const bool patch = backdrop.patchable;
  if (patch) {
    img.rgba = backdrop.rgba;
  } else {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(backdrop.pixels.data());
    img.rgba.assign(bytes, bytes + backdrop.pixels.size() * 4);
  }
  {
    detail::Surface window = detail::surfaceOver(img);
    std::optional<detail::Patch> patched;
    if (patch) patched.emplace(backdrop, img, window.get());
    detail::Context cr(cairo_create(window.get()));
    for (std::size_t i = 0; i < core.instances.size(); ++i) {
      detail::Instance& inst = *core.instances[i];
      detail::GaugeLead& lead = backdrop.gauges[i];
      cairo_save(cr.get());
      cairo_translate(cr.get(), inst.box.x, inst.box.y);
      if (!lead.scaled) {
        // At its own size a gauge is drawn straight into the window: the same
        // pixels as through an image of its own, without the extra copy.
        detail::LeadCheck check{&lead, core.window.background, patched ? &*patched : nullptr};
        detail::drawInstance(core, inst, cr.get(), lead.inBackdrop ? &check : nullptr);
        if (check.changed) backdrop.valid = false;
        cairo_restore(cr.get());
        continue;
      }
      const double sx = static_cast<double>(inst.box.width) / inst.nativeWidth;
      const double sy = static_cast<double>(inst.box.height) / inst.nativeHeight;
      detail::Surface g = detail::renderInstance(core, inst);
      cairo_scale(cr.get(), sx, sy);
      cairo_set_source_surface(cr.get(), g.get(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
      cairo_paint(cr.get());
      cairo_restore(cr.get());
    }
    cr.reset();
    if (patched) patched->finish();
    cairo_surface_finish(window.get());
  }
  if (!patch) detail::toStraightRgba(img);
  return img;
}

}  // namespace rig
