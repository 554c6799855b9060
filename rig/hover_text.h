// What the hover unit will make of its parameter text, read by the unit's own
// rules: one warning per name it passes over or reads as 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rig/panel.h"

namespace rig {

std::vector<std::string> hoverTextWarnings(std::string_view text);

// The warnings for every hover gauge of the panel, one "FILE:LINE: warning: "
// line each on stderr, the place that of the gauge line in `panelFile`, or
// "--params" when the option gave the text.
void warnHoverText(const PanelConfig& config, std::string_view panelFile, bool fromParams = false);

}  // namespace rig
