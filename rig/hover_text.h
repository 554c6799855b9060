// What the hover unit will make of its parameter text, read by the unit's own
// rules: one warning per name it passes over or reads as 0.
#pragma once

#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/parameters.h"
#include "rig/config.h"

namespace rig {

std::vector<std::string> hoverTextWarnings(std::string_view text);

// What the unit reads from the text: the twelve multipliers of its base
// gains in kestrel::kGainNames' order, and the hover height ON/OFF sets.
struct HoverTextReading {
  std::array<double, std::size(kestrel::kGainNames)> multipliers{};
  std::optional<double> defAltFt;  // none: the unit's own hover height
};
HoverTextReading readHoverText(std::string_view text);

// The warnings for every hover gauge of the panel, one "FILE:LINE: warning: "
// line each on stderr, the place that of the gauge line in `panelFile`, or
// "--params" when the option gave the text.
void warnHoverText(const PanelConfig& config, std::string_view panelFile, bool fromParams = false);

}  // namespace rig
