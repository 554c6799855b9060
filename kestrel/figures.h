// Whole-number readouts without the C library's formatted output, which
// costs the unit more than the rest of its frame. Every text here is byte
// for byte what snprintf writes for the same format: the readouts fall back
// to it wherever that would not hold.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kestrel {

// "%03.0f" is {"%03.0f", 3, true}; "%3.0f", with blanks, {"%3.0f", 3, false}.
struct Figure {
  const char* format;
  int width;
  bool zeros;
};

// Room wholeFigure needs: a sign and the 16 digits of a number below 2^52,
// or the width where that is more.
inline constexpr int kFigureRoom = 24;

// The text of figure f for v, uncut, into out (kFigureRoom characters, no
// terminator); its length, or -1 for a v the C library must format: not
// finite, or 2^52 or more in magnitude. Below 2^52 rounding to the nearest
// integer is exact in a double and ties go to even, which is what glibc's
// and mingw's printf make of the exact binary value.
inline int wholeFigure(char* out, const Figure& f, double v) {
  if (!(std::fabs(v) < 0x1p52) || f.width < 0 || f.width > kFigureRoom) return -1;
  const double rounded = std::nearbyint(v);
  // -0.4 rounds to -0, which printf shows with its sign.
  const bool negative = std::signbit(rounded);
  auto n = static_cast<std::uint64_t>(std::fabs(rounded));
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  const int length = count + (negative ? 1 : 0);
  int pad = f.width > length ? f.width - length : 0;
  int at = 0;
  if (!f.zeros)
    while (pad > 0) out[at++] = ' ', --pad;
  if (negative) out[at++] = '-';
  while (pad > 0) out[at++] = '0', --pad;
  while (count > 0) out[at++] = digits[--count];
  return at;
}

// Puts a text into a string element's buffer of characters + 1 bytes, cut
// to the character count as snprintf cuts it, with the buffer's last byte a
// terminator too: what the readouts' formatted output leaves there.
inline void putText(char* text, int characters, const char* from, std::size_t length) {
  const auto room = static_cast<std::size_t>(characters);
  const std::size_t n = length < room ? length : room;
  for (std::size_t i = 0; i < n; ++i) text[i] = from[i];
  text[n] = '\0';
  text[room] = '\0';
}

// A constant label, copied up to its terminator or the character count.
inline void putLabel(char* text, int characters, const char* label) {
  const auto room = static_cast<std::size_t>(characters);
  std::size_t n = 0;
  while (n < room && label[n] != '\0') ++n;
  putText(text, characters, label, n);
}

// One figure into the buffer; false, with the buffer untouched, where the C
// library must format it.
inline bool putFigure(char* text, int characters, const Figure& f, double v) {
  char figure[kFigureRoom];
  const int length = wholeFigure(figure, f, v);
  if (length < 0) return false;
  putText(text, characters, figure, static_cast<std::size_t>(length));
  return true;
}

// Two figures with a character between them, as one format of both would
// print them ("%03.0f/%02.0f"); false, the buffer untouched, as above.
inline bool putFigures(char* text, int characters, const Figure& first, double a, char between, const Figure& second,
                       double b) {
  char figures[2 * kFigureRoom + 1];
  const int one = wholeFigure(figures, first, a);
  if (one < 0) return false;
  figures[one] = between;
  const int two = wholeFigure(figures + one + 1, second, b);
  if (two < 0) return false;
  putText(text, characters, figures, static_cast<std::size_t>(one + 1 + two));
  return true;
}

}  // namespace kestrel
