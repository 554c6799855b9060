// The hover unit as the rig sees it on a panel: its mouse areas by name,
// and what it shows of itself, read from its elements after a frame.
#pragma once

#include "kestrel/face.h"
#include "rig/panel.h"

namespace rig::loop {

// The hover unit's mouse areas, by their place in its table.
using HoverControl = kestrel::area::Area;
const char* controlName(HoverControl c);

struct UnitView {
  bool on = false, guardOpen = false, engaged = false;
  double hoverHeightFt = 0;
  double setForward = 0, setRight = 0, setTurn = 0, setUp = 0;  // m/s, deg/s
};
// The unit that is gauge `hover` of the panel.
UnitView readUnit(const Panel& panel, int hover);

}  // namespace rig::loop
