// Shared bits of the rig's test gauges: element callbacks that hand back the
// element's own module variable, so a test drives each element by an id.
#pragma once

#include "host/gauge.h"

namespace rigtest {

// The cast holds only while the header is the element's first member and the callback is set on a
// needle. Nothing checks the kind at run time, and the same goes for the four callbacks below.
inline double GAUGE_CALL needleVar(gauge::ElementHeader* e) { return reinterpret_cast<gauge::NeedleElement*>(e)->var.value; }
inline double GAUGE_CALL iconVar(gauge::ElementHeader* e) { return reinterpret_cast<gauge::IconElement*>(e)->var.value; }
inline double GAUGE_CALL sliderX(gauge::ElementHeader* e) { return reinterpret_cast<gauge::SliderElement*>(e)->x.var.value; }
inline double GAUGE_CALL sliderY(gauge::ElementHeader* e) { return reinterpret_cast<gauge::SliderElement*>(e)->y.var.value; }
inline double GAUGE_CALL movingY(gauge::ElementHeader* e) { return reinterpret_cast<gauge::MovingImageElement*>(e)->y.var.value; }
// The 610 form is handed the variable itself, so it needs no cast and suits any kind of element.
inline double GAUGE_CALL passVar(gauge::ModuleVar* v) { return v->value; }

// Wraps a callback that takes the element header; cb610 fills the other member, for one that takes
// the variable. The empty braces matter, since constexpr code before C++20 may not leave a
// variable uninitialised.
constexpr gauge::ElementCallback cb(gauge::ElementCallback800 f) {
  gauge::ElementCallback c{};
  c.element = f;
  return c;
}
constexpr gauge::ElementCallback cb610(gauge::ElementCallback610 f) {
  gauge::ElementCallback c{};
  c.variable = f;
  return c;
}

// offset comes last among the parameters but directly after position in the struct. The braces
// below fill members by place, so their order must follow the struct, not this list.
constexpr gauge::ElementHeader head(std::int32_t kind, std::int32_t bitmap, gauge::Point position,
                                    std::uint32_t flags = 0, gauge::ElementHeader* const* nested = nullptr,
                                    const gauge::FailureRecord* failures = nullptr,
                                    gauge::Point offset = {0, 0}) {
  return gauge::ElementHeader{kind, bitmap, position, offset, flags, 0, failures, nested, {}};
}

constexpr gauge::ModuleVar var(std::int32_t id) { return gauge::ModuleVar{id, 0, 0.0}; }

constexpr gauge::MouseArea area(std::int32_t type, gauge::Box box = {0, 0, 0, 0}, std::int32_t cursor = -1,
                                std::int32_t help = 0, std::uint32_t flags = 0, gauge::MouseHandler handler = nullptr) {
  return gauge::MouseArea{type, box, cursor, help, flags, 0, handler};
}

}  // namespace rigtest
