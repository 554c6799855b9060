/*
 * Builds "place: warning: text" lines, moving a line number found in a panel warning, either after
 * a leading file name or in a gauge tag, into the place. Without one, the file alone is the place.
 */
#include "rig/warning.h"

#include <cctype>

namespace rig {
namespace {

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

}  // namespace

std::string warningLine(std::string_view place, std::string_view text) {
  return std::string(place) + ": warning: " + std::string(text);
}

std::string panelWarningLine(std::string_view panelFile, std::string_view warning) {
  const std::string file(panelFile);
  if (warning.starts_with(file + ":")) {
    const std::string_view rest = warning.substr(file.size() + 1);
    // For the file p.xml, "p.xml:12: bad size" becomes "p.xml:12: warning: bad size"; if no number
    // stands before the colon, the tag is tried next.
    const std::size_t colon = rest.find(": ");
    if (colon != std::string_view::npos && allDigits(rest.substr(0, colon)))
      return warningLine(file + ":" + std::string(rest.substr(0, colon)), rest.substr(colon + 2));
  }
  constexpr std::string_view kTag = " (gauge on line ";
  const std::size_t tag = warning.rfind(kTag);
  const std::size_t close = tag == std::string_view::npos ? tag : warning.find(')', tag);
  if (close != std::string_view::npos) {
    const std::string_view line = warning.substr(tag + kTag.size(), close - tag - kTag.size());
    if (allDigits(line))
      return warningLine(file + ":" + std::string(line),
                         std::string(warning.substr(0, tag)) + std::string(warning.substr(close + 1)));
  }
  return warningLine(file, warning);
}

}  // namespace rig
