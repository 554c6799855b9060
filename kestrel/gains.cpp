// The gains from the gauge's parameter text, and the reset of connect.

#include <cstring>
#include <iterator>

#include "kestrel/parameters.h"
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
static_assert(std::size(gains) == std::size(kGainNames));

// The rig reads the text by the published list of names: it must be this one.
constexpr bool sameNames() {
  for (std::size_t i = 0; i < std::size(gains); ++i)
    if (kGainNames[i] != gains[i].name) return false;
  return true;
}
static_assert(sameNames());

}  // namespace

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
