// The panel the closed loop flies unless told otherwise, and where its
// modules are found.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "rig/panel.h"

namespace rig::loop {

// All four gauges in one window, in the simulator's panel form.
std::string_view defaultPanelText();
// The panel configuration to fly: `panelFile` or the default, with the hover
// unit's parameter text replaced by `parameters` when given.
PanelConfig flightPanel(const std::filesystem::path& panelFile, const std::optional<std::string>& parameters);

// The build's own module folder, where a panel names none.
std::filesystem::path defaultModuleDir();

}  // namespace rig::loop
