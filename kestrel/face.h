// The hover unit's face: what a host may know of it without its inside. The
// places of its elements and of its mouse areas, by name, and the limits of
// the axis events it sends.
#pragma once

#include <cstdint>

namespace kestrel {

// ORDER: the places the host gives the elements as it draws them, depth first
// from the background, counting from 1: the order the nested lists of
// display.cpp make (the compiler checks the count). A host or a test may name
// an element by it.
namespace order {
enum Element : int {
  background = 1,
  guard,
  hvrLegend,
  onOffSwitch,
  screen,
  turnActual,
  turnTrend,
  turnSet,
  upActual,
  upTrend,
  upSet,
  headingReadout,
  headingLabel,
  groundSpeedReadout,
  groundSpeedLabel,
  radioAltitudeReadout,
  radioAltitudeLabel,
  hoverHeightReadout,
  windReadout,
  windLabel,
  crossActual,
  crossTrend,
  crossSet,
  pitchLabel,
  barsLabel,
  aBar,
  mBar,
};
inline constexpr int count = mBar;
}  // namespace order

// ORDER: the places of the areas in hoverMouseAreas, the parent first, in
// the order of the table's rows in switches.cpp (the compiler checks the
// count). A host or a test may name an area by it.
namespace area {
enum Area : int {
  parent = 0,  // the whole unit; its children are the controls
  centreCrosshair,
  rightUp,
  rightDown,
  forwardUp,
  forwardDown,
  centreTurn,
  turnUp,
  turnDown,
  heightUp,
  heightDown,
  guard,
  hvr,
  onOff,
};
inline constexpr int count = onOff + 1;
}  // namespace area

// The output limits, in axis-event units: what the controller limits each
// axis to.
inline constexpr std::int32_t kCyclicLimit = 6000;  // elevator, aileron, rudder: +-
inline constexpr std::int32_t kThrottleLow = 5000;
inline constexpr std::int32_t kThrottleHigh = 15000;

}  // namespace kestrel
