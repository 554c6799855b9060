// One frame of a panel: update and draw (goal: 1 ms or less on one core),
// and update alone (the closed loop runs that without drawing). The real
// gauges are measured when their modules are built.
#include <benchmark/benchmark.h>

#include <memory>

#include "panels.h"

namespace {

using rigbench::drive;
using rigbench::kTestPanel;
using rigbench::panel;
using rigbench::realGaugesBuilt;

std::unique_ptr<rig::Panel> realPanel() { return rigbench::realPanel(1); }

void BM_UpdateAndDraw_TestGauges(benchmark::State& state) {
  auto p = panel(kTestPanel);
  std::int64_t n = 0;
  for (auto _ : state) {
    drive(*p, ++n);
    p->frame();
    benchmark::DoNotOptimize(p->render());
  }
}
BENCHMARK(BM_UpdateAndDraw_TestGauges)->Unit(benchmark::kMicrosecond);

void BM_UpdateAndDraw_RealGauges(benchmark::State& state) {
  if (!realGaugesBuilt()) {
    state.SkipWithError("the four gauge modules are not built");
    return;
  }
  auto p = realPanel();
  std::int64_t n = 0;
  for (auto _ : state) {
    drive(*p, ++n);
    p->frame();
    benchmark::DoNotOptimize(p->render());
  }
}
BENCHMARK(BM_UpdateAndDraw_RealGauges)->Unit(benchmark::kMicrosecond);

// The four at 1x, 2x and 4x their own size, and the flight panel: drawing
// alone, per placed pixel (the gauges' boxes), which the scaled path is to
// keep near its cost at 1x.
void drawEachFrame(benchmark::State& state, rig::Panel& p) {
  std::int64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    drive(p, ++n);
    p.frame();
    state.ResumeTiming();
    benchmark::DoNotOptimize(p.render());
  }
  state.SetItemsProcessed(state.iterations() * rigbench::placedPixels(p));
}

void BM_Draw_RealGaugesScaled(benchmark::State& state) {
  if (!realGaugesBuilt()) {
    state.SkipWithError("the four gauge modules are not built");
    return;
  }
  drawEachFrame(state, *rigbench::realPanel(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Draw_RealGaugesScaled)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_Draw_FlightPanel(benchmark::State& state) {
  if (!realGaugesBuilt()) {
    state.SkipWithError("the four gauge modules are not built");
    return;
  }
  drawEachFrame(state, *rigbench::flightPanel());
}
BENCHMARK(BM_Draw_FlightPanel)->Unit(benchmark::kMicrosecond);

void BM_UpdateOnly_TestGauges(benchmark::State& state) {
  auto p = panel(kTestPanel);
  std::int64_t n = 0;
  for (auto _ : state) {
    drive(*p, ++n);
    p->frame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateOnly_TestGauges);

void BM_UpdateOnly_RealGauges(benchmark::State& state) {
  if (!realGaugesBuilt()) {
    state.SkipWithError("the four gauge modules are not built");
    return;
  }
  auto p = realPanel();
  std::int64_t n = 0;
  for (auto _ : state) {
    drive(*p, ++n);
    p->frame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateOnly_RealGauges);

}  // namespace
