// Entry side of the module: the two exported records, the gauge header
// "hover" and the callback that turns the host's phases into the unit's steps.

#include "kestrel/display.h"
#include "kestrel/state.h"
#include "platform/platform.h"

namespace kestrel {
namespace {

void GAUGE_CALL moduleNothing() {}

constexpr char kHostWindowClass[] = "FS98MAIN";
constexpr std::uint32_t kWidthMm = 100;

}  // namespace

gauge::GaugeHeader hoverGauge = {
    gauge::kGaugeVersion800,
    "hover",
    hoverElements,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // version 610 routines
    hoverMouseAreas,
    hoverCallback,
    kWidthMm,
    0,
    0,
    nullptr,
    nullptr,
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
      moduleInstance = reinterpret_cast<void*>(extra);
      joystickOpen(hostWindow);
      joystickAcquire();
      break;
    case gauge::kServicePreUpdate:
      joystickStep();
      controlStep();
      outputStep();
      break;
    case gauge::kServiceKill:
      joystickClose();
      break;
    case gauge::kServiceConnect:
      resetState();
      break;
    default:
      break;
  }
}

}  // namespace kestrel

gauge::ModuleHeader Linkage = {
    gauge::kModuleId, kestrel::moduleNothing, kestrel::moduleNothing, 0, 0, 0x800, kestrel::gauges,
};

gauge::ImportTableRecord ImportTable = {
    {gauge::kServicesImportId, nullptr},
    {0, nullptr},
};
