// Gain multipliers for the hover unit, found with the rig: a Nelder-Mead
// search in the logarithms of the twelve multipliers of the unit's parameter
// text, on a cost made of the hover test's figures. The unit's gains and laws
// stay as they are; only the text the panel configuration hands it changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rig/fly/mission.h"

namespace rig::fly {

// What `rig tune` found for the bare airframe (no rate damper) at 18
// frames/s in the default hover test (10 kt from 270, gust seeds 1 and 2).
inline constexpr std::string_view kTunedBareParameters =
    "KprTurn 2.01 TvTurn 0.39 TnTurn 0.125 KprRight 1.82 TvRight 0.405 TnRight 0.27 KprForward 0.253 "
    "TvForward 0.488 TnForward 0.37 KprUp 4.11 TvUp 0.504 TnUp 0.129";

// The gain names, in the order the unit reads them.
inline constexpr std::array<const char*, 12> kGainNames = {"KprTurn",   "TvTurn",  "TnTurn",     "KprRight",
                                                           "TvRight",   "TnRight", "KprForward", "TvForward",
                                                           "TnForward", "KprUp",   "TvUp",       "TnUp"};

using Multipliers = std::array<double, kGainNames.size()>;

// "KprTurn 1 TvTurn 0.8 ..." with every name, as the panel configuration takes it.
std::string parameterText(const Multipliers& m);
// Reads such a text as the unit does, comment marks aside (a name absent: 1).
// Throws Error on a name without a number, which the unit would read as 0.
Multipliers parseMultipliers(std::string_view text);

// The figures a cost is taken from: the hover test at each seed.
struct TuneSettings {
  HoverTest test = defaultHoverTest();
  int seeds = 2;                      // gust seeds seed, seed + 1, ...
  double budgetS = 50;                // wall-clock time for the search
  double lowest = 0.1, highest = 10;  // bounds of each multiplier
  std::function<void(int evaluations, double best, const Multipliers&)> progress;
};

// Lower is better; a run that loses the hover costs more than any that keeps it.
double hoverCost(const HoverTestResult& r);
double evaluate(const TuneSettings& settings, const Multipliers& m);

struct TuneResult {
  Multipliers multipliers{};
  double cost = 0, startCost = 0;
  int evaluations = 0;
  double seconds = 0;
};
TuneResult tune(const TuneSettings& settings, const Multipliers& start);

}  // namespace rig::fly
