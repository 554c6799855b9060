/*
 * Names the hover unit's mouse areas and reads the unit's state back from its panel elements, so a
 * reading is as fresh as the panel's last frame.
 */
#include "rig/loop/hover_unit.h"

namespace rig::loop {

const char* controlName(HoverControl c) {
  namespace area = kestrel::area;
  switch (c) {
    case area::parent: return "parent";
    case area::centreCrosshair: return "crosshair centre";
    case area::rightUp: return "Right up";
    case area::rightDown: return "Right down";
    case area::forwardUp: return "Forward up";
    case area::forwardDown: return "Forward down";
    case area::centreTurn: return "Turn centre";
    case area::turnUp: return "Turn up";
    case area::turnDown: return "Turn down";
    case area::heightUp: return "+";
    case area::heightDown: return "-";
    case area::guard: return "guard";
    case area::hvr: return "HVR";
    case area::onOff: return "ON/OFF";
  }
  // Reached by a value outside the cases above.
  return "unnamed";
}

UnitView readUnit(const Panel& p, int hover) {
  namespace order = kestrel::order;
  UnitView u;
  u.guardOpen = p.element(hover, order::guard).value != 0;
  // Here 0 means yes, the reverse of the guard and the switch.
  u.engaged = p.element(hover, order::hvrLegend).value == 0;
  u.on = p.element(hover, order::onOffSwitch).value != 0;
  u.hoverHeightFt = p.element(hover, order::hoverHeightReadout).value;
  // One element carries two settings. Its value is negated: -2 reads as 2 m/s forward, while
  // valueX keeps its sign.
  const ElementView cross = p.element(hover, order::crossSet);
  u.setForward = -cross.value;
  u.setRight = cross.valueX;
  u.setTurn = p.element(hover, order::turnSet).valueX;
  u.setUp = -p.element(hover, order::upSet).value;
  return u;
}

}  // namespace rig::loop
