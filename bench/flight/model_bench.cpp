// One step of the flight model at 18 frames per second, in the hover with a
// 10 kt wind and its gusts; the pilot's frame on top for the open-loop part
// of the main job.
#include <benchmark/benchmark.h>

#include "rig/flight/model.h"
#include "rig/flight/pilot.h"

namespace {

using namespace rig::flight;

constexpr double kFrame = 1.0 / 18;

void setUp(Model& m, bool damper) {
  m.setRateDamper(damper);
  m.setWind(10, 270);
  m.setSeed(3);
  m.reset(m.hoverAt(30));
}

void modelStep(benchmark::State& state) {
  Model m;
  setUp(m, state.range(0) != 0);
  long frames = 0;
  for (auto _ : state) {
    m.step(kFrame);
    benchmark::DoNotOptimize(m.state());
    // Stay near the hover: the bare airframe drifts off without a pilot.
    if (++frames % (18 * 60) == 0) setUp(m, state.range(0) != 0);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(modelStep)->Arg(0)->Arg(1)->ArgName("damper");

void modelStepWithPilot(benchmark::State& state) {
  Model m;
  setUp(m, false);
  Pilot pilot;
  for (auto _ : state) {
    m.setControls(pilot.fly(m, kFrame));
    m.step(kFrame);
    benchmark::DoNotOptimize(m.state());
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(modelStepWithPilot);

void variableLookup(benchmark::State& state) {
  Model m;
  setUp(m, false);
  static constexpr int ids[] = {604, 755, 614, 86, 81, 554, 555, 556, 70, 77, 69,
                                309, 311, 314, 128, 163, 135, 759, 364, 343, 344};
  for (auto _ : state)
    for (int id : ids) benchmark::DoNotOptimize(m.variable(id));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(ids)));
}
BENCHMARK(variableLookup);

}  // namespace
