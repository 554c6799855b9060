// Frames per second of the closed loop: the default panel (hover unit, Ng,
// lever and slip gauges), the model with its rate damper, the hold engaged
// in a 10 kt gusty wind. Counters are frames per second of wall time.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "rig/mission/mission.h"

namespace {

using namespace rig::fly;
using namespace rig::loop;

std::unique_ptr<FlightLoop> engagedLoop(int fps) {
  FlightSettings s;
  s.framesPerSecond = fps;
  s.sas = true;
  s.startHeightFt = 100;
  s.trace = false;
  auto loop = std::make_unique<FlightLoop>(flightPanel({}, std::nullopt), s);
  loop->run(1);
  loop->click(HoverControl::onOff);
  loop->click(HoverControl::guard);
  loop->step();
  loop->click(HoverControl::hvr);
  loop->run(1);
  return loop;
}

void frames(benchmark::State& state) {
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The whole loop: variables in, the panel's frame, events out, the model's step.
void ClosedLoop(benchmark::State& state) {
  auto loop = engagedLoop(static_cast<int>(state.range(0)));
  for (auto _ : state) loop->step();
  if (!loop->holdFlying()) state.SkipWithError("the hold let go");
  frames(state);
}
BENCHMARK(ClosedLoop)->Arg(18)->Arg(30);

// The same with the whole panel drawn every frame.
void ClosedLoopDrawn(benchmark::State& state) {
  auto loop = engagedLoop(18);
  for (auto _ : state) {
    loop->step();
    benchmark::DoNotOptimize(loop->panel().render());
  }
  frames(state);
}
BENCHMARK(ClosedLoopDrawn)->Unit(benchmark::kMillisecond);

// Its parts: the panel's frame alone (the variables as they are), and the
// model's step alone.
void PanelFrame(benchmark::State& state) {
  auto loop = engagedLoop(18);
  for (auto _ : state) loop->panel().frame();
  frames(state);
}
BENCHMARK(PanelFrame);

void ModelStep(benchmark::State& state) {
  auto loop = engagedLoop(static_cast<int>(state.range(0)));
  rig::flight::Model& model = loop->model();
  const double dt = loop->frameStep();
  for (auto _ : state) model.step(dt);
  frames(state);
}
BENCHMARK(ModelStep)->Arg(18)->Arg(30);

}  // namespace
