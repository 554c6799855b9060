// The hover unit's output limits, in axis-event units: what its controller
// clamps each axis to. The rig's flight report reads them from here.
#pragma once

#include <cstdint>

namespace kestrel {

inline constexpr std::int32_t kCyclicLimit = 6000;  // elevator, aileron, rudder: +-
inline constexpr std::int32_t kThrottleLow = 5000;
inline constexpr std::int32_t kThrottleHigh = 15000;

}  // namespace kestrel
