// The pixel conversion: what cairo draws (premultiplied, native ARGB) into
// what an Image promises (straight RGBA bytes), whole or only where a render
// drew on a finished backdrop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rig/draw/basics.h"
#include "rig/panel_views.h"

namespace rig::detail {

// In place, for a rectangle of an image whose rows are `width` pixels.
void toStraightRgba(std::uint8_t* data, std::size_t width, int x0, int y0, int w, int h);
void toStraightRgba(Image& img);

// An image's pixels as cairo's ARGB32 over its own bytes: drawing lands in the
// image, which toStraightRgba then turns into what it promises.
Surface surfaceOver(Image& img);

// A render that starts from the backdrop's finished RGBA: the pixels about to
// be drawn on are first put back to the backdrop's own (`pixels`, as cairo
// drew them), and only those are converted at the end.
class Patch final : public Touch {
 public:
  Patch(const std::vector<std::uint32_t>& pixels, Image& img, cairo_surface_t* surface)
      : pixels_(pixels), image_(img), surface_(surface), drawn_(cairo_region_create()) {}

  // Window pixels (clipped to it) that drawing may touch next.
  void need(cairo_region_t* r) override;
  void finish();

 private:
  const std::vector<std::uint32_t>& pixels_;
  Image& image_;
  cairo_surface_t* surface_;
  Region drawn_;  // pixels that are cairo's now, not yet RGBA
};

}  // namespace rig::detail
