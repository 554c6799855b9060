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
    const std::size_t colon = rest.find(": ");
    if (colon != std::string_view::npos && allDigits(rest.substr(0, colon)))
      return warningLine(file + ":" + std::string(rest.substr(0, colon)), rest.substr(colon + 2));
  }
  constexpr std::string_view kTag = " (gauge on line ";
  const std::size_t tag = warning.rfind(kTag);
  if (tag != std::string_view::npos && warning.ends_with(")")) {
    const std::string_view line = warning.substr(tag + kTag.size(), warning.size() - 1 - tag - kTag.size());
    if (allDigits(line)) return warningLine(file + ":" + std::string(line), warning.substr(0, tag));
  }
  return warningLine(file, warning);
}

}  // namespace rig
