// A panel window's background bitmaps, read as every command reads them:
// found from the panel's folder in any letter case, refused past the rig's
// limits from their header, and a missing or broken one a warning naming
// the panel file and the line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rig/bitmap.h"
#include "rig/config.h"

namespace rig {

// The bitmap of `f`; nothing, with `warning` set to its one line
// ("p.cfg:3: background bitmap bg.bmp ...; the gauges are drawn without it"),
// when it is missing, a folder, too large or broken.
std::optional<Bitmap> readBackground(const PanelWindow::BackgroundFile& f, const std::filesystem::path& folder,
                                     std::string_view source, std::string& warning);

// The warning of every background a window of the panel would draw, day or
// night, that cannot be drawn: for the commands that fly or check a panel
// rather than draw it once.
std::vector<std::string> backgroundWarnings(const PanelConfig& config);
// The same, each a "FILE:LINE: warning: " line on standard error.
void warnBackgrounds(const PanelConfig& config);

namespace detail {
// Which of a window's background files the simulator draws: the file_NNNN
// of the screen width, else file=; the rig's screen is the window as drawn,
// so its width stands for it. Null: none for that light.
const PanelWindow::BackgroundFile* chooseBackground(const PanelWindow& w, bool night);
}  // namespace detail

}  // namespace rig
