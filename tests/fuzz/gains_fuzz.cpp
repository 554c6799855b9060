// The hover gauge's parameter text as the host hands it over: the twelve
// gains read at install, then defAlt read by the ON/OFF switch, then a few
// engaged frames with whatever gains came of it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kestrel/display.h"
#include "kestrel/state.h"
#include "tests/fuzz/check.h"
#include "tests/support/recording_services.h"

namespace {

constexpr const char* kNames[] = {"KprTurn", "TvTurn",    "TnTurn",    "KprRight",
                                  "TvRight", "TnRight",   "KprForward", "TvForward",
                                  "TnForward", "KprUp",   "TvUp",      "TnUp"};
double* const kGains[] = {&kestrel::KprTurn,    &kestrel::TvTurn,    &kestrel::TnTurn,
                          &kestrel::KprRight,   &kestrel::TvRight,   &kestrel::TnRight,
                          &kestrel::KprForward, &kestrel::TvForward, &kestrel::TnForward,
                          &kestrel::KprUp,      &kestrel::TvUp,      &kestrel::TnUp};
constexpr double kBase[] = {500, 2, 1, 1000, 8, 2, -1000, 8, 2, -2000, 2, 4};

// The C library's reading of the same text, where its grammar and ours
// agree: ours takes no "inf", "nan" or hexadecimal. Subnormal results are
// left out, where the two may round an underflow differently.
void compareWithStrtod(const char* text) {
  char* end = nullptr;
  const double theirs = std::strtod(text, &end);
  for (const char* p = text; p < end; ++p) {
    if (std::strchr("xXiInN", *p) != nullptr) return;
  }
  if (theirs != 0 && std::fabs(theirs) < 2.2250738585072014e-308) return;
  const double ours = kestrel::readNumber(text);
  FUZZ_CHECK(ours == theirs || (end == text && ours == 0),
             "readNumber(\"%.60s\") = %.17g, strtod gives %.17g", text, ours, theirs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The host's text is a C string: it ends at the first NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  static gauge_test::RecordingServices host(4096);
  host.clear();
  ImportTable.services.services = host.table();

  kestrel::clearModuleState();
  kestrel::resetState();
  gauge::GaugeHeader& gauge = kestrel::hoverGauge;
  gauge.parameters = text.c_str();
  kestrel::readGains(&gauge);

  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    const long at = kestrel::findParameter(text.c_str(), kNames[i]);
    const double multiplier =
        at < 0 ? 1.0 : kestrel::readNumber(text.c_str() + at + std::strlen(kNames[i]));
    FUZZ_CHECK(!std::isnan(multiplier), "%s: multiplier is not a number", kNames[i]);
    FUZZ_CHECK(*kGains[i] == kBase[i] * multiplier,
               "%s is %.17g, expected %.17g", kNames[i], *kGains[i], kBase[i] * multiplier);
  }
  compareWithStrtod(text.c_str());
  if (const char* d = std::strstr(text.c_str(), "defAlt")) compareWithStrtod(d + 6);

  // defAlt through the switch, then the frame's limits.
  gauge::MouseClick click{{280, 50}, &gauge, nullptr};
  kestrel::onOffClick(&click, gauge::kMouseLeftClick);
  FUZZ_CHECK(!std::isnan(kestrel::hoverHeight), "defAlt gave a height that is not a number");

  host.set(755, 100);
  host.set(614, 20);
  host.set(128, 9000);
  host.set(309, -700);
  host.set(311, 300);
  host.set(314, 50);
  host.set(554, 3);
  host.set(555, -2);
  host.set(556, 0.5);
  host.set(70, 400);
  double time = 100;
  auto frame = [&] {
    time += 1.0 / 18;
    host.set(604, time);
    kestrel::hoverCallback(&gauge, gauge::kServicePreUpdate, 0);
    FUZZ_CHECK(kestrel::hoverHeight >= 10 && kestrel::hoverHeight <= 999,
               "hover height %.17g after a frame", kestrel::hoverHeight);
  };
  frame();
  kestrel::guardClick(&click, gauge::kMouseLeftClick);
  kestrel::hvrClick(&click, gauge::kMouseLeftClick);
  FUZZ_CHECK(kestrel::hoverEngaged == 1, "the hold did not engage at 3.6 m/s");
  for (int i = 0; i < 4; ++i) frame();

  for (const gauge_test::KeyEventRecord& e : host.keyEvents()) {
    const bool throttle = e.id == 65820;
    const std::int32_t low = throttle ? 5000 : -6000, high = throttle ? 15000 : 6000;
    FUZZ_CHECK(e.value >= low && e.value <= high, "event %u value %d", e.id, e.value);
  }
  gauge.parameters = nullptr;
  ImportTable.services.services = nullptr;
  return 0;
}
