// Gauges placed at a size not their own: drawn in their own pixels, then
// scaled into their boxes, the filter blending a few pixels past each edge.
// In the backdrop such a gauge keeps its lead-in in its own pixels and, as
// the window shows it, scaled over the background. A render draws what
// follows the lead-in over a copy of it, and only the window pixels that
// drawing reaches are put back to the background and painted again, by every
// scaled gauge whose reach they are in, in turn. That gives the pixels a full
// draw gives: cairo narrows the scaled painting to the clip and fits its
// sampling to the middle of what is left, so the clip keeps the corners of
// each painted gauge's reach as well.
#pragma once

#include <vector>

#include "rig/draw/basics.h"
#include "rig/draw/canvas.h"
#include "rig/draw/lead.h"
#include "rig/draw/pixels.h"

namespace rig::detail {

// Window pixels past its box that a scaled gauge's painting may touch.
int scaledSpread(const gauge::Box& box, int nativeWidth, int nativeHeight);

// Whether the backdrop can hold a scaled gauge of this box and size.
bool holdsScaled(const gauge::Box& box, int nativeWidth, int nativeHeight);

// An image of a gauge's own size (`own`, as cairo draws) painted into its box
// on `cr`, a context in window pixels.
void paintScaled(cairo_t* cr, const gauge::Box& box, int nativeWidth, int nativeHeight, cairo_surface_t* own);

// The backdrop's share of a scaled gauge: its lead-in drawn into g.lead and
// g.own, the image a render starts from.
void drawScaledLead(Instance& inst, GaugeLead& g, CanvasCache& cache, bool night);

// One render's scaled gauges held in the backdrop.
class ScaledFrame {
 public:
  explicit ScaledFrame(std::vector<GaugeLead>& gauges) : gauges_(gauges), touched_(cairo_region_create()) {}

  // Gauge g drawn by `draw(context, check)` into its own image, from its
  // lead-in; what it touched noted in window pixels.
  template <typename Draw>
  void draw(GaugeLead& g, Draw&& draw) {
    Own own(g);
    {
      Context c(cairo_create(g.ownSurface.get()));
      LeadCheck check{.gauge = &g, .clear = true, .patch = &own};
      draw(c.get(), check);
    }
    note(g, own);
  }

  // The touched window pixels put back through `patch` and painted again.
  void paint(cairo_t* window, Patch& patch);

 private:
  // The gauge's own image, from its lead-in; what its drawing may touch.
  class Own final : public Touch {
   public:
    explicit Own(GaugeLead& g);
    void need(cairo_region_t* r) override;
    Region touched;

   private:
    cairo_rectangle_int_t whole_;
  };
  void note(GaugeLead& g, Own& own);

  std::vector<GaugeLead>& gauges_;
  Region touched_;  // window pixels
};

}  // namespace rig::detail
