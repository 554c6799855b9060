// Numbers as text, for the rig's reports, tables and traces.
#pragma once

#include <charconv>
#include <cstdio>
#include <string>

namespace rig {

inline std::string format(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// The shortest text that reads back as the same double (0.1, 1e+20, nan).
inline std::string shortest(double v) {
  char buf[32];  // the longest such text, -2.2250738585072014e-308, has 24
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, ec == std::errc() ? end : buf);
}

}  // namespace rig
