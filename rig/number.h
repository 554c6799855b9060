// Numbers read from text, in one grammar for the whole rig: panel lines,
// scenario and flight lines, options. A number is an optional sign, + or -,
// then decimal digits; a real may have a point and an exponent (2.5, .5,
// 1e-3). Nothing before or after it: no blanks, no hex, no second sign. A
// whole number must fit its type, so an unsigned one takes no minus; a real
// must be finite, so inf and nan do not read.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>

namespace rig {

template <typename T>
std::optional<T> readNumber(std::string_view s) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  const bool plus = s.starts_with('+');
  if (plus) s.remove_prefix(1);
  // from_chars takes the minus itself; after a plus it would read "+-5".
  if (s.empty() || (plus && s.front() == '-')) return std::nullopt;
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  return v;
}

}  // namespace rig
