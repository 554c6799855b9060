// Where a gauge that is not on this machine stands (render --skip-missing):
// an outlined box with its module!gauge name, so a panel's layout can be
// checked without every gauge.
#pragma once

#include <cairo.h>

#include "rig/engine.h"

namespace rig::detail {

// The size of a missing gauge's box where its line gives none: the gauge's
// own size is unknown.
inline constexpr int kMissingGaugeSide = 100;

void paintMissingGauges(cairo_t* cr, const PanelCore& core);

}  // namespace rig::detail
