// The control/display unit of the gauge "hover": its element tree, the
// element callbacks that feed it and the mouse areas over it. The names of
// their places are the unit's face (kestrel/face.h).
#pragma once

#include "host/gauge.h"
#include "kestrel/face.h"

namespace kestrel {

// Root list of the gauge header: the panel background, then null. Every
// other element hangs below it in the nested lists.
extern gauge::ElementHeader* const hoverElements[];

// The areas, then end of parent and end of list.
extern gauge::MouseArea hoverMouseAreas[];

// ------------------------------------------------------ element callbacks

double GAUGE_CALL guardImage(gauge::ElementHeader* element);
double GAUGE_CALL hvrLegendImage(gauge::ElementHeader* element);
double GAUGE_CALL switchImage(gauge::ElementHeader* element);
double GAUGE_CALL screenImage(gauge::ElementHeader* element);

// Markers: bottom scale x (Turn), side scale y (Up), crosshair x (Right)
// and y (Forward). Vertical quantities are negated so that up is up.
double GAUGE_CALL turnActual(gauge::ElementHeader* element);
double GAUGE_CALL turnTrend(gauge::ElementHeader* element);
double GAUGE_CALL turnSet(gauge::ElementHeader* element);
double GAUGE_CALL upActual(gauge::ElementHeader* element);
double GAUGE_CALL upTrend(gauge::ElementHeader* element);
double GAUGE_CALL upSet(gauge::ElementHeader* element);
double GAUGE_CALL rightActual(gauge::ElementHeader* element);
double GAUGE_CALL rightTrend(gauge::ElementHeader* element);
double GAUGE_CALL rightSet(gauge::ElementHeader* element);
double GAUGE_CALL forwardActual(gauge::ElementHeader* element);
double GAUGE_CALL forwardTrend(gauge::ElementHeader* element);
double GAUGE_CALL forwardSet(gauge::ElementHeader* element);

double GAUGE_CALL headingReadout(gauge::ElementHeader* element);
double GAUGE_CALL headingLabel(gauge::ElementHeader* element);
double GAUGE_CALL groundSpeedReadout(gauge::ElementHeader* element);
double GAUGE_CALL groundSpeedLabel(gauge::ElementHeader* element);
double GAUGE_CALL radioAltitudeReadout(gauge::ElementHeader* element);
double GAUGE_CALL radioAltitudeLabel(gauge::ElementHeader* element);
double GAUGE_CALL hoverHeightReadout(gauge::ElementHeader* element);
double GAUGE_CALL windReadout(gauge::ElementHeader* element);
double GAUGE_CALL windLabel(gauge::ElementHeader* element);
double GAUGE_CALL pitchLabel(gauge::ElementHeader* element);
double GAUGE_CALL barsLabel(gauge::ElementHeader* element);

double GAUGE_CALL pitchBar(gauge::ElementHeader* element);
double GAUGE_CALL joystickBar(gauge::ElementHeader* element);

// ---------------------------------------------------------- mouse handlers

std::int32_t GAUGE_CALL centreCrosshair(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL rightUp(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL rightDown(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL forwardUp(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL forwardDown(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL centreTurn(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL turnUp(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL turnDown(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL heightUp(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL heightDown(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL guardClick(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL hvrClick(gauge::MouseClick* click, std::uint32_t flags);
std::int32_t GAUGE_CALL onOffClick(gauge::MouseClick* click, std::uint32_t flags);

}  // namespace kestrel
