#include "rig/draw/text.h"

#include "rig/draw/fonts.h"
#include "rig/engine.h"

#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rig::detail {
namespace {

// Kept layouts and sizes beyond this many start the cache afresh.
constexpr std::size_t kMaxKept = 4096;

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

// One size for the element whatever text it shows: the largest whole size
// whose line fits the box's height and at which its character count of the
// face's widest character fits the box's width. So equal boxes of equal
// counts look alike and no text of that many characters is cut. A count
// that would not fit even at one pixel is room for text, not a width, and
// leaves the size to the height. Metrics are unhinted, so they grow in
// proportion to the size: one measurement gives it.
double elementSize(cairo_t* cr, TextCache& cache, cairo_font_face_t* face, int bw, int bh, int characters) {
  auto key = std::make_tuple(face, bw, bh, characters);
  if (auto it = cache.sizes.find(key); it != cache.sizes.end()) return it->second;
  if (cache.sizes.size() > kMaxKept) cache.sizes.clear();
  constexpr double kReference = 100;
  cairo_save(cr);
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, kReference);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  const double byHeight = bh * kReference / (fe.ascent + fe.descent);
  double byWidth = byHeight;
  if (characters > 0) {
    // The characters a readout writes: printable ASCII.
    double widest = 0;
    char one[2] = {0, 0};
    for (char c = ' '; c <= '~'; ++c) {
      one[0] = c;
      cairo_text_extents_t te;
      cairo_text_extents(cr, one, &te);
      widest = std::max(widest, te.x_advance);
    }
    if (widest > 0) byWidth = bw * kReference / (static_cast<double>(characters) * widest);
    if (byWidth < 1) byWidth = byHeight;
  }
  cairo_restore(cr);
  const double size = std::max(1.0, std::floor(std::min(byHeight, byWidth) + 1e-9));
  cache.sizes.emplace(key, size);
  return size;
}

struct Origin {
  double x, y;
};

// Where the line starts in the box, as the element's flags align it, at the
// font the context holds.
Origin lineOrigin(cairo_t* cr, const gauge::StringElement* st, const std::string& text) {
  const double bx = st->header.position.x, by = st->header.position.y;
  const int bw = st->width, bh = st->height;
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr, text.c_str(), &te);
  double x = bx;
  if (st->textFlags & gauge::kTextCentre) x = bx + (bw - te.x_advance) / 2;
  else if (st->textFlags & 0x2) x = bx + bw - te.x_advance;  // right-aligned
  double y = by + fe.ascent;
  if (st->textFlags & gauge::kTextVCentre) y = by + (bh - (fe.ascent + fe.descent)) / 2 + fe.ascent;
  else if (st->textFlags & 0x8) y = by + bh - fe.descent;  // bottom
  return {x, y};
}

void showText(cairo_t* cr, const std::string& text, Origin at, std::uint32_t colour, bool dim) {
  setColour(cr, colour, dim);
  cairo_move_to(cr, at.x, at.y);
  cairo_show_text(cr, text.c_str());
}

// What cairo_show_text does, without laying it out again.
void showLayout(cairo_t* cr, const TextCache::Layout& layout, std::uint32_t colour, bool dim) {
  cairo_set_scaled_font(cr, layout.font.get());
  setColour(cr, colour, dim);
  cairo_show_glyphs(cr, layout.glyphs.data(), static_cast<int>(layout.glyphs.size()));
}

// Shows the line and keeps its layout at the font the context holds.
void showAndKeep(cairo_t* cr, TextCache& cache, TextCache::LayoutKey&& key, const std::string& text, Origin at,
                 double size, std::uint32_t colour, bool dim) {
  TextCache::Layout layout{ScaledFont(cairo_scaled_font_reference(cairo_get_scaled_font(cr))), {}, size};
  cairo_glyph_t* glyphs = nullptr;
  int n = 0;
  if (cairo_scaled_font_text_to_glyphs(layout.font.get(), at.x, at.y, text.data(), static_cast<int>(text.size()),
                                       &glyphs, &n, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
    showText(cr, text, at, colour, dim);
    return;
  }
  layout.glyphs.assign(glyphs, glyphs + n);
  cairo_glyph_free(glyphs);
  setColour(cr, colour, dim);
  cairo_show_glyphs(cr, layout.glyphs.data(), n);
  if (cache.layouts.size() > kMaxKept) cache.layouts.clear();
  cache.layouts.emplace(std::move(key), std::move(layout));
}

// Before, within and after the highlighted characters, each in its colour.
void showHighlighted(cairo_t* cr, const gauge::StringElement* st, const std::string& text, Origin at, bool dim) {
  std::size_t a = static_cast<std::size_t>(st->highlightFirst);
  std::size_t b = std::min(text.size(), a + static_cast<std::size_t>(st->highlightCount));
  std::string parts[3] = {text.substr(0, a), text.substr(a, b - a), text.substr(b)};
  std::uint32_t colours[3] = {st->textColour, st->highlightColour, st->textColour};
  cairo_move_to(cr, at.x, at.y);
  for (int i = 0; i < 3; ++i) {
    if (parts[i].empty()) continue;
    double cx, cy;
    cairo_get_current_point(cr, &cx, &cy);
    setColour(cr, colours[i], dim);
    cairo_move_to(cr, cx, cy);
    cairo_show_text(cr, parts[i].c_str());
  }
}

void drawLine(cairo_t* cr, TextCache& cache, cairo_font_face_t* face, ElementState& s, const std::string& text, bool dim,
              bool plain) {
  const auto* st = reinterpret_cast<const gauge::StringElement*>(s.element);
  const int bw = st->width, bh = st->height;
  int first = st->highlightFirst, count = st->highlightCount;
  const bool oneColour = first < 0 || count <= 0 || first >= static_cast<int>(text.size());
  const bool cached = oneColour && !plain;
  const TextCache::LayoutLookup key{s.element->position.x, s.element->position.y, bw, bh, st->characters, st->textFlags,
                                    face, text};
  if (cached) {
    if (auto it = cache.layouts.find(key); it != cache.layouts.end()) {
      s.textSize = it->second.size;
      showLayout(cr, it->second, st->textColour, dim);
      return;
    }
  }
  cairo_set_font_face(cr, face);
  const double size = elementSize(cr, cache, face, bw, bh, st->characters);
  s.textSize = size;
  cairo_set_font_size(cr, size);
  const Origin at = lineOrigin(cr, st, text);
  if (cached) showAndKeep(cr, cache, TextCache::LayoutKey(key), text, at, size, st->textColour, dim);
  else if (oneColour) showText(cr, text, at, st->textColour, dim);
  else showHighlighted(cr, st, text, at, dim);
}

}  // namespace

Fonts::~Fonts() {
  faces_.clear();
  for (auto* p : patterns_) FcPatternDestroy(p);
}

cairo_font_face_t* Fonts::face(std::string_view family, int weight) {
  if (auto it = faces_.find(std::tuple(family, weight)); it != faces_.end()) return it->second.get();
  std::string name(family);
  FcPattern* match = matchFont(name, weight);
  patterns_.push_back(match);
  Face f(cairo_ft_font_face_create_for_pattern(match));
  cairo_font_face_t* raw = f.get();
  faces_.emplace(std::tuple(std::move(name), weight), std::move(f));
  return raw;
}

cairo_font_options_t* TextCache::makeFontOptions() {
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  return o;
}

void drawString(cairo_t* cr, TextCache& cache, ElementState& s, bool transparent, bool dim, TextDrawing how) {
  const auto* st = reinterpret_cast<const gauge::StringElement*>(s.element);
  const double bx = s.element->position.x, by = s.element->position.y;
  const int bw = st->width, bh = st->height;
  if (bw <= 0 || bh <= 0) return;
  if (!(transparent && (st->backColour & 0xFFFFFF) == 0)) {
    setColour(cr, st->backColour, dim);
    cairo_rectangle(cr, bx, by, bw, bh);
    cairo_fill(cr);
  }
  std::string text(s.text.data(), strnlen(s.text.data(), s.text.size()));
  if (text.empty()) return;
  cairo_font_face_t* face = cache.fonts.face(st->font ? st->font : "", st->weight);
  cairo_save(cr);
  if (how.clip) {
    cairo_rectangle(cr, bx, by, bw, bh);
    cairo_clip(cr);
  }
  drawLine(cr, cache, face, s, text, dim, how.plain);
  cairo_restore(cr);
}

}  // namespace rig::detail

namespace rig {

std::string fontFamilyFor(const std::string& font, int weight) {
  return detail::fontProperty(font, weight, FC_FAMILY);
}
std::string fontStyleFor(const std::string& font, int weight) {
  return detail::fontProperty(font, weight, FC_STYLE);
}

}  // namespace rig
