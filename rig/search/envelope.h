// The hover hold's envelope: the hover test flown over a grid of wind speed,
// wind direction relative to the nose and gust seed, every flight on its own
// and repeatable from its seed, and the worst of each cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rig/mission/mission.h"
#include "rig/analysis/quality.h"

namespace rig::fly {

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

// One flight of the grid: its condition and the hover test's figures, as
// plain bytes (they come back from the worker processes so).
struct FlightRecord {
  Condition condition;
  HoverFigures figures;
  double maxAttitudeDeg = 0;  // largest |pitch| or |roll| while held
  double cost = 0;            // hoverCost: what the tuner minimises
};
// The flight's rating; lost for one the hold lost or never flew.
Rating outcomeOf(const FlightRecord& r);
// The figure that set the flight's rating: "lateral +-6.4 ft", "never
// stable: ...", "lost after 12.3 s (...)", "desired" when none failed its band.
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

// The small grid `rig fly`'s report closes with: the hover test with a
// flight's rate damper, frame rate, gusts and parameter text in winds of 0
// to 30 kt from ahead, the right, behind and the left, gust seeds 1 to 3,
// on every processor.
std::vector<FlightRecord> flySmallEnvelope(const std::string& parameters, const loop::FlightSettings& settings);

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

}  // namespace rig::fly
