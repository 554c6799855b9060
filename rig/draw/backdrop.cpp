#include "rig/draw/backdrop.h"

#include <algorithm>
#include <cmath>

#include "rig/draw/pixels.h"

namespace rig::detail {
namespace {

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

// Which gauges the backdrop holds: those at their own size whose reach is in
// the window and meets no other's.
void layOut(const PanelCore& core, Backdrop& b) {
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
}

// The background and the lead-ins, as cairo draws them and as RGBA.
void paint(PanelCore& core, Backdrop& b, CanvasCache& cache) {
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
}

}  // namespace

Backdrop& backdropFor(PanelCore& core, Backdrop& b, CanvasCache& cache) {
  if (backdropFits(core, b)) return b;
  layOut(core, b);
  paint(core, b, cache);
  b.valid = true;
  return b;
}

}  // namespace rig::detail
