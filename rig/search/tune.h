// Gain multipliers for the hover unit, found with the rig: a Nelder-Mead
// search in the logarithms of the twelve multipliers of the unit's parameter
// text, on a cost made of the hover test's figures over a set of winds,
// directions and gust seeds, checked at the end on seeds it never flew. The
// unit's gains and laws stay as they are; only the text the panel
// configuration hands it changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rig/search/envelope.h"
#include "rig/mission/mission.h"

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

// Lower is better; a run that loses the hover costs more than any that keeps it.
double hoverCost(const HoverTestResult& r);

// The search itself, on any cost of the multipliers: a count of
// evaluations bounds it, so that the same start and budget give the same
// result on every run.
struct SearchSettings {
  int budget = 400;                   // evaluations of the cost
  double timeLimitS = 0;              // also stop at this wall time; 0: none (then not repeatable)
  double lowest = 0.1, highest = 10;  // bounds of each multiplier
  std::size_t keep = 6;               // candidates kept: the last new bests, each 2 % below the one before
  std::function<void(int evaluations, double best, const Multipliers&)> progress;
};
struct Candidate {
  Multipliers multipliers{};
  double cost = 0;
  int evaluation = 0;  // the evaluation that found it
};
struct SearchResult {
  Multipliers multipliers{};
  double cost = 0, startCost = 0;
  int evaluations = 0;
  double seconds = 0;
  std::vector<Candidate> kept;  // best last
};
SearchResult search(const std::function<double(const Multipliers&)>& cost, const Multipliers& start,
                    const SearchSettings& settings);

// Tuning for an envelope: the cost over every training condition is their
// worst, or a soft maximum (log-sum-exp, within log(n) of the worst, which
// the search can slope down where the worst alone is flat).
enum class CostForm { worst, softmax };
double combinedCost(const std::vector<FlightRecord>& flights, CostForm form);

struct TuneSettings {
  HoverTest test = defaultHoverTest();  // wind, direction and seed come from the conditions
  std::vector<double> winds{10}, directions{0, 90, 180, 270};
  std::vector<std::uint64_t> seeds{1, 2};
  // Flown only once the search is over, on the training winds and directions.
  std::vector<std::uint64_t> heldOut = seedRange(1001, 10);
  CostForm form = CostForm::softmax;
  int jobs = 1;
  SearchSettings search;
  // The flight of one condition; empty: flyCondition. Tests put a cheap one here.
  std::function<FlightRecord(const HoverTest&, const Condition&)> fly;
};

// The conditions flown with these multipliers, in the conditions' order.
std::vector<FlightRecord> flyWith(const TuneSettings& settings, const Multipliers& m,
                                  const std::vector<Condition>& conditions);

struct CheckedCandidate {
  Candidate candidate;
  double heldOutCost = 0;
};
struct TuneResult {
  SearchResult search;
  std::vector<CheckedCandidate> checked;  // the kept candidates on the held-out seeds
  Multipliers multipliers{};              // the one best on them
  std::vector<FlightRecord> training, heldOut;  // its flights
};
TuneResult tune(const TuneSettings& settings, const Multipliers& start);

}  // namespace rig::fly
