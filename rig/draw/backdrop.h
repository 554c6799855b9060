// The backdrop: the window before anything moves, its background and, for
// each gauge at its own size that no other gauge's box reaches, its lead-in.
// A render starts from a copy of it; a gauge whose lead-in still matches
// draws only what follows. Nothing under such a gauge but the background, so
// its pixels are the ones a full draw gives.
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
  std::vector<std::uint32_t> pixels;   // as cairo draws: premultiplied, native order
  std::vector<std::uint8_t> rgba;      // the same as a finished image
  std::vector<GaugeLead> gauges;       // in the order of host.instances
  bool patchable = false;              // every gauge that shows is in it
};

// `b` as it stands if it fits the host's window and gauges, else made afresh
// (the gauges keep how far their lead-ins were trusted).
Backdrop& backdropFor(PanelCore& core, Backdrop& b, CanvasCache& cache);

}  // namespace rig::detail
