// Built with -O3 (rig/CMakeLists.txt): every drawn image passes through
// here, and the opaque run below wants the vectoriser.
#include "rig/draw/pixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rig::detail {

// Turns the premultiplied pixels cairo writes into straight RGBA, in place, over a whole image or
// only the rectangles a render drew on. For the second case Patch::need puts backdrop pixels back
// before the drawing and Patch::finish converts them after it. Both work from drawn_, which keeps
// a pixel from being put back or converted twice. So need must come before drawing on new pixels,
// and finish once, after the last drawing.
static_assert(std::endian::native == std::endian::little, "the pixel conversion assumes little-endian");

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
      // Stays 0xFF only if every alpha in the row is 255; gathering it without a branch leaves the
      // loop open to the vectoriser.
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
      // Rounds to nearest: at alpha 128 a stored 64 becomes (16320 + 64) / 128 = 128. The cap
      // holds a colour above its alpha to 255.
      auto un = [&](std::uint32_t c) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
      q[0] = un(q[0]);
      q[1] = un(q[1]);
      q[2] = un(q[2]);
    }
  }
}

void toStraightRgba(Image& img) { toStraightRgba(img.rgba.data(), static_cast<std::size_t>(img.width), 0, 0, img.width, img.height); }

Surface surfaceOver(Image& img) {
  return Surface(cairo_image_surface_create_for_data(img.rgba.data(), CAIRO_FORMAT_ARGB32, img.width, img.height,
                                                     img.width * 4));
}

void Patch::need(cairo_region_t* r) {
  const cairo_rectangle_int_t window{0, 0, image_.width, image_.height};
  cairo_region_intersect_rectangle(r, &window);
  // Pixels already in drawn_ may carry this render's drawing, which a second copy would wipe out.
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
      std::memcpy(image_.rgba.data() + at * 4, pixels_.data() + at, static_cast<std::size_t>(c.width) * 4);
    }
    cairo_surface_mark_dirty_rectangle(surface_, c.x, c.y, c.width, c.height);
  }
  cairo_region_union(drawn_.get(), r);
}

void Patch::finish() {
  cairo_surface_flush(surface_);
  const int n = cairo_region_num_rectangles(drawn_.get());
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(drawn_.get(), i, &c);
    // The region's rectangles do not overlap; a second pass over a pixel would swap its red and
    // blue back.
    toStraightRgba(image_.rgba.data(), static_cast<std::size_t>(image_.width), c.x, c.y, c.width, c.height);
  }
}

}  // namespace rig::detail
