#include "rig/hover_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <tuple>

#include "kestrel/parameters.h"

namespace rig {
namespace {

bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Kpr, Tv or Tn and the axis, from a gain's name.
std::string_view axisOf(std::string_view gain) { return gain.substr(gain.starts_with("Kpr") ? 3 : 2); }

// A blank (or none) and then digits, as readNumber takes them.
bool numberFollows(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  if (*p == '+' || *p == '-') ++p;
  if (*p == '.') ++p;
  return *p >= '0' && *p <= '9';
}

std::string zeroEffect(std::string_view gain) {
  const std::string axis(axisOf(gain));
  if (gain.starts_with("Tv")) return "which takes the rate term off the " + axis + " axis";
  return "which leaves the " + axis + " axis without control";
}

}  // namespace

std::vector<std::string> hoverTextWarnings(std::string_view view) {
  std::vector<std::string> out;
  const std::string text(view);
  if (text.empty()) return out;
  const char* c = text.c_str();
  const auto known = [](std::string_view word) {
    if (word == kestrel::kDefAltName) return true;
    for (std::string_view g : kestrel::kGainNames)
      if (word == g) return true;
    return false;
  };

  for (std::string_view g : kestrel::kGainNames) {
    const std::string name(g);
    const char* first = std::strstr(c, name.c_str());
    if (first == nullptr) continue;
    const long at = kestrel::findParameter(c, name.c_str());
    if (at < 0) {
      out.push_back(name + " stands after a comment mark (/, # or '): the unit does not read it and keeps the base gain");
      continue;
    }
    const char* after = c + at + name.size();
    const double value = kestrel::readNumber(after);
    if (!numberFollows(after))
      out.push_back("the unit reads a name followed by a blank and a number; " + name + " is set to 0 here, " +
                    zeroEffect(g));
    else if (value == 0)
      out.push_back(name + " reads as 0, " + zeroEffect(g));
    if (std::strstr(after, name.c_str()) != nullptr)
      out.push_back(name + " stands more than once: the unit reads the first only");
  }

  const char* defAlt = std::strstr(c, std::string(kestrel::kDefAltName).c_str());
  if (defAlt != nullptr) {
    const char* after = defAlt + kestrel::kDefAltName.size();
    if (*after != '\0' && !numberFollows(after))
      out.push_back("the unit reads a name followed by a blank and a number; defAlt is read as 0 here: ON/OFF sets "
                    "a hover height of 0 ft");
  }

  // The words the unit does not know. Past a comment mark the text is a
  // comment; a word's letters inside a number (1e5) are no word.
  std::size_t end = text.find_first_of("/#'");
  if (end == std::string::npos) end = text.size();
  for (std::size_t i = 0; i < end;) {
    const bool starts = std::isalpha(static_cast<unsigned char>(text[i])) != 0 &&
                        (i == 0 || (!nameChar(text[i - 1]) && text[i - 1] != '.'));
    if (!starts) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < end && nameChar(text[j])) ++j;
    const std::string_view word(text.data() + i, j - i);
    i = j;
    if (known(word)) continue;
    std::string_view meant;
    if (sameLetters(word, kestrel::kDefAltName)) meant = kestrel::kDefAltName;
    for (std::string_view g : kestrel::kGainNames)
      if (sameLetters(word, g)) meant = g;
    if (!meant.empty())
      out.push_back(std::string(word) + " is not read: the unit's name is " + std::string(meant) +
                    ", and letter case counts");
    else
      out.push_back(std::string(word) +
                    " is no name the unit knows (KprTurn, TvTurn, TnTurn, KprRight, ... TnUp, defAlt): it is passed over");
  }
  return out;
}

HoverTextReading readHoverText(std::string_view view) {
  static_assert(std::size(kestrel::kGainNames) == std::tuple_size_v<decltype(HoverTextReading::multipliers)>);
  HoverTextReading out;
  out.multipliers.fill(1.0);
  const std::string text(view);
  const char* c = text.c_str();
  // As the unit reads them when it connects, and defAlt at the ON/OFF click.
  if (!text.empty())
    for (std::size_t i = 0; i < out.multipliers.size(); ++i) {
      const std::string name(kestrel::kGainNames[i]);
      const long at = kestrel::findParameter(c, name.c_str());
      if (at >= 0) out.multipliers[i] = kestrel::readNumber(c + at + name.size());
    }
  const char* defAlt = std::strstr(c, std::string(kestrel::kDefAltName).c_str());
  if (defAlt != nullptr && defAlt[kestrel::kDefAltName.size()] != '\0') {
    out.defAltFt = kestrel::readNumber(defAlt + kestrel::kDefAltName.size());
  }
  return out;
}

void warnHoverText(const PanelConfig& config) {
  for (const PanelWindow& w : config.windows)
    for (const GaugePlacement& g : w.gauges)
      if (g.module == "kestrel" && g.gauge == "hover")
        for (const std::string& line : hoverTextWarnings(g.parameters))
          std::fprintf(stderr, "rig: warning: %s\n", line.c_str());
}

}  // namespace rig
