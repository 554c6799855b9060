#include "rig/flight_trace.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace rig {
namespace {

constexpr double kFeet = 0.3048;
constexpr double kDeg = std::numbers::pi / 180;

}  // namespace

std::string flightTraceHeader() {
  return ",hold,height_ft,north_ft,east_ft,heading_deg,pitch_deg,roll_deg,forward_ms,right_ms,up_ms,turn_degs,"
         "elevator,aileron,rudder,throttle,wind_north_ms,wind_east_ms";
}

std::string flightTraceFields(const loop::FlightSource& flight) {
  const flight::State& s = flight.model().state();
  const flight::Controls& c = flight.model().controls();
  const double ch = std::cos(s.heading), sh = std::sin(s.heading);
  char line[512];
  std::snprintf(line, sizeof line, ",%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.4f,%.4f,%.4f,%.4f,%d,%d,%d,%d,%.3f,%.3f",
                flight.holdFlying() ? 1 : 0, s.height / kFeet, s.north / kFeet, s.east / kFeet, s.heading / kDeg,
                s.pitch / kDeg, s.roll / kDeg, s.vNorth * ch + s.vEast * sh, s.vEast * ch - s.vNorth * sh, -s.vDown,
                s.headingRate / kDeg, c.elevator, c.aileron, c.rudder, c.throttle, s.wind[0], s.wind[1]);
  return line;
}

}  // namespace rig
