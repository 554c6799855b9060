// A fixed number of hover frames, for counting instructions:
//   valgrind --tool=callgrind --toggle-collect=runFrames kestrel_frame_driver engaged 10000
// The collected cost divided by the count is the cost of one frame, host side
// of the loop included; the inclusive cost of kestrel::hoverCallback is the
// module's share (its calls into the services table included).

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hover_frame.h"

extern "C" __attribute__((noinline)) void runFrames(hover_bench::HoverFrame* unit, long count) {
  for (long i = 0; i < count; ++i) unit->frame();
}

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "engaged") != 0 && std::strcmp(argv[1], "idle") != 0)) {
    std::fprintf(stderr, "usage: kestrel_frame_driver engaged|idle <frames>\n");
    return 2;
  }
  const long count = std::strtol(argv[2], nullptr, 10);
  hover_bench::HoverFrame unit(std::strcmp(argv[1], "engaged") == 0);
  runFrames(&unit, count);
  std::printf("%ld frames %s\n", count, argv[1]);
  return 0;
}
