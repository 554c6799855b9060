// PNG files of rendered pictures, packed small or fast.
#pragma once

#include <filesystem>

#include "rig/error.h"
#include "rig/panel_views.h"

namespace rig {

// small: libpng's defaults, for the pictures kept in the repository.
// fast: no row filter and deflate's quickest level, for the pictures a run
// writes as it goes (rig fly's snapshots). Either is lossless.
enum class PngPacking { small, fast };

// Written under a temporary name and renamed: no partial file on failure.
// The Win32 rig writes none: it throws Error.
void writePng(const Image& image, const std::filesystem::path& file);
void writePng(const Image& image, const std::filesystem::path& file, PngPacking packing);

}  // namespace rig
