// Element callbacks of the gauge "hover": what the screen and the switches
// show of the unit's state. They change nothing of that state but the
// screen's hide-nested flag and the A bar's smoothed lever value.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kestrel/display.h"
#include "kestrel/figures.h"
#include "kestrel/state.h"
#include "kestrel/units.h"

namespace kestrel {
namespace {

// A marker value of 3 puts a marker on the end mark of its scale.
constexpr double kMarkerLimit = 3;

constexpr double kSpeedLimit = 99;
constexpr double kHeightLimit = 999;

// 0.15 as the smoothing has always stored it: the double just above 0.15.
constexpr double kBarNew = 0.15000000000000002;
constexpr double kBarOld = 0.85;

double marker(double v) {
  if (v < -kMarkerLimit) return -kMarkerLimit;
  if (v >= kMarkerLimit) return kMarkerLimit;
  return v;
}

gauge::StringElement& asString(gauge::ElementHeader* element) {
  return *reinterpret_cast<gauge::StringElement*>(element);
}

bool hasRoom(const gauge::StringElement& element) { return element.text != nullptr && element.characters >= 0; }

// The host gives the buffer characters + 1 bytes; a longer text (a value no
// limit caught, "nan", "-inf") is cut to the character count.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void writeText(gauge::StringElement& element, const char* format, ...) {
  if (!hasRoom(element)) return;
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(element.text, static_cast<std::size_t>(element.characters) + 1, format, args);
  va_end(args);
  // Some C runtimes leave a cut text unterminated.
  element.text[element.characters] = '\0';
}

// The labels and the whole-number figures skip the formatted output
// (kestrel/figures.h), with the same texts. A label's length is known here:
// where it fits, it goes in whole with its terminator, as putLabel puts it.
template <std::size_t N>
void writeLabel(gauge::StringElement& element, const char (&label)[N]) {
  if (!hasRoom(element)) return;
  const auto room = static_cast<std::size_t>(element.characters);
  if (room < N - 1) {
    putLabel(element.text, element.characters, label);
    return;
  }
  std::memcpy(element.text, label, N);
  element.text[room] = '\0';
}

constexpr Figure kThreeZeros{"%03.0f", 3, true};
constexpr Figure kThreeBlanks{"%3.0f", 3, false};
constexpr Figure kTwoZeros{"%02.0f", 2, true};

void writeFigure(gauge::StringElement& element, const Figure& f, double v) {
  if (hasRoom(element) && !putFigure(element.text, element.characters, f, v)) writeText(element, f.format, v);
}

double value1(const gauge::StringElement& element) { return element.vars[0].value; }
double value2(const gauge::StringElement& element) { return element.vars[1].value; }

}  // namespace

// ------------------------------------------------------------------ icons

double GAUGE_CALL guardImage(gauge::ElementHeader*) { return guardOpen; }

double GAUGE_CALL hvrLegendImage(gauge::ElementHeader*) { return hoverEngaged != 0 ? 0 : -1; }

double GAUGE_CALL switchImage(gauge::ElementHeader*) { return systemOn; }

// The host calls this while the screen is hidden too: that is how it comes
// back when the unit is switched on.
double GAUGE_CALL screenImage(gauge::ElementHeader* element) {
  if (systemOn != 0) {
    element->imageFlags &= ~gauge::kImageHideNested;
    return 0;
  }
  element->imageFlags |= gauge::kImageHideNested;
  return -1;
}

// ---------------------------------------------------------------- markers

double GAUGE_CALL turnActual(gauge::ElementHeader*) { return marker(ActTurn); }
double GAUGE_CALL turnTrend(gauge::ElementHeader*) { return marker(DerTurn); }
double GAUGE_CALL turnSet(gauge::ElementHeader*) { return marker(SetTurn); }

double GAUGE_CALL upActual(gauge::ElementHeader*) { return marker(-ActUp); }
double GAUGE_CALL upTrend(gauge::ElementHeader*) { return marker(-DerUp); }
double GAUGE_CALL upSet(gauge::ElementHeader*) { return marker(-SetUp); }

double GAUGE_CALL rightActual(gauge::ElementHeader*) { return marker(ActRight); }
double GAUGE_CALL rightTrend(gauge::ElementHeader*) { return marker(DerRight); }
double GAUGE_CALL rightSet(gauge::ElementHeader*) { return marker(SetRight); }

double GAUGE_CALL forwardActual(gauge::ElementHeader*) { return marker(-ActForward); }
double GAUGE_CALL forwardTrend(gauge::ElementHeader*) { return marker(-DerForward); }
double GAUGE_CALL forwardSet(gauge::ElementHeader*) { return marker(-SetForward); }

// ---------------------------------------------------------------- strings

double GAUGE_CALL headingReadout(gauge::ElementHeader* element) {
  auto& e = asString(element);
  writeFigure(e, kThreeZeros, value1(e));
  return value1(e);
}

double GAUGE_CALL headingLabel(gauge::ElementHeader* element) {
  auto& e = asString(element);
  writeLabel(e, "HDG");
  return value1(e);
}

namespace {
// Squared ground speed in (ft/s)^2, from the two velocity components.
double squaredSpeed(const gauge::StringElement& e) {
  return value1(e) * value1(e) + value2(e) * value2(e);
}
}  // namespace

double GAUGE_CALL groundSpeedReadout(gauge::ElementHeader* element) {
  auto& e = asString(element);
  double s = squaredSpeed(e);
  double knots = std::sqrt(s) * kFeetToMetres * kKnotsPerMetreSecond;
  double shown = knots > kSpeedLimit ? kSpeedLimit : knots;
  writeFigure(e, kThreeBlanks, shown);
  return s;
}

double GAUGE_CALL groundSpeedLabel(gauge::ElementHeader* element) {
  auto& e = asString(element);
  writeLabel(e, " GS");
  return squaredSpeed(e);
}

double GAUGE_CALL radioAltitudeReadout(gauge::ElementHeader* element) {
  auto& e = asString(element);
  double feet = value1(e) * kMetresToFeet;
  double shown = feet < kHeightLimit ? feet : kHeightLimit;
  writeFigure(e, kThreeZeros, shown);
  return shown;
}

double GAUGE_CALL radioAltitudeLabel(gauge::ElementHeader* element) {
  auto& e = asString(element);
  writeLabel(e, "RA ");
  return value1(e);
}

double GAUGE_CALL hoverHeightReadout(gauge::ElementHeader* element) {
  writeFigure(asString(element), kThreeBlanks, hoverHeight);
  return hoverHeight;
}

double GAUGE_CALL windReadout(gauge::ElementHeader* element) {
  auto& e = asString(element);
  double sum = value1(e) + value2(e);
  double speed = value2(e) <= kSpeedLimit ? value2(e) : kSpeedLimit;
  if (hasRoom(e) && !putFigures(e.text, e.characters, kThreeZeros, value1(e), '/', kTwoZeros, speed))
    writeText(e, "%03.0f/%02.0f", value1(e), speed);
  return sum;
}

// The labels' numbers follow their variables although their texts never
// change: a host that redraws on change sees them move with the readouts.
double GAUGE_CALL windLabel(gauge::ElementHeader* element) {
  auto& e = asString(element);
  writeLabel(e, "WIND");
  return value2(e) + value1(e);
}

double GAUGE_CALL pitchLabel(gauge::ElementHeader* element) {
  auto& e = asString(element);
  writeLabel(e, "PITCH");
  return value2(e) + value1(e);
}

double GAUGE_CALL barsLabel(gauge::ElementHeader* element) {
  auto& e = asString(element);
  writeLabel(e, "A M");
  return value2(e) + value1(e);
}

// ------------------------------------------------------------------- bars

// A sample that is not finite is passed over, as the controller does: it
// would stay in the smoothed value for good.
double GAUGE_CALL pitchBar(gauge::ElementHeader* element) {
  auto& e = *reinterpret_cast<gauge::MovingImageElement*>(element);
  const double next = e.y.var.value * kBarNew + pitchBarValue * kBarOld;
  if (std::isfinite(next)) pitchBarValue = next;
  return pitchBarValue;
}

double GAUGE_CALL joystickBar(gauge::ElementHeader*) { return joyZ; }

}  // namespace kestrel
