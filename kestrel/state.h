// Module-wide state of the hover-hold unit: one copy per loaded module,
// shared by every instance of the gauge "hover". Zero at load.
#pragma once

#include <cstdint>

#include "host/gauge.h"
#include "host/module.h"
#include "kestrel/parameters.h"
#include "platform/joystick.h"

// All of it lives in the module itself: declared hidden, each use is one
// direct load or store instead of an address from the symbol table first.
#if defined(__ELF__)
#pragma GCC visibility push(hidden)
#endif

namespace kestrel {

// The gauge "hover" and the callback through which the host drives the unit.
extern gauge::GaugeHeader hoverGauge;
void GAUGE_CALL hoverCallback(gauge::GaugeHeader* gauge, std::int32_t service,
                              std::uintptr_t extra);

// The controller's four axes, each with its state and its gains; every value
// also goes by its own name (SetForward ... IntUp, KprForward ... TnUp).
enum Axis : int { kForward, kRight, kUp, kTurn, kAxes };

// Set-point, measured value, filtered error, its trend and its integral.
struct AxisState {
  double set, act, err, der, integral;
};
// Base value times the parameter text's multiplier.
struct AxisGains {
  double kpr, tv, tn;
};

extern AxisState axes[kAxes];
extern AxisGains axisGains[kAxes];

inline constexpr double &SetForward = axes[kForward].set, &SetRight = axes[kRight].set, &SetTurn = axes[kTurn].set,
                        &SetUp = axes[kUp].set;
inline constexpr double &ActForward = axes[kForward].act, &ActRight = axes[kRight].act, &ActTurn = axes[kTurn].act,
                        &ActUp = axes[kUp].act;
inline constexpr double &ErrForward = axes[kForward].err, &ErrRight = axes[kRight].err, &ErrTurn = axes[kTurn].err,
                        &ErrUp = axes[kUp].err;
inline constexpr double &DerForward = axes[kForward].der, &DerRight = axes[kRight].der, &DerTurn = axes[kTurn].der,
                        &DerUp = axes[kUp].der;
inline constexpr double &IntForward = axes[kForward].integral, &IntRight = axes[kRight].integral,
                        &IntTurn = axes[kTurn].integral, &IntUp = axes[kUp].integral;

inline constexpr double &KprTurn = axisGains[kTurn].kpr, &TvTurn = axisGains[kTurn].tv, &TnTurn = axisGains[kTurn].tn;
inline constexpr double &KprRight = axisGains[kRight].kpr, &TvRight = axisGains[kRight].tv,
                        &TnRight = axisGains[kRight].tn;
inline constexpr double &KprForward = axisGains[kForward].kpr, &TvForward = axisGains[kForward].tv,
                        &TnForward = axisGains[kForward].tn;
inline constexpr double &KprUp = axisGains[kUp].kpr, &TvUp = axisGains[kUp].tv, &TnUp = axisGains[kUp].tn;

// The hover height in feet, its range, and the height that the ON/OFF
// switch, the guard dropping the hold and a connect put back.
extern double hoverHeight;
inline constexpr double kHoverHeightLow = 10;
inline constexpr double kHoverHeightHigh = 999;
inline constexpr double kDefaultHoverHeight = 100;
// Brings hoverHeight into its range; one that is not a number stays.
inline void limitHoverHeight() {
  if (hoverHeight < kHoverHeightLow) {
    hoverHeight = kHoverHeightLow;
  } else if (hoverHeight >= kHoverHeightHigh) {
    hoverHeight = kHoverHeightHigh;
  }
}

extern std::int32_t systemOn;
extern std::int32_t hoverEngaged;
extern std::int32_t guardOpen;

// Joystick values of the previous frame and Z of this one (0 to 100).
extern std::int32_t lastJoyX, lastJoyY, lastJoyRz;
extern std::int32_t joyZ;

// The display's smoothed lever value; untouched by resetState.
extern double pitchBarValue;

extern void* hostWindow;
extern void* moduleInstance;

// Lookup records kept between frames; the time record holds the previous
// frame's time.
extern gauge::ModuleVar timeVar, headingVar, northVar, eastVar, climbVar, turnVar;

// DirectInput objects (null when absent) and the provider that made them.
extern void* joyInput;
extern void* joyDevice;
extern void* joyDevice2;
extern const platform::JoystickOps* joyOps;

// A variable lookup and a key event through the host's services, read at
// each call. Without a services table (the host has not filled the import
// slot) the lookup leaves the record as it is and the event goes nowhere.
// Inline: a dozen of them make a frame.
inline void lookup(gauge::ModuleVar& var) {
  gauge::PanelServices* s = gauge::services();
  if (s != nullptr && s->variableLookup != nullptr) s->variableLookup(&var);
}

inline void sendKeyEvent(std::uint32_t id, std::int32_t value) {
  gauge::PanelServices* s = gauge::services();
  if (s != nullptr && s->keyEvent != nullptr) s->keyEvent(id, static_cast<std::uint32_t>(value));
}


void readGains(const gauge::GaugeHeader* gauge);
void resetState();
// Every axis's Set, Act, Err, Der and Int to 0.
void clearAxes();
// Every gain to 0, as at load.
void clearGains();

void controlStep();
void setUpFromHeight();
void outputStep();

void joystickStep();
void joystickOpen(void* window);
void joystickAcquire();
// False when no state was read this frame.
bool joystickRead(platform::JoyState* state);
void joystickClose();

// The provider joystickOpen uses: this table, or the platform's when null.
void useJoystickOps(const platform::JoystickOps* ops);

// Puts every module-wide value back as it is at load, the joystick closed
// first. The host never calls it; it stands for unloading and loading again
// where the sources are linked into a test.
void clearModuleState();

}  // namespace kestrel

#if defined(__ELF__)
#pragma GCC visibility pop
#endif
