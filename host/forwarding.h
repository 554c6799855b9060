// The seven routines of a version-610 gauge whose whole behaviour lies in its
// static records: each hands the element tree to the host's matching service.
// The services table is read from the module's import table at each call.
#pragma once

#include "host/module.h"

namespace gauge {

template <auto& Background, auto& MouseAreas, GaugeHeader& Gauge>
struct ForwardingRoutines {
  static ElementHeader* root() { return &Background.header; }

  static void GAUGE_CALL query() { services()->elementListQuery(root()); }

  // The background's image size exists only once the element list is installed.
  static void GAUGE_CALL install(void* argument) {
    services()->elementListInstall(root(), argument);
    services()->mouseListInstall(MouseAreas, &Gauge, Background.header.host.imageSize);
    services()->mouseListRegister(MouseAreas, &Gauge);
  }

  static void GAUGE_CALL initialize() { services()->elementListInitialize(root()); }
  static void GAUGE_CALL update() { services()->elementListUpdate(root()); }
  static void GAUGE_CALL generate(std::uint32_t phase) {
    services()->elementListGenerate(root(), phase);
  }
  static void GAUGE_CALL draw() { services()->elementListDraw(root()); }

  // The mouse areas go before the elements they lie over.
  static void GAUGE_CALL kill() {
    services()->mouseListUnregister(MouseAreas, &Gauge);
    services()->elementListKill(root());
  }
};

}  // namespace gauge
