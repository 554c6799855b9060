#include "rig/flight/airframe.h"

#include "rig/flight/units.h"

namespace rig::flight {

Airframe oh6aHover() {
  // Heffley, R. K. et al., "A Compilation and Analysis of Helicopter Handling
  // Qualities Data", NASA CR-3144, 1979, Table II-3, case 4 (hover).
  // Columns:      U        W        Q        V        P        R        DC       DB       DA       DP
  static constexpr DerivativeMatrix table = {{
      /* X  */ {{-0.0257, 0.0113, 0.3972, 0.0004, -0.2494, -0.0185, 0.0260, 0.1032, -0.0034, -0.0039}},
      /* Z  */ {{-0.0422, -0.3404, 0.0050, -0.0440, 0.0177, 0.4495, -0.8812, -0.0019, 0.0013, -0.0046}},
      /* M  */ {{0.0414, -0.0196, -1.7645, -0.0086, 0.3763, 0.0719, -0.0309, -0.2916, 0.0138, -0.0038}},
      /* Y  */ {{0.0158, -0.0194, -0.2573, -0.0435, -0.4104, 0.1045, -0.0069, 0.0046, 0.0617, 0.1841}},
      /* L' */ {{0.0010, -0.0064, -1.1360, -0.1516, -4.9198, -0.2873, 0.0475, 0.0738, 0.5037, -0.0308}},
      /* N' */ {{-0.0861, 0.1018, -0.1724, -0.0054, -1.0748, -0.8645, 0.3743, 0.0194, 0.0780, -1.0109}},
  }};
  Airframe a;
  a.derivatives = table;
  a.trimPitch = 1.66 * kDegree;
  a.collectiveTravel = 22.9;
  a.longitudinalTravel = 31.8;
  a.lateralTravel = 29.2;
  a.pedalTravel = 9.3;
  return a;
}

}  // namespace rig::flight
