#include <cstdio>
#include <cstdlib>
#include <cmath>
#include "rig/fly/mission.h"
using namespace rig::fly;
int main(int argc, char** argv) {
  for (int sas = 0; sas < 2; ++sas)
    for (int fps : {18, 24, 30, 60}) {
      HoverTest t = defaultHoverTest();
      t.loop.sas = sas;
      t.loop.framesPerSecond = fps;
      t.loop.windKnots = 0; t.loop.gustKnots = 0;
      t.loop.startForwardKnots = argc > 2 ? atof(argv[2]) : 0.5;
      t.holdS = 40;
      if (argc > 1) t.parameters = argv[1];
      auto r = flyHoverTest(t);
      std::printf("sas %d fps %d: %s  maxatt %.1f\n  pitch peaks:", sas, fps, summary(r.figures).c_str(), r.maxAttitudeDeg);
      // peaks of pitch deviation from trim
      double trim = 1.66; int n=0;
      for (size_t i = r.engagedRow + 1; i + 1 < r.trace.size() && n < 16; ++i) {
        double a = r.trace[i-1].pitchDeg - trim, b = r.trace[i].pitchDeg - trim, c = r.trace[i+1].pitchDeg - trim;
        if ((b > a && b >= c) || (b < a && b <= c)) { if (std::abs(b) > 0.05) { std::printf(" %.1f@%.1f", b, r.trace[i].time); ++n; } }
      }
      std::printf("\n");
    }
}
