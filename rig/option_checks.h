// Checks of the rig's options that CLI11 does not make itself: numbers read
// from the command line are held to the limits of rig/limits.h.
#pragma once

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rig/limits.h"

namespace rig {

// A seed: the whole unsigned 64-bit range; a sign or more than fits is refused.
inline CLI::Validator seedCheck() {
  return CLI::Validator(
      [](std::string& s) {
        if (limits::parseSeed(s)) return std::string();
        return "seed '" + s + "' is not a whole number from 0 to 18446744073709551615";
      },
      "SEED from 0 to 18446744073709551615");
}

// The one wording of a range, in the refusal and in --help.
inline std::string rangeText(double lo, double hi) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "from %g to %g", lo, hi);
  return buf;
}

// A finite number within [lo, hi]: CLI::Range lets NaN through.
inline CLI::Validator realIn(double lo, double hi) {
  return CLI::Validator(
      [lo, hi](std::string& s) {
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        if (s.empty() || end != s.c_str() + s.size() || !limits::outsideReal(v, lo, hi).empty())
          return "'" + s + "' is not a number " + rangeText(lo, hi);
        return std::string();
      },
      "NUMBER " + rangeText(lo, hi));
}

// A whole number within [lo, hi], said as such (CLI::Range would call "nan"
// a value out of range, in words of its own).
inline CLI::Validator countIn(long long lo, long long hi) {
  return CLI::Validator(
      [lo, hi](std::string& s) {
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(s.c_str(), &end, 10);
        if (s.empty() || end != s.c_str() + s.size() || errno == ERANGE || v < lo || v > hi)
          return "'" + s + "' is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return std::string();
      },
      "N from " + std::to_string(lo) + " to " + std::to_string(hi));
}

}  // namespace rig
