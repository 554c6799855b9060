// A fixed number of hover frames, for counting instructions:
//   valgrind --tool=callgrind --toggle-collect=runFrames kestrel_frame_driver engaged|idle [lean] 10000
// The collected cost divided by the count is the cost of one frame, the
// host's side of the loop included; module_share.py splits it into the
// module's own work and the host's (its services table and joystick).

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hover_frame.h"

extern "C" __attribute__((noinline)) void runFrames(hover_bench::HoverFrame* unit, long count) {
  for (long i = 0; i < count; ++i) unit->frame();
}

int main(int argc, char** argv) {
  const bool lean = argc == 4 && std::strcmp(argv[2], "lean") == 0;
  if ((argc != 3 && !lean) || (std::strcmp(argv[1], "engaged") != 0 && std::strcmp(argv[1], "idle") != 0)) {
    std::fprintf(stderr, "usage: kestrel_frame_driver engaged|idle [lean] <frames>\n");
    return 2;
  }
  const long count = std::strtol(argv[argc - 1], nullptr, 10);
  hover_bench::HoverFrame unit(std::strcmp(argv[1], "engaged") == 0,
                               lean ? hover_bench::Host::lean : hover_bench::Host::recording);
  runFrames(&unit, count);
  std::printf("%ld frames %s, %s host, %zu key events\n", count, argv[1], lean ? "lean" : "recording",
              unit.keyEvents());
  return 0;
}
