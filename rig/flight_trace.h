// The flight's columns of a scenario's trace (a scenario with `flight`
// lines): the columns, names and figures of `rig fly`'s trace.csv for the
// helicopter's state, its controls and who flies it.
#pragma once

#include <string>

#include "rig/loop/flight_source.h"

namespace rig {

// ",hold,height_ft,...": appended to the trace's header.
std::string flightTraceHeader();
// Frame f's: the state the frame's variables came from, the controls that
// brought it there over the frame before, and whether the unit sent them
// (hold 1) or the pilot's controls stood (0).
std::string flightTraceFields(const loop::FlightSource& flight);

}  // namespace rig
