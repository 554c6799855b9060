// One frame of a panel: update and draw (goal: 1 ms or less on one core),
// and update alone (the closed loop runs that without drawing). The real
// gauges are measured when their modules are built.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "rig/panel.h"

namespace {

const char* kTestPanel =
    "[Window00]\n"
    "gauge00=rigtest!needles, 0, 0\n"
    "gauge01=rigtest!sliders, 64, 0\n"
    "gauge02=rigtest!icons, 128, 0\n"
    "gauge03=rigtest!strings, 192, 0\n"
    "gauge04=rigtest!bars, 0, 48\n"
    "gauge05=rigtest!flags, 64, 48\n"
    "gauge06=rigtest!mouse, 128, 48\n"
    "gauge07=rigold!old, 192, 48\n";

const char* kRealPanel =
    "[Window00]\n"
    "gauge00=kestrel!hover, 0, 0\n"
    "gauge01=plumbob!plumbob, 367, 0\n"
    "gauge02=quadrant!quadrant2, 367, 51\n"
    "gauge03=tamber!tamber, 550, 0\n";

bool realGaugesBuilt() {
  for (const char* m : {"kestrel", "plumbob", "quadrant", "tamber"})
    if (!std::filesystem::exists(std::filesystem::path(GAUGE_MODULE_DIR) / (std::string(m) + ".so"))) return false;
  return true;
}

std::unique_ptr<rig::Panel> panel(const char* text) {
  rig::PanelConfig c = rig::parsePanelConfig(text, "bench.cfg");
  c.moduleDir = GAUGE_MODULE_DIR;
  rig::PanelOptions o;
  o.recordKeyEvents = false;
  auto p = std::make_unique<rig::Panel>(c, o);
  return p;
}

// Values that move every frame, so every element has work to do.
void drive(rig::Panel& p, std::int64_t n) {
  double t = static_cast<double>(n) / 18.0;
  p.setVariable(604, t);                         // simulation time
  p.setVariable(755, 30);                        // hold may stay engaged
  p.setVariable(614, 3 + 0.01 * (n % 100));      // height above ground
  p.setVariable(554, 0.5 * (n % 7));             // ground velocity
  p.setVariable(555, 0.25 * (n % 5));
  p.setVariable(81, static_cast<double>(n % 360));
  p.setVariable(128, static_cast<double>((n * 97) % 16384));
  p.setVariable(163, static_cast<double>((n * 31) % 16384));
  p.setVariable(69, static_cast<double>(n % 255 - 127));
  p.setVariable(135, 15000 + static_cast<double>(n % 1400));
  p.setVariable(759, 20);
  p.setVariable(364, 1);
  for (int id : {100, 101, 110, 111, 120, 130, 140, 151, 200, 201})
    p.setVariable(id, static_cast<double>(n % 3));
}

std::unique_ptr<rig::Panel> realPanel() {
  auto p = panel(kRealPanel);
  p->click(285, 61);  // the unit's ON/OFF switch: the screen with everything on it shows
  return p;
}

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
