// The reading of the gauge's parameter text: where a name stands and the
// number after it. Free of the unit's state, so the rig reads the text by the
// same rules.

#include "kestrel/parameters.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kestrel {
namespace {

constexpr char kCommentMarks[] = {'/', '#', '\''};

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

long findParameter(const char* text, const char* name) {
  if (text == nullptr || name == nullptr) return -1;
  const char* found = std::strstr(text, name);
  if (found == nullptr) return -1;
  for (char mark : kCommentMarks) {
    const char* comment = std::strchr(text, mark);
    if (comment != nullptr && comment < found) return -1;
  }
  return static_cast<long>(found - text);
}

// White space, an optional sign, digits with an optional point, an optional
// exponent; nothing else (no "inf", "nan" or hexadecimal, which the C
// library's reading would take) and no locale. The longest such beginning
// counts; without one the number is 0. Out of range: the nearer of infinity
// and zero, with the sign, as the C library gives.
NumberReading readNumberFully(const char* text) {
  constexpr NumberReading kNone = {0, 0, false};
  if (text == nullptr) return kNone;
  const char* p = text;
  while (isSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* start = p;

  // Decimal exponent of the first significant digit, to tell overflow from
  // underflow when the value is out of range.
  long magnitude = 0;
  bool significant = false;
  int digits = 0;
  for (; isDigit(*p); ++p, ++digits) {
    if (significant || *p != '0') {
      significant = true;
      ++magnitude;
    }
  }
  if (*p == '.') {
    ++p;
    for (; isDigit(*p); ++p, ++digits) {
      if (!significant) {
        if (*p == '0') {
          --magnitude;
        } else {
          significant = true;
        }
      }
    }
  }
  if (digits == 0) return kNone;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool negativeExponent = false;
    if (*q == '+' || *q == '-') negativeExponent = *q++ == '-';
    if (isDigit(*q)) {
      long exponent = 0;
      for (; isDigit(*q); ++q) {
        if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
      }
      magnitude += negativeExponent ? -exponent : exponent;
      p = q;
    }
  }

  double value = 0;
  const auto [end, error] = std::from_chars(start, p, value, std::chars_format::general);
  const bool outOfRange = error == std::errc::result_out_of_range;
  if (outOfRange) {
    value = significant && magnitude > 0 ? HUGE_VAL : 0.0;
  } else if (error != std::errc{} || end != p) {
    return kNone;
  }
  return {negative ? -value : value, static_cast<long>(p - text), outOfRange};
}

double readNumber(const char* text) { return readNumberFully(text).value; }

}  // namespace kestrel
