// One number through a printf format, for the rig's reports and tables.
#pragma once

#include <cstdio>
#include <string>

namespace rig {

inline std::string format(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

}  // namespace rig
