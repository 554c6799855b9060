// ns per hover frame (service code 6: joystick step, controller step, output
// step), engaged and not, through the loaded module.

#include <benchmark/benchmark.h>

#include "hover_frame.h"

namespace {

void hoverFrame(benchmark::State& state, bool engaged) {
  hover_bench::HoverFrame unit(engaged);
  for (auto _ : state) unit.frame();
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(hoverFrame, engaged, true);
BENCHMARK_CAPTURE(hoverFrame, notEngaged, false);

}  // namespace

BENCHMARK_MAIN();
