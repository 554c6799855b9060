/*
 * Builds and caches the panel's still layer: the background, with the lead-ins of those gauges
 * that can be kept painted into it. backdropFor hands back the cached one while it still fits the
 * panel; otherwise it lays out the gauges, which decides who is held, and then paints. The layout
 * must come first, because painting takes its buffer sizes and the held flags from it. Throughout,
 * the gauge list, the reach list and the panel's instances run in parallel and share one index.
 */
#include "rig/draw/backdrop.h"

#include <algorithm>
#include <cmath>

#include "rig/draw/missing.h"
#include "rig/draw/pixels.h"
#include "rig/draw/scaled.h"

namespace rig::detail {
namespace {

// Half-open: x1 and y1 lie just outside. Spans 0 to 100 and 100 to 200 touch but do not meet,
// since 100 < 100 fails. The 64-bit edges keep a position plus a size from overflowing.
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
  // Far beyond a 32-bit coordinate, yet small enough for 64-bit sums.
  constexpr std::int64_t kAll = std::int64_t{1} << 40;
  if (inst.nativeWidth <= 0 || inst.nativeHeight <= 0 || b.width <= 0 || b.height <= 0) return {-kAll, -kAll, kAll, kAll};
  const std::int64_t m = scaledSpread(b, inst.nativeWidth, inst.nativeHeight);
  return {b.x - m, b.y - m, std::int64_t{b.x} + b.width + m, std::int64_t{b.y} + b.height + m};
}

// Gauges are compared by address as well as by place and size, so the same gauges in another order
// do not fit. The count is checked first because the loop indexes both lists.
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

// Where the backdrop can keep a gauge: at its own size, alone; scaled, its
// box inside the window. Neither over a background picture, to which a
// lead-in is not erased.
std::vector<bool> candidates(const PanelCore& core, const Backdrop& b, const std::vector<Rect>& reach) {
  const Rect window{0, 0, b.width, b.height};
  const bool picture = core.backdropDay || core.backdropNight;
  std::vector<bool> can(b.gauges.size(), false);
  for (std::size_t i = 0; i < b.gauges.size(); ++i) {
    const GaugeLead& g = b.gauges[i];
    // A gauge with an empty reach is never kept, and it does not stand in the way of others
    // either.
    if (picture || reach[i].empty()) continue;
    if (g.scaled) {
      const Rect box{g.box.x, g.box.y, std::int64_t{g.box.x} + g.box.width, std::int64_t{g.box.y} + g.box.height};
      can[i] = holdsScaled(g.box, g.nativeWidth, g.nativeHeight) && box.x0 >= 0 && box.y0 >= 0 && box.x1 <= window.x1 &&
               box.y1 <= window.y1;
      continue;
    }
    if (!reach[i].meets(window)) continue;
    bool alone = true;
    for (std::size_t j = 0; j < reach.size() && alone; ++j)
      if (j != i && !reach[j].empty() && reach[j].meets(reach[i])) alone = false;
    can[i] = alone;
  }
  // Scaled ones may share pixels only with each other: a render paints them
  // all again where any of them changed.
  for (bool more = true; more;) {
    more = false;
    for (std::size_t i = 0; i < can.size(); ++i) {
      if (!can[i] || !b.gauges[i].scaled) continue;
      for (std::size_t j = 0; j < reach.size() && can[i]; ++j)
        if (j != i && !reach[j].empty() && reach[j].meets(reach[i]) && !(can[j] && b.gauges[j].scaled)) can[i] = false;
      more = more || !can[i];
    }
  }
  return can;
}

// Which gauges the backdrop holds: every gauge that shows, where they all
// can be; else the ones at their own size that can.
void layOut(const PanelCore& core, Backdrop& b) {
  // Only limit, steady and patience outlive a new layout, and only for a gauge still at the same
  // index. The rest of each entry starts fresh.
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
  const std::vector<bool> can = candidates(core, b, reach);
  const Rect window{0, 0, b.width, b.height};
  // Stays true while every gauge that reaches into the window can be held. One that cannot, such
  // as a scaled gauge hanging over the window's edge, turns it false; then all scaled gauges are
  // left out, while the lone unscaled ones stay.
  b.patchable = true;
  for (std::size_t i = 0; i < b.gauges.size(); ++i)
    if (!can[i] && !reach[i].empty() && reach[i].meets(window)) b.patchable = false;
  for (std::size_t i = 0; i < b.gauges.size(); ++i) b.gauges[i].inBackdrop = can[i] && (b.patchable || !b.gauges[i].scaled);
}

// The scaled gauges' lead-ins painted over what the window shows at rest;
// the pixels a render puts back keep the background alone there.
void paintScaledLeads(PanelCore& core, Backdrop& b, CanvasCache& cache) {
  Surface s(cairo_image_surface_create_for_data(b.rgba.data(), CAIRO_FORMAT_ARGB32, b.width, b.height, b.width * 4));
  Context cr(cairo_create(s.get()));
  for (std::size_t i = 0; i < b.gauges.size(); ++i) {
    GaugeLead& g = b.gauges[i];
    if (!g.inBackdrop || !g.scaled) continue;
    drawScaledLead(*core.instances[i], g, cache, b.night);
    paintScaled(cr.get(), g.box, g.nativeWidth, g.nativeHeight, g.ownSurface.get());
  }
  cr.reset();
  // Ends cairo's use of the buffer, which the caller goes on to change directly.
  cairo_surface_finish(s.get());
}

// The background and the lead-ins, as cairo draws them and as RGBA.
void paint(PanelCore& core, Backdrop& b, CanvasCache& cache) {
  b.pixels.assign(static_cast<std::size_t>(b.width) * b.height, 0);
  Surface s(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(b.pixels.data()), CAIRO_FORMAT_ARGB32,
                                                b.width, b.height, b.width * 4));
  Context cr(cairo_create(s.get()));
  paintBackground(cr.get(), core);
  for (std::size_t i = 0; i < b.gauges.size(); ++i) {
    GaugeLead& g = b.gauges[i];
    if (!g.inBackdrop || g.scaled) continue;
    Instance& inst = *core.instances[i];
    cairo_save(cr.get());
    // The gauge draws from its own origin, and the clip holds it to the native size that its reach
    // was worked out from.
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
  // Copied before the scaled lead-ins are painted, so those land in the RGBA copy alone.
  b.rgba.assign(bytes, bytes + b.pixels.size() * 4);
  paintScaledLeads(core, b, cache);
  // Last, since cairo blends in its own premultiplied format and could not paint correctly over
  // converted pixels.
  toStraightRgba(b.rgba.data(), static_cast<std::size_t>(b.width), 0, 0, b.width, b.height);
}

}  // namespace

void paintBackground(cairo_t* cr, const PanelCore& core) {
  const Bitmap* picture = core.night && core.backdropNight ? &*core.backdropNight
                          : core.backdropDay                ? &*core.backdropDay
                                                            : nullptr;
  // True at night when the day picture stands in for a missing night one; a night picture is shown
  // undimmed.
  const bool dimPicture = core.night && picture == (core.backdropDay ? &*core.backdropDay : nullptr);
  constexpr std::uint32_t kNeutralGrey = 0x808080;
  setColour(cr, picture && !core.window.hasBackgroundColor ? kNeutralGrey : core.window.background, core.night);
  cairo_paint(cr);
  if (!picture) {
    paintMissingGauges(cr, core);
    return;
  }
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture->width, picture->height));
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < picture->height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < picture->width; ++x) {
      const std::uint32_t rgb = picture->at(x, y);
      // Pure black becomes transparent and lets the colour painted beneath show. The test is on
      // the undimmed value, so a dark pixel that dims to black stays opaque.
      row[x] = rgb == 0 ? 0u : 0xFF000000u | (dimPicture ? dimmed(rgb) : rgb);
    }
  }
  cairo_surface_mark_dirty(s.get());
  cairo_save(cr);
  // Each axis stretches by itself: an 800 by 600 picture in a 1600 by 900 window scales by 2 and
  // 1.5.
  cairo_scale(cr, static_cast<double>(core.windowWidth) / picture->width,
              static_cast<double>(core.windowHeight) / picture->height);
  cairo_set_source_surface(cr, s.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  // Without padding, the bilinear filter would blend the picture's border with transparency
  // outside it.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
  paintMissingGauges(cr, core);
}

// Returns the caller's own backdrop, rebuilt in place if needed. Clearing its valid flag forces a
// rebuild on the next call.
Backdrop& backdropFor(PanelCore& core, Backdrop& b, CanvasCache& cache) {
  if (backdropFits(core, b)) return b;
  layOut(core, b);
  paint(core, b, cache);
  b.valid = true;
  return b;
}

}  // namespace rig::detail
