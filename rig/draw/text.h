// Text of string elements: the fonts as fontconfig resolves them, one size
// per element from its box and character count, and the laid-out lines that
// readouts show over and over.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "rig/draw/basics.h"

namespace rig::detail {

struct ElementState;

// Orders keys that hold a std::string against lookups that hold its
// std::string_view instead; tuples of the two do not compare with each other
// in every standard library.
struct TextKeyLess {
  using is_transparent = void;
  template <class T>
  static auto view(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) return std::string_view(v);
    else return v;
  }
  template <class... T>
  static auto views(const std::tuple<T...>& t) {
    return std::apply([](const auto&... e) { return std::make_tuple(view(e)...); }, t);
  }
  template <class... A, class... B>
  bool operator()(const std::tuple<A...>& a, const std::tuple<B...>& b) const {
    return views(a) < views(b);
  }
};

}  // namespace rig::detail

namespace rig::detail {

struct FaceDeleter {
  void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
using Face = std::unique_ptr<cairo_font_face_t, FaceDeleter>;
struct ScaledFontDeleter {
  void operator()(cairo_scaled_font_t* f) const { cairo_scaled_font_destroy(f); }
};
using ScaledFont = std::unique_ptr<cairo_scaled_font_t, ScaledFontDeleter>;

class Fonts {
 public:
  Fonts() { FcInit(); }
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The named font as fontconfig resolves it ("Arial": a metric-compatible
  // face such as Liberation Sans), at the Win32 weight given.
  cairo_font_face_t* face(std::string_view family, int weight);

 private:
  std::map<std::tuple<std::string, int>, Face, TextKeyLess> faces_;
  std::vector<FcPattern*> patterns_;
};

struct TextCache {
  // Text sizes of string elements, by face, box and character count.
  std::map<std::tuple<cairo_font_face_t*, int, int, int>, double> sizes;
  Fonts fonts;
  // Single-colour strings as laid out: the font at its fitted size and the
  // glyphs where they go, by box, character count, alignment, face and text
  // (the numbers first: they tell most keys apart without a string compare).
  struct Layout {
    ScaledFont font;
    std::vector<cairo_glyph_t> glyphs;
    double size = 0;
  };
  using LayoutKey = std::tuple<int, int, int, int, int, std::uint32_t, cairo_font_face_t*, std::string>;
  // A key to look one up by, without a copy of the text.
  using LayoutLookup = std::tuple<int, int, int, int, int, std::uint32_t, cairo_font_face_t*, std::string_view>;
  std::map<LayoutKey, Layout, TextKeyLess> layouts;
  std::unique_ptr<cairo_font_options_t, void (*)(cairo_font_options_t*)> fontOptions{makeFontOptions(),
                                                                                      cairo_font_options_destroy};
  static cairo_font_options_t* makeFontOptions();
};

struct TextDrawing {
  bool clip = true;    // the text to the element's box
  bool plain = false;  // laid out afresh, not from the cache
};

// Single-line text at the element's one size (elementSize); records that
// size in s.textSize.
void drawString(cairo_t* cr, TextCache& cache, ElementState& s, bool transparent, bool dim, TextDrawing how);

}  // namespace rig::detail
