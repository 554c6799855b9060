// The airframe of the flight model: hover stability and control derivatives
// and the cockpit control travels they are given in.
#pragma once

#include <array>
#include <cstddef>

namespace rig::flight {

// Rows are accelerations about hover trim in body axes (x forward, y right,
// z down): X, Y, Z in m/s^2, M, L', N' in rad/s^2 (L' and N' inertia-coupled).
enum Row : std::size_t { rowX, rowZ, rowM, rowY, rowL, rowN, rowCount };

// Columns: U, W, V in m/s and Q, P, R in rad/s of airspeed and body rate;
// DC, DB, DA, DP in cm of cockpit control away from trim, with the senses of
// the source: +DC collective up, +DB stick forward, +DA stick right, +DP left pedal.
enum Column : std::size_t { colU, colW, colQ, colV, colP, colR, colDC, colDB, colDA, colDP, columnCount };

using DerivativeMatrix = std::array<std::array<double, columnCount>, rowCount>;

struct Airframe {
  DerivativeMatrix derivatives{};
  double trimPitch = 0;  // rad, nose up, attitude of the trimmed hover
  // Full cockpit travels, cm. Cyclic and pedals are centred on trim.
  double collectiveTravel = 1;
  double longitudinalTravel = 1;
  double lateralTravel = 1;
  double pedalTravel = 1;
};

// OH-6A in hover, sea level, 1157 kg, mid centre of gravity: Heffley, R. K.
// et al., "A Compilation and Analysis of Helicopter Handling Qualities Data",
// NASA CR-3144, 1979, Table II-3, case 4.
Airframe oh6aHover();

}  // namespace rig::flight
