// The module-wide state of the hover-hold unit. Everything is zero at load.

#include "kestrel/state.h"

#include <initializer_list>

#include "host/variables.h"

namespace kestrel {

// Indexed by Axis; names such as SetForward or KprUp are references into these two arrays, so a
// write through either shows in both.
AxisState axes[kAxes];
AxisGains axisGains[kAxes];

double hoverHeight;
std::int32_t systemOn;
std::int32_t hoverEngaged;
std::int32_t guardOpen;

std::int32_t lastJoyX, lastJoyY, lastJoyRz;
std::int32_t joyZ;

double pitchBarValue;

void* hostWindow;
void* moduleInstance;

gauge::ModuleVar timeVar{gauge::var::simTime, 0, 0.0};
gauge::ModuleVar headingVar{gauge::var::heading, 0, 0.0};
gauge::ModuleVar northVar{gauge::var::velocityNorth, 0, 0.0};
gauge::ModuleVar eastVar{gauge::var::velocityEast, 0, 0.0};
gauge::ModuleVar climbVar{gauge::var::verticalSpeed, 0, 0.0};
gauge::ModuleVar turnVar{gauge::var::turnRate, 0, 0.0};

void* joyInput;
void* joyDevice;
void* joyDevice2;
const platform::JoystickOps* joyOps;

void clearAxes() {
  // Overwrites each element in place, so the named references stay valid.
  for (AxisState& a : axes) a = AxisState{};
}

void clearModuleState() {
  // joyInput, joyDevice and joyDevice2 are not reset below, so clearing them rests on this call.
  joystickClose();
  useJoystickOps(nullptr);
  clearAxes();
  clearGains();
  hoverHeight = 0;
  pitchBarValue = 0;
  // Holds addresses: a list of the values would be copies, and the zeros would miss the variables.
  for (std::int32_t* v : {&systemOn, &hoverEngaged, &guardOpen, &lastJoyX, &lastJoyY, &lastJoyRz,
                          &joyZ}) {
    *v = 0;
  }
  hostWindow = nullptr;
  moduleInstance = nullptr;
  // Field by field, so each record keeps the variable identifier from its initialiser.
  for (gauge::ModuleVar* v : {&timeVar, &headingVar, &northVar, &eastVar, &climbVar, &turnVar}) {
    v->reserved = 0;
    v->value = 0;
  }
  joyOps = nullptr;
}

}  // namespace kestrel
