#include "rig/search/tune.h"

#include "rig/format.h"
#include "rig/search/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace rig::fly {
namespace {

constexpr std::size_t kN = kGainNames.size();
using Point = std::array<double, kN>;  // natural logarithms of the multipliers

Multipliers fromLog(const Point& p) {
  Multipliers m;
  for (std::size_t i = 0; i < kN; ++i) m[i] = std::exp(p[i]);
  return m;
}

}  // namespace

std::string parameterText(const Multipliers& m) {
  std::string s;
  char buf[48];
  for (std::size_t i = 0; i < kN; ++i) {
    std::snprintf(buf, sizeof buf, "%s%s %.4g", i ? " " : "", kGainNames[i], m[i]);
    s += buf;
  }
  return s;
}

Multipliers parseMultipliers(std::string_view text) {
  Multipliers m;
  m.fill(1.0);
  const std::string t(text);
  for (std::size_t i = 0; i < kN; ++i) {
    const std::size_t at = t.find(kGainNames[i]);
    if (at == std::string::npos) continue;
    const char* begin = t.c_str() + at + std::string_view(kGainNames[i]).size();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin)
      throw Error(std::string("parameter text: ") + kGainNames[i] + " is not followed by a number");
    if (!std::isfinite(v)) {
      const char* shown = begin;
      while (*shown == ' ' || *shown == '\t') ++shown;
      throw Error(std::string("parameter text: ") + kGainNames[i] + " " + std::string(shown, static_cast<const char*>(end)) +
                  " is past the largest number the unit holds");
    }
    m[i] = v;
  }
  return m;
}

double hoverCost(const HoverTestResult& r) {
  const HoverFigures& f = r.figures;
  if (!f.engaged) return 1e6;
  if (f.lost) return 1000 + 100 * std::max(0.0, 60 - f.lostAtS);
  // Each figure against its adequate band, so 1 is the edge of adequate.
  // Ground speed against 1 kt, about what an eye on the ground would see.
  double cost = f.altitudeFt / kAdequate.heightFt + f.headingDeg / kAdequate.headingDeg +
                f.longitudinalFt / kAdequate.longitudinalFt + f.lateralFt / kAdequate.lateralFt + f.speedRmsKt / 1.0;
  cost += f.stabiliseS ? *f.stabiliseS / kAdequate.stabiliseS : 10.0;
  // A hold that swings the attitude is no hover, even when it keeps the spot.
  cost += std::max(0.0, r.maxAttitudeDeg - 10) / 5;
  if (!f.windowComplete) cost += 10;
  return cost;
}

namespace {

constexpr double kKeepStep = 0.02;

// The state of one search: the bounds, the count and the clock.
struct Search {
  using Clock = std::chrono::steady_clock;
  const std::function<double(const Multipliers&)>& costOf;
  const SearchSettings& settings;
  const Clock::time_point began = Clock::now();
  const double lo = std::log(settings.lowest), hi = std::log(settings.highest);
  SearchResult result;
  std::vector<Candidate> bests;  // new bests, in order
  Point best{};
  double bestCost = 0;

  Search(const std::function<double(const Multipliers&)>& c, const SearchSettings& s) : costOf(c), settings(s) {}
  double elapsed() const { return std::chrono::duration<double>(Clock::now() - began).count(); }
  bool timedOut = false;
  bool exhausted(double share = 1) const {
    return timedOut || result.evaluations >= settings.budget * share ||
           (settings.timeLimitS > 0 && elapsed() >= settings.timeLimitS * share);
  }
  // Past the budget a point costs nothing to try and is never taken.
  double cost(Point p) {
    if (exhausted()) return std::numeric_limits<double>::infinity();
    for (double& x : p) x = std::clamp(x, lo, hi);
    const Multipliers m = fromLog(p);
    double c = 0;
    try {
      // The time limit ends an evaluation that is running; it counts for nothing.
      std::optional<Clock::time_point> end;
      if (settings.timeLimitS > 0) end = began + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(settings.timeLimitS));
      FlightDeadline deadline(end);
      c = costOf(m);
    } catch (const FlightsCut&) {
      timedOut = true;
      return std::numeric_limits<double>::infinity();
    }
    ++result.evaluations;
    // A new best a good step below the last kept is kept beside it; a smaller
    // step replaces it, so the candidates spread along the search's path.
    if (bests.empty() || c < bests.back().cost * (1 - kKeepStep) - 1e-12)
      bests.push_back({m, c, result.evaluations});
    else if (c < bests.back().cost)
      bests.back() = {m, c, result.evaluations};
    return c;
  }
  void report() const {
    if (settings.progress) settings.progress(result.evaluations, bestCost, fromLog(best));
  }
};

// Nelder-Mead on a given simplex until it collapses or the budget runs out.
void nelderMead(Search& search, std::vector<Point>& simplex, std::vector<double>& f) {
  const double lo = search.lo, hi = search.hi;
  std::vector<std::size_t> order(kN + 1);
  while (!search.exhausted()) {
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return f[a] < f[b]; });
    std::vector<Point> s2;
    std::vector<double> f2;
    for (std::size_t i : order) s2.push_back(simplex[i]), f2.push_back(f[i]);
    simplex.swap(s2);
    f.swap(f2);
    if (f[kN] - f[0] < 1e-4 * (1 + std::abs(f[0]))) break;

    Point centroid{};
    for (std::size_t i = 0; i < kN; ++i)
      for (std::size_t j = 0; j < kN; ++j) centroid[j] += simplex[i][j] / kN;
    const auto along = [&](double t) {
      Point p;
      for (std::size_t j = 0; j < kN; ++j)
        p[j] = std::clamp(centroid[j] + t * (simplex[kN][j] - centroid[j]), lo, hi);
      return p;
    };
    const Point reflected = along(-1);
    const double fr = search.cost(reflected);
    if (fr < f[0]) {
      const Point expanded = along(-2);
      const double fe = search.cost(expanded);
      if (fe < fr)
        simplex[kN] = expanded, f[kN] = fe;
      else
        simplex[kN] = reflected, f[kN] = fr;
    } else if (fr < f[kN - 1]) {
      simplex[kN] = reflected, f[kN] = fr;
    } else {
      const Point contracted = fr < f[kN] ? along(-0.5) : along(0.5);
      const double fc = search.cost(contracted);
      if (fc < std::min(fr, f[kN])) {
        simplex[kN] = contracted, f[kN] = fc;
      } else {
        // Shrink towards the best.
        for (std::size_t i = 1; i <= kN && !search.exhausted(); ++i) {
          for (std::size_t j = 0; j < kN; ++j) simplex[i][j] = simplex[0][j] + 0.5 * (simplex[i][j] - simplex[0][j]);
          f[i] = search.cost(simplex[i]);
        }
      }
    }
  }
}

// The cost is rough (gusts, output limits): first a coarse search one
// multiplier at a time over factors of the present value, until a sweep
// finds nothing better.
void coordinateSweeps(Search& search) {
  constexpr double kFactors[] = {0.25, 0.5, 0.7, 1.4, 2.0, 4.0};
  for (bool improved = true; improved && !search.exhausted(0.5);) {
    improved = false;
    for (std::size_t i = 0; i < kN && !search.exhausted(0.5); ++i) {
      for (double factor : kFactors) {
        Point p = search.best;
        p[i] = std::clamp(p[i] + std::log(factor), search.lo, search.hi);
        if (p[i] == search.best[i]) continue;
        const double c = search.cost(p);
        if (c < search.bestCost - 1e-6) search.best = p, search.bestCost = c, improved = true;
      }
      search.report();
    }
  }
}

// Then Nelder-Mead from the best, restarted while budget is left; restarts
// stop after three that found nothing better.
void restartedNelderMead(Search& search) {
  for (double step = std::log(1.5), idle = 0; !search.exhausted() && idle < 3;
       step = std::max(step / 2, std::log(1.1))) {
    std::vector<Point> simplex(kN + 1, search.best);
    std::vector<double> f(kN + 1, search.bestCost);
    for (std::size_t i = 0; i < kN; ++i) {
      simplex[i + 1][i] = std::clamp(simplex[i + 1][i] + step, search.lo, search.hi);
      f[i + 1] = search.cost(simplex[i + 1]);
    }
    nelderMead(search, simplex, f);
    const auto at = static_cast<std::size_t>(std::min_element(f.begin(), f.end()) - f.begin());
    if (f[at] < search.bestCost - 1e-6)
      search.best = simplex[at], search.bestCost = f[at], idle = 0;
    else
      ++idle;
    search.report();
  }
}

}  // namespace

SearchResult search(const std::function<double(const Multipliers&)>& cost, const Multipliers& start,
                    const SearchSettings& settings) {
  Search search(cost, settings);
  for (std::size_t i = 0; i < kN; ++i)
    search.best[i] = std::clamp(std::log(std::max(start[i], 1e-6)), search.lo, search.hi);
  search.bestCost = search.cost(search.best);
  search.result.startCost = search.bestCost;
  coordinateSweeps(search);
  restartedNelderMead(search);
  SearchResult& result = search.result;
  result.multipliers = fromLog(search.best);
  for (double& m : result.multipliers) m = std::clamp(m, settings.lowest, settings.highest);
  result.cost = search.bestCost;
  result.seconds = search.elapsed();
  const std::size_t from = search.bests.size() - std::min(search.bests.size(), std::max<std::size_t>(1, settings.keep));
  result.kept.assign(search.bests.begin() + static_cast<std::ptrdiff_t>(from), search.bests.end());
  return result;
}

double combinedCost(const std::vector<FlightRecord>& flights, CostForm form) {
  if (flights.empty()) return 0;
  double worst = -std::numeric_limits<double>::infinity();
  for (const FlightRecord& r : flights) worst = std::max(worst, r.cost);
  if (form == CostForm::worst) return worst;
  double sum = 0;
  for (const FlightRecord& r : flights) sum += std::exp(r.cost - worst);
  return worst + std::log(sum);
}

std::vector<FlightRecord> flyWith(const TuneSettings& settings, const Multipliers& m,
                                  const std::vector<Condition>& conditions) {
  HoverTest base = settings.test;
  base.parameters = parameterText(m);
  base.panel = {};
  return runFlights<FlightRecord>(conditions.size(), settings.jobs, [&](std::size_t i) {
    return settings.fly ? settings.fly(base, conditions[i]) : flyCondition(base, conditions[i]);
  });
}

TuneResult tune(const TuneSettings& settings, const Multipliers& start) {
  const std::vector<Condition> training = gridConditions({settings.winds, settings.directions, settings.seeds});
  const std::vector<Condition> heldOut = gridConditions({settings.winds, settings.directions, settings.heldOut});
  for (const Condition& h : heldOut)
    for (const Condition& t : training)
      if (h.seed == t.seed) throw Error("tune: seed " + std::to_string(h.seed) + " is both trained on and held out");
  TuneResult out;
  out.search = search(
      [&](const Multipliers& m) { return combinedCost(flyWith(settings, m, training), settings.form); }, start,
      settings.search);
  if (out.search.kept.empty())
    throw Error("tune: the time limit, " + format("%g", settings.search.timeLimitS) +
                " s, ended the search before its first evaluation was done");
  // Only now are the held-out seeds flown: the search never saw them.
  double bestHeldOut = std::numeric_limits<double>::infinity();
  for (const Candidate& c : out.search.kept) {
    std::vector<FlightRecord> flights = flyWith(settings, c.multipliers, heldOut);
    const double cost = combinedCost(flights, settings.form);
    out.checked.push_back({c, cost});
    // Of equals the later, better trained one.
    if (cost <= bestHeldOut) bestHeldOut = cost, out.multipliers = c.multipliers, out.heldOut = std::move(flights);
  }
  out.training = flyWith(settings, out.multipliers, training);
  return out;
}

}  // namespace rig::fly
