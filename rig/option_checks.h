// Checks of the rig's options that CLI11 does not make itself: numbers read
// from the command line are held to the limits of rig/limits.h.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <string>

#include "rig/limits.h"
#include "rig/number.h"

namespace rig {

// The whole-number checks write the text back as the decimal of the number
// they read, so that they go with ->transform: CLI11 converts a whole number
// itself, in C's base 0, where 010 is 8 and 09 does not convert.

// A seed: the whole unsigned 64-bit range; a minus or more than fits is refused.
inline CLI::Validator seedCheck() {
  return CLI::Validator(
      [](std::string& s) {
        const auto v = readNumber<std::uint64_t>(s);
        if (!v) return "seed '" + s + "' is not a whole number from 0 to 18446744073709551615";
        s = std::to_string(*v);
        return std::string();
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
        const auto v = readNumber<double>(s);
        if (!v || !limits::outsideReal(*v, lo, hi).empty()) return "'" + s + "' is not a number " + rangeText(lo, hi);
        return std::string();
      },
      "NUMBER " + rangeText(lo, hi));
}

// A whole number within [lo, hi], said as such (CLI::Range would call "nan"
// a value out of range, in words of its own).
inline CLI::Validator countIn(long long lo, long long hi) {
  return CLI::Validator(
      [lo, hi](std::string& s) {
        const auto v = readNumber<long long>(s);
        if (!v || *v < lo || *v > hi)
          return "'" + s + "' is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        s = std::to_string(*v);
        return std::string();
      },
      "N from " + std::to_string(lo) + " to " + std::to_string(hi));
}

}  // namespace rig
