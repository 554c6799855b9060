// Small airframes for analytic checks: the OH-6A's travels with only the
// derivatives a case names, trimmed level.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <string>

#include "rig/flight/model.h"

namespace flighttest {

using namespace rig::flight;

struct Entry {
  Row row;
  Column column;
};

inline constexpr double kDeg = std::numbers::pi / 180;
inline constexpr double kG = 9.80665;

// Only the named derivatives of the OH-6A, every other one 0, trim pitch 0.
inline Settings only(std::initializer_list<Entry> entries) {
  const Airframe full = oh6aHover();
  Settings s;
  s.airframe.derivatives = {};
  for (const Entry& e : entries) s.airframe.derivatives[e.row][e.column] = full.derivatives[e.row][e.column];
  s.airframe.trimPitch = 0;
  return s;
}

inline void run(Model& m, double seconds, double dt) {
  const auto frames = static_cast<long>(std::lround(seconds / dt));
  for (long i = 0; i < frames; ++i) m.step(dt);
}

// A value as part of a test name: -10 -> "minus10", 63.5 -> "63_5".
inline std::string nameOf(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", std::fabs(v));
  std::string name = std::signbit(v) ? "minus" : "";
  for (const char* c = text; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

}  // namespace flighttest
