// The fonts string elements are drawn in, as fontconfig resolves them.
#pragma once

#include <string>

namespace rig {

// What fontconfig makes of a string element's font and Win32 weight (Linux;
// the Win32 rig throws Error).
std::string fontFamilyFor(const std::string& font, int weight);
std::string fontStyleFor(const std::string& font, int weight);

}  // namespace rig
