// The Ng readout's own "% .1f" against this platform's C library: on Linux
// glibc, under Wine the mingw-w64 runtime the .gau is linked with. Each text
// and each cut must be byte for byte snprintf's, and the fast path must be
// taken for every value it can format.
//
//   readout_text
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tamber/readout.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Rooms compared: characters + 1 bytes, and bytes past them nothing may touch.
constexpr int kLongestCut = 8;
constexpr std::size_t kBuffer = 48;
constexpr char kUntouched = '\x7f';

int failures = 0;
long compared = 0;

void show(const char* buffer) {
  for (std::size_t i = 0; i < kBuffer; ++i) {
    const unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (c >= 0x20 && c < 0x7f)
      std::printf("%c", c);
    else
      std::printf("\\x%02x", c);
  }
}

// What the gauge leaves in a buffer of characters + 1 bytes for p.
void ours(char* buffer, int characters, float p) {
  char text[tamber::kReadoutRoom];
  const int length = tamber::percentText(text, p);
  if (length >= 0)
    tamber::putReadout(buffer, characters, text, length);
  else
    std::snprintf(buffer, static_cast<std::size_t>(characters) + 1, "% .1f", static_cast<double>(p));
}

void compare(float p, int characters) {
  char mine[kBuffer], theirs[kBuffer];
  std::memset(mine, kUntouched, kBuffer);
  std::memset(theirs, kUntouched, kBuffer);
  ours(mine, characters, p);
  std::snprintf(theirs, static_cast<std::size_t>(characters) + 1, "% .1f", static_cast<double>(p));
  ++compared;
  if (std::memcmp(mine, theirs, kBuffer) == 0) return;
  if (++failures > 20) return;
  std::printf("FAIL %a (%.9g) in %d characters: [", static_cast<double>(p), static_cast<double>(p), characters);
  show(mine);
  std::printf("] but snprintf [");
  show(theirs);
  std::printf("]\n");
}

void fastPathWhereItCan(float p) {
  char text[tamber::kReadoutRoom];
  const bool fast = tamber::percentText(text, p) >= 0;
  const bool exact = std::isfinite(p) && std::fabs(static_cast<double>(p) * 10) < 0x1p52;
  if (fast == exact) return;
  ++failures;
  std::printf("FAIL %a: fast path %s\n", static_cast<double>(p), fast ? "taken" : "not taken");
}

void check(float p) {
  fastPathWhereItCan(p);
  compare(p, 16960);  // the gauge's own count
  for (int characters = -1; characters <= kLongestCut; ++characters) compare(p, characters);
}

float fromBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

int main() {
  // Ties of the rounding (a quarter is exact: x.25 and x.75 lie halfway
  // between tenths), the gauge's own figures, both zeros and what rounds to
  // a negative zero, the end of the exact range and what only the C library
  // formats.
  const float named[] = {0.0f,        -0.0f,         0.04f,       -0.04f,      0.05f,       -0.05f,
                         0.25f,       -0.25f,        0.75f,       -0.75f,      1.25f,       2.25f,
                         100.25f,     100.75f,       -100.25f,    100.5f,      16384 / 163.0f,
                         16300 / 163.0f, 8192 / 163.0f, -1.0f,    99.95f,      999.95f,     0.95f,
                         9.95f,       1e6f,          123456.789f, 0x1p24f,     0x1p24f + 2, 0x1p48f,
                         4.5035996e14f, -4.5035996e14f, 0x1.99999ap48f, 0x1.999998p48f, 0x1p49f,
                         FLT_MAX,     -FLT_MAX,      FLT_MIN,     -FLT_MIN,    FLT_TRUE_MIN, -FLT_TRUE_MIN,
                         kInf,        -kInf,         kNaN,        -kNaN};
  for (float p : named) check(p);

  // Every quarter over the readout's range and beyond: ties and exact halves.
  for (int q = -8000; q <= 8000; ++q) check(static_cast<float>(q) / 4);

  // The gauge's quotients over the whole raw range, and random values: the
  // readout's range, all magnitudes, and any bit pattern at all.
  for (int raw = -40000; raw <= 40000; raw += 7) check(static_cast<float>(raw / 163.0));
  std::mt19937 rng(20020101);
  std::uniform_real_distribution<float> span(-200.0f, 200.0f);
  std::uniform_int_distribution<int> exponent(-150, 128);
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  for (int i = 0; i < 30000; ++i) {
    switch (i % 3) {
      case 0: check(span(rng)); break;
      case 1: check(((rng() & 1) ? -1.0f : 1.0f) * std::ldexp(mantissa(rng), exponent(rng))); break;
      default: check(fromBits(static_cast<std::uint32_t>(rng()))); break;
    }
  }

  std::printf("readout_text: %ld texts compared with snprintf, %d differ\n", compared, failures);
  return failures == 0 ? 0 : 1;
}
