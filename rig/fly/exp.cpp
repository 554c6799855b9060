/*
 * Flies the default hover test at 18 and 30 frames per second with each parameter text from the
 * command line, printing cost and figures per flight.
 */
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include "rig/fly/mission.h"
#include "rig/fly/tune.h"
using namespace rig::fly;
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    for (int fps : {18, 30}) {
      HoverTest t = defaultHoverTest();
      t.loop.framesPerSecond = fps;
      t.parameters = argv[i];
      auto r = flyHoverTest(t);
      std::printf("%-50s fps %d: cost %.2f %s maxatt %.1f\n", argv[i], fps, hoverCost(r), summary(r.figures).c_str(), r.maxAttitudeDeg);
    }
  }
}
