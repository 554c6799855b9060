// What the hover unit will make of its parameter text, read by the unit's own
// rules: one warning per name it passes over or reads as 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rig/config.h"

namespace rig {

std::vector<std::string> hoverTextWarnings(std::string_view text);

// The warnings for every hover gauge of the panel, one "rig: warning: " line
// each on stderr.
void warnHoverText(const PanelConfig& config);

}  // namespace rig
