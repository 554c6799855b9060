// The unit's conversion factors, as the unit has always stored them.
#pragma once

namespace kestrel {

inline constexpr double kFeetToMetres = 0.3047999902464003;
inline constexpr double kMetresToFeet = 3.28084;
inline constexpr double kDegreesToRadians = 0.017453292519943295;
inline constexpr double kRawTurnToDegrees = 0.0054931640625;  // 360 / 65536
inline constexpr double kKnotsPerMetreSecond = 1.944;

}  // namespace kestrel
