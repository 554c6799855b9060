// The backdrop: the window before anything moves, its background and, for
// each gauge at its own size that no other gauge's box reaches, its lead-in;
// for scaled gauges that share pixels only with each other, theirs
// (draw/scaled). A render starts from a copy of it; a gauge whose lead-in
// still matches draws only what follows. Nothing under such a gauge but the
// background (and, under a scaled one, the scaled ones it meets, painted
// again with it), so its pixels are the ones a full draw gives.
#pragma once

#include <cstdint>
#include <vector>

#include "rig/draw/canvas.h"
#include "rig/draw/lead.h"

namespace rig::detail {

struct Backdrop {
  bool valid = false;
  int width = 0, height = 0;
  std::uint32_t background = 0;
  bool night = false;
  // As cairo draws (premultiplied, native order): what a render puts back
  // before it draws on a pixel; where scaled gauges paint, the background.
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> rgba;      // the window at rest as a finished image
  std::vector<GaugeLead> gauges;       // in the order of host.instances
  bool patchable = false;              // every gauge that shows is in it
};

// The window's colour, then its background bitmap scaled to the window, pure
// black left out: the 3D view would show there, the colour (or a neutral
// grey where none is given) stands for it. Without a night picture the day
// one is dimmed as unlit parts are.
// The gauges passed over as missing are outlined there, each with its name.
void paintBackground(cairo_t* cr, const PanelCore& core);

// `b` as it stands if it fits the host's window and gauges, else made afresh
// (the gauges keep how far their lead-ins were trusted).
Backdrop& backdropFor(PanelCore& core, Backdrop& b, CanvasCache& cache);

}  // namespace rig::detail
