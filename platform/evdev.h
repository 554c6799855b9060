// The Linux joystick provider over evdev (/dev/input/event*), shaped as
// DirectInput: joysticks found by their capabilities, axes scaled into the
// ranges the caller sets (default 0 to 65535), buttons 0x80 while pressed,
// hats as point-of-view angles. Non-exclusive: the device is never grabbed.
#pragma once

#include <cstdint>

#include "platform/joystick.h"

namespace platform::evdev {

const JoystickOps& ops();

// `value` of the raw range [rawMin, rawMax] placed in [minimum, maximum],
// rounded to the nearest; values outside the raw range end at its ends.
std::int32_t scaleAxis(std::int32_t value, std::int32_t rawMin, std::int32_t rawMax,
                       std::int32_t minimum, std::int32_t maximum);

// A hat's position (each -1, 0 or 1; y -1 is up) as a point-of-view value:
// hundredths of a degree clockwise from up, 0xFFFFFFFF when centred.
std::uint32_t povFromHat(int x, int y);

}  // namespace platform::evdev
