/*
 * Turns raw SDL joystick readings into the unit's joystick state and the pilot's control input,
 * and owns the open handles both are read from. refresh() must run before pilot() or unit() can
 * return a stick, and again when devices change, because it closes the handles of detached sticks.
 * An axis the stick lacks reads as centred.
 */
#include "rig/live/sticks.h"

#include <algorithm>
#include <cmath>

#include "rig/platform_side/scripted_joystick.h"

namespace rig::live {
namespace {

constexpr double kDeadBand = 0.05;

// The travel outside the dead band is stretched back to full range, so the output leaves 0 without
// a jump: 0.525 gives (0.525 - 0.05) / 0.95 = 0.5.
double centred(SDL_Joystick* stick, int axis) {
  if (axis >= SDL_JoystickNumAxes(stick)) return 0;
  const double v = std::clamp(SDL_JoystickGetAxis(stick, axis) / 32767.0, -1.0, 1.0);
  if (std::abs(v) < kDeadBand) return 0;
  return (v - std::copysign(kDeadBand, v)) / (1 - kDeadBand);
}

// DirectInput offsets of X, Y, Z and Rz in its joystick record.
constexpr std::uint32_t kOffsets[] = {0, 4, 8, 20};

}  // namespace

std::int32_t axisInRange(int sdlValue, std::int32_t minimum, std::int32_t maximum) {
  const double t = (std::clamp(sdlValue, -32768, 32767) + 32768.0) / 65535.0;
  // The maximum is widened to double first, since the span of two 32-bit limits can overflow. In 0
  // to 65535, an SDL value of 0 gives 32768.
  return static_cast<std::int32_t>(std::lround(minimum + t * (static_cast<double>(maximum) - minimum)));
}

Panel::Joystick unitState(SDL_Joystick* stick, Panel& panel) {
  Panel::Joystick j;
  j.attached = true;
  const platform_side::ScriptedJoystick* source = panel.joystickSource();
  std::int32_t* axes[] = {&j.x, &j.y, &j.z, &j.rz};
  for (int a = 0; a < 4; ++a) {
    platform_side::ScriptedJoystick::Range r;
    if (source) r = source->range(kOffsets[a]);
    const int v = a < SDL_JoystickNumAxes(stick) ? SDL_JoystickGetAxis(stick, a) : 0;
    *axes[a] = axisInRange(v, r.minimum, r.maximum);
  }
  const int buttons = std::min(SDL_JoystickNumButtons(stick), 32);
  for (int b = 0; b < buttons; ++b) j.buttons[b] = SDL_JoystickGetButton(stick, b) ? 0x80 : 0;
  return j;
}

PilotInput pilotState(SDL_Joystick* stick, std::optional<int>& lastLever) {
  PilotInput in;
  in.stick[kRoll] = centred(stick, 0);
  in.stick[kPitch] = -centred(stick, 1);
  in.stick[kYaw] = centred(stick, 3);
  if (SDL_JoystickNumAxes(stick) > 2) {
    // The lever counts only once it moves: the collective stays where the
    // person or the unit left it until then.
    const int raw = SDL_JoystickGetAxis(stick, 2);
    // The reference moves only on the first reading or a reported change, so slow travel adds up
    // until it passes 64 counts. Raw -32768 gives 1, 32767 gives 0.
    if (lastLever && std::abs(raw - *lastLever) > 64) in.lever = (32767.0 - raw) / 65535.0;
    if (!lastLever || in.lever) lastLever = raw;
  }
  return in;
}

Sticks::~Sticks() {
  for (SDL_Joystick* j : open_) SDL_JoystickClose(j);
}

void Sticks::refresh() {
  std::erase_if(open_, [](SDL_Joystick* j) {
    if (SDL_JoystickGetAttached(j)) return false;
    SDL_JoystickClose(j);
    return true;
  });
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    // Device indices shift as sticks come and go, so an open one is recognised by its instance id.
    if (std::any_of(open_.begin(), open_.end(), [id](SDL_Joystick* j) { return SDL_JoystickInstanceID(j) == id; }))
      continue;
    if (SDL_Joystick* j = SDL_JoystickOpen(i)) open_.push_back(j);
  }
}

SDL_Joystick* Sticks::pilot() const {
  if (open_.size() == 1) return singleToUnit_ ? nullptr : open_[0];
  return open_.empty() ? nullptr : open_[0];
}

SDL_Joystick* Sticks::unit() const {
  if (open_.size() == 1) return singleToUnit_ ? open_[0] : nullptr;
  return open_.size() >= 2 ? open_[1] : nullptr;
}

}  // namespace rig::live
