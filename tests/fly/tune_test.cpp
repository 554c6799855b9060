// The tuner: a flight's score tracks its rating and stays bounded, the
// search spends its whole budget and repeats from its seed, validation
// chooses and never hands back worse than the start, the held-out seeds
// stay out of both; the modules kept between flights give the flights a
// fresh load gives; and the workers that stay for many batches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "rig/search/envelope.h"
#include "rig/search/worker_pool.h"
#include "rig/search/tune.h"

namespace {

using namespace rig::fly;
using namespace rig;

// A bowl in the logarithms of the multipliers, its floor at `target`.
Multipliers target() { return {2, 0.5, 1.5, 0.8, 3, 0.3, 1.2, 0.6, 4, 0.25, 1, 2.5}; }
double bowl(const Multipliers& m) {
  double c = 0;
  for (std::size_t i = 0; i < m.size(); ++i) c += (i + 1) * std::pow(std::log(m[i] / target()[i]), 2);
  return c;
}
Multipliers ones() {
  Multipliers m;
  m.fill(1.0);
  return m;
}

bool sameRow(const loop::TraceRow& a, const loop::TraceRow& b) {
  return a.time == b.time && a.frame == b.frame && a.holdFlying == b.holdFlying && a.unit.on == b.unit.on &&
         a.unit.engaged == b.unit.engaged && a.unit.hoverHeightFt == b.unit.hoverHeightFt &&
         a.unit.setForward == b.unit.setForward && a.unit.setRight == b.unit.setRight && a.north == b.north &&
         a.east == b.east && a.heightFt == b.heightFt && a.headingDeg == b.headingDeg && a.pitchDeg == b.pitchDeg &&
         a.rollDeg == b.rollDeg && a.forward == b.forward && a.right == b.right && a.up == b.up &&
         a.controls == b.controls;
}

// The unit ends a flight engaged, its integrals full: a panel whose modules
// were not put back as loaded would start the next flight from there.
TEST(KeptModules, TwoFlightsThroughOneShelfAreTheFlightsOfAFreshLoad) {
  HoverTest first = defaultHoverTest();
  first.loop.sas = true;
  first.loop.windKnots = 20;
  first.loop.windFromDeg = 90;
  first.loop.seed = 3;
  HoverTest second = first;
  second.loop.windKnots = 10;
  second.loop.windFromDeg = 200;
  second.loop.seed = 4;
  second.parameters = "KprUp 2 TvRight 0.7";  // read again at the second set-up

  const HoverTestResult freshFirst = flyHoverTest(first), freshSecond = flyHoverTest(second);
  rig::ModuleShelf shelf;
  first.loop.shelf = second.loop.shelf = &shelf;
  const HoverTestResult keptFirst = flyHoverTest(first);
  EXPECT_EQ(shelf.size(), 4u) << "the four modules wait for the next flight";
  const HoverTestResult keptSecond = flyHoverTest(second);
  const HoverTestResult keptFirstAgain = flyHoverTest(first);

  const auto same = [](const HoverTestResult& a, const HoverTestResult& b, const char* what) {
    ASSERT_EQ(a.trace.size(), b.trace.size()) << what;
    for (std::size_t i = 0; i < a.trace.size(); ++i) ASSERT_TRUE(sameRow(a.trace[i], b.trace[i])) << what << ", row " << i;
    EXPECT_EQ(envelopeCsv({recordOf({}, a)}), envelopeCsv({recordOf({}, b)})) << what;
  };
  same(keptFirst, freshFirst, "first flight");
  same(keptSecond, freshSecond, "second flight, other text");
  same(keptFirstAgain, freshFirst, "first flight again");
  // And the second flight is a flight of its own, not the first one's replay.
  EXPECT_NE(envelopeCsv({recordOf({}, freshFirst)}), envelopeCsv({recordOf({}, freshSecond)}));
}

TEST(KeptModules, AnEnvelopeOnManyWorkersIsTheEnvelopeOfFreshLoads) {
  HoverTest base = defaultHoverTest();
  base.loop.sas = true;
  const std::vector<Condition> grid = gridConditions({{5, 15}, {0, 120, 240}, {1, 2}});
  std::vector<FlightRecord> fresh;
  for (const Condition& c : grid) fresh.push_back(flyCondition(base, c));
  EXPECT_EQ(envelopeCsv(flyEnvelope(base, grid, 1)), envelopeCsv(fresh));
  EXPECT_EQ(envelopeCsv(flyEnvelope(base, grid, 4)), envelopeCsv(fresh));
}

HoverTestResult figures(double heightFt, double headingDeg, double alongFt, std::optional<double> stableS,
                        double acrossFt = 0) {
  HoverTestResult r;
  r.figures.engaged = true;
  r.figures.windowComplete = true;
  r.figures.altitudeFt = heightFt;
  r.figures.headingDeg = headingDeg;
  r.figures.longitudinalFt = alongFt;
  r.figures.lateralFt = acrossFt;
  r.figures.stabiliseS = stableS;
  return r;
}

TEST(Tune, AFlightsScoreIsItsWorstFigureOverTheDesiredBandAndStaysBounded) {
  struct Case {
    const char* what;
    HoverTestResult r;
    double score;
  } const cases[] = {
      {"all figures at half their desired band", figures(1, 2.5, 1.5, 2.5), 0.5},
      {"height at the edge of desired", figures(2, 1, 1, 1), 1},
      {"along the heading at the edge of adequate", figures(0.5, 1, 6, 1), 2},
      {"across the heading at the edge of adequate", figures(0.5, 1, 1, 1, 6), 2},
      {"a slow start, 10 s", figures(0.5, 1, 1, 10), 2},
      {"along 5 times the desired band, compressed", figures(0.5, 1, 15, 1), 2 + std::log(4.0)},
      {"along 300 ft: at most the bound", figures(0.5, 1, 300, 1), kNeverStableScore},
  };
  for (const Case& c : cases) EXPECT_NEAR(hoverCost(c.r), c.score, 1e-9) << c.what;

  // Continuous through the edge of adequate, where the compression starts.
  EXPECT_NEAR(compressedRatio(2 - 1e-9), compressedRatio(2 + 1e-9), 1e-6);
  // Never stable: above every hold that settles, below every lost one, and
  // still ranked by its figures.
  const double calm = hoverCost(figures(0.5, 1, 1, std::nullopt)), wild = hoverCost(figures(0.5, 1, 300, std::nullopt));
  EXPECT_GT(calm, hoverCost(figures(0.5, 1, 300, 14.9)));
  EXPECT_GT(wild, calm);
  HoverTestResult lostEarly = figures(0, 0, 0, 1), lostLate = lostEarly;
  lostEarly.figures.lost = lostLate.figures.lost = true;
  lostEarly.figures.lostAtS = 3;
  lostLate.figures.lostAtS = 40;
  EXPECT_GT(hoverCost(lostLate), wild);
  EXPECT_GT(hoverCost(lostEarly), hoverCost(lostLate));
  EXPECT_LE(hoverCost(lostEarly), kLostScore + 1);
}

TEST(Tune, SoftMaximumLiesBetweenTheMeanAndTheWorst) {
  std::vector<FlightRecord> f(4);
  const double costs[] = {1, 3, 2, 3};
  for (std::size_t i = 0; i < f.size(); ++i) f[i].cost = costs[i];
  EXPECT_EQ(combinedCost(f, CostForm::worst), 3);
  const double soft = combinedCost(f, CostForm::softmax, 0.25), softer = combinedCost(f, CostForm::softmax, 2);
  EXPECT_LT(soft, 3);
  EXPECT_GT(soft, softer);
  EXPECT_GT(softer, 9.0 / 4);
}

TEST(Tune, SearchComesNearAKnownOptimumAndSpendsItsWholeBudget) {
  for (Method method : {Method::crs, Method::subplex}) {
    SearchSettings s;
    s.budget = 4000;
    s.method = method;
    int calls = 0;
    const SearchResult r = search([&](const Multipliers& m) { return ++calls, bowl(m); }, ones(), s);
    EXPECT_EQ(calls, s.budget) << methodName(method);
    EXPECT_EQ(r.evaluations, s.budget);
    EXPECT_LT(r.cost, 0.05) << methodName(method);
    for (std::size_t i = 0; i < target().size(); ++i)
      EXPECT_NEAR(std::log(r.multipliers[i] / target()[i]), 0, 0.2) << methodName(method) << ", " << kGainNames[i];
    ASSERT_FALSE(r.kept.empty());
    EXPECT_EQ(r.kept.front().cost, r.cost);
    for (std::size_t i = 1; i < r.kept.size(); ++i) EXPECT_GE(r.kept[i].cost, r.kept[i - 1].cost);
  }
}

TEST(Tune, TheSameBudgetAndSeedGiveTheSameResult) {
  SearchSettings s;
  s.budget = 300;
  const SearchResult a = search(bowl, ones(), s), b = search(bowl, ones(), s);
  EXPECT_EQ(a.multipliers, b.multipliers);
  EXPECT_EQ(a.cost, b.cost);
  s.seed = 2;
  EXPECT_NE(search(bowl, ones(), s).multipliers, a.multipliers);
}

TEST(Tune, MultipliersStayWithinTheirBounds) {
  SearchSettings s;
  s.budget = 500;
  // Its floor lies past the bounds: the search ends on them.
  const SearchResult r = search([](const Multipliers& m) { return -std::log(m[0]) + std::log(m[1]); }, ones(), s);
  EXPECT_NEAR(r.multipliers[0], 10, 0.5);
  EXPECT_NEAR(r.multipliers[1], 0.1, 0.01);
  for (double m : r.multipliers) EXPECT_TRUE(m >= 0.1 - 1e-12 && m <= 10 + 1e-12) << m;
}

// A fake flight whose score is the bowl plus a little of its seed; each
// flight appends its seed to a file: the workers are processes of their
// own, and a file is what they share.
struct Logged {
  std::string log;
  Logged() {
    char name[] = "tune-flights-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    log = name;
  }
  ~Logged() { std::remove(log.c_str()); }
  std::vector<std::uint64_t> seeds() const {
    std::ifstream in(log);
    std::vector<std::uint64_t> out;
    for (std::uint64_t seed; in >> seed;) out.push_back(seed);
    return out;
  }
};

TuneSettings fakeSettings(const std::string& log, std::function<double(const Multipliers&, std::uint64_t)> score) {
  TuneSettings s;
  s.winds = {0, 10};
  s.directions = {0, 180};
  s.heldOutDirections = {0, 90, 180};
  s.seeds = {1, 2};
  s.validation = {5, 6};
  s.heldOut = {7, 8, 9};
  s.jobs = 2;
  s.search.budget = 40;
  s.search.keep = 3;
  s.search.method = Method::subplex;  // a global search spends 40 evaluations on its first population
  s.fly = [log, score](const HoverTest& t, const Condition& c) {
    std::ofstream(log, std::ios::app) << c.seed << "\n";
    FlightRecord r;
    r.condition = c;
    r.cost = score(parseMultipliers(t.parameters), c.seed);
    return r;
  };
  return s;
}

TEST(Tune, ValidationChoosesAndTheHeldOutSeedsAreFlownOnlyAfter) {
  Logged logged;
  const TuneSettings s =
      fakeSettings(logged.log, [](const Multipliers& m, std::uint64_t seed) { return bowl(m) + 0.01 * seed; });
  const TuneResult r = tune(s, ones());
  const std::vector<std::uint64_t> seeds = logged.seeds();
  const std::size_t perEvaluation = 2 * 2 * 2, perValidation = 2 * 2 * 2, perHeldOut = 2 * 3 * 3;
  ASSERT_EQ(r.search.evaluations, 40);
  ASSERT_EQ(r.checked.size(), 3u);
  EXPECT_FALSE(r.keptStart);
  // The search; the start and each candidate on the validation seeds; the
  // result's training flights; then the held-out seeds, the result's and the start's.
  const std::size_t searched = 40 * perEvaluation, validated = searched + 4 * perValidation + perEvaluation;
  ASSERT_EQ(seeds.size(), validated + 2 * perHeldOut);
  const std::set<std::uint64_t> training(s.seeds.begin(), s.seeds.end()), validation(s.validation.begin(), s.validation.end()),
      heldOut(s.heldOut.begin(), s.heldOut.end());
  for (std::size_t i = 0; i < searched; ++i) ASSERT_TRUE(training.count(seeds[i])) << "flight " << i;
  for (std::size_t i = searched; i < searched + 4 * perValidation; ++i) ASSERT_TRUE(validation.count(seeds[i])) << i;
  for (std::size_t i = validated; i < seeds.size(); ++i) ASSERT_TRUE(heldOut.count(seeds[i])) << "flight " << i;
  // The result is the candidate best on validation.
  double best = r.startValidationCost;
  for (const CheckedCandidate& c : r.checked) best = std::min(best, c.validationCost);
  EXPECT_EQ(combinedCost(r.validation, s.form, s.softness), best);
  EXPECT_LT(bowl(r.multipliers), bowl(ones()));
  EXPECT_EQ(r.heldOut.size(), perHeldOut);
  EXPECT_EQ(r.startHeldOut.size(), perHeldOut);
}

// Training rewards leaving the start; the validation seeds punish it: no
// candidate beats the start there, so the start is the result.
TEST(Tune, WhenNoCandidateBeatsTheStartOnValidationTheStartIsTheResult) {
  Logged logged;
  const TuneSettings s = fakeSettings(logged.log, [](const Multipliers& m, std::uint64_t seed) {
    const double away = bowl(m) - bowl(ones());
    return seed >= 5 && seed <= 6 ? 1 + std::abs(away) : 1 + away;
  });
  const TuneResult r = tune(s, ones());
  EXPECT_LT(r.search.cost, r.search.startCost) << "training found something";
  EXPECT_TRUE(r.keptStart);
  EXPECT_EQ(r.multipliers, ones());
}

TEST(Tune, SameResultOnAnyNumberOfWorkers) {
  const auto run = [](int jobs) {
    TuneSettings s;
    s.test.loop.sas = true;
    s.winds = {10};
    s.directions = {0, 90};
    s.heldOutDirections = {0, 90};
    s.seeds = {1, 2};
    s.validation = {501};
    s.heldOut = {1001};
    s.jobs = jobs;
    s.search.budget = 12;
    return tune(s, ones());
  };
  const TuneResult one = run(1), three = run(3);
  EXPECT_EQ(one.multipliers, three.multipliers);
  EXPECT_EQ(one.search.cost, three.search.cost);
  EXPECT_EQ(envelopeCsv(one.heldOut), envelopeCsv(three.heldOut));
}

TEST(Tune, ASeedInTwoSetsIsRefused) {
  struct Case {
    std::vector<std::uint64_t> training, validation, heldOut;
  } const cases[] = {{{1, 2}, {3}, {2, 4}}, {{1, 2}, {2}, {4}}, {{1}, {3, 4}, {4}}, {{1}, {}, {4}}};
  for (const Case& c : cases) {
    TuneSettings s;
    s.seeds = c.training;
    s.validation = c.validation;
    s.heldOut = c.heldOut;
    s.fly = [](const HoverTest&, const Condition&) { return FlightRecord{}; };
    EXPECT_THROW(tune(s, ones()), rig::Error);
  }
}

}  // namespace

namespace pool {

using namespace rig::fly;
using namespace rig;

struct In {
  int value;
};
struct Out {
  int value;
  int pid;
};

TEST(FlightPool, BatchAfterBatchInTheInputsOrderWhateverTheWorkers) {
  for (int jobs : {1, 3}) {
    TypedPool<In, Out> p(jobs, 50, [](const In& in) { return Out{in.value * in.value, static_cast<int>(getpid())}; });
    std::set<int> pids;
    for (int batch = 0; batch < 20; ++batch) {
      std::vector<In> inputs;
      for (int i = 0; i < 1 + batch * 2; ++i) inputs.push_back({batch * 100 + i});
      const std::vector<Out> out = p.run(inputs);
      ASSERT_EQ(out.size(), inputs.size());
      for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i].value, inputs[i].value * inputs[i].value);
      for (const Out& o : out) pids.insert(o.pid);
    }
    // The same workers serve every batch: no process is made for one.
    if (jobs == 1)
      EXPECT_EQ(pids, std::set<int>{static_cast<int>(getpid())});
    else
      EXPECT_TRUE(pids.size() <= 3u && !pids.count(static_cast<int>(getpid()))) << pids.size() << " processes";
    EXPECT_THROW(p.run(std::vector<In>(51)), rig::Error) << "past the size it was made for";
  }
}

TEST(FlightPool, AFailingOrDyingWorkerEndsTheBatchWithAnError) {
  TypedPool<In, Out> failing(3, 10, [](const In& in) {
    if (in.value == 7) throw rig::Error("flight 7 went wrong");
    return Out{in.value, 0};
  });
  std::vector<In> inputs;
  for (int i = 0; i < 10; ++i) inputs.push_back({i});
  try {
    failing.run(inputs);
    ADD_FAILURE() << "no error";
  } catch (const rig::Error& e) {
    EXPECT_STREQ(e.what(), "flight 7 went wrong");
  }
  TypedPool<In, Out> dying(3, 10, [](const In& in) {
    if (in.value == 4) _exit(3);
    return Out{in.value, 0};
  });
  EXPECT_THROW(dying.run(inputs), rig::Error);
}

}  // namespace pool
