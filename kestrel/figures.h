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

// A figure as it will be written: its sign, its magnitude as a whole
// number, its digits and its padding.
struct Laid {
  bool negative;
  std::uint64_t n;
  int digits, pad;
  int length() const { return (negative ? 1 : 0) + digits + pad; }
};

// Lays out figure f for v; false for a v the C library must format: not
// finite, or 2^52 or more in magnitude. Below 2^52 rounding to the nearest
// integer is exact in a double and ties go to even, which is what glibc's
// and mingw's printf make of the exact binary value.
inline bool layFigure(Laid& laid, const Figure& f, double v) {
  if (!(std::fabs(v) < 0x1p52) || f.width < 0 || f.width > kFigureRoom) return false;
  const double rounded = std::nearbyint(v);
  // -0.4 rounds to -0, which printf shows with its sign.
  laid.negative = std::signbit(rounded);
  laid.n = static_cast<std::uint64_t>(std::fabs(rounded));
  laid.digits = 1;
  for (std::uint64_t ten = 10; laid.digits < 16 && laid.n >= ten; ten *= 10) ++laid.digits;
  const int bare = laid.digits + (laid.negative ? 1 : 0);
  laid.pad = f.width > bare ? f.width - bare : 0;
  return true;
}

// Writes the laid-out figure, laid.length() characters, no terminator.
inline void writeLaid(char* out, const Figure& f, const Laid& laid) {
  int at = 0;
  if (!f.zeros)
    for (int i = 0; i < laid.pad; ++i) out[at++] = ' ';
  if (laid.negative) out[at++] = '-';
  if (f.zeros)
    for (int i = 0; i < laid.pad; ++i) out[at++] = '0';
  std::uint64_t n = laid.n;
  for (int end = at + laid.digits; end > at;) {
    out[--end] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
}

// The text of figure f for v, uncut, into out (kFigureRoom characters, no
// terminator); its length, or -1 for a v the C library must format.
inline int wholeFigure(char* out, const Figure& f, double v) {
  Laid laid;
  if (!layFigure(laid, f, v)) return -1;
  writeLaid(out, f, laid);
  return laid.length();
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
// library must format it. A figure that fits goes straight in.
inline bool putFigure(char* text, int characters, const Figure& f, double v) {
  Laid laid;
  if (!layFigure(laid, f, v)) return false;
  const int length = laid.length();
  if (length > characters) {
    char figure[kFigureRoom];
    writeLaid(figure, f, laid);
    putText(text, characters, figure, static_cast<std::size_t>(length));
    return true;
  }
  writeLaid(text, f, laid);
  text[length] = '\0';
  text[characters] = '\0';
  return true;
}

// Two figures with a character between them, as one format of both would
// print them ("%03.0f/%02.0f"); false, the buffer untouched, as above.
inline bool putFigures(char* text, int characters, const Figure& first, double a, char between, const Figure& second,
                       double b) {
  Laid one, two;
  if (!layFigure(one, first, a) || !layFigure(two, second, b)) return false;
  const int length = one.length() + 1 + two.length();
  char figures[2 * kFigureRoom + 1];
  char* out = length > characters ? figures : text;
  writeLaid(out, first, one);
  out[one.length()] = between;
  writeLaid(out + one.length() + 1, second, two);
  if (out == figures) {
    putText(text, characters, figures, static_cast<std::size_t>(length));
  } else {
    text[length] = '\0';
    text[characters] = '\0';
  }
  return true;
}

}  // namespace kestrel
