// One frame of rig live, off-screen through the window's own path: the
// flight source and the four-gauge panel's frame, the panel drawn, the strip
// written, both uploaded, composed and presented by SDL's software renderer
// into a surface the size of the window at scale 1 and 2. The hold is
// engaged in a gusty 10 kt wind. `budget %` is the share of an 18 frames/s
// frame (55.6 ms) that one frame takes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "rig/live/session.h"
#include "rig/live/window.h"

namespace {

using namespace rig::live;
using namespace rig::loop;

std::unique_ptr<LiveRun> engagedRun() {
  LiveSettings s;
  s.flight.windKnots = 10;
  auto run = std::make_unique<LiveRun>(s);
  const auto click = [&](int x, int y) { run->mouseDown(x, y), run->mouseUp(); };
  for (int i = 0; i < 18; ++i) run->frame();
  click(285, 61);
  click(335, 90);
  run->frame();
  click(335, 150);
  for (int i = 0; i < 18; ++i) run->frame();
  return run;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

void LiveFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  auto run = engagedRun();
  const rig::Image first = run->panel().render();
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormat(
      0, first.width * scale, (first.height + kStripHeight) * scale, 32, SDL_PIXELFORMAT_RGB888));
  std::unique_ptr<SDL_Renderer, SurfaceDeleter> renderer(SDL_CreateSoftwareRenderer(surface.get()));
  if (!surface || !renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  Presenter presenter(renderer.get(), first.width, first.height);
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    run->setPilotInput({});
    run->frame();
    StripState s;
    s.status = run->status();
    s.fps = 18;
    presenter.update(run->panel().render(), s, false);
    presenter.compose();
    presenter.present();
  }
  if (!run->flight().holdFlying()) state.SkipWithError("the hold let go");
  const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() /
                          static_cast<double>(state.iterations());
  state.counters["budget %"] = perFrame * 18.0 * 100.0;
}
BENCHMARK(LiveFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
