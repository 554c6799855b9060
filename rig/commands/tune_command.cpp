/*
 * Registers the tune subcommand and runs it. Options fill a TuneArgs, tuneCommand turns that into
 * TuneSettings and start multipliers, and tune does the search. Training seeds drive the search,
 * validation seeds choose among the candidates kept, and held-out seeds serve for the report
 * printResult writes. The flight limit and the start text are checked before anything is flown.
 * Progress goes to standard error and results to standard output, so the progress line is cleared
 * before the results are printed.
 */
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

// About a minute on 15 idle workers with the default grid over five winds;
// the time limit only keeps a loaded machine within five minutes.
constexpr int kDefaultBudget = 6000;
constexpr double kDefaultTimeLimitS = 270;
#if defined(RIG_HAVE_NLOPT)
// Without the library the subcommand is still registered, under another description, and
// tuneCommand throws before it looks at its options.
constexpr bool kSearches = true;
#else
constexpr bool kSearches = false;
#endif

// The command-line parser writes straight into these fields, so their initial values are the
// defaults. The help texts and the phrases passed to given in addTuneCommand mostly spell the same
// defaults by hand; change them together.
struct TuneArgs {
  std::string sas = "on";
  int fps = loop::FlightSettings{}.framesPerSecond;
  std::string winds = "10", directions = "0:330:30", cost = "softmax", method = "crs";
  // By default the three runs of gust seeds are 1 to 2, 501 to 503 and 1001 to 1010. They must not
  // overlap, or flights that shaped the result would also be counted as an independent check of
  // it.
  std::uint64_t seed = 1, validationSeed = 501, heldOutSeed = 1001, searchSeed = 1;
  int seeds = 2, validation = 3, heldOut = 10, budget = kDefaultBudget;
  std::size_t keep = 8;
  double timeLimit = kDefaultTimeLimitS, turbulence = loop::FlightSettings{}.gustKnots, softness = 0.25;
  int jobs = processorCount();
  std::string start, modules;
  Defaulted defaulted;
};

// "beyond adequate (drift 21.7 ft at 20 kt from 090, seed 5)": the worst flight.
std::string worstText(const std::vector<FlightRecord>& flights) {
  // The outcome decides first and cost only breaks ties: of two flights with the same outcome and
  // costs 1.2 and 1.5, the second is reported. On a full tie the earlier flight stays.
  const FlightRecord* worst = nullptr;
  for (const FlightRecord& r : flights)
    if (!worst || outcomeOf(r) > outcomeOf(*worst) || (outcomeOf(r) == outcomeOf(*worst) && r.cost > worst->cost))
      worst = &r;
  if (!worst) return "no flights";
  char buf[256];
  // Directions are padded to three digits, so 90 prints as 090. The cast makes the seed match %llu
  // whatever integer type holds it.
  std::snprintf(buf, sizeof buf, "%s (%s at %g kt from %03.0f, seed %llu)", ratingName(outcomeOf(*worst)),
                decidingFigure(*worst).c_str(), worst->condition.windKt, worst->condition.directionDeg,
                static_cast<unsigned long long>(worst->condition.seed));
  return buf;
}

void printResult(const TuneSettings& s, const TuneResult& r) {
  const SearchResult& f = r.search;
  // Flights in one evaluation, not in the whole run: one wind, twelve directions and two seeds
  // make 24. The worker count printed is worked out for this grid.
  const std::size_t flights = s.winds.size() * s.directions.size() * s.seeds.size();
  const int workers = workersFor(flights, s.jobs);
  std::printf("rig tune: %d evaluations of %zu hover tests each in %.1f s on %d worker%s (%.0f flights/s); training "
              "cost %.3f -> %.3f\n",
              f.evaluations, flights, f.seconds, workers, workers == 1 ? "" : "s", r.flightsPerSecond, f.startCost,
              f.cost);
  std::printf("validation cost of the start %.3f; of the candidates kept (evaluation: training, validation):",
              r.startValidationCost);
  for (const CheckedCandidate& c : r.checked)
    std::printf(" %d: %.3f, %.3f;", c.candidate.evaluation, c.candidate.cost, c.validationCost);
  std::printf("\n");
  if (f.timedOut)
    std::printf("the time limit (%g s) ended the search at %d of the %d evaluations: the result depends on this "
                "machine's speed\n",
                s.search.timeLimitS, f.evaluations, s.search.budget);
  if (r.keptStart)
    std::printf("no candidate beat the start on the validation seeds: the text below is the start\n");
  std::printf("start, %d frames/s: held-out %s\n", s.test.loop.framesPerSecond, worstText(r.startHeldOut).c_str());
  std::printf("result, %d frames/s: training %s\n", s.test.loop.framesPerSecond, worstText(r.training).c_str());
  std::printf("result, %d frames/s: validation %s\n", s.test.loop.framesPerSecond, worstText(r.validation).c_str());
  std::printf("result, %d frames/s: held-out %s\n", s.test.loop.framesPerSecond, worstText(r.heldOut).c_str());
  // tuneCommand sets otherFps to 18 or 30, so its runs print this line; a zero would mean that no
  // second frame rate was flown.
  if (s.otherFps > 0)
    std::printf("result, %d frames/s: held-out %s\n", s.otherFps, worstText(r.otherFpsHeldOut).c_str());
  std::printf("\nheld-out seeds, the start:\n%s\nheld-out seeds, the result:\n%s\n", worstByWind(r.startHeldOut).c_str(),
              worstByWind(r.heldOut).c_str());
  std::printf("parameter text for the hover gauge (e.g. gauge00=kestrel!hover, 0, 0, , , TEXT):\n%s\n",
              parameterText(r.multipliers).c_str());
}

// Names other than the three tested fall through to crs. The --method option admits just four
// names, so a new method needs an entry both there and here, or it would silently run as crs.
Method methodOf(const std::string& name) {
  if (name == "isres") return Method::isres;
  if (name == "esch") return Method::esch;
  if (name == "subplex") return Method::subplex;
  return Method::crs;
}

int tuneCommand(const TuneArgs& a) {
  if (!kSearches) throw Error(kNoSearchLibrary);
  TuneSettings s;
  s.test.loop.sas = a.sas == "on";
  s.test.loop.framesPerSecond = a.fps;
  s.test.loop.moduleDir = a.modules;
  s.test.loop.gustKnots = a.turbulence;
  // The number after the text is the step used when the sweep gives none, and the last two are the
  // range allowed. The default "10" is a single wind speed.
  s.winds = parseSweep(a.winds, 5, "--winds", 0, kMostWindKt);
  s.directions = parseSweep(a.directions, 30, "--directions", 0, 360);
  s.seeds = seedRange(a.seed, a.seeds);
  s.validation = seedRange(a.validationSeed, a.validation);
  s.heldOut = seedRange(a.heldOutSeed, a.heldOut);
  s.form = a.cost == "worst" ? CostForm::worst : CostForm::softmax;
  s.softness = a.softness;
  s.jobs = a.jobs;
  // The result is also checked at a second frame rate: a run at 18 or 25 frames/s is checked at
  // 30, and a run at 30 is checked at 18.
  s.otherFps = a.fps == 30 ? 18 : 30;
  s.search.budget = a.budget;
  s.search.timeLimitS = a.timeLimit;
  s.search.seed = a.searchSeed;
  s.search.keep = a.keep;
  s.search.method = methodOf(a.method);
  {
    // Every evaluation flies the training grid; validation flies each
    // candidate kept and the start; the held-out grid is flown for the
    // result, the start and the other frame rate.
    const std::uint64_t cells = std::uint64_t{s.winds.size()} * s.directions.size();
    const std::uint64_t training = cells * s.seeds.size(), validation = cells * s.validation.size();
    const std::uint64_t heldOut = std::uint64_t{s.winds.size()} * s.heldOutDirections.size() * s.heldOut.size();
    // Widened to 64 bits before multiplying, so a large budget cannot overflow int. With the
    // defaults and twelve held-out directions: training 24, validation 36, held-out 120, hence
    // 6002 * 24 + 10 * 36 + 3 * 120 = 144768 flights.
    const std::uint64_t flights = (static_cast<std::uint64_t>(a.budget) + 2) * training +
                                  (s.search.keep + 2) * validation + 3 * heldOut;
    // An empty text means the count is within the limit. Otherwise the message shows how the count
    // is made up, so the user can see which option to lower.
    const std::string tooMany = limits::pastWhole(
        flights, limits::kMaxTuneFlights,
        "flights: " + std::to_string(a.budget) + " evaluations of " + std::to_string(training) +
            " training flights, " + std::to_string(validation) + " validation flights a candidate and " +
            std::to_string(heldOut) + " held-out flights a check");
    if (!tooMany.empty()) throw Error(tooMany);
  }
  Multipliers start;
  // A multiplier of 1 leaves a gain as it is, so without --start the search begins from the unit's
  // own gains.
  start.fill(1.0);
  if (!a.start.empty()) {
    // Read as the unit reads its text: what it passes over is said.
    try {
      start = parseMultipliers(a.start);
    } catch (const Error& e) {
      // Thrown again with the option's name in front, since the parser's message alone would not
      // say which argument was wrong.
      throw Error(std::string("--start: ") + e.what());
    }
    for (const std::string& w : hoverTextWarnings(a.start)) std::fprintf(stderr, "%s\n", warningLine("--start", w).c_str());
  }
  std::printf("rig tune: %s\n", a.defaulted.line().c_str());
  std::printf("rig tune: %s; training seeds %s, validation seeds %s (choose among the best %zu), held-out seeds %s "
              "(flown only once the result is chosen)\n",
              methodName(s.search.method), seedsText(a.seed, s.seeds.size()).c_str(),
              seedsText(a.validationSeed, s.validation.size()).c_str(), a.keep,
              seedsText(a.heldOutSeed, s.heldOut.size()).c_str());
  // Standard output may be buffered when it goes to a file or pipe; flushing puts the settings out
  // before the long search starts.
  std::fflush(stdout);
  TerminalLine line;
  // Captures line, a and best-cost text by reference or on the stack, so line has to outlive the
  // call to tune. The text is cut at 95 characters, more than the 78 columns show pads to.
  s.search.progress = [&](int n, double best, const Multipliers&) {
    char text[96];
    std::snprintf(text, sizeof text, "tune: %d of %d evaluations, best cost %.3f", n, a.budget, best);
    line.show(text);
  };
  const TuneResult r = tune(s, start);
  // Clears the progress line first; otherwise the report would begin on top of it on a shared
  // terminal.
  line.done();
  printResult(s, r);
  return 0;
}

}  // namespace

void addTuneCommand(CLI::App& app) {
  // Parsing happens after this function has returned, and the options hold references to the
  // fields. The callback's copy of the shared pointer keeps them alive until then.
  auto a = std::make_shared<TuneArgs>();
  auto* cmd = app.add_subcommand("tune", kSearches ? "search gain multipliers for the hover unit over training winds and seeds"
                                                 : "search gain multipliers for the hover unit (not in this build: "
                                                   "it has no NLopt; tune with the Linux rig)");
  // Ties an option to the words for its default, for the summary line tuneCommand prints first.
  // Options added without it, such as --jobs and --time-limit, are not part of that line.
  const auto given = [&](CLI::Option* o, std::string what) { a->defaulted.note(o, std::move(what)); };
  given(cmd->add_option("--sas", a->sas, "the model's rate damper, on or off (default on)")
            ->check(CLI::IsMember({"on", "off"})),
        "rate damper on (--sas)");
  given(cmd->add_option("--winds", a->winds, "training wind speeds in knots " + rangeText(0, kMostWindKt) + ", A:B:STEP (default 10; step 5)"),
        "wind 10 kt (--winds)");
  given(cmd->add_option("--directions", a->directions,
                        "training and validation wind directions from the nose in degrees " + rangeText(0, 360) + ", A:B:STEP (default "
                        "0:330:30; the held-out ones are always 0:330:30)"),
        "directions 0:330:30 (--directions)");
  given(cmd->add_option("--seed", a->seed, "first training gust seed (default 1)")->transform(seedCheck()), "training seeds from 1 (--seed)");
  // transform lets the validator rewrite the text before it is converted, while check, as on
  // --sas, can only accept or refuse it.
  given(cmd->add_option("--seeds", a->seeds, "training gust seeds (default 2)")->transform(countIn(1, 100)),
        "2 training seeds (--seeds)");
  given(cmd->add_option("--validation", a->validation,
                        "validation gust seeds, which choose among the best candidates (default 3)")
            ->transform(countIn(1, limits::kMaxSeeds)),
        "3 validation seeds (--validation)");
  cmd->add_option("--validation-seed", a->validationSeed, "first validation gust seed (default 501)")->transform(seedCheck());
  given(cmd->add_option("--keep", a->keep, "candidates kept for validation (default 8)")->transform(countIn(1, 100)),
        "8 candidates (--keep)");
  given(cmd->add_option("--held-out", a->heldOut, "held-out gust seeds (default 10)")->transform(countIn(1, limits::kMaxSeeds)),
        "10 held-out seeds (--held-out)");
  cmd->add_option("--held-out-seed", a->heldOutSeed, "first held-out gust seed (default 1001)")->transform(seedCheck());
  given(cmd->add_option("--fps", a->fps, "frame rate (default 18)")->transform(countIn(1, limits::kMaxFramesPerSecond)),
        "18 frames/s (--fps)");
  given(cmd->add_option("--cost", a->cost, "worst or softmax over the training flights (default softmax)")
            ->check(CLI::IsMember({"worst", "softmax"})),
        "soft maximum cost (--cost)");
  given(cmd->add_option("--budget", a->budget, "evaluations of the cost (default " + std::to_string(kDefaultBudget) + ")")
            ->transform(countIn(1, limits::kMaxBudget)),
        std::to_string(kDefaultBudget) + " evaluations (--budget)");
  given(cmd->add_option("--softness", a->softness,
                        "of the soft maximum over the flights' scores: smaller is nearer the worst (default 0.25)")
            ->check(realIn(0.01, 10)),
        "softness 0.25 (--softness)");
  given(cmd->add_option("--method", a->method, "the search: crs, isres, esch (global) or subplex (local); default crs")
            ->check(CLI::IsMember({"crs", "isres", "esch", "subplex"})),
        "controlled random search (--method)");
  cmd->add_option("--search-seed", a->searchSeed, "the search's own random numbers (default 1)")->transform(seedCheck());
  // The default comes from kDefaultTimeLimitS, but the help spells out 270, so both change
  // together.
  cmd->add_option("--time-limit", a->timeLimit,
                  "also stop the search after this many seconds, 0: never (default 270; when it stops the search, "
                  "the result depends on the machine)")
      ->check(realIn(0, limits::kMaxTimeLimitS));
  // Left out, the field keeps the gustKnots value of a default FlightSettings, which tuneCommand
  // passes on unchanged.
  cmd->add_option("--turbulence", a->turbulence, "W20 of the gusts in knots apart from the wind (default: the wind)")
      ->check(realIn(0, limits::kMaxWindKnots));
  cmd->add_option("--jobs", a->jobs, "worker processes (default: one a processor)")->transform(countIn(1, 1024));
  cmd->add_option("--start", a->start, "parameter text to start from (default all multipliers 1)");
  cmd->add_option("--modules", a->modules, "module folder (default: the build's)");
  // Runs once tune has been parsed and its fields are filled. The errors tuneCommand throws
  // surface inside runCommandAndExit, not in the parser.
  cmd->callback([a] { runCommandAndExit([&] { return tuneCommand(*a); }, "tuning"); });
}

}  // namespace rig::fly
