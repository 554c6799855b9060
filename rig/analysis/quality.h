// Hover quality in the terms of the ADS-33E-PRF hover task: how soon the
// hold has the helicopter in a stable hover after engagement, and then over
// 30 s how far height, heading and position wander. The unit holds ground
// speed, not position, so the position figure is a drift.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "rig/loop/flight_loop.h"

namespace rig::fly {

// The task's bands (good visual environment).
struct Bands {
  double altitudeFt, headingDeg, positionFt, stabiliseS;
};
inline constexpr Bands kDesired{2, 5, 3, 5};
inline constexpr Bands kAdequate{4, 10, 6, 8};
inline constexpr double kHoldWindowS = 30;

// A stable hover: height within the desired band of the hover height, climb
// and ground speed below these, all at once for kSteadyS. The first frame of
// such a stretch is the moment the hover counts as stable.
inline constexpr double kStableClimbFtS = 1.0;
inline constexpr double kStableSpeedKt = 1.0;
inline constexpr double kStableTurnDegS = 1.0;
inline constexpr double kSteadyS = 2.0;

// Beyond these the run has left the hover for good.
inline constexpr double kLostAttitudeDeg = 45;
inline constexpr double kLostSpeedKt = 40;
inline constexpr double kLostHeightFt = 1;

enum class Rating { desired, adequate, beyond };
const char* ratingName(Rating r);

struct Bump {
  // First outputs of the unit against the control positions just before,
  // event units: elevator, aileron, rudder, throttle.
  std::array<int, 4> before{}, first{}, step{};
  double worstPercent = 0;  // largest step in % of its axis's full travel
};

struct HoverFigures {
  bool engaged = false;  // the hold flew at all
  bool lost = false;     // attitude, speed or height left the hover
  double lostAtS = 0;    // after engagement
  std::string lostReason;
  std::optional<double> stabiliseS;             // engagement to stable hover; none: never stable
  bool windowComplete = false;                  // the 30 s after it lie within the run
  double altitudeFt = 0;                        // largest |height - hover height| in the window
  double altitudeMinFt = 0, altitudeMaxFt = 0;  // height - hover height, both ways
  double headingDeg = 0;                        // largest heading change from the window's start
  double driftFt = 0;                           // largest distance from the window's start point
  double driftEndFt = 0;                        // distance at the window's end
  double speedRmsKt = 0;                        // ground speed, root mean square over the window
  double attitudeSwingDeg = 0;                  // largest |pitch| or |roll| away from its window mean
  Bump bump;
  Rating altitudeRating = Rating::beyond, headingRating = Rating::beyond, positionRating = Rating::beyond,
         stabiliseRating = Rating::beyond, overall = Rating::beyond;
};

// Figures of the stretch of `trace` from the engagement at row `engagedAt`
// (the first row the unit flew) to row `end` (exclusive; 0: the trace's end).
// The bump compares it with the row before.
HoverFigures hoverFigures(const std::vector<loop::TraceRow>& trace, std::size_t engagedAt, std::size_t end = 0);

// The first row at or after `from` that the unit flew; none: trace.size().
std::size_t firstHeldRow(const std::vector<loop::TraceRow>& trace, std::size_t from = 0);

// The pitch attitude's swing while held: the period of the swing and its
// growth from one cycle to the next (above 1: diverging), fitted to the
// peaks between 0.2 and 8 degrees, and the swing over the last 10 s.
struct Oscillation {
  bool found = false;  // fewer than four such peaks: none to speak of
  double periodS = 0;
  double growthPerCycle = 0;
  double lateSwingDeg = 0;  // largest |pitch - mean| over the last 10 s
};
Oscillation pitchOscillation(const std::vector<loop::TraceRow>& trace, std::size_t from);

// One line: "stable 1.2 s, height +-0.8 ft, heading +-0.4 deg, drift 12.3 ft: adequate".
std::string summary(const HoverFigures& f);

}  // namespace rig::fly
