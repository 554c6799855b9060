// The readouts' whole-number figures and labels skip the C library's
// formatted output; their texts must stay byte for byte snprintf's, cut
// where snprintf cuts them, for every value the host can deliver.

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kestrel/figures.h"
#include "unit.h"

namespace hover {
namespace {

using kestrel::Figure;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Two to the 52nd. From here up a double has no fraction left, while just below it the spacing is
// 0.5, so kTwo52 - 0.5 is the last tie there is. The checks below take this as the strict bound of
// the fast path: kTwo52 itself must already be refused.
constexpr double kTwo52 = 4503599627370496.0;

// Format, width and zero padding have to say the same thing, since putFigure is handed all three
// while the reference reads the format alone. The order counts too: windAgrees takes entry 0 for
// the direction and entry 2 for the speed.
constexpr Figure kFigures[] = {{"%03.0f", 3, true}, {"%3.0f", 3, false}, {"%02.0f", 2, true}};

// Room of the buffers compared: characters + 1, and bytes past it that
// nothing may touch.
constexpr int kLongestCut = 8;
// At the longest cut, 8, the terminator sits at index 8 and bytes 9 to 15 remain to show a write
// past the end.
constexpr std::size_t kBuffer = kLongestCut + 8;
// No format or label here produces this byte, so finding it means that nothing was written there.
constexpr char kUntouched = '\x7f';

// Ties, the edges of the readouts' ranges, the end of the exact range, and
// what only the C library formats.
const double kNamed[] = {0.0,
                         -0.0,
                         0.4,
                         -0.4,
                         0.5,
                         -0.5,
                         0.49999999999999994,
                         -0.49999999999999994,
                         1.5,
                         -1.5,
                         2.5,
                         -2.5,
                         9.5,
                         -9.5,
                         99.5,
                         -99.5,
                         359.4,
                         359.5,
                         359.6,
                         998.5,
                         999.5,
                         1000.5,
                         1e15,
                         1e15 + 0.5,
                         -1e15 - 0.5,
                         kTwo52 - 0.5,
                         -(kTwo52 - 0.5),
                         kTwo52 - 1.5,
                         kTwo52 - 1,
                         kTwo52,
                         -kTwo52,
                         2 * kTwo52 + 2,
                         1e300,
                         -1e300,
                         DBL_MAX,
                         DBL_MIN,
                         -DBL_MIN,
                         DBL_TRUE_MIN,
                         -DBL_TRUE_MIN,
                         kNaN,
                         -kNaN,
                         kInf,
                         -kInf};

// Many values of every kind: the readouts' ranges, ties and their
// neighbours, all magnitudes, and any bit pattern at all.
std::vector<double> randomValues(std::size_t count) {
  // The fixed seed gives the same values on each run with the same standard library, so a failure
  // can be repeated.
  std::mt19937_64 rng(20020101);
  std::uniform_real_distribution<double> span(-1100.0, 1100.0);
  std::uniform_int_distribution<int> whole(-1100, 1100);
  std::uniform_int_distribution<int> exponent(-80, 60);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::vector<double> out;
  out.reserve(count);
  while (out.size() < count) {
    // The kind follows from the position, so the six kinds take turns. The pairings of values in
    // the tests below depend on this.
    switch (out.size() % 6) {
      case 0: out.push_back(span(rng)); break;
      case 1: out.push_back(whole(rng) + 0.5); break;
      // One representable step to either side of a tie: 2.5 becomes 2.5000000000000004 or
      // 2.4999999999999996, which must round to 3 and 2, whereas the tie itself goes to the even
      // 2.
      case 2: out.push_back(std::nextafter(whole(rng) + 0.5, (rng() & 1) ? kInf : -kInf)); break;
      // Magnitudes from 2^-80 up to just under 2^61, so this kind falls on both sides of kTwo52.
      case 3: out.push_back(((rng() & 1) ? -1 : 1) * std::ldexp(mantissa(rng), exponent(rng))); break;
      // Steps of 0.5 down from kTwo52, which doubles still hold exactly there. Odd counts give
      // ties; a count of 0 gives kTwo52 itself, the first value the fast path must refuse.
      case 4: out.push_back(((rng() & 1) ? -1 : 1) * (kTwo52 - static_cast<double>(rng() % 4096) * 0.5)); break;
      default: {
        const std::uint64_t bits = rng();
        double v;
        // Copying the bytes is the defined way to read an integer's bits as a double. NaNs,
        // infinities and subnormals can come out of it.
        std::memcpy(&v, &bits, sizeof v);
        out.push_back(v);
      }
    }
  }
  return out;
}

std::string shown(const char* buffer) {
  std::string s;
  // Runs over the whole buffer instead of stopping at the terminator, so that a difference behind
  // the text can be seen in the failure message.
  for (std::size_t i = 0; i < kBuffer; ++i) {
    char c = buffer[i];
    if (c >= 0x20 && c < 0x7f) {
      s += c;
    } else {
      char hex[8];
      // The cast keeps a negative char from being widened to eight hex digits.
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      s += hex;
    }
  }
  return s;
}

::testing::AssertionResult sameBytes(const char* ours, const char* theirs, const std::string& what) {
  // Compares all of the buffer, so a stray write after the terminator fails just as a wrong digit
  // does.
  if (std::memcmp(ours, theirs, kBuffer) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": [" << shown(ours) << "] but snprintf [" << shown(theirs) << "]";
}

std::string describe(const char* format, double v, int characters) {
  char s[96];
  // The format goes in as a string argument, so its percent sign is printed and not interpreted.
  // %a gives the value exactly, which tells a tie from its neighbours.
  std::snprintf(s, sizeof s, "%s of %a (%.17g), %d characters", format, v, v, characters);
  return s;
}

// What a readout leaves with the C library: its text cut to the room and a
// terminator in the buffer's last byte.
void reference(char* buffer, int characters, const char* format, double a, double b = 0) {
  std::memset(buffer, kUntouched, kBuffer);
  // For a format with a single conversion b is a surplus argument, which snprintf ignores. With 0
  // characters the size is 1 and only the terminator is written.
  std::snprintf(buffer, static_cast<std::size_t>(characters) + 1, format, a, b);
  // Matters when the text is shorter than the room: "05" in 8 characters leaves a terminator at
  // index 2, untouched bytes from 3 to 7, and a second terminator at index 8.
  buffer[characters] = '\0';
}

::testing::AssertionResult figureAgrees(const Figure& f, double v, int characters) {
  char ours[kBuffer], theirs[kBuffer];
  std::memset(ours, kUntouched, kBuffer);
  const bool fast = kestrel::putFigure(ours, characters, f, v);
  const bool exact = std::isfinite(v) && std::fabs(v) < kTwo52;
  // The choice of path is checked before the text. A fast path that declined too often would still
  // lead to correct readouts, so comparing texts alone would not show it.
  if (fast != exact)
    return ::testing::AssertionFailure() << describe(f.format, v, characters) << ": fast path "
                                         << (fast ? "taken" : "not taken");
  // A refusal must leave the buffer as it was, for the C library to fill. There is no text to
  // compare here, only the untouched pattern.
  if (!fast) {
    char fresh[kBuffer];
    std::memset(fresh, kUntouched, kBuffer);
    return sameBytes(ours, fresh, describe(f.format, v, characters) + ", left to the C library");
  }
  reference(theirs, characters, f.format, v);
  return sameBytes(ours, theirs, describe(f.format, v, characters));
}

::testing::AssertionResult windAgrees(double direction, double speed, int characters) {
  char ours[kBuffer], theirs[kBuffer];
  std::memset(ours, kUntouched, kBuffer);
  const bool fast =
      kestrel::putFigures(ours, characters, kFigures[0], direction, '/', kFigures[2], speed);
  const auto exact = [](double v) { return std::isfinite(v) && std::fabs(v) < kTwo52; };
  char what[160];
  std::snprintf(what, sizeof what, "%%03.0f/%%02.0f of %a and %a, %d characters", direction, speed, characters);
  // One value out of range is enough to refuse the pair: a direction of 270 with a NaN speed must
  // go to the C library as a whole.
  if (fast != (exact(direction) && exact(speed)))
    return ::testing::AssertionFailure() << what << ": fast path " << (fast ? "taken" : "not taken");
  // Refused pairs must not leave a half-written direction behind, even when the direction alone
  // could have been formatted.
  if (!fast) {
    char fresh[kBuffer];
    std::memset(fresh, kUntouched, kBuffer);
    return sameBytes(ours, fresh, std::string(what) + ", left to the C library");
  }
  // The reference formats both numbers in one call, so a cut may fall anywhere: 270/15 in 4
  // characters is "270/", in 5 it is "270/1".
  reference(theirs, characters, "%03.0f/%02.0f", direction, speed);
  return sameBytes(ours, theirs, what);
}

TEST(ReadoutFigures, NamedValuesAsSnprintfWritesThem) {
  for (const Figure& f : kFigures)
    for (double v : kNamed)
      for (int characters = 0; characters <= kLongestCut; ++characters)
        ASSERT_TRUE(figureAgrees(f, v, characters));
}

TEST(ReadoutFigures, RandomValuesAsSnprintfWritesThem) {
  for (double v : randomValues(20000))
    for (const Figure& f : kFigures)
      for (int characters = 0; characters <= kLongestCut; ++characters)
        ASSERT_TRUE(figureAgrees(f, v, characters));
}

TEST(ReadoutFigures, WindAsOneFormatOfBoth) {
  const std::vector<double> values = randomValues(6000);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // 7 shares no factor with 6000, so each value serves as a speed exactly once. As 6000 is a
    // multiple of 6, a value of kind k meets one of kind k + 3: plain values meet mixed
    // magnitudes, and ties meet those near kTwo52.
    const double direction = values[i], speed = values[(i * 7 + 3) % values.size()];
    for (int characters = 0; characters <= kLongestCut; ++characters)
      ASSERT_TRUE(windAgrees(direction, speed, characters));
  }
  for (double direction : kNamed)
    for (double speed : kNamed)
      for (int characters : {0, 3, 4, 5, 6, 7})
        ASSERT_TRUE(windAgrees(direction, speed, characters));
}

TEST(ReadoutFigures, LabelsAsSnprintfWritesThem) {
  for (const char* label : {"HDG", " GS", "RA ", "WIND", "PITCH", "A M", ""}) {
    for (int characters = 0; characters <= kLongestCut; ++characters) {
      char ours[kBuffer], theirs[kBuffer];
      std::memset(ours, kUntouched, kBuffer);
      // Unlike the figures, a label has no refusal to report: putLabel must write the result
      // itself at each cut.
      kestrel::putLabel(ours, characters, label);
      std::memset(theirs, kUntouched, kBuffer);
      std::snprintf(theirs, static_cast<std::size_t>(characters) + 1, "%s", label);
      // The same closing terminator as in reference(), which takes numbers and so cannot format a
      // label.
      theirs[characters] = '\0';
      ASSERT_TRUE(sameBytes(ours, theirs, std::string("\"") + label + "\" in " + std::to_string(characters)));
    }
  }
}

// Through the module, in the elements' own rooms: each readout's text is
// the C library's for the number it shows.
std::string expected(const char* format, int characters, double a, double b = 0) {
  // Sized like the element's room, so snprintf makes the cut. Returning it as a string drops what
  // follows the first terminator; here only the visible text counts.
  std::vector<char> buffer(static_cast<std::size_t>(characters) + 1);
  std::snprintf(buffer.data(), buffer.size(), format, a, b);
  return buffer.data();
}

TEST(ReadoutFigures, ReadoutsShowWhatSnprintfShows) {
  Unit unit;
  unit.click(kSwitchBox);
  const std::vector<double> values = randomValues(3000);
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> speeds(0.0, 180.0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The step of 11 pairs different kinds of value, so heading and height are rarely both
    // ordinary or both extreme in the same frame.
    const double v = values[i], w = values[(i * 11 + 5) % values.size()];
    const double north = speeds(rng);
    unit.set(kHeadingVar, v);
    unit.set(kWindDirection, v);
    unit.set(kWindSpeed, w);
    unit.set(kHeight, w);
    unit.set(kNorth, north);
    unit.set(kEast, 0);
    unit.step();
    SCOPED_TRACE(describe("values", v, static_cast<int>(i)) + describe(" and", w, 0));
    ASSERT_EQ(unit.at(kHeading).text, expected("%03.0f", 3, v));
    // The way the limit is written decides what NaN shows: w <= 99 is false for it, so the speed
    // reads 99. A speed of -5 passes through and keeps its sign.
    ASSERT_EQ(unit.at(kWind).text, expected("%03.0f/%02.0f", 6, v, w <= 99 ? w : 99));
    const double feet = w * 3.28084;
    // NaN fails this comparison too and reads 999. A height of 400 gives 1312.336 feet and is held
    // at 999, while 100 gives 328.084 and reads "328".
    ASSERT_EQ(unit.at(kRadioAltitude).text, expected("%03.0f", 3, feet < 999 ? feet : 999));
    const double knots = std::sqrt(north * north) * kFeetToMetres * 1.944;
    ASSERT_EQ(unit.at(kGroundSpeed).text, expected("%3.0f", 3, knots > 99 ? 99 : knots));
  }
}

}  // namespace
}  // namespace hover
