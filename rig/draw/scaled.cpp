#include "rig/draw/scaled.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rig::detail {
namespace {

// Beyond these a scaled gauge is drawn afresh each render: its spread, and
// what one changed pixel of its own costs in the window, grow with its
// scale; the backdrop keeps two images of its own size.
constexpr double kMostScale = 64;
constexpr std::int64_t kMostOwnPixels = std::int64_t{1} << 24;

double upscale(const gauge::Box& box, int nativeWidth, int nativeHeight) {
  return std::max({1.0, static_cast<double>(box.width) / nativeWidth, static_cast<double>(box.height) / nativeHeight});
}

cairo_rectangle_int_t reachOf(const GaugeLead& g, int spread) {
  return {g.box.x - spread, g.box.y - spread, g.box.width + 2 * spread, g.box.height + 2 * spread};
}

// The squares about the first and last pixels of a gauge's box that hold the
// corners of what its painting touches.
void addCorners(cairo_region_t* r, const GaugeLead& g, int spread) {
  const int side = 2 * spread + 1;
  const cairo_rectangle_int_t first{g.box.x - spread, g.box.y - spread, side, side};
  const cairo_rectangle_int_t last{g.box.x + g.box.width - 1 - spread, g.box.y + g.box.height - 1 - spread, side, side};
  cairo_region_union_rectangle(r, &first);
  cairo_region_union_rectangle(r, &last);
}

Surface surfaceOver(std::vector<std::uint32_t>& pixels, int width, int height) {
  return Surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32,
                                                     width, height, width * 4));
}

}  // namespace

// The filter's reach, rounded out: a pixel of the gauge's own blends into
// the window pixels up to half a scaled pixel and a pixel past it (bilinear
// when enlarging, a box of at most a window pixel when shrinking); one more
// to spare.
int scaledSpread(const gauge::Box& box, int nativeWidth, int nativeHeight) {
  return 2 + static_cast<int>(std::ceil(std::min(upscale(box, nativeWidth, nativeHeight), 1e6)));
}

bool holdsScaled(const gauge::Box& box, int nativeWidth, int nativeHeight) {
  return drawableSize(nativeWidth, nativeHeight) && std::int64_t{nativeWidth} * nativeHeight <= kMostOwnPixels &&
         box.width > 0 && box.height > 0 && upscale(box, nativeWidth, nativeHeight) <= kMostScale;
}

void paintScaled(cairo_t* cr, const gauge::Box& box, int nativeWidth, int nativeHeight, cairo_surface_t* own) {
  cairo_save(cr);
  cairo_translate(cr, box.x, box.y);
  cairo_scale(cr, static_cast<double>(box.width) / nativeWidth, static_cast<double>(box.height) / nativeHeight);
  cairo_set_source_surface(cr, own, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

void drawScaledLead(Instance& inst, GaugeLead& g, CanvasCache& cache, bool night) {
  g.lead.assign(static_cast<std::size_t>(g.nativeWidth) * g.nativeHeight, 0);
  {
    Surface s = surfaceOver(g.lead, g.nativeWidth, g.nativeHeight);
    Context cr(cairo_create(s.get()));
    cairo_rectangle(cr.get(), 0, 0, g.nativeWidth, g.nativeHeight);
    cairo_clip(cr.get());
    CairoCanvas(cr.get(), cache, night).drawLead(inst, g);
    cr.reset();
    cairo_surface_finish(s.get());
  }
  g.own = g.lead;
  g.ownSurface = surfaceOver(g.own, g.nativeWidth, g.nativeHeight);
  g.ownTouched.reset();
}

// What the last render drew on put back to the lead-in.
ScaledFrame::Own::Own(GaugeLead& g) : touched(cairo_region_create()), whole_{0, 0, g.nativeWidth, g.nativeHeight} {
  if (!g.ownTouched) return;
  cairo_surface_flush(g.ownSurface.get());
  const int n = cairo_region_num_rectangles(g.ownTouched.get());
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(g.ownTouched.get(), i, &c);
    for (int y = c.y; y < c.y + c.height; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(g.nativeWidth) + static_cast<std::size_t>(c.x);
      std::memcpy(g.own.data() + at, g.lead.data() + at, static_cast<std::size_t>(c.width) * sizeof(std::uint32_t));
    }
    cairo_surface_mark_dirty_rectangle(g.ownSurface.get(), c.x, c.y, c.width, c.height);
  }
}

void ScaledFrame::Own::need(cairo_region_t* r) {
  cairo_region_intersect_rectangle(r, &whole_);
  cairo_region_union(touched.get(), r);
}

// Each touched rectangle of the gauge's own pixels as the window pixels that
// sample it, grown by the spread.
void ScaledFrame::note(GaugeLead& g, Own& own) {
  cairo_surface_flush(g.ownSurface.get());
  const int spread = scaledSpread(g.box, g.nativeWidth, g.nativeHeight);
  const double sx = static_cast<double>(g.box.width) / g.nativeWidth, sy = static_cast<double>(g.box.height) / g.nativeHeight;
  const cairo_rectangle_int_t reach = reachOf(g, spread);
  const int n = cairo_region_num_rectangles(own.touched.get());
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(own.touched.get(), i, &c);
    const int x0 = g.box.x + static_cast<int>(std::floor(c.x * sx)) - spread;
    const int y0 = g.box.y + static_cast<int>(std::floor(c.y * sy)) - spread;
    const int x1 = g.box.x + static_cast<int>(std::ceil((c.x + c.width) * sx)) + spread;
    const int y1 = g.box.y + static_cast<int>(std::ceil((c.y + c.height) * sy)) + spread;
    Region placed(cairo_region_create_rectangle(&reach));
    const cairo_rectangle_int_t r{x0, y0, x1 - x0, y1 - y0};
    cairo_region_intersect_rectangle(placed.get(), &r);
    cairo_region_union(touched_.get(), placed.get());
  }
  g.ownTouched = std::move(own.touched);
}

void ScaledFrame::paint(cairo_t* window, Patch& patch) {
  if (cairo_region_is_empty(touched_.get())) return;
  // A gauge paints where its reach meets what was touched, and then its
  // corners too, which may meet another's reach.
  std::vector<bool> paints(gauges_.size(), false);
  for (bool more = true; more;) {
    more = false;
    for (std::size_t i = 0; i < gauges_.size(); ++i) {
      const GaugeLead& g = gauges_[i];
      if (!g.scaled || !g.inBackdrop || paints[i]) continue;
      const int spread = scaledSpread(g.box, g.nativeWidth, g.nativeHeight);
      const cairo_rectangle_int_t reach = reachOf(g, spread);
      if (cairo_region_contains_rectangle(touched_.get(), &reach) == CAIRO_REGION_OVERLAP_OUT) continue;
      paints[i] = more = true;
      addCorners(touched_.get(), g, spread);
    }
  }
  {
    Region put(cairo_region_copy(touched_.get()));
    patch.need(put.get());
  }
  cairo_save(window);
  cairo_new_path(window);
  const int n = cairo_region_num_rectangles(touched_.get());
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(touched_.get(), i, &c);
    cairo_rectangle(window, c.x, c.y, c.width, c.height);
  }
  cairo_clip(window);
  for (std::size_t i = 0; i < gauges_.size(); ++i)
    if (paints[i]) paintScaled(window, gauges_[i].box, gauges_[i].nativeWidth, gauges_[i].nativeHeight, gauges_[i].ownSurface.get());
  cairo_restore(window);
}

}  // namespace rig::detail
