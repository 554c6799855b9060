/*
 * Formats a helicopter flight's part of a trace as comma-separated text: one function gives the
 * column names, the other a frame's figures in the same order, both led by a comma because they
 * extend a line already begun.
 */
#include "rig/flight_trace.h"

#include <cstdio>

#include "rig/flight/units.h"

namespace rig {

std::string flightTraceHeader() {
  return ",hold,height_ft,north_ft,east_ft,heading_deg,pitch_deg,roll_deg,forward_ms,right_ms,up_ms,turn_degs,"
         "elevator,aileron,rudder,throttle,wind_north_ms,wind_east_ms";
}

std::string flightTraceFields(const loop::FlightSource& flight) {
  const flight::State& s = flight.model().state();
  const flight::Controls& c = flight.model().controls();
  const flight::HeadingAxes speed = flight::inHeadingAxes(s.vNorth, s.vEast, s.heading);
  using flight::kDegree, flight::kFoot;
  char line[512];
  // The 17 conversions follow the 17 names of flightTraceHeader one for one, so a column is added
  // in both. snprintf cuts the text at 511 characters.
  std::snprintf(line, sizeof line, ",%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.4f,%.4f,%.4f,%.4f,%d,%d,%d,%d,%.3f,%.3f",
                flight.holdFlying() ? 1 : 0, s.height / kFoot, s.north / kFoot, s.east / kFoot, s.heading / kDegree,
                s.pitch / kDegree, s.roll / kDegree, speed.forward, speed.right, -s.vDown, s.headingRate / kDegree,
                c.elevator, c.aileron, c.rudder, c.throttle, s.wind[0], s.wind[1]);
  return line;
}

}  // namespace rig
