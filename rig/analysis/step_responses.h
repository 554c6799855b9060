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

// Settled: within the band of the new set-point from then to the stretch's
// end, for at least kSettledForS. The band is kSettleShare of the step or
// kSettleSpreads standard deviations of the quantity in the hold before the
// step (its gust-driven wander), whichever is larger.
inline constexpr double kSettleShare = 0.10;
inline constexpr double kSettleSpreads = 2;
inline constexpr double kSettledForS = 2;
// The hold before the step counts back at most this far.
inline constexpr double kSpreadS = 30;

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
  double spreadBefore = 0;          // standard deviation in the hold before the step
  double band = 0;                  // settled: within this of `to`
  std::optional<double> settleS;    // from the set-point's last change; none: not settled
  double overshoot = 0;             // furthest beyond `to` in the step's direction, after that change
  // Not settled: the swing over the second half of the rows since the last
  // change, half its peak to peak, and its period (0: too few swings to tell).
  double swingAmplitude = 0, swingPeriodS = 0, swingMean = 0;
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
