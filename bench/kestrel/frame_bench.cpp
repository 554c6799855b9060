// ns per hover frame (service code 6: joystick step, controller step, output
// step), engaged and not, through the loaded module, against the recording
// host of the tests and against a lean one (hover_frame.h).

#include <benchmark/benchmark.h>

#include "hover_frame.h"

namespace {

using hover_bench::Host;

void hoverFrame(benchmark::State& state, bool engaged, Host host) {
  hover_bench::HoverFrame unit(engaged, host);
  for (auto _ : state) unit.frame();
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(hoverFrame, engaged, true, Host::recording);
BENCHMARK_CAPTURE(hoverFrame, notEngaged, false, Host::recording);
BENCHMARK_CAPTURE(hoverFrame, engagedLean, true, Host::lean);
BENCHMARK_CAPTURE(hoverFrame, notEngagedLean, false, Host::lean);

}  // namespace

BENCHMARK_MAIN();
