// The window's drawing path off-screen, into SDL's software renderer: at
// scale 1 the panel comes back pixel for pixel, with the strip under it; at
// scale 2 the output is twice the size.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "rig/live/session.h"
#include "rig/live/window.h"

namespace {

using namespace rig::live;
using namespace rig::loop;

struct Freer {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

TEST(Presenter, ShowsThePanelAsDrawnWithTheStripUnderIt) {
  LiveRun run(LiveSettings{});
  run.mouseDown(285, 61);  // the unit on: its screen lit
  run.mouseUp();
  for (int i = 0; i < 3; ++i) run.frame();
  const rig::Image panel = run.panel().render();
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    std::unique_ptr<SDL_Surface, Freer> surface(SDL_CreateRGBSurfaceWithFormat(
        0, panel.width * scale, (panel.height + kStripHeight) * scale, 32, SDL_PIXELFORMAT_RGB888));
    ASSERT_TRUE(surface) << SDL_GetError();
    std::unique_ptr<SDL_Renderer, Freer> renderer(SDL_CreateSoftwareRenderer(surface.get()));
    ASSERT_TRUE(renderer) << SDL_GetError();
    Presenter p(renderer.get(), panel.width, panel.height);
    StripState s;
    s.status = run.status();
    p.update(panel, s, false);
    p.compose();
    const rig::Image out = p.readBack();
    ASSERT_EQ(out.width, panel.width * scale);
    ASSERT_EQ(out.height, (panel.height + kStripHeight) * scale);
    if (scale != 1) continue;
    int differ = 0;
    for (int y = 0; y < panel.height; ++y)
      for (int x = 0; x < panel.width; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * panel.width + x) * 4;
        differ += std::memcmp(&out.rgba[i], &panel.rgba[i], 3) != 0;
      }
    EXPECT_EQ(differ, 0);
    // The strip has text on it: more than its background colour.
    int lit = 0;
    for (int y = panel.height; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) lit += out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4] > 0x80;
    EXPECT_GT(lit, 100);
  }
}

}  // namespace
