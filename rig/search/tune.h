// Gain multipliers for the hover unit, found with the rig: a library's
// global search (NLopt's controlled random search) in the logarithms of the
// twelve multipliers of the unit's parameter text, on a cost made of the
// hover test's figures over their desired bands; the best few it met are
// flown again on seeds of their own to choose one, and the choice on a third
// set only to report it. The unit's gains and laws stay as they are; only
// the text the panel configuration hands it changes.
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

// A flight's score: its worst figure over that figure's desired band (1: at
// the edge of desired, about 2: of adequate), beyond adequate compressed so
// that one wild flight cannot drown the rest, a hold that never settles
// above every one that does, and a lost hold above all, the sooner the
// worse. Continuous in every figure and at most kLostScore + 1.
double hoverCost(const HoverTestResult& r);
inline constexpr double kNeverStableScore = 4, kLostScore = 5;
// The compression past 2 (the edge of adequate): the ratio itself below,
// 2 + ln(ratio - 1) above, at most kNeverStableScore.
double compressedRatio(double ratio);

// The search itself, on any cost of the multipliers: a count of
// evaluations bounds it, so that the same start, budget and seed give the
// same result on every run; it is restarted until the budget is spent.
enum class Method { crs, isres, esch, subplex };
const char* methodName(Method m);
struct SearchSettings {
  int budget = 400;                   // evaluations of the cost
  double timeLimitS = 0;              // also stop at this wall time; 0: none (when it stops the search, not repeatable)
  double lowest = 0.1, highest = 10;  // bounds of each multiplier (1: the base gain)
  std::size_t keep = 8;               // candidates kept: the best points, apart from each other
  std::uint64_t seed = 1;             // the search's own random numbers
  Method method = Method::crs;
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
  bool timedOut = false;  // the time limit ended it before the budget
  std::vector<Candidate> kept;  // best first; the first is `multipliers`
};
inline constexpr const char* kNoSearchLibrary =
    "this rig was built without NLopt, the search library of rig tune: tune with the Linux rig";
SearchResult search(const std::function<double(const Multipliers&)>& cost, const Multipliers& start,
                    const SearchSettings& settings);

// The cost over many flights: their worst score, or a soft maximum
// (softness * log of the mean of exp(score / softness): between the mean
// and the worst, nearer the worst the smaller the softness).
enum class CostForm { worst, softmax };
double combinedCost(const std::vector<FlightRecord>& flights, CostForm form, double softness = 0.25);

struct TuneSettings {
  HoverTest test = defaultHoverTest();  // wind, direction and seed come from the conditions
  std::vector<double> winds{10}, directions{0, 90, 180, 270};
  std::vector<std::uint64_t> seeds{1, 2};             // training: the search's cost
  std::vector<std::uint64_t> validation{501, 502, 503};  // chooses among the kept candidates
  // Reported only, on the training winds and these directions.
  std::vector<std::uint64_t> heldOut = seedRange(1001, 10);
  std::vector<double> heldOutDirections{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
  CostForm form = CostForm::softmax;
  double softness = 0.25;
  int jobs = 1;
  int otherFps = 0;  // also fly the held-out grid at this frame rate; 0: not
  SearchSettings search;
  // The flight of one condition; empty: flyCondition. Tests put a cheap one here.
  std::function<FlightRecord(const HoverTest&, const Condition&)> fly;
};

struct CheckedCandidate {
  Candidate candidate;
  double validationCost = 0;
};
struct TuneResult {
  SearchResult search;
  std::vector<CheckedCandidate> checked;  // the kept candidates on the validation seeds
  double startValidationCost = 0;
  bool keptStart = false;  // no candidate beat the start on validation: the start is the result
  Multipliers multipliers{};  // the result
  std::vector<FlightRecord> training, validation, heldOut;  // its flights
  std::vector<FlightRecord> startHeldOut, otherFpsHeldOut;  // the start's, and the result's at otherFps
  double flightsPerSecond = 0;  // over the whole run
};
TuneResult tune(const TuneSettings& settings, const Multipliers& start);

}  // namespace rig::fly
