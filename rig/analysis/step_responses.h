// Figures of one stretch of a held flight, from a change of what the unit
// holds to the next: how the quantity it was told to change settled, and how
// hard the controls worked meanwhile, so that chatter shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/face.h"
#include "rig/loop/flight_loop.h"

namespace rig::fly {

// The hover unit's output limits: elevator, aileron, rudder, throttle.
inline constexpr std::array<std::pair<std::int32_t, std::int32_t>, 4> kUnitOutputLimits{
    {{-kestrel::kCyclicLimit, kestrel::kCyclicLimit},
     {-kestrel::kCyclicLimit, kestrel::kCyclicLimit},
     {-kestrel::kCyclicLimit, kestrel::kCyclicLimit},
     {kestrel::kThrottleLow, kestrel::kThrottleHigh}}};
inline constexpr const char* kAxisNames[4] = {"elevator", "aileron", "rudder", "throttle"};

// A control turns back when it moves against its last direction by more
// than this share of its full travel (32768 cyclic and pedals, 16384
// collective): the gusts' small corrections do not count, chatter does.
inline constexpr double kReversalShare = 0.02;
// Chatter in a burst: the most reversals in any stretch of this length.
inline constexpr double kBurstS = 2;

// Settled: within these of the new set-point from then to the stretch's end.
inline constexpr double kSettleSpeedMs = 0.25;
inline constexpr double kSettleTurnDegS = 0.3;
inline constexpr double kSettleHeightFt = 2;

// Rows [from, to) of a trace, named.
struct Stretch {
  std::string name;
  std::size_t from = 0, to = 0;
};

// One quantity whose set-point the stretch changed.
struct Response {
  const char* name = "";  // forward, right, turn, height
  const char* unit = "";
  double from = 0, to = 0;          // the set-point before the stretch and at its end
  double band = 0;                  // settled: within this of `to`
  std::optional<double> settleS;    // from the set-point's last change; none: never within the stretch
  double overshoot = 0;             // furthest beyond `to` in the step's direction, after that change
};

struct StretchFigures {
  std::string name;
  double fromS = 0, toS = 0;  // flight time
  std::vector<Response> responses;
  double largestAttitudeDeg = 0;       // |pitch| or |roll|
  std::array<double, 4> reversalsPerS{};  // elevator, aileron, rudder, throttle
  std::array<double, 4> burstPerS{};      // the most in any kBurstS, a second
  std::array<double, 4> atLimitS{};       // time at one of the unit's output limits, frames the unit flew
};

StretchFigures stretchFigures(const std::vector<loop::TraceRow>& trace, const Stretch& span);

// Where `values` turn back by more than `hysteresis`: the index of the
// value that completes each such turn.
std::vector<std::size_t> reversals(const std::vector<double>& values, double hysteresis);

}  // namespace rig::fly
