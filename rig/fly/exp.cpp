#include <cstdio>
#include <cstdlib>
#include "rig/fly/mission.h"
using namespace rig::fly;
int main(int argc, char** argv) {
  for (int sas = 0; sas < 2; ++sas)
    for (int fps : {18, 30}) {
      HoverTest t = defaultHoverTest();
      t.loop.sas = sas;
      t.loop.framesPerSecond = fps;
      if (argc > 1) t.parameters = argv[1];
      auto r = flyHoverTest(t);
      std::printf("sas %d fps %d: %s  maxatt %.1f\n", sas, fps, summary(r.figures).c_str(), r.maxAttitudeDeg);
      if (argc > 2 && sas == std::atoi(argv[2]) && fps == 18) {
        for (size_t i = r.engagedRow > 3 ? r.engagedRow - 3 : 0; i < r.trace.size(); i += 9) {
          auto& x = r.trace[i];
          std::printf("%6.2f h %6.1f hh %5.0f n %7.1f e %7.1f psi %6.1f th %6.1f ph %6.1f f %5.2f r %5.2f u %5.2f tr %5.2f | %6d %6d %6d %6d %d\n",
            x.time, x.heightFt, x.unit.hoverHeightFt, x.north, x.east, x.headingDeg, x.pitchDeg, x.rollDeg, x.forward, x.right, x.up, x.turnRate,
            x.controls.elevator, x.controls.aileron, x.controls.rudder, x.controls.throttle, x.holdFlying);
        }
      }
    }
}
