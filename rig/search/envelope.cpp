/*
 * Flies the hover test once per wind, direction and gust seed and turns the records into CSV and
 * Markdown. Conditions come from gridConditions, are flown by flyEnvelope in worker processes, and
 * return as FlightRecords in the same order. The reports lean on that order: envelopeCells folds
 * the seeds of one wind and direction into a cell, and the tables then expect the cells of one
 * wind to lie side by side. Cells hold pointers into the flight vector, so it must outlive them
 * unchanged. Severity is judged the same way throughout, first by outcomeOf and then, between
 * equal ratings, by badness.
 */
#include "rig/search/envelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>

#include "rig/search/worker_pool.h"
#include "rig/search/tune.h"
#include "rig/format.h"
#include "rig/number.h"

namespace rig::fly {
namespace {

// Converts one colon-separated part. The error quotes both the part and the whole option text, so
// the user sees which piece of a sweep was refused.
double number(const std::string& part, const std::string& text, const char* what) {
  const auto v = readNumber<double>(part);
  if (!v) throw Error(std::string(what) + " \"" + text + "\": \"" + part + "\" is not a number (write A, A:B or A:B:STEP)");
  return *v;
}

// How far past its adequate band a flight's worst figure is (1: at the edge).
double badness(const FlightRecord& r) {
  // The scale is built in tiers so that unlike failures can be compared: 1e9 for a flight that
  // never engaged, just under 1e6 for a lost one (less the seconds it held, so an early loss ranks
  // worse), and a plain band ratio for the rest. With an 8 s limit, settling after 12 s gives at
  // least 1.5; never settling and breaking at 20 s gives at least 180.
  const HoverFigures& f = r.figures;
  if (!f.engaged) return 1e9;
  if (f.lost) return 1e6 - f.lostAtS;
  const double b = worstBandRatio(f, kAdequate);
  // Never stable: the sooner the bands broke, the worse.
  return std::max(b, f.stabiliseS ? *f.stabiliseS / kAdequate.stabiliseS : 200.0 - f.broke.atS);
}

}  // namespace

// Splits the text at its colons, fills in what is left out (a lone A becomes A:A, a missing step
// the default) and checks the range before building the list. "0:30:10" gives 0, 10, 20, 30.
std::vector<double> parseSweep(std::string_view text, double defaultStep, const char* what, double lowest,
                               double highest) {
  const std::string t(text);
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    const std::size_t colon = t.find(':', from);
    parts.push_back(t.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  if (parts.size() > 3) throw Error(std::string(what) + " \"" + t + "\": write A, A:B or A:B:STEP");
  const double a = number(parts[0], t, what);
  const double b = parts.size() > 1 ? number(parts[1], t, what) : a;
  const double step = parts.size() > 2 ? number(parts[2], t, what) : defaultStep;
  if (b < a) throw Error(std::string(what) + " \"" + t + "\": the end is below the start");
  if (a < lowest || b > highest)
    throw Error(std::string(what) + " \"" + t + "\": the values are not numbers from " + format("%g", lowest) + " to " +
                format("%g", highest));
  // Written as a negation so that a NaN step is refused along with zero and negative ones; the
  // division below needs a positive step.
  if (!(step > 0)) throw Error(std::string(what) + " \"" + t + "\": the step must be above 0");
  // The small addition keeps the end value when the division falls just short of a whole number:
  // for 0:0.3:0.1 the quotient is 2.9999999999999996, which floor alone would turn into 2 and so
  // drop 0.3.
  const double n = std::floor((b - a) / step + 1e-9);
  // Must come before the loop, which casts n to int; a tiny step over a wide range could otherwise
  // exceed what an int holds.
  if (n > 1000) throw Error(std::string(what) + " \"" + t + "\": more than 1000 values");
  std::vector<double> out;
  // Each value is computed from the start rather than by repeated addition, so rounding errors do
  // not build up along the sweep.
  for (int i = 0; i <= static_cast<int>(n); ++i) out.push_back(a + i * step);
  return out;
}

std::vector<Condition> gridConditions(const EnvelopeGrid& grid) {
  std::vector<Condition> out;
  // The nesting sets the order the reports need: the seed changes fastest and the wind slowest. An
  // empty list in any of the three dimensions gives no conditions at all.
  for (double w : grid.winds)
    for (double d : grid.directions)
      for (std::uint64_t s : grid.seeds) out.push_back({w, d, s});
  return out;
}

std::vector<std::uint64_t> seedRange(std::uint64_t first, int count) {
  // The last seed is first + count - 1, so the test subtracts from the maximum instead of adding,
  // which would wrap around unnoticed. Three seeds may start at the maximum minus 2 but not at the
  // maximum minus 1. A count of zero or less passes and gives an empty list.
  if (count > 0 && first > std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(count - 1))
    throw Error(std::to_string(count) + " gust seeds from " + std::to_string(first) +
                " pass the last seed, 18446744073709551615");
  std::vector<std::uint64_t> out;
  for (int i = 0; i < count; ++i) out.push_back(first + static_cast<std::uint64_t>(i));
  return out;
}

// A flight that never engaged has no hold to rate, so its stored overall rating is ignored and it
// counts among the lost.
Rating outcomeOf(const FlightRecord& r) { return r.figures.engaged ? r.figures.overall : Rating::lost; }

// Works from the gravest case down: not engaged, lost, all desired, and only then a comparison of
// the five figures. The early returns matter, since the table below is meant for a flight that was
// held to its end.
std::string decidingFigure(const FlightRecord& r) {
  const HoverFigures& f = r.figures;
  if (!f.engaged) return "never engaged";
  if (f.lost) return format("lost after %.1f s", f.lostAtS) + " (" + lostReasonText(f.lostReason) + ")";
  if (f.overall == Rating::desired) return "desired";
  // The worst-rated figure; of equals, the one furthest past its band. After
  // the stable moment, in the order of rig::fly::Figure.
  struct Figure {
    Rating rating;
    double ratio;
    std::string text;
  };
  // The row order is part of the logic: row 0 must stay the stabilise time, and the others are
  // indexed by the value of f.broke.figure further down. A flight that never settled gets the
  // ratio 1e9, so it wins a tie against any other figure of the same rating.
  const Figure figures[] = {
      {f.stabiliseRating, f.stabiliseS ? *f.stabiliseS / kAdequate.stabiliseS : 1e9, stableText(f)},
      {f.altitudeRating, f.altitudeFt / kAdequate.heightFt, format("height +-%.1f ft", f.altitudeFt)},
      {f.headingRating, f.headingDeg / kAdequate.headingDeg, format("heading +-%.1f deg", f.headingDeg)},
      {f.longitudinalRating, f.longitudinalFt / kAdequate.longitudinalFt,
       format("longitudinal +-%.1f ft", f.longitudinalFt)},
      {f.lateralRating, f.lateralFt / kAdequate.lateralFt, format("lateral +-%.1f ft", f.lateralFt)},
  };
  const Figure* worst = &figures[0];
  for (const Figure& g : figures)
    if (g.rating > worst->rating || (g.rating == worst->rating && g.ratio > worst->ratio)) worst = &g;
  // Never stable: how far the figure that broke went in its 30 s.
  if (worst == &figures[0] && !f.stabiliseS && f.broke.figure != rig::fly::Figure::none)
    return worst->text + ", " + figures[static_cast<int>(f.broke.figure)].text + " in 30 s";
  // A window cut short is beyond adequate by itself; a slow start is what cut it.
  if (!f.windowComplete && worst->rating != Rating::beyond) return "run shorter than the 30 s window";
  return worst->text;
}

HoverTest conditionTest(const HoverTest& base, const Condition& c) {
  HoverTest t = base;
  t.loop.windKnots = c.windKt;
  // Turns a direction relative to the nose into a compass direction: a start heading of 350 with
  // wind from 90 to the right gives 440, wrapped to 80.
  t.loop.windFromDeg = std::fmod(t.loop.startHeadingDeg + c.directionDeg, 360.0);
  t.loop.seed = c.seed;
  t.loop.trace = true;
  return t;
}

FlightRecord recordOf(const Condition& c, const HoverTestResult& r) {
  return {c, r.figures, r.maxAttitudeDeg, hoverCost(r)};
}

FlightRecord flyCondition(const HoverTest& base, const Condition& c) {
  return recordOf(c, flyHoverTest(conditionTest(base, c)));
}

void keepModules(HoverTest& base, ModuleShelf& shelf) {
  // The shelf has to be set before the loop is built, because constructing the loop is what loads
  // the modules onto it. The loop itself is dropped on return, while base keeps a bare pointer, so
  // the shelf must outlive every use of base.
  base.loop.shelf = &shelf;
  // A base without panel windows gets the standard flight panel, built with its own parameter
  // text, so that there is something to load modules from.
  const PanelConfig panel = base.panel.windows.empty() ? loop::flightPanel({}, base.parameters) : base.panel;
  loop::FlightLoop loaded(panel, base.loop);
}

std::vector<FlightRecord> flyEnvelope(const HoverTest& base, const std::vector<Condition>& conditions, int jobs,
                                      const std::function<void(std::size_t, std::size_t)>& progress) {
  // Declared before the copy that points to it, and alive until runFlights returns. A caller that
  // has already put a shelf in base keeps using that one, and nothing is loaded here.
  ModuleShelf shelf;
  HoverTest kept = base;
  if (!kept.loop.shelf) keepModules(kept, shelf);
  return runFlights<FlightRecord>(
      conditions.size(), jobs, [&](std::size_t i) { return flyCondition(kept, conditions[i]); }, progress);
}

std::vector<FlightRecord> flySmallEnvelope(const std::string& parameters, const loop::FlightSettings& settings) {
  EnvelopeGrid grid;
  // Four winds, four directions and three seeds make 48 flights. Settings not copied below stay
  // those of defaultHoverTest.
  grid.winds = {0, 10, 20, 30};
  grid.directions = {0, 90, 180, 270};
  grid.seeds = seedRange(1, 3);
  HoverTest base = defaultHoverTest();
  base.parameters = parameters;
  base.loop.sas = settings.sas;
  base.loop.framesPerSecond = settings.framesPerSecond;
  base.loop.moduleDir = settings.moduleDir;
  base.loop.gustKnots = settings.gustKnots;
  return flyEnvelope(base, gridConditions(grid), processorCount());
}

std::vector<Cell> envelopeCells(const std::vector<FlightRecord>& flights) {
  std::vector<Cell> cells;
  std::map<std::pair<double, double>, std::size_t> at;
  for (const FlightRecord& r : flights) {
    const auto key = std::make_pair(r.condition.windKt, r.condition.directionDeg);
    // The map finds the cell by exact wind and direction, while the vector keeps the order of
    // first appearance. The size passed in is the index the new cell is about to get.
    auto [it, fresh] = at.try_emplace(key, cells.size());
    if (fresh) cells.push_back({r.condition.windKt, r.condition.directionDeg, &r, 0});
    Cell& c = cells[it->second];
    ++c.seeds;
    const Rating o = outcomeOf(r), w = outcomeOf(*c.worst);
    // The first flight of a cell is compared with itself and changes nothing. Later ones replace
    // it only when strictly worse, so of equal flights the earliest seed is reported.
    if (o > w || (o == w && badness(r) > badness(*c.worst))) c.worst = &r;
  }
  return cells;
}

std::string gustsText(double turbulenceKt) {
  return "Gusts: the model's low-altitude Dryden turbulence, " +
         (turbulenceKt < 0 ? std::string("W20 (the wind at 20 ft that sets their strength) = the steady wind")
                           : turbulenceKt == 0 ? std::string("switched off (--turbulence 0)")
                                               : format("W20 = %.0f kt whatever the steady wind (--turbulence)",
                                                        turbulenceKt));
}

std::string envelopeCsv(const std::vector<FlightRecord>& flights) {
  std::string s =
      "wind_kt,direction_deg,seed,engaged,lost,lost_after_s,lost_reason,stable_after_s,window_complete,"
      "window_from_s,broke_figure,broke_after_s,broke_value,height_ft,height_min_ft,height_max_ft,heading_deg,"
      "longitudinal_ft,lateral_ft,drift_ft,speed_rms_kt,attitude_swing_deg,max_attitude_deg,bump_percent,"
      "saturation_percent,stabilise_rating,height_rating,heading_rating,longitudinal_rating,lateral_rating,rating,"
      "deciding_figure,cost\n";
  char buf[768];
  for (const FlightRecord& r : flights) {
    const HoverFigures& f = r.figures;
    const std::string stable = f.stabiliseS ? format("%.2f", *f.stabiliseS) : "";
    const bool broke = f.broke.figure != Figure::none;
    // The arguments must follow the header's columns one for one. The temporary strings behind the
    // c_str() calls live until the end of this full expression, long enough for snprintf to read
    // them.
    std::snprintf(buf, sizeof buf,
                  "%g,%g,%llu,%d,%d,%.2f,%s,%s,%d,%.2f,%s,%s,%s,%.2f,%+.2f,%+.2f,%.2f,%.2f,%.2f,%.2f,%.3f,%.2f,%.2f,"
                  "%.2f,%.1f,%s,%s,%s,%s,%s,%s,%s,%.4f\n",
                  r.condition.windKt, r.condition.directionDeg, static_cast<unsigned long long>(r.condition.seed),
                  f.engaged, f.lost, f.lostAtS, lostReasonText(f.lostReason), stable.c_str(), f.windowComplete,
                  f.windowFromS, broke ? figureName(f.broke.figure) : "",
                  broke ? format("%.2f", f.broke.atS).c_str() : "", broke ? format("%+.2f", f.broke.value).c_str() : "",
                  f.altitudeFt, f.altitudeMinFt, f.altitudeMaxFt, f.headingDeg, f.longitudinalFt, f.lateralFt,
                  f.driftFt, f.speedRmsKt, f.attitudeSwingDeg, r.maxAttitudeDeg, f.bump.worstPercent,
                  100 * f.saturationShare, ratingName(f.stabiliseRating), ratingName(f.altitudeRating),
                  ratingName(f.headingRating), ratingName(f.longitudinalRating), ratingName(f.lateralRating),
                  ratingName(outcomeOf(r)), decidingFigure(r).c_str(), r.cost);
    s += buf;
  }
  return s;
}

std::string worstByWind(const std::vector<FlightRecord>& flights) {
  const std::vector<Cell> cells = envelopeCells(flights);
  std::ostringstream s;
  s << "| wind | worst | where (from, seed) | figure that set it | directions desired / adequate / beyond / lost "
       "| flights desired | flights adequate or better |\n|---|---|---|---|---|---|---|\n";
  // Takes one run of cells with equal wind per pass and continues where it ended. A wind that came
  // back later in the list would start a second row.
  for (std::size_t i = 0; i < cells.size();) {
    std::size_t j = i;
    int count[4] = {};
    const Cell* worst = &cells[i];
    for (; j < cells.size() && cells[j].windKt == cells[i].windKt; ++j) {
      // Counts cells by their worst seed, with the rating's value as index, while the percentages
      // below count single flights. One bad seed in three thus marks its whole direction but costs
      // just one flight in the share.
      ++count[static_cast<int>(outcomeOf(*cells[j].worst))];
      const Rating o = outcomeOf(*cells[j].worst), w = outcomeOf(*worst->worst);
      if (o > w || (o == w && badness(*cells[j].worst) > badness(*worst->worst))) worst = &cells[j];
    }
    int all = 0, desired = 0, adequate = 0;
    // Goes through all flights again because a cell keeps just its worst one. At least one flight
    // matches, since the cells were made from this list, so the shares never divide by zero.
    for (const FlightRecord& f : flights)
      if (f.condition.windKt == cells[i].windKt) {
        ++all;
        desired += outcomeOf(f) == Rating::desired;
        adequate += outcomeOf(f) <= Rating::adequate;
      }
    const FlightRecord& r = *worst->worst;
    s << "| " << format("%g kt", r.condition.windKt) << " | " << ratingName(outcomeOf(r)) << " | "
      << format("%03.0f deg", r.condition.directionDeg) << ", seed " << r.condition.seed << " | " << decidingFigure(r)
      << " | " << count[0] << " / " << count[1] << " / " << count[2] << " / " << count[3] << " | "
      << format("%.0f %%", 100.0 * desired / all) << " | " << format("%.0f %%", 100.0 * adequate / all) << " |\n";
    i = j;
  }
  return s.str();
}

std::string envelopeMarkdown(const std::vector<FlightRecord>& flights, const EnvelopeAbout& about) {
  const std::vector<Cell> cells = envelopeCells(flights);
  std::vector<double> directions;
  for (const Cell& c : cells)
    if (std::find(directions.begin(), directions.end(), c.directionDeg) == directions.end())
      directions.push_back(c.directionDeg);
  // Read from the first cell and stated for all of them, so the text holds for a full grid with
  // the same seeds in each cell.
  const int seeds = cells.empty() ? 0 : cells.front().seeds;
  std::ostringstream s;
  s << "# Envelope of the hover hold\n\n"
    << "The hover test (at 100 ft moving 6 kt forward, trimmed for the wind; the unit engaged by clicks; from a "
       "moment T within 5 s of engagement, 30 s within 3 ft along and across, 2 ft of height and 5 deg of heading for "
       "desired, T within 8 s and 6 ft, 4 ft, 10 deg for adequate; docs/fly.md) flown in every wind speed and "
       "direction below, "
    << seeds << " gust seed" << (seeds == 1 ? "" : "s") << " each: " << flights.size() << " flights. Rate damper "
    << (about.sas ? "on" : "off (bare airframe)") << ", " << about.fps << " frames/s, parameter text "
    << (about.parameters.empty() ? std::string("none (base gains)") : "`" + about.parameters + "`") << ". "
    << gustsText(about.turbulenceKt)
    << ". The direction is where the wind blows from, from the nose (090: from the right). Each cell is the worst of "
       "its seeds; the shares count every flight of the wind; envelope.csv has every flight.\n\n"
    << "## Worst case by wind speed\n\n"
    << worstByWind(flights) << "\n## Every wind and direction\n\n"
    << "D desired, A adequate, B beyond adequate, L lost; after a letter other than D the figure that set it.\n\n"
    << "| wind |";
  for (double d : directions) s << " " << format("%03.0f", d) << " |";
  s << "\n|---|";
  for (std::size_t i = 0; i < directions.size(); ++i) s << "---|";
  s << "\n";
  // Each row takes as many cells as there are directions, by position and not by looking up the
  // direction. The columns therefore match the heading only for a full grid in gridConditions
  // order. With no flights both sizes are zero and the loop body never runs.
  for (std::size_t i = 0; i < cells.size(); i += directions.size()) {
    s << "| " << format("%g kt", cells[i].windKt) << " |";
    for (std::size_t k = 0; k < directions.size() && i + k < cells.size(); ++k) {
      const FlightRecord& r = *cells[i + k].worst;
      const Rating o = outcomeOf(r);
      // Indexes the letters by the rating's value, so the string must follow the order of the
      // enum: desired, adequate, beyond, lost.
      s << " " << "DABL"[static_cast<int>(o)];
      if (o == Rating::lost)
        s << format(" %.0f s", r.figures.lostAtS);
      else if (o != Rating::desired)
        s << " " << decidingFigure(r);
      s << " |";
    }
    s << "\n";
  }
  return s.str();
}

}  // namespace rig::fly
