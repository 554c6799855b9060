// One notion of "the same file" for every command: a name is resolved as
// the rig resolves it when it reads (any letter case, '\' between folders,
// links, ".."), so that no output replaces an input named another way.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "rig/config.h"

namespace rig {

// The entry a panel's name finds from the panel's folder, as the rig finds a
// background: '/' or '\' between parts, each in any letter case, the exact
// spelling first. The name as written (from `folder`) when nothing matches.
std::filesystem::path foundFromFolder(const std::filesystem::path& folder, std::string_view name);

// Every bitmap the panel's windows name (day, night, every size, virtual
// cockpits too), each where the rig would find it.
std::vector<std::filesystem::path> backgroundFiles(const PanelConfig& config);

// The panel file and every bitmap it names: what no output may replace.
std::vector<std::filesystem::path> panelInputs(const std::filesystem::path& panelFile, const PanelConfig& config);

}  // namespace rig
