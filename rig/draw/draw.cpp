// Drawing with cairo: each gauge's tree depth first, straight into the
// window at its own size, else into an image of its own scaled into its box.
// A frame costs what moves in it: the window starts from a backdrop that
// holds what stays put (draw/backdrop), a scaled gauge is painted again only
// where what moves in it reaches (draw/scaled), only the pixels drawn on are
// converted to RGBA (draw/pixels), and a turned needle is sampled only where
// its picture reaches (draw/canvas). None of it changes a pixel;
// Panel::renderPlain draws the same without any of it.
#include <optional>

#include "rig/panel.h"

#include "rig/draw/backdrop.h"
#include "rig/draw/canvas.h"
#include "rig/draw/pixels.h"
#include "rig/draw/scaled.h"

namespace rig {
namespace detail {
namespace {

struct CairoCache final : DrawCache {
  Backdrop backdrop;
  CanvasCache canvas;
};

CairoCache& cacheOf(PanelCore& core) {
  if (!core.drawCache) core.drawCache = std::make_unique<CairoCache>();
  return static_cast<CairoCache&>(*core.drawCache);
}

// Draws one gauge in its own pixels onto `cr`, clipped to its size.
void drawInstance(PanelCore& core, Instance& inst, cairo_t* cr, LeadCheck* lead = nullptr) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, inst.nativeWidth, inst.nativeHeight);
  cairo_clip(cr);
  CairoCanvas canvas(cr, cacheOf(core).canvas, core.night, lead);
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

// A gauge in its box of the window, `draw` given a context in the gauge's own
// pixels: straight into the window at its own size, else into an image of
// its own that is then scaled into the box.
template <typename Draw>
void drawInBox(cairo_t* cr, const Instance& inst, bool scaled, Draw&& draw) {
  if (!scaled) {
    cairo_save(cr);
    cairo_translate(cr, inst.box.x, inst.box.y);
    draw(cr);
    cairo_restore(cr);
    return;
  }
  Surface g(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inst.nativeWidth, inst.nativeHeight));
  {
    Context gc(cairo_create(g.get()));
    draw(gc.get());
  }
  cairo_surface_flush(g.get());
  paintScaled(cr, inst.box, inst.nativeWidth, inst.nativeHeight, g.get());
}

// A transparent image the size of the window, drawn on by `draw` and then
// converted.
template <typename Draw>
Image windowImage(const PanelCore& core, Draw&& draw) {
  Image img;
  if (!drawableSize(core.windowWidth, core.windowHeight)) return img;
  img.width = core.windowWidth;
  img.height = core.windowHeight;
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  {
    Surface window = surfaceOver(img);
    Context cr(cairo_create(window.get()));
    draw(cr.get());
    cr.reset();
    cairo_surface_finish(window.get());
  }
  toStraightRgba(img);
  return img;
}

}  // namespace
}  // namespace detail

Image Panel::renderGauge(int gauge) const {
  auto& core = *core_;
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
  auto& core = *core_;
  detail::Instance& inst = const_cast<detail::Instance&>(instance(gauge));
  core.view(inst, order);  // an element it has
  detail::ElementState& s = inst.elements[static_cast<std::size_t>(order - 1)];
  return detail::windowImage(core, [&](cairo_t* cr) {
    // Placed and scaled as render() places the gauge; nothing where cairo
    // cannot hold the gauge's own image.
    const bool scaled = detail::scaledIn(inst);
    if (scaled && !detail::drawableSize(inst.nativeWidth, inst.nativeHeight)) return;
    detail::CairoCache& cache = detail::cacheOf(core);
    detail::drawInBox(cr, inst, scaled, [&](cairo_t* c) {
      detail::CairoCanvas(c, cache.canvas, core.night, nullptr, true).drawAlone(s);
    });
  });
}

double Panel::textSize(int gauge, int order) const {
  auto& core = *core_;
  const detail::Instance& inst = instance(gauge);
  core.view(inst, order);
  return inst.elements[static_cast<std::size_t>(order - 1)].textSize;
}

Image Panel::renderPlain() const {
  auto& core = *core_;
  return detail::windowImage(core, [&](cairo_t* cr) {
    detail::CairoCache& cache = detail::cacheOf(core);
    detail::paintBackground(cr, core);
    for (auto& ip : core.instances) {
      detail::Instance& inst = *ip;
      detail::drawInBox(cr, inst, detail::scaledIn(inst), [&](cairo_t* c) {
        cairo_save(c);
        cairo_rectangle(c, 0, 0, inst.nativeWidth, inst.nativeHeight);
        cairo_clip(c);
        detail::CairoCanvas canvas(c, cache.canvas, core.night, nullptr, true);
        if (inst.is800 || inst.treeInstalled) canvas.drawTree(inst);
        cairo_restore(c);
      });
    }
  });
}

Image Panel::render() const {
  auto& core = *core_;
  Image img;
  if (!detail::drawableSize(core.windowWidth, core.windowHeight)) return img;
  detail::CairoCache& cache = detail::cacheOf(core);
  detail::Backdrop& backdrop = detail::backdropFor(core, cache.backdrop, cache.canvas);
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
    if (patch) patched.emplace(backdrop.pixels, img, window.get());
    detail::Context cr(cairo_create(window.get()));
    detail::ScaledFrame scaled(backdrop.gauges);
    for (std::size_t i = 0; i < core.instances.size(); ++i) {
      detail::Instance& inst = *core.instances[i];
      detail::GaugeLead& lead = backdrop.gauges[i];
      if (lead.scaled && lead.inBackdrop) {
        scaled.draw(lead, [&](cairo_t* c, detail::LeadCheck& check) {
          detail::drawInstance(core, inst, c, &check);
          if (check.changed) backdrop.valid = false;
        });
        continue;
      }
      detail::drawInBox(cr.get(), inst, lead.scaled, [&](cairo_t* c) {
        detail::LeadCheck check{.gauge = &lead,
                                .background = core.window.background,
                                .patch = patched ? &*patched : nullptr,
                                .x = inst.box.x,
                                .y = inst.box.y};
        detail::drawInstance(core, inst, c, lead.inBackdrop ? &check : nullptr);
        if (check.changed) backdrop.valid = false;
      });
    }
    // Scaled gauges are in the backdrop only where every gauge is.
    if (patched) scaled.paint(cr.get(), *patched);
    cr.reset();
    if (patched) patched->finish();
    cairo_surface_finish(window.get());
  }
  if (!patch) detail::toStraightRgba(img);
  return img;
}

}  // namespace rig
