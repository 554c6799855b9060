// `rig check`: a panel as its designer wants to see it before flying it.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace rig {

// What the hover unit makes of its parameter text: each multiplier it reads,
// defAlt, and what it passes over or reads as 0.
struct HoverParameters {
  struct Setting {
    std::string name;
    double value = 0;
  };
  std::vector<Setting> multipliers;   // only those the text sets
  bool hasDefAlt = false;
  double defAlt = 100;
  std::vector<std::string> warnings;  // hoverTextWarnings
};
HoverParameters readHoverParameters(std::string_view text);

// Every window and gauge line of the panel; 0 when every gauge line loads.
int checkPanel(const std::filesystem::path& panel, const std::filesystem::path& modules, std::ostream& out);

}  // namespace rig
