// The joysticks SDL2 sees, shared out: with two or more, the first flies the
// helicopter and the second is the hover unit's own; with one, a mode key
// hands it to either. The unit's joystick reaches it through the rig's
// scripted provider, in the ranges the unit set.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "rig/live/human_pilot.h"
#include "rig/panel.h"

namespace rig::live {

// SDL's axis (-32768..32767) in a range the unit set.
std::int32_t axisInRange(int sdlValue, std::int32_t minimum, std::int32_t maximum);

// Axes 0 X, 1 Y, 2 Z lever, 3 Rz; buttons as numbered (the unit's 2 and 3
// step the hover height). Ranges from the unit's own calls, else DirectInput's
// 0 to 65535.
Panel::Joystick unitState(SDL_Joystick* stick, Panel& panel);
// Axes 0 roll (+ right), 1 pitch (pushed away: forward), 2 collective lever
// (pushed away: up), 3 pedals (+ right); a dead band around the middle.
PilotInput pilotState(SDL_Joystick* stick, std::optional<int>& lastLever);

class Sticks {
 public:
  Sticks() = default;
  ~Sticks();
  Sticks(const Sticks&) = delete;
  Sticks& operator=(const Sticks&) = delete;

  // Opens what is attached and closes what went; call on SDL's device events.
  void refresh();
  void toggleMode() { singleToUnit_ = !singleToUnit_; }
  SDL_Joystick* pilot() const;
  SDL_Joystick* unit() const;
  std::optional<int>& lastLever() { return lastLever_; }

 private:
  std::vector<SDL_Joystick*> open_;  // in the order they came
  bool singleToUnit_ = false;
  std::optional<int> lastLever_;
};

}  // namespace rig::live
