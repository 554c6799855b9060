// A module's side of the host interface: its two exported records, and the
// host's services as its import table holds them.
#pragma once

#include "host/gauge.h"

GAUGE_MODULE_EXPORTS;

namespace gauge {

// Read at each call, never kept: null until the host has filled the slot.
inline PanelServices* services() { return ImportTable.services.services; }

}  // namespace gauge
