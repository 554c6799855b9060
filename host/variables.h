// The host's vocabulary: every module variable, key event and failure that
// the gauges and the rig use, named once, with the unit and sense in which
// the host serves it. The numbers are the host's; the tests keep them as literals, as
// the independent check of these names.
#pragma once

#include <cstdint>

namespace gauge {

// Module variable ids (ModuleVar::id).
namespace var {

inline constexpr std::int32_t none = 0;  // no variable: the host fetches nothing

// Time and the helicopter's state.
inline constexpr std::int32_t simTime = 604;            // s, the simulation clock
inline constexpr std::int32_t rotorSpeed = 755;         // % of rated main-rotor speed, 0 stopped
inline constexpr std::int32_t heightAboveGround = 614;  // m
inline constexpr std::int32_t heading = 86;             // deg true, 0..360, the velocities' frame
inline constexpr std::int32_t headingReadout = 81;      // deg, 0..360, the heading a readout shows
inline constexpr std::int32_t velocityNorth = 554;      // ft/s, ground velocity along heading 0
inline constexpr std::int32_t velocityEast = 555;       // ft/s, ground velocity along heading 90
inline constexpr std::int32_t verticalSpeed = 556;      // ft/s, + up
inline constexpr std::int32_t turnRate = 70;            // 65536 a full circle, per s, + to the right
inline constexpr std::int32_t pitch = 77;               // deg, + nose DOWN
inline constexpr std::int32_t ballDeflection = 69;      // -127..127, + ball right
inline constexpr std::int32_t windSpeed = 343;          // knots
inline constexpr std::int32_t windDirection = 344;      // deg true, the wind blows FROM

// Control positions, in the units of their axis events.
inline constexpr std::int32_t elevatorPosition = 309;  // event::elevatorAxis
inline constexpr std::int32_t aileronPosition = 311;   // event::aileronAxis
inline constexpr std::int32_t rudderPosition = 314;    // event::rudderAxis
inline constexpr std::int32_t throttlePosition = 128;  // event::throttleAxis, the collective
inline constexpr std::int32_t engineLever = 163;       // 0..16384: 0 cut-off, 16384 fly

// Engine and electrics.
inline constexpr std::int32_t ngRaw = 135;      // gas-generator speed Ng, 16384 = 100 %
inline constexpr std::int32_t ngPercent = 759;  // gas-generator speed Ng, %
inline constexpr std::int32_t battery = 364;    // 1 on, 0 off

}  // namespace var

// Key event ids (PanelServices::keyEvent): the axes that set the controls.
namespace event {

inline constexpr std::uint32_t elevatorAxis = 65762;  // -16384..16384, + cyclic forward
inline constexpr std::uint32_t aileronAxis = 65763;   // -16384..16384, + cyclic LEFT
inline constexpr std::uint32_t rudderAxis = 65764;    // -16384..16384, + LEFT pedal
inline constexpr std::uint32_t throttleAxis = 65820;  // 0..16384, collective bottom..top

}  // namespace event

// Host failure ids the gauges name in their elements' failure lists.
namespace failure {

inline constexpr std::int32_t hoverUnit = 21;  // the hover unit's lit parts go dark
inline constexpr std::int32_t slipBall = 18;   // the slip indicator's ball and tube

}  // namespace failure

}  // namespace gauge
