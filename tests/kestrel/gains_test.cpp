// Install reads the twelve gains from the parameter text; connect puts the
// reset values back; other service codes do nothing.

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "hover_unit.h"
#include "rig/platform_side/host_registry.h"

namespace hover_test {
namespace {

// The base is the gain with a multiplier of 1. The pointer leads to the controller's own variable,
// so a check reads what the last install or connect left there.
struct GainRef {
  const char* name;
  double base;
  double* value;
};

const GainRef kGains[] = {
    {"KprTurn", 500, &kestrel::KprTurn},       {"TvTurn", 2, &kestrel::TvTurn},
    {"TnTurn", 1, &kestrel::TnTurn},           {"KprRight", 1000, &kestrel::KprRight},
    {"TvRight", 8, &kestrel::TvRight},         {"TnRight", 2, &kestrel::TnRight},
    {"KprForward", -1000, &kestrel::KprForward}, {"TvForward", 8, &kestrel::TvForward},
    {"TnForward", 2, &kestrel::TnForward},     {"KprUp", -2000, &kestrel::KprUp},
    {"TvUp", 2, &kestrel::TvUp},               {"TnUp", 4, &kestrel::TnUp},
};

struct GainCase {
  const char* text;  // null: no parameter text
  std::map<std::string, double> changed;  // every other gain at its base value
};

class Gains : public HoverUnit, public ::testing::WithParamInterface<GainCase> {};

TEST_P(Gains, InstallSetsBaseTimesMultiplier) {
  install(GetParam().text);
  for (const GainRef& g : kGains) {
    const auto found = GetParam().changed.find(g.name);
    const double expected = found != GetParam().changed.end() ? found->second : g.base;
    EXPECT_EQ(*g.value, expected) << g.name;
  }
}

// The number is read from right behind the name. White space or nothing may come between, but "="
// or ":" reads as 0 and makes the gain 0, as does a name with nothing after it. Names match by
// case and also inside a longer word, and the first match counts.
INSTANTIATE_TEST_SUITE_P(
    ParameterText, Gains,
    ::testing::Values(
        GainCase{nullptr, {}}, GainCase{"", {}}, GainCase{"defAlt 150", {}},
        GainCase{"KprUp 1.5 TnTurn 2", {{"KprUp", -3000}, {"TnTurn", 2}}},
        GainCase{"KprUp1.5", {{"KprUp", -3000}}},
        GainCase{"KprUp=1.5", {{"KprUp", 0}}},
        GainCase{"KprUp:1.5", {{"KprUp", 0}}},
        GainCase{"KprUp -1", {{"KprUp", 2000}}},
        GainCase{"# KprUp 2", {}},
        GainCase{"KprUp 2//TnUp 3", {{"KprUp", -4000}}},
        GainCase{"KprUp 2 KprUp 3", {{"KprUp", -4000}}},
        GainCase{"xKprUp 2", {{"KprUp", -4000}}},
        GainCase{"kprup 2", {}},
        // A comment mark behind a name does not hide it, one ahead hides all.
        GainCase{"TvUp 3 'note", {{"TvUp", 6}}},
        GainCase{"TvUp 3 ' KprUp 2", {{"TvUp", 6}}},
        GainCase{"TvTurn 0.5 / TnTurn 2 # KprTurn 2", {{"TvTurn", 1}}},
        // Several names, each number in another form.
        GainCase{"KprTurn 2 KprRight .5 KprForward 3e0 KprUp 1E1",
                 {{"KprTurn", 1000}, {"KprRight", 500}, {"KprForward", -3000},
                  {"KprUp", -20000}}},
        GainCase{"TnForward\t\n 0.25", {{"TnForward", 0.5}}},
        GainCase{"TnUp 0", {{"TnUp", 0}}},
        GainCase{"TnUp", {{"TnUp", 0}}},
        GainCase{"TnUp 1e999", {{"TnUp", std::numeric_limits<double>::infinity()}}}));

// The result is a zero-based index, or -1 when the name is absent or hidden. One "#", "/" or "'"
// anywhere ahead hides it, so a single slash is enough.
TEST(FindParameter, PositionOfFirstUnhiddenOccurrence) {
  struct Case {
    const char* text;
    const char* name;
    long position;
  };
  const Case cases[] = {
      {"KprUp 2", "KprUp", 0},     {"a KprUp 2", "KprUp", 2},  {"xKprUp 2", "KprUp", 1},
      {"kprup 2", "KprUp", -1},    {"TnUp 2", "KprUp", -1},    {"# KprUp 2", "KprUp", -1},
      {"/KprUp", "KprUp", -1},     {"'KprUp", "KprUp", -1},    {"KprUp 2 # x", "KprUp", 0},
      {"KprUp 2 / x ' y", "KprUp", 0}, {"TnUp 1 / KprUp 2", "KprUp", -1},
      {"KprUp 2 KprUp 3", "KprUp", 0}, {"", "KprUp", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kestrel::findParameter(c.text, c.name), c.position) << '"' << c.text << '"';
  }
}

// Text without a number gives 0, so the caller can't tell it from a written 0. An exponent without
// digits is ignored ("1e+" is 1), and unlike strtod, "inf", "nan" and hexadecimal forms are not
// accepted.
TEST(ReadNumber, DecimalNumberAtTheStartOfTheText) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1.5", 1.5},        {" \t\n\v\f\r2", 2}, {"-1", -1},       {"+2", 2},
      {".5", 0.5},         {"5.", 5},           {"1e3", 1000},    {"1E-2", 0.01},
      {"2.5e+1x", 25},     {"1e", 1},           {"1e+", 1},       {"3e-", 3},
      {"2x", 2},           {"1.5.3", 1.5},      {"00012.50", 12.5}, {"=1.5", 0},
      {":1.5", 0},         {"", 0},             {".", 0},         {"-", 0},
      {"+.e1", 0},         {"- 1", 0},          {"inf", 0},       {"nan", 0},
      {"0x10", 0},         {"1e999", inf},      {"-1e999", -inf}, {"1e-999", 0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"0.1", 0.1},        {"4.9e-324", 4.9e-324},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kestrel::readNumber(c.text), c.value) << '"' << c.text << '"';
  }
  // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign that underflow and "-0" must keep is
  // checked separately.
  EXPECT_TRUE(std::signbit(kestrel::readNumber("-1e-999")));
  EXPECT_TRUE(std::signbit(kestrel::readNumber("-0")));
}

// What the rig is told of a reading: where the number ended, and whether it
// lay out of range, the value the same as readNumber's.
TEST(ReadNumber, TellsTheCharactersTakenAndTheRange) {
  struct Case {
    const char* text;
    long length;
    bool outOfRange;
  };
  // The length counts leading white space and sign: " 1,2" takes the blank and the 1. A dangling
  // "e" is not taken, so "1e" has length 1. Underflow counts as out of range just as overflow
  // does, and no number gives length 0.
  const Case cases[] = {
      {" 1,2", 2, false},   {"1.2.3", 3, false}, {"1e", 1, false},     {"2.5e+1x", 6, false},
      {" -1e999", 7, true}, {"1e-999 ", 6, true}, {"=1.5", 0, false},  {"", 0, false},
      {"\t.5", 3, false},   {"0", 1, false},
  };
  for (const Case& c : cases) {
    const kestrel::NumberReading r = kestrel::readNumberFully(c.text);
    EXPECT_EQ(r.length, c.length) << '"' << c.text << '"';
    EXPECT_EQ(r.outOfRange, c.outOfRange) << '"' << c.text << '"';
    EXPECT_EQ(r.value, kestrel::readNumber(c.text)) << '"' << c.text << '"';
  }
}

TEST_F(HoverUnit, ReadGainsWithoutHeaderGivesBaseValues) {
  // A null argument is the same as a text that names no gain: all twelve get their base values.
  kestrel::readGains(nullptr);
  for (const GainRef& g : kGains) EXPECT_EQ(*g.value, g.base) << g.name;
}

TEST_F(HoverUnit, ConnectPutsTheResetValuesBack) {
  install("KprUp 2 TnTurn 3");
  ASSERT_EQ(kestrel::KprUp, -4000);
  using namespace kestrel;
  // The value 7.25 differs from the 0 expected after connect, so a variable that connect skipped
  // would show.
  for (double* v : {&SetForward, &SetRight, &SetTurn, &kestrel::SetUp, &ActForward, &ActRight, &ActTurn,
                    &ActUp, &ErrForward, &ErrRight, &ErrTurn, &ErrUp, &DerForward, &DerRight,
                    &DerTurn, &DerUp, &IntForward, &IntRight, &IntTurn, &IntUp}) {
    *v = 7.25;
  }
  hoverHeight = 321;
  systemOn = hoverEngaged = guardOpen = 1;
  lastJoyX = 11;
  lastJoyY = 12;
  lastJoyRz = 13;
  joyZ = 14;
  pitchBarValue = 0.5;
  // These addresses only serve as marks to compare after connect; the test does not read through
  // them.
  void* const window = hostWindow = reinterpret_cast<void*>(0x77);
  void* const instance = moduleInstance;
  void* const input = joyInput;

  connect();

  for (const GainRef& g : kGains) EXPECT_EQ(*g.value, g.base) << g.name;
  // The hover height goes back to 100 feet, not to 0 like the set-points and filters.
  EXPECT_EQ(hoverHeight, 100);
  EXPECT_EQ(systemOn, 0);
  EXPECT_EQ(hoverEngaged, 0);
  EXPECT_EQ(guardOpen, 0);
  for (double v : {SetForward, SetRight, SetTurn, kestrel::SetUp, ActForward, ActRight, ActTurn, ActUp,
                   ErrForward, ErrRight, ErrTurn, ErrUp, DerForward, DerRight, DerTurn, DerUp,
                   IntForward, IntRight, IntTurn, IntUp}) {
    EXPECT_EQ(v, 0);
  }
  // Left alone: joystick values, the display's lever value, the handles, the
  // DirectInput objects.
  EXPECT_EQ(lastJoyX, 11);
  EXPECT_EQ(lastJoyY, 12);
  EXPECT_EQ(lastJoyRz, 13);
  EXPECT_EQ(joyZ, 14);
  EXPECT_EQ(pitchBarValue, 0.5);
  EXPECT_EQ(hostWindow, window);
  EXPECT_EQ(moduleInstance, instance);
  EXPECT_EQ(joyInput, input);
  // The joystick object exists already after install. Without this check, the comparison above
  // would also hold for two null pointers.
  EXPECT_NE(input, nullptr);
}

TEST_F(HoverUnit, ConnectKeepsThePreviousFrameTime) {
  start();
  host.set(604, 10);
  frame();
  connect();
  // Same time as before connect: no step, nothing moves.
  host.set(70, 1024);
  frame();
  EXPECT_EQ(kestrel::ActTurn, 0);
  host.set(604, 10.5);
  frame();
  EXPECT_EQ(kestrel::ActTurn, 5.625);
}

TEST_F(HoverUnit, OtherServiceCodesDoNothing) {
  stick.attach();
  start("KprUp 2");
  engage();
  steps(3);
  // With the time moved on, a code that wrongly ran a frame would change the values or send
  // events. Clearing comes after this, so the final checks see only what the loop caused.
  host.set(604, 99);
  host.clear();
  stick.clearCalls();
  const auto values = controllerValues();
  const auto flags = unitFlags();
  // Codes 2, 6, 12 and 14 are left out of the list; 6 is the frame itself and would act here.
  for (std::int32_t code : {0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 13, 15, 16, 100, -1}) {
    call(code, 0x1234);
    EXPECT_EQ(controllerValues(), values) << code;
    EXPECT_EQ(unitFlags(), flags) << code;
  }
  EXPECT_TRUE(host.calls().empty());
  EXPECT_EQ(stick.callCount(), 0u);
  EXPECT_EQ(kestrel::moduleInstance, reinterpret_cast<void*>(kInstance));
}

TEST_F(HoverUnit, InstallKeepsInstanceAndWindow) {
  void* const window = reinterpret_cast<void*>(0x5150);
  ASSERT_TRUE(rig::platform_side::announceHostWindow("FS98MAIN", window));
  install();
  EXPECT_EQ(kestrel::hostWindow, window);
  EXPECT_EQ(kestrel::moduleInstance, reinterpret_cast<void*>(kInstance));
  // Install looks the window up anew each time. After the host's window is withdrawn, a second
  // install stores null instead of keeping the old handle.
  ASSERT_TRUE(rig::platform_side::announceHostWindow("FS98MAIN", nullptr));
  install();
  EXPECT_EQ(kestrel::hostWindow, nullptr);
}

}  // namespace
}  // namespace hover_test
