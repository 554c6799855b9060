/*
 * Works out what the hover unit will make of its parameter text, using kestrel's parameter
 * functions to find names and read numbers. hoverTextWarnings checks each gain name, then defAlt,
 * then scans the remaining words, and returns its findings as sentences; warnHoverText puts a
 * place before each and prints it on stderr. readHoverText makes the same lookups but returns the
 * values and no warnings, so a change in how a name is found in one has to be made in the other
 * too.
 */
#include "rig/hover_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "kestrel/parameters.h"
#include "rig/warning.h"

namespace rig {
namespace {

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 becomes where
// char is signed.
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
  // Sign and point are optional, but a digit has to come next: "-.5" counts as a number, "-" and
  // ".x" do not.
  if (*p == '+' || *p == '-') ++p;
  if (*p == '.') ++p;
  return *p >= '0' && *p <= '9';
}

// The hover heights the unit holds: outside them ON/OFF's defAlt is brought
// to the nearer end on the next frame.
constexpr double kLowestHoverFt = 10;
constexpr double kHighestHoverFt = 999;

// The number as written: the name and what follows it up to the next blank.
std::string numberOf(const std::string& name, const char* after, const kestrel::NumberReading& read) {
  const char* p = after;
  while (*p == ' ' || *p == '\t') ++p;
  // read.length counts from `after`, leading blanks included, so `end` starts where the unit
  // stopped and runs on to the next blank: in "KprTurn 1,2" the reading stops at the comma, yet
  // the whole "KprTurn 1,2" is quoted.
  const char* end = after + read.length;
  while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end)) == 0) ++end;
  return name + " " + std::string(p, end);
}

// The number ends at a character that is neither a blank, a comment mark
// nor the text's end ("1,2", "1.2.3"): what was meant is likely more.
bool cutShort(const char* after, const kestrel::NumberReading& read) {
  const char next = after[read.length];
  return next != '\0' && std::isspace(static_cast<unsigned char>(next)) == 0 && std::strchr("/#'", next) == nullptr;
}

std::string cutShortWarning(const std::string& name, const char* after, const kestrel::NumberReading& read) {
  const char* p = after;
  while (*p == ' ' || *p == '\t') ++p;
  return numberOf(name, after, read) + " reads as " + std::string(p, after + read.length) +
         ": the unit's number ends at '" + std::string(1, after[read.length]) + "'";
}

// A clause to end a warning with. At 0 a Tv costs its axis the rate term alone, a Kpr or Tn the
// whole axis: TnUp gives "which leaves the Up axis without control".
std::string zeroEffect(std::string_view gain) {
  const std::string axis(axisOf(gain));
  if (gain.starts_with("Tv")) return "which takes the rate term off the " + axis + " axis";
  return "which leaves the " + axis + " axis without control";
}

}  // namespace

std::vector<std::string> hoverTextWarnings(std::string_view view) {
  std::vector<std::string> out;
  // A copy, because strstr and the kestrel calls take a C string and a string_view need not end in
  // a NUL.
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
    // strstr finds the name anywhere, findParameter only where the unit would read it, so a name
    // found by the first alone is commented out.
    if (at < 0) {
      out.push_back(name + " stands after a comment mark (/, # or '): the unit does not read it and keeps the base gain");
      continue;
    }
    const char* after = c + at + name.size();
    const kestrel::NumberReading read = kestrel::readNumberFully(after);
    // The order of these cases counts: a missing number and a number too small to hold both come
    // out as 0, so each is told apart before the plain zero test.
    if (!numberFollows(after))
      out.push_back("the unit reads a name followed by a blank and a number; " + name + " is set to 0 here, " +
                    zeroEffect(g));
    else if (read.outOfRange)
      out.push_back(numberOf(name, after, read) + (read.value == 0 ? " is below the smallest number the unit holds: it reads as 0, "
                                                          : " is past the largest number the unit holds: it reads as ") +
                    (read.value == 0 ? zeroEffect(g) : std::string(read.value < 0 ? "minus infinity" : "infinity")));
    else if (read.value == 0)
      out.push_back(name + " reads as 0, " + zeroEffect(g));
    // Apart from the chain above, since both can hold: "KprTurn 0,5" is reported as reading 0 and
    // also as ending at the comma.
    if (numberFollows(after) && cutShort(after, read))
      out.push_back(cutShortWarning(name, after, read));
    if (std::strstr(after, name.c_str()) != nullptr)
      out.push_back(name + " stands more than once: the unit reads the first only");
  }

  // Searched with strstr over the whole text, so unlike a gain, a defAlt behind a comment mark
  // still counts; readHoverText does the same.
  const char* defAlt = std::strstr(c, std::string(kestrel::kDefAltName).c_str());
  if (defAlt != nullptr) {
    const std::string name(kestrel::kDefAltName);
    const char* after = defAlt + kestrel::kDefAltName.size();
    const kestrel::NumberReading read = kestrel::readNumberFully(after);
    // A defAlt that ends the text draws no warning here: readHoverText then leaves the height
    // unset, which stands for the unit's own. With anything after it, a missing number means 0 and
    // so 10 ft.
    if (*after != '\0' && !numberFollows(after))
      out.push_back("the unit reads a name followed by a blank and a number; defAlt is read as 0 here: ON/OFF sets "
                    "a hover height of 10 ft, the lowest it holds");
    else if (*after != '\0' && !(read.value >= kLowestHoverFt && read.value <= kHighestHoverFt))
      out.push_back(numberOf(name, after, read) + " is outside 10 to 999 ft: ON/OFF sets a hover height of " +
                    (read.value < kLowestHoverFt ? "10 ft, the lowest" : "999 ft, the highest") + " the unit holds");
    if (*after != '\0' && numberFollows(after) && cutShort(after, read))
      out.push_back(cutShortWarning(name, after, read));
  }

  // The words the unit does not know. Past a comment mark the text is a
  // comment; a word's letters inside a number (1e5) are no word.
  std::size_t end = text.find_first_of("/#'");
  if (end == std::string::npos) end = text.size();
  for (std::size_t i = 0; i < end;) {
    // A word starts at a letter that does not continue a name or a number: the e of "1e5" follows
    // a digit and that of "1.e5" a point, so neither starts one.
    const bool starts = std::isalpha(static_cast<unsigned char>(text[i])) != 0 &&
                        (i == 0 || (!nameChar(text[i - 1]) && text[i - 1] != '.'));
    if (!starts) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < end && nameChar(text[j])) ++j;
    const std::string_view word(text.data() + i, j - i);
    // Moved on before the `continue` below, or a known word would be scanned forever.
    i = j;
    if (known(word)) continue;
    std::string_view meant;
    if (sameLetters(word, kestrel::kDefAltName)) meant = kestrel::kDefAltName;
    // Exact names have already left the loop, so a match here differs in letter case alone:
    // "kprturn" is answered with KprTurn.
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

// Values come back as read, with no warning and no clamping: "KprTurn 2 defAlt 5" gives 2 for
// KprTurn, 1 for the other gains and a height of 5, though ON/OFF would bring that up to 10.
HoverTextReading readHoverText(std::string_view view) {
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

// Only gauges whose module and name match exactly are looked at. When --params gave the text, the
// gauge's line in the panel file would mislead, so the option is named as the place.
void warnHoverText(const PanelConfig& config, std::string_view panelFile, bool fromParams) {
  for (const PanelWindow& w : config.windows)
    for (const GaugePlacement& g : w.gauges)
      if (g.module == "kestrel" && g.gauge == "hover")
        for (const std::string& line : hoverTextWarnings(g.parameters)) {
          const std::string place = fromParams ? std::string("--params") : std::string(panelFile) + ":" + std::to_string(g.line);
          std::fprintf(stderr, "%s\n", warningLine(place, line).c_str());
        }
}

}  // namespace rig
