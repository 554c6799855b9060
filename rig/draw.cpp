// Drawing with cairo: each gauge into an image of its own pixels, depth
// first, then scaled into its box in the window.
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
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

double roundHalfUp(double v) { return std::floor(v + 0.5); }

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

struct CairoCache final : DrawCache {
  // Bitmap surfaces by bitmap, transparency and night dimming.
  std::map<std::tuple<const Bitmap*, bool, bool>, Surface> surfaces;
  std::map<const Bitmap*, Surface> masks;
  // Text sizes already fitted, by face, text and box.
  std::map<std::tuple<cairo_font_face_t*, std::string, int, int>, double> sizes;
  Fonts fonts;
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

CairoCache& cacheOf(Host& host) {
  if (!host.drawCache) host.drawCache = std::make_unique<CairoCache>();
  return static_cast<CairoCache&>(*host.drawCache);
}

void setColour(cairo_t* cr, std::uint32_t c, bool dim) {
  // Win32 colour: 0x00BBGGRR.
  std::uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  if (dim) rgb = dimmed(rgb);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

class CairoCanvas final : public Canvas {
 public:
  CairoCanvas(cairo_t* cr, CairoCache& cache, bool night) : cr_(cr), cache_(cache), night_(night) {
    cairo_set_font_options(cr_, cache_.fontOptions.get());
  }

  void drawTree(Instance& inst) override {
    for (ElementState& s : inst.elements)
      if (s.drawn) drawElement(s);
  }

 private:
  void blit(cairo_surface_t* surface, double x, double y) {
    cairo_set_source_surface(cr_, surface, roundHalfUp(x), roundHalfUp(y));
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
        if (s.bitmap) blit(cache_.surface(*s.bitmap, transparent, dim), s.drawX, s.drawY);
        break;
      case gauge::kNeedle: {
        if (!s.bitmap) break;
        cairo_save(cr_);
        // About the pivot pixel's centre, so that pixel stays where it is.
        cairo_translate(cr_, e->position.x + 0.5, e->position.y + 0.5);
        cairo_rotate(cr_, s.angle * kPi / 180.0);
        cairo_set_source_surface(cr_, cache_.surface(*s.bitmap, transparent, dim), -e->offset.x - 0.5,
                                 -e->offset.y - 0.5);
        bool square = std::fmod(s.angle, 90.0) == 0;
        cairo_pattern_set_filter(cairo_get_source(cr_), square ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        cairo_paint(cr_);
        cairo_restore(cr_);
        break;
      }
      case gauge::kMovingImage: {
        // The window is drawn, and the picture shows through its pixels
        // that are not pure black.
        double wx = roundHalfUp(s.drawX), wy = roundHalfUp(s.drawY);
        blit(cache_.surface(*s.window, transparent, dim), wx, wy);
        cairo_set_source_surface(cr_, cache_.surface(*s.bitmap, transparent, dim), wx - roundHalfUp(s.shift),
                                 wy - roundHalfUp(s.fill));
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

  // Single-line text in the largest whole pixel size whose line height and
  // width fit the box.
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
    cairo_rectangle(cr_, bx, by, bw, bh);
    cairo_clip(cr_);
    cairo_set_font_face(cr_, face);
    double size = fittedSize(face, text, bw, bh);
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
    int first = st->highlightFirst, count = st->highlightCount;
    if (first < 0 || count <= 0 || first >= static_cast<int>(text.size())) {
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

  // Metrics are unhinted, so they grow in proportion to the size: one
  // measurement gives the largest whole size whose line height and advance
  // fit the box.
  double fittedSize(cairo_font_face_t* face, const std::string& text, int bw, int bh) {
    auto key = std::make_tuple(face, text, bw, bh);
    if (auto it = cache_.sizes.find(key); it != cache_.sizes.end()) return it->second;
    if (cache_.sizes.size() > 4096) cache_.sizes.clear();
    constexpr double kReference = 100;
    cairo_set_font_size(cr_, kReference);
    cairo_font_extents_t fe;
    cairo_font_extents(cr_, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(cr_, text.c_str(), &te);
    double byHeight = bh * kReference / (fe.ascent + fe.descent);
    double byWidth = te.x_advance > 0 ? bw * kReference / te.x_advance : byHeight;
    double size = std::max(1.0, std::floor(std::min(byHeight, byWidth) + 1e-9));
    cache_.sizes.emplace(key, size);
    return size;
  }

  cairo_t* cr_;
  CairoCache& cache_;
  bool night_;
};

static_assert(std::endian::native == std::endian::little, "the pixel conversion assumes little-endian");

Image toImage(cairo_surface_t* s) {
  cairo_surface_flush(s);
  Image img;
  img.width = cairo_image_surface_get_width(s);
  img.height = cairo_image_surface_get_height(s);
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  std::vector<std::uint32_t> line(static_cast<std::size_t>(img.width));
  for (int y = 0; y < img.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* d = &img.rgba[static_cast<std::size_t>(y) * img.width * 4];
    // Premultiplied native ARGB to straight RGBA bytes: a byte swap of red
    // and blue (little-endian) for the opaque pixels, which most are ...
    std::uint32_t alphaAll = 0xFFu;
    for (int x = 0; x < img.width; ++x) {
      std::uint32_t p = row[x];
      line[static_cast<std::size_t>(x)] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
      alphaAll &= p >> 24;
    }
    std::memcpy(d, line.data(), line.size() * 4);
    if (alphaAll == 0xFFu) continue;
    // ... and the others undone from premultiplication.
    for (int x = 0; x < img.width; ++x) {
      std::uint32_t p = row[x];
      std::uint32_t a = p >> 24;
      if (a == 255) continue;
      std::uint8_t* q = d + 4 * x;
      if (a == 0) {
        q[0] = q[1] = q[2] = q[3] = 0;
        continue;
      }
      auto un = [&](std::uint32_t c) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
      q[0] = un((p >> 16) & 0xFF);
      q[1] = un((p >> 8) & 0xFF);
      q[2] = un(p & 0xFF);
    }
  }
  return img;
}

// Draws one gauge in its own pixels onto `cr`, clipped to its size.
void drawInstance(Host& host, Instance& inst, cairo_t* cr) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, inst.nativeWidth, inst.nativeHeight);
  cairo_clip(cr);
  CairoCanvas canvas(cr, cacheOf(host), host.night);
  if (inst.is800) {
    canvas.drawTree(inst);
  } else {
    // The older form draws through its own routines, which hand the tree back.
    gauge::GaugeHeader* g = inst.header;
    CallScope scope(host, &inst, &canvas);
    if (g->generate) g->generate(0);
    if (g->draw) g->draw();
  }
  cairo_restore(cr);
}

Surface renderInstance(Host& host, Instance& inst) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inst.nativeWidth, inst.nativeHeight));
  Context cr(cairo_create(surface.get()));
  drawInstance(host, inst, cr.get());
  cairo_surface_flush(surface.get());
  return surface;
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
  auto& host = impl_->host;
  detail::Instance& inst = const_cast<detail::Instance&>(instance(gauge));
  detail::Surface s = detail::renderInstance(host, inst);
  return detail::toImage(s.get());
}

Image Panel::render() const {
  auto& host = impl_->host;
  detail::Surface window(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, host.windowWidth, host.windowHeight));
  detail::Context cr(cairo_create(window.get()));
  detail::setColour(cr.get(), host.window.background, host.night);
  cairo_paint(cr.get());
  for (auto& ip : host.instances) {
    detail::Instance& inst = *ip;
    const double sx = static_cast<double>(inst.box.width) / inst.nativeWidth;
    const double sy = static_cast<double>(inst.box.height) / inst.nativeHeight;
    cairo_save(cr.get());
    cairo_translate(cr.get(), inst.box.x, inst.box.y);
    if (sx == 1 && sy == 1) {
      // At its own size a gauge is drawn straight into the window: the same
      // pixels as through an image of its own, without the extra copy.
      detail::drawInstance(host, inst, cr.get());
      cairo_restore(cr.get());
      continue;
    }
    detail::Surface g = detail::renderInstance(host, inst);
    cairo_scale(cr.get(), sx, sy);
    cairo_set_source_surface(cr.get(), g.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), sx == 1 && sy == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr.get());
    cairo_restore(cr.get());
  }
  return detail::toImage(window.get());
}

}  // namespace rig
