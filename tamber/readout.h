// The Ng readout's text, "% .1f" of a single-precision percent, without the
// C library's formatted output, which cost the gauge ten times the rest of
// its frame. The text is byte for byte what snprintf writes: the readout
// falls back to it wherever that would not hold.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tamber {

// A sign, the 16 digits of a number of tenths below 2^52, the point.
inline constexpr int kReadoutRoom = 20;

// "% .1f" of p into out (kReadoutRoom characters, no terminator); its
// length, or -1 for a p the C library must format: not finite, or 2^52
// tenths or more. A float times 10 is exact in a double (24 + 4 bits), and
// below 2^52 rounding that to the nearest integer is exact too, ties to
// even: what glibc's and mingw-w64's printf make of the exact binary value.
inline int percentText(char* out, float p) {
  const double tenths = static_cast<double>(p) * 10;
  if (!(std::fabs(tenths) < 0x1p52)) return -1;
  const double rounded = std::nearbyint(tenths);
  // The sign is the value's: -0.04 and -0 show "-0.0".
  auto n = static_cast<std::uint64_t>(std::fabs(rounded));
  char digits[20];
  int count = 0;
  digits[count++] = static_cast<char>('0' + n % 10);
  n /= 10;
  digits[count++] = '.';
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  int at = 0;
  out[at++] = std::signbit(p) ? '-' : ' ';
  while (count > 0) out[at++] = digits[--count];
  return at;
}

// Into a buffer as snprintf(text, characters + 1, ...) leaves it: cut to
// the room, terminated after the text, nothing past that touched.
inline void putReadout(char* text, int characters, const char* from, int length) {
  const std::size_t size = static_cast<std::size_t>(characters) + 1;
  if (size == 0) return;
  const auto whole = static_cast<std::size_t>(length);
  const std::size_t n = whole < size - 1 ? whole : size - 1;
  for (std::size_t i = 0; i < n; ++i) text[i] = from[i];
  text[n] = '\0';
}

}  // namespace tamber
