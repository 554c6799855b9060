// Seeded random scenarios for the differential test: a panel of the four
// gauges with random placements and parameter texts, and a scenario of a few
// hundred frames over it: plausible streams of every variable the gauges
// read, values at the thresholds they compare against, clicks and holds on
// every mouse area, joystick states (in half of them a joystick attached from
// the start), failures, night and snapshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace differential {

struct GenerateOptions {
  std::uint64_t seed = 1;
  int count = 240;
  std::filesystem::path dir;         // gets NAME.cfg and NAME.scn for each
  std::filesystem::path moduleDir;   // the modules to find the mouse areas with
};

// The mouse areas (gauge name, index in its table) of the panels, and those
// the scenarios click and hold.
struct AreaCoverage {
  std::set<std::pair<std::string, int>> areas, clicked, held;
};

struct Generated {
  std::uint64_t frames = 0;  // that the scenarios run together
  AreaCoverage coverage;
};

Generated generateScenarios(const GenerateOptions& options);

}  // namespace differential
