// The gains from the gauge's parameter text, and the reset of connect.

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#include "kestrel/state.h"

namespace kestrel {
namespace {

struct Gain {
  const char* name;  // parameter key and name of the value
  double base;
  double* value;
};

// In the order in which they are read.
constexpr Gain gains[] = {
    {"KprTurn", 500, &KprTurn},      {"TvTurn", 2, &TvTurn},       {"TnTurn", 1, &TnTurn},
    {"KprRight", 1000, &KprRight},   {"TvRight", 8, &TvRight},     {"TnRight", 2, &TnRight},
    {"KprForward", -1000, &KprForward}, {"TvForward", 8, &TvForward}, {"TnForward", 2, &TnForward},
    {"KprUp", -2000, &KprUp},        {"TvUp", 2, &TvUp},           {"TnUp", 4, &TnUp},
};
static_assert(std::size(gains) == 12);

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
double readNumber(const char* text) {
  if (text == nullptr) return 0;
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
  if (digits == 0) return 0;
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
  if (error == std::errc::result_out_of_range) {
    value = significant && magnitude > 0 ? HUGE_VAL : 0.0;
  } else if (error != std::errc{} || end != p) {
    return 0;
  }
  return negative ? -value : value;
}

void readGains(const gauge::GaugeHeader* gauge) {
  const char* text = gauge != nullptr ? gauge->parameters : nullptr;
  for (const Gain& gain : gains) {
    double multiplier = 1.0;
    if (text != nullptr && text[0] != '\0') {
      const long position = findParameter(text, gain.name);
      if (position >= 0) multiplier = readNumber(text + position + std::strlen(gain.name));
    }
    *gain.value = gain.base * multiplier;
  }
}

void resetState() {
  hoverHeight = kDefaultHoverHeight;
  hoverEngaged = 0;
  systemOn = 0;
  guardOpen = 0;
  for (const Gain& gain : gains) *gain.value = gain.base;
  clearAxes();
}

void clearGains() {
  for (const Gain& gain : gains) *gain.value = 0;
}

}  // namespace kestrel
