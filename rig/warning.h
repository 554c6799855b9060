// One form for every warning the rig writes: "PLACE: warning: TEXT", the
// place a file and line, a file, or the option that gave the input.
#pragma once

#include <string>
#include <string_view>

namespace rig {

std::string warningLine(std::string_view place, std::string_view text);

// A warning of a panel's, placed in `panelFile`: one that begins with the
// file and its line ("p.cfg:5: ...") or tells "(gauge on line N)" keeps that
// line; any other is placed in the file.
std::string panelWarningLine(std::string_view panelFile, std::string_view warning);

}  // namespace rig
