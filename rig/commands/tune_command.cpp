#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rig/search/envelope.h"
#include "rig/commands/commands.h"
#include "rig/command_exit.h"
#include "rig/commands/terminal_line.h"
#include "rig/search/worker_pool.h"
#include "rig/search/tune.h"
#include "rig/hover_text.h"
#include "rig/warning.h"
#include "rig/option_checks.h"
#include "rig/defaulted.h"

namespace rig::fly {
namespace {

// The closed loop's frame rate and gusts; the bare airframe.
struct TuneArgs {
  std::string sas = "off";
  int fps = loop::FlightSettings{}.framesPerSecond;
  std::string winds = "10", directions = "0:270:90", cost = "softmax";
  std::uint64_t seed = 1, heldOutSeed = 1001;
  int seeds = 2, heldOut = 10, budget = 400;
  double timeLimit = 0, turbulence = loop::FlightSettings{}.gustKnots;
  int jobs = processorCount();
  std::string start, modules;
  Defaulted defaulted;
};

// "beyond adequate (drift 21.7 ft at 20 kt from 090, seed 5)": the worst flight.
std::string worstText(const std::vector<FlightRecord>& flights) {
  const FlightRecord* worst = nullptr;
  for (const FlightRecord& r : flights)
    if (!worst || outcomeOf(r) > outcomeOf(*worst) || (outcomeOf(r) == outcomeOf(*worst) && r.cost > worst->cost))
      worst = &r;
  if (!worst) return "no flights";
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s (%s at %g kt from %03.0f, seed %llu)", ratingName(outcomeOf(*worst)),
                decidingFigure(*worst).c_str(), worst->condition.windKt, worst->condition.directionDeg,
                static_cast<unsigned long long>(worst->condition.seed));
  return buf;
}

void printResult(const TuneSettings& s, const TuneResult& r, const Multipliers& start, int otherFps) {
  const SearchResult& f = r.search;
  const std::size_t flights = s.winds.size() * s.directions.size() * s.seeds.size();
  const int workers = workersFor(flights, s.jobs);
  std::printf("rig tune: %d evaluations of %zu hover tests each in %.1f s on %d worker%s; training cost %.3f -> %.3f\n",
              f.evaluations, flights, f.seconds, workers, workers == 1 ? "" : "s", f.startCost, f.cost);
  std::printf("candidates kept (evaluation: training cost, held-out cost):");
  for (const CheckedCandidate& c : r.checked)
    std::printf(" %d: %.3f, %.3f;", c.candidate.evaluation, c.candidate.cost, c.heldOutCost);
  std::printf("\n");
  const std::vector<Condition> heldOut = gridConditions({s.winds, s.directions, s.heldOut});
  const std::vector<FlightRecord> startHeldOut = flyWith(s, start, heldOut);
  std::printf("start, %d frames/s: held-out %s\n", s.test.loop.framesPerSecond, worstText(startHeldOut).c_str());
  std::printf("tuned, %d frames/s: training %s\n", s.test.loop.framesPerSecond, worstText(r.training).c_str());
  std::printf("tuned, %d frames/s: held-out %s\n", s.test.loop.framesPerSecond, worstText(r.heldOut).c_str());
  TuneSettings other = s;
  other.test.loop.framesPerSecond = otherFps;
  std::printf("tuned, %d frames/s: held-out %s\n", otherFps, worstText(flyWith(other, r.multipliers, heldOut)).c_str());
  std::printf("parameter text for the hover gauge (e.g. gauge00=kestrel!hover, 0, 0, , , TEXT):\n%s\n",
              parameterText(r.multipliers).c_str());
}

int tuneCommand(const TuneArgs& a) {
  TuneSettings s;
  s.test.loop.sas = a.sas == "on";
  s.test.loop.framesPerSecond = a.fps;
  s.test.loop.moduleDir = a.modules;
  s.test.loop.gustKnots = a.turbulence;
  s.winds = parseSweep(a.winds, 5, "--winds", 0, kMostWindKt);
  s.directions = parseSweep(a.directions, 30, "--directions", 0, 360);
  s.seeds = seedRange(a.seed, a.seeds);
  s.heldOut = seedRange(a.heldOutSeed, a.heldOut);
  s.form = a.cost == "worst" ? CostForm::worst : CostForm::softmax;
  s.jobs = a.jobs;
  s.search.budget = a.budget;
  s.search.timeLimitS = a.timeLimit;
  {
    // Every evaluation flies the training grid; the held-out grid is flown
    // for each candidate kept, the start and the other frame rate.
    const std::uint64_t cells = std::uint64_t{s.winds.size()} * s.directions.size();
    const std::uint64_t training = cells * s.seeds.size(), heldOut = cells * s.heldOut.size();
    const std::uint64_t flights =
        (static_cast<std::uint64_t>(a.budget) + 1) * training + (s.search.keep + 2) * heldOut;
    const std::string tooMany = limits::pastWhole(
        flights, limits::kMaxTuneFlights,
        "flights: " + std::to_string(a.budget) + " evaluations of " + std::to_string(training) +
            " training flights and " + std::to_string(heldOut) + " held-out flights a check");
    if (!tooMany.empty()) throw Error(tooMany);
  }
  Multipliers start;
  start.fill(1.0);
  if (!a.start.empty()) {
    // Read as the unit reads its text: what it passes over is said, once a
    // text that gives no start is refused.
    try {
      start = parseMultipliers(a.start);
    } catch (const Error& e) {
      throw Error(std::string("--start: ") + e.what());
    }
    for (const std::string& w : hoverTextWarnings(a.start)) std::fprintf(stderr, "%s\n", warningLine("--start", w).c_str());
  }
  std::printf("rig tune: %s\n", a.defaulted.line().c_str());
  std::printf("rig tune: training seeds %s, held-out seeds %s (flown only after the search)\n",
              seedsText(a.seed, s.seeds.size()).c_str(), seedsText(a.heldOutSeed, s.heldOut.size()).c_str());
  std::fflush(stdout);
  TerminalLine line;
  s.search.progress = [&](int n, double best, const Multipliers&) {
    char text[96];
    std::snprintf(text, sizeof text, "tune: %d of %d evaluations, best cost %.3f", n, a.budget, best);
    line.show(text);
  };
  const TuneResult r = tune(s, start);
  line.done();
  printResult(s, r, start, a.fps == 30 ? 18 : 30);
  return 0;
}

}  // namespace

void addTuneCommand(CLI::App& app) {
  auto a = std::make_shared<TuneArgs>();
  auto* cmd = app.add_subcommand("tune", "search gain multipliers for the hover unit over training winds and seeds");
  const auto given = [&](CLI::Option* o, std::string what) { a->defaulted.note(o, std::move(what)); };
  given(cmd->add_option("--sas", a->sas, "the model's rate damper, on or off (default off)")
            ->check(CLI::IsMember({"on", "off"})),
        "rate damper off, the bare airframe (--sas)");
  given(cmd->add_option("--winds", a->winds, "training wind speeds in knots " + rangeText(0, kMostWindKt) + ", A:B:STEP (default 10; step 5)"),
        "wind 10 kt (--winds)");
  given(cmd->add_option("--directions", a->directions,
                        "training wind directions from the nose in degrees " + rangeText(0, 360) + ", A:B:STEP (default 0:270:90)"),
        "directions 0:270:90 (--directions)");
  given(cmd->add_option("--seed", a->seed, "first training gust seed (default 1)")->transform(seedCheck()), "training seeds from 1 (--seed)");
  given(cmd->add_option("--seeds", a->seeds, "training gust seeds (default 2)")->transform(countIn(1, 100)),
        "2 training seeds (--seeds)");
  given(cmd->add_option("--held-out", a->heldOut, "held-out gust seeds (default 10)")->transform(countIn(1, limits::kMaxSeeds)),
        "10 held-out seeds (--held-out)");
  cmd->add_option("--held-out-seed", a->heldOutSeed, "first held-out gust seed (default 1001)")->transform(seedCheck());
  given(cmd->add_option("--fps", a->fps, "frame rate (default 18)")->transform(countIn(1, limits::kMaxFramesPerSecond)),
        "18 frames/s (--fps)");
  given(cmd->add_option("--cost", a->cost, "worst or softmax over the training flights (default softmax)")
            ->check(CLI::IsMember({"worst", "softmax"})),
        "soft maximum cost (--cost)");
  given(cmd->add_option("--budget", a->budget, "evaluations of the cost (default 400)")->transform(countIn(1, limits::kMaxBudget)),
        "400 evaluations (--budget)");
  cmd->add_option("--time-limit", a->timeLimit, "also stop after this many seconds (the result then varies)")
      ->check(realIn(0, limits::kMaxTimeLimitS));
  cmd->add_option("--turbulence", a->turbulence, "W20 of the gusts in knots apart from the wind (default: the wind)")
      ->check(realIn(0, limits::kMaxWindKnots));
  cmd->add_option("--jobs", a->jobs, "worker processes (default: one a processor)")->transform(countIn(1, 1024));
  cmd->add_option("--start", a->start, "parameter text to start from (default all multipliers 1)");
  cmd->add_option("--modules", a->modules, "module folder (default: the build's)");
  cmd->callback([a] { runCommandAndExit([&] { return tuneCommand(*a); }, "tuning"); });
}

}  // namespace rig::fly
