// The units the model converts between, each written once: the model works
// in metres, seconds and radians, the gauges and the figures of a flight in
// feet, knots and degrees.
#pragma once

#include <numbers>

namespace rig::flight {

inline constexpr double kFoot = 0.3048;                    // m
inline constexpr double kKnot = 1852.0 / 3600.0;           // m/s, a nautical mile an hour
inline constexpr double kDegree = std::numbers::pi / 180;  // rad

// For the places that multiply: x * (1 / kFoot) is not x / kFoot to the last
// bit, and the pinned traces keep the arithmetic they were made with.
inline constexpr double kFeetPerMetre = 1 / kFoot;
inline constexpr double kKnotsPerMetreSecond = 3600.0 / 1852.0;

}  // namespace rig::flight
