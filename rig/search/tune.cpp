/*
 * Searches for gain multipliers that lower the cost of the hover test, then checks the finds on
 * gust seeds the search did not see. The search runs on logarithms of the multipliers: NLopt
 * proposes a point, Run turns it into multipliers and has it costed, and Keeper collects the best
 * distinct ones. tune supplies that cost by flying the training conditions in a pool of workers,
 * lets the validation set choose between the start and the candidates, and flies the held-out set
 * last. hoverCost scores one flight and combinedCost merges a batch into the single number
 * compared. Without NLopt, search throws.
 */
#include "rig/search/tune.h"

#include "rig/format.h"
#include "rig/search/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#if defined(RIG_HAVE_NLOPT)
#include <nlopt.hpp>
#endif

namespace rig::fly {
namespace {

// Position i means the same gain in kGainNames, in Multipliers and in a Point, so the three must
// keep one order.
constexpr std::size_t kN = kGainNames.size();
using Point = std::array<double, kN>;  // natural logarithms of the multipliers

// In logarithms, doubling and halving a gain are steps of equal size, and 0 stands for an
// unchanged gain (exp(0) = 1). Only the NLopt build calls this, hence the attribute.
[[maybe_unused]] Multipliers fromLog(const Point& p) {
  Multipliers m;
  for (std::size_t i = 0; i < kN; ++i) m[i] = std::exp(p[i]);
  return m;
}

}  // namespace

// Writes "name value" pairs separated by blanks, with four significant digits. Flights get their
// gains through this text, so 1.23456 is flown as 1.235.
std::string parameterText(const Multipliers& m) {
  std::string s;
  char buf[48];
  for (std::size_t i = 0; i < kN; ++i) {
    std::snprintf(buf, sizeof buf, "%s%s %.4g", i ? " " : "", kGainNames[i], m[i]);
    s += buf;
  }
  return s;
}

// Gains that the text does not name stay at 1, the base gain. The first occurrence of a name
// counts, and other words are passed over.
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
    // strtod reports an overflow as infinity and also accepts the words inf and nan; all of these
    // end here instead of reaching the gains.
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

// Leaves ratios up to 2 alone and lets larger ones grow by their logarithm, so one wild figure
// does not swamp the rest. The pieces meet smoothly: at 2 the logarithm is ln(1) = 0. A ratio of
// 11 becomes 2 + ln(10), about 4.3, before the cap.
double compressedRatio(double ratio) {
  if (!(ratio > 2)) return std::max(0.0, ratio);
  return std::min(kNeverStableScore, 2 + std::log(ratio - 1));
}

// Scores fall into three ranges in order: settled holds up to kNeverStableScore, unsettled ones
// from there to just below kLostScore, lost ones from kLostScore to one above it. The search can
// thus never prefer a lost hold to a kept one.
double hoverCost(const HoverTestResult& r) {
  const HoverFigures& f = r.figures;
  if (!f.engaged || f.lost) {
    // Bounded: the later the hold is lost, the nearer the kept holds.
    const double kept = f.engaged ? std::clamp(f.lostAtS / 60.0, 0.0, 1.0) : 0;
    // A hold lost after 45 s has kept = 0.75 and costs kLostScore + 0.25; one that never engaged
    // pays the full extra 1. Losses after 60 s or later all cost kLostScore.
    return kLostScore + 1 - kept;
  }
  double worst = worstBandRatio(f, kDesired);
  // A late start is what cuts the window short: its own ratio says how late.
  if (f.stabiliseS) worst = std::max(worst, *f.stabiliseS / kDesired.stabiliseS);
  const double score = compressedRatio(worst);
  if (f.stabiliseS) return score;
  // Never stable: above every hold that settles, yet still ranked by how
  // far its figures wander.
  return kNeverStableScore + (score / kNeverStableScore) * (kLostScore - kNeverStableScore) * 0.999;
}

const char* methodName(Method m) {
  switch (m) {
    case Method::crs:
      return "controlled random search (CRS2 with local mutation)";
    case Method::isres:
      return "improved stochastic ranking evolution strategy (ISRES)";
    case Method::esch:
      return "evolutionary search (ESCH)";
    case Method::subplex:
      return "subplex, local";
  }
  return "?";
}

namespace {

// The candidates: the best points met, none within kApart (in every
// logarithm) of a better one, so that validation chooses among real
// alternatives rather than one point's neighbours.
constexpr double kApart = 0.05;

struct Keeper {
  std::size_t size;
  std::vector<Candidate> kept;  // best first
  void offer(const Multipliers& m, double cost, int evaluation) {
    // Two points are near only if every gain is within 0.05 in logarithm, about 5 %: 1.00 and 1.04
    // are near (0.039), 1.00 and 1.06 are not (0.058).
    const auto near = [&](const Candidate& c) {
      for (std::size_t i = 0; i < kN; ++i)
        if (std::abs(std::log(c.multipliers[i] / m[i])) > kApart) return false;
      return true;
    };
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (!near(*it)) continue;
      if (cost >= it->cost) return;
      kept.erase(it);
      break;
    }
    // Inserts before the first strictly dearer entry, which keeps the list sorted and puts the
    // earlier of two equal costs first. The cut to size comes after, so it is the dearest that
    // goes.
    const auto at = std::find_if(kept.begin(), kept.end(), [&](const Candidate& c) { return cost < c.cost; });
    kept.insert(at, {m, cost, evaluation});
    if (kept.size() > size) kept.pop_back();
  }
};

}  // namespace

#if defined(RIG_HAVE_NLOPT)
namespace {

// All four are derivative-free methods, as they must be: the objective never fills in the gradient
// it is handed.
nlopt::algorithm algorithmOf(Method m) {
  switch (m) {
    case Method::crs:
      return nlopt::GN_CRS2_LM;
    case Method::isres:
      return nlopt::GN_ISRES;
    case Method::esch:
      return nlopt::GN_ESCH;
    case Method::subplex:
      return nlopt::LN_SBPLX;
  }
  return nlopt::GN_CRS2_LM;
}

// What the search has to remember across evaluations and restarts. It is built as an aggregate
// from the first two members, so they must stay first, and both are references that must outlive
// it. The keeper reads settings and so has to come after it.
struct Run {
  using Clock = std::chrono::steady_clock;
  const std::function<double(const Multipliers&)>& costOf;
  const SearchSettings& settings;
  const Clock::time_point began = Clock::now();
  Keeper keeper{std::max<std::size_t>(1, settings.keep), {}};
  int evaluations = 0;
  double best = std::numeric_limits<double>::infinity();
  Multipliers bestAt{};

  double elapsed() const { return std::chrono::duration<double>(Clock::now() - began).count(); }
  bool timedOut = false;
  // Checked before an evaluation and between rounds. A time limit of zero or less means none,
  // leaving the budget as the only bound.
  bool exhausted() const {
    return timedOut || evaluations >= settings.budget || (settings.timeLimitS > 0 && elapsed() >= settings.timeLimitS);
  }
  double cost(const double* x) {
    Point p;
    for (std::size_t i = 0; i < kN; ++i) p[i] = x[i];
    const Multipliers m = fromLog(p);
    double c = 0;
    {
      // The time limit ends an evaluation that is running; it counts for nothing.
      std::optional<Clock::time_point> end;
      if (settings.timeLimitS > 0)
        end = began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings.timeLimitS));
      FlightDeadline deadline(end);
      try {
        c = costOf(m);
      } catch (const FlightsCut&) {
        // The flag is set before the throw because search catches forced_stop without asking for
        // its cause. Leaving here skips the count and the keeper below.
        timedOut = true;
        throw nlopt::forced_stop();
      }
    }
    // Raised before the offer, so candidates are numbered from 1, and 1 is the start itself.
    ++evaluations;
    keeper.offer(m, c, evaluations);
    if (c < best) best = c, bestAt = m;
    if (settings.progress && (evaluations % 16 == 0 || evaluations == settings.budget))
      settings.progress(evaluations, best, bestAt);
    return c;
  }
  // NLopt calls a plain function, so the Run travels through the data pointer. The forced_stop
  // thrown here ends optimize and is caught in search.
  static double objective(unsigned n, const double* x, double*, void* data) {
    auto* run = static_cast<Run*>(data);
    if (n != kN) throw std::logic_error("search: wrong dimension");
    if (run->exhausted()) throw nlopt::forced_stop();
    return run->cost(x);
  }
};

}  // namespace

SearchResult search(const std::function<double(const Multipliers&)>& cost, const Multipliers& start,
                    const SearchSettings& settings) {
  Run run{cost, settings};
  const double lo = std::log(settings.lowest), hi = std::log(settings.highest);
  std::vector<double> x(kN);
  // The floor of 1e-6 keeps the logarithm defined for a zero or negative start; the clamp then
  // brings it within the bounds, which NLopt requires of a starting point.
  for (std::size_t i = 0; i < kN; ++i) x[i] = std::clamp(std::log(std::max(start[i], 1e-6)), lo, hi);
  SearchResult result;
  try {
    // The start is costed first and counts toward the budget, which makes it a candidate and gives
    // the first round its best point. If time runs out here, nothing is kept and the error further
    // down is thrown.
    result.startCost = run.cost(x.data());
  } catch (const nlopt::forced_stop&) {
  }
  // The search may end before the budget (its population collapsed): it
  // starts again from the best, with new random numbers, until the budget
  // is spent.
  for (std::uint64_t round = 0; !run.exhausted(); ++round) {
    // Each round gets another seed, since the same one could repeat the random choices: seed 1
    // gives 1, then 7920, then 15839.
    nlopt::srand(static_cast<unsigned long>(settings.seed + round * 7919));
    nlopt::opt opt(algorithmOf(settings.method), kN);
    opt.set_lower_bounds(std::vector<double>(kN, lo));
    opt.set_upper_bounds(std::vector<double>(kN, hi));
    opt.set_min_objective(&Run::objective, &run);
    // Just the remainder: with a budget of 400 and 150 spent, 250. The loop condition keeps it
    // above zero, which matters because NLopt takes zero or less as no limit.
    opt.set_maxeval(settings.budget - run.evaluations);
    opt.set_initial_step(std::log(1.5));
    const int before = run.evaluations;
    for (std::size_t i = 0; i < kN; ++i) x[i] = std::clamp(std::log(run.bestAt[i]), lo, hi);
    double f = 0;
    try {
      opt.optimize(x, f);
    } catch (const nlopt::forced_stop&) {
    } catch (const nlopt::roundoff_limited&) {
    }
    // A round that evaluated nothing leaves the budget untouched, and without this exit the loop
    // could go on forever.
    if (run.evaluations == before) break;  // nothing more to try
  }
  result.evaluations = run.evaluations;
  result.seconds = run.elapsed();
  result.timedOut = run.timedOut || (run.evaluations < settings.budget && settings.timeLimitS > 0 &&
                                     result.seconds >= settings.timeLimitS);
  result.kept = run.keeper.kept;
  if (result.kept.empty())
    throw Error("tune: the time limit, " + format("%g", settings.timeLimitS) +
                " s, ended the search before its first evaluation was done");
  result.multipliers = result.kept.front().multipliers;
  result.cost = result.kept.front().cost;
  return result;
}
#else
SearchResult search(const std::function<double(const Multipliers&)>&, const Multipliers&, const SearchSettings&) {
  throw Error(kNoSearchLibrary);
}
#endif

double combinedCost(const std::vector<FlightRecord>& flights, CostForm form, double softness) {
  if (flights.empty()) return 0;
  double worst = -std::numeric_limits<double>::infinity();
  for (const FlightRecord& r : flights) worst = std::max(worst, r.cost);
  if (form == CostForm::worst || !(softness > 0)) return worst;
  double sum = 0;
  // A smooth maximum. Subtracting the worst first keeps each exponential at 1 or below, so none
  // overflows, and the worst flight itself adds 1, so the sum is never zero. Costs 1 and 2 with
  // softness 0.5 give 2 + 0.5 * ln((1 + 0.135) / 2), about 1.72: below the worst, yet moved by the
  // other flight as well.
  for (const FlightRecord& r : flights) sum += std::exp((r.cost - worst) / softness);
  return worst + softness * std::log(sum / static_cast<double>(flights.size()));
}

TuneResult tune(const TuneSettings& given, const Multipliers& start) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point began = Clock::now();
  TuneSettings settings = given;
  const std::vector<Condition> training = gridConditions({settings.winds, settings.directions, settings.seeds});
  const std::vector<Condition> validation =
      gridConditions({settings.winds, settings.directions, settings.validation});
  const std::vector<Condition> heldOut =
      gridConditions({settings.winds, settings.heldOutDirections, settings.heldOut});
  // A seed in two sets would let gusts already used for fitting or choosing count as fresh
  // evidence, so any overlap ends the tuning before a flight is made.
  const auto refuseShared = [](const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b,
                               const char* what) {
    for (std::uint64_t x : a)
      if (std::find(b.begin(), b.end(), x) != b.end())
        throw Error("tune: seed " + std::to_string(x) + " is in both the " + what + " sets");
  };
  refuseShared(settings.seeds, settings.validation, "training and validation");
  refuseShared(settings.seeds, settings.heldOut, "training and held-out");
  refuseShared(settings.validation, settings.heldOut, "validation and held-out");
  if (settings.validation.empty()) throw Error("tune: no validation seeds to choose the result with");

  // The modules are loaded once here; every flight after, in this process
  // or a worker forked from it, has them as loaded afresh. The workers stay
  // for the whole tuning: one batch of flights an evaluation.
  ModuleShelf shelf;
  if (!settings.fly) keepModules(settings.test, shelf);
  const std::vector<Condition>* sets[] = {&training, &validation, &heldOut};
  // A job names its condition by set and index instead of carrying it; the worker looks it up in
  // the sets above, whose order 0, 1, 2 the fly helper relies on.
  struct Job {
    Multipliers m;
    std::uint32_t set, index;
    std::int32_t fps;
  };
  const std::size_t most = std::max({training.size(), validation.size(), heldOut.size()});
  TypedPool<Job, FlightRecord> pool(settings.jobs, most, [&](const Job& job) {
    HoverTest base = settings.test;
    base.parameters = parameterText(job.m);
    base.panel = {};
    base.loop.framesPerSecond = job.fps;
    const Condition& c = (*sets[job.set])[job.index];
    return settings.fly ? settings.fly(base, c) : flyCondition(base, c);
  });
  std::size_t flights = 0;
  const auto flyAt = [&](const Multipliers& m, std::uint32_t set, int fps) {
    const std::vector<Condition>& conditions = *sets[set];
    std::vector<Job> jobs(conditions.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) jobs[i] = {m, set, static_cast<std::uint32_t>(i), fps};
    flights += jobs.size();
    return pool.run(jobs);
  };
  const int fps = settings.test.loop.framesPerSecond;
  const auto fly = [&](const Multipliers& m, const std::vector<Condition>& conditions) {
    // The set is recognised by address, so callers must pass the vectors themselves; a copy would
    // be taken for the held-out set.
    return flyAt(m, &conditions == &training ? 0 : &conditions == &validation ? 1 : 2, fps);
  };
  const auto costOf = [&](const std::vector<FlightRecord>& f) {
    return combinedCost(f, settings.form, settings.softness);
  };

  TuneResult out;
  out.search = search([&](const Multipliers& m) { return costOf(fly(m, training)); }, start, settings.search);
  // Validation chooses; the held-out seeds are flown only once it has.
  out.validation = fly(start, validation);
  out.startValidationCost = costOf(out.validation);
  double best = out.startValidationCost;
  out.multipliers = start;
  out.keptStart = true;
  for (const Candidate& c : out.search.kept) {
    std::vector<FlightRecord> f = fly(c.multipliers, validation);
    const double cost = costOf(f);
    out.checked.push_back({c, cost});
    // A candidate must be strictly better than the start or the best before it, so a tie keeps the
    // earlier choice. Its flights are moved out only after their cost has been taken.
    if (cost < best) best = cost, out.multipliers = c.multipliers, out.validation = std::move(f), out.keptStart = false;
  }
  // Flown again because the search hands back costs, not the flight records the result needs.
  out.training = fly(out.multipliers, training);
  out.heldOut = fly(out.multipliers, heldOut);
  out.startHeldOut = fly(start, heldOut);
  if (settings.otherFps > 0) out.otherFpsHeldOut = flyAt(out.multipliers, 2, settings.otherFps);
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  out.flightsPerSecond = seconds > 0 ? static_cast<double>(flights) / seconds : 0;
  return out;
}

}  // namespace rig::fly
