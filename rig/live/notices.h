// What a person flying by hand must be told at once, because the panel does
// not say it: the helicopter touched down (and how hard) or was lost (an
// attitude no hover comes back from). Read once a frame from the model.
#pragma once

#include <optional>
#include <string>

#include "rig/analysis/quality.h"
#include "rig/flight/model.h"

namespace rig::live {

inline constexpr double kHardLandingFtS = 8;  // sink rate at touchdown that stresses the skids
// Lost as the hover task counts it lost: an attitude no hover comes back from.
using fly::kLostAttitudeDeg;

class FlightNotices {
 public:
  // After a frame: the notice this state brings, if any.
  std::optional<std::string> update(const flight::State& s);
  // The flight began again (the model reset): on the skids or in the air,
  // nothing is said of the jump.
  void restart() { known_ = false; }

  // "2 touchdowns, 1 hard landing (9.3 ft/s), lost once", or empty.
  std::string summary() const;

 private:
  bool known_ = false, airborne_ = false, beyond_ = false;
  double sinkFtS_ = 0;  // the last airborne frame's
  int touchdowns_ = 0, hardLandings_ = 0, lost_ = 0;
  double hardest_ = 0;
};

}  // namespace rig::live
