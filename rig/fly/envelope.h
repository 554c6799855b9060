// The hover hold's envelope: the hover test flown over a grid of wind speed,
// wind direction relative to the nose and gust seed, every flight on its own
// and repeatable from its seed, and the worst of each cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rig/fly/mission.h"
#include "rig/fly/quality.h"

namespace rig::fly {

struct ReportInputs;

// One flight of the grid. The helicopter starts heading north, so the
// direction the wind blows from is also its angle from the nose (90: from
// the right).
struct Condition {
  double windKt = 0;
  double directionDeg = 0;
  std::uint64_t seed = 1;
};

// "A", "A:B" (step `defaultStep`) or "A:B:S", both ends included, every
// value within lowest..highest; `what` names the option in the error.
std::vector<double> parseSweep(std::string_view text, double defaultStep, const char* what, double lowest,
                               double highest);
inline constexpr double kMostWindKt = 60;  // as rig fly's --wind

struct EnvelopeGrid {
  std::vector<double> winds, directions;
  std::vector<std::uint64_t> seeds;
};
// Seeds first, then directions, then winds: a cell's flights lie together.
std::vector<Condition> gridConditions(const EnvelopeGrid& grid);
std::vector<std::uint64_t> seedRange(std::uint64_t first, int count);

// Severity of a flight's result, worst last: the envelope's cells order by it.
enum class Outcome : std::uint8_t { desired, adequate, beyond, lost };
const char* outcomeName(Outcome o);

// The hover test's figures of one flight, as plain bytes (they come back
// from the worker processes so).
struct FlightRecord {
  Condition condition;
  bool engaged = false, lost = false, stable = false, windowComplete = false;
  double lostAtS = 0;
  char lostReason[48] = {};
  double stabiliseS = 0;  // valid when stable
  double altitudeFt = 0, altitudeMinFt = 0, altitudeMaxFt = 0, headingDeg = 0, driftFt = 0, driftEndFt = 0,
         speedRmsKt = 0, attitudeSwingDeg = 0, maxAttitudeDeg = 0, bumpPercent = 0;
  Rating stabiliseRating = Rating::beyond, altitudeRating = Rating::beyond, headingRating = Rating::beyond,
         positionRating = Rating::beyond, overall = Rating::beyond;
  double cost = 0;  // hoverCost: what the tuner minimises
};
Outcome outcomeOf(const FlightRecord& r);
// The figure that set the flight's rating: "drift 21.7 ft", "never stable",
// "lost after 12.3 s (pitch ...)", "desired" when none failed its band.
std::string decidingFigure(const FlightRecord& r);

// The hover test of `base` in the condition: wind speed, direction and gust
// seed replace the base's; W20 of the gusts stays the base's gustKnots
// (negative: the steady wind).
HoverTest conditionTest(const HoverTest& base, const Condition& c);
FlightRecord recordOf(const Condition& c, const HoverTestResult& r);
FlightRecord flyCondition(const HoverTest& base, const Condition& c);

// Loads the modules of `base`'s panel onto `shelf` once and has every later
// flight of `base` (in this process, or a worker forked after) take them
// from there, as loaded afresh.
void keepModules(HoverTest& base, ModuleShelf& shelf);

// Every condition flown in `jobs` worker processes; results in the
// conditions' order, whatever `jobs` is.
std::vector<FlightRecord> flyEnvelope(const HoverTest& base, const std::vector<Condition>& conditions, int jobs,
                                      const std::function<void(std::size_t, std::size_t)>& progress = {});

// One cell: a wind speed and direction, the worst of its seeds.
struct Cell {
  double windKt = 0, directionDeg = 0;
  const FlightRecord* worst = nullptr;
  int seeds = 0;
};
std::vector<Cell> envelopeCells(const std::vector<FlightRecord>& flights);

// What the tables and the plot say of the flights.
struct EnvelopeAbout {
  bool sas = true;
  int fps = 18;
  double turbulenceKt = -1;  // W20 of the gusts; negative: the steady wind
  std::string parameters;     // empty: base gains
};
std::string gustsText(double turbulenceKt);

std::string envelopeCsv(const std::vector<FlightRecord>& flights);
// Per wind speed the worst cell, and the grid of cells.
std::string worstByWind(const std::vector<FlightRecord>& flights);
std::string envelopeMarkdown(const std::vector<FlightRecord>& flights, const EnvelopeAbout& about);

// The main flight's report: a small grid flown with the flight's settings and
// parameter text, on the default panel.
std::string envelopeReportSection(const ReportInputs& in);

}  // namespace rig::fly
