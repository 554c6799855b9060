// Entry side of the module: the two exported records, the gauge header
// "hover" and the callback that turns the host's phases into the unit's steps.

#include "kestrel/display.h"
#include "kestrel/state.h"
#include "platform/platform.h"

namespace kestrel {
namespace {

// Hands the host a one-gauge list and answers its service calls. Connect resets the unit, install
// reads the gains and opens the joystick, pre-update runs one frame, and kill releases the
// joystick. The phases share their state through namespace variables.
constexpr char kHostWindowClass[] = "FS98MAIN";
constexpr std::uint32_t kWidthMm = 100;

}  // namespace

gauge::GaugeHeader hoverGauge = {
    .version = gauge::kGaugeVersion800,
    .name = "hover",
    .elements = hoverElements,
    .query = nullptr,
    .install = nullptr,
    .initialize = nullptr,
    .update = nullptr,
    .generate = nullptr,
    .draw = nullptr,
    .kill = nullptr,
    .mouseAreas = hoverMouseAreas,
    .callback = hoverCallback,
    .widthMm = kWidthMm,
    .heightMm = 0,
    .flags = 0,
    .parameters = nullptr,  // the host's
    .hostData = nullptr,
};

namespace {
gauge::GaugeHeader* const gauges[] = {&hoverGauge, nullptr};
}  // namespace

void GAUGE_CALL hoverCallback(gauge::GaugeHeader* gauge, std::int32_t service,
                              std::uintptr_t extra) {
  switch (service) {
    case gauge::kServiceInstall:
      readGains(gauge);
      hostWindow = platform::findHostWindow(kHostWindowClass);
      // Must be set before joystickOpen, which passes it on when creating the input object.
      moduleInstance = reinterpret_cast<void*>(extra);
      joystickOpen(hostWindow);
      joystickAcquire();
      break;
    case gauge::kServicePreUpdate:
      // Even with no joystick open, this still limits the hover height.
      joystickStep();
      controlStep();
      outputStep();
      break;
    case gauge::kServiceKill:
      // Nulls the joystick pointers, so a repeated kill releases nothing twice.
      joystickClose();
      break;
    case gauge::kServiceConnect:
      // Sets gains to their base values; multipliers from the parameter text return only with the
      // next install.
      resetState();
      break;
    default:
      break;
  }
}

}  // namespace kestrel

gauge::ModuleHeader Linkage = gauge::moduleHeader(0x800, kestrel::gauges);

gauge::ImportTableRecord ImportTable = gauge::importTable();
