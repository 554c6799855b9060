// A fixed number of drawn frames, for counting instructions:
//   valgrind --tool=callgrind --toggle-collect=drawFrame rig_draw_driver four 2 200
//   valgrind --tool=callgrind --toggle-collect=drawFrame rig_draw_driver flight 1 200
// The collected cost divided by the count is what render() costs a frame; the
// placed pixels printed turn it into a cost per pixel of the gauges' boxes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "panels.h"

extern "C" __attribute__((noinline)) std::size_t drawFrame(const rig::Panel* p) { return p->render().rgba.size(); }

int main(int argc, char** argv) {
  const bool four = argc == 4 && std::strcmp(argv[1], "four") == 0;
  const bool flight = argc == 4 && std::strcmp(argv[1], "flight") == 0;
  const long scale = argc == 4 ? std::strtol(argv[2], nullptr, 10) : 0;
  const long count = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
  if (!(four || flight) || scale < 1 || scale > 8 || (flight && scale != 1) || count < 1) {
    std::fprintf(stderr, "usage: rig_draw_driver four <scale 1-8> <frames> | flight 1 <frames>\n");
    return 2;
  }
  if (!rigbench::realGaugesBuilt()) {
    std::fprintf(stderr, "rig_draw_driver: the four gauge modules are not built\n");
    return 1;
  }
  auto p = four ? rigbench::realPanel(static_cast<int>(scale)) : rigbench::flightPanel();
  std::size_t bytes = 0;
  for (long n = 1; n <= count; ++n) {
    rigbench::drive(*p, n);
    p->frame();
    bytes += drawFrame(p.get());
  }
  std::printf("%ld frames of %s at %ldx: %lld placed pixels, window %dx%d, %zu bytes drawn\n", count, argv[1], scale,
              static_cast<long long>(rigbench::placedPixels(*p)), p->windowWidth(), p->windowHeight(), bytes);
  return 0;
}
