// The gauge's parameter text as the unit reads it.
#pragma once

#include <iterator>
#include <string_view>

namespace kestrel {

// The gains' names, in the order they are read; each is the base gain times
// the number after its name (no name: 1).
inline constexpr std::string_view kGainNames[] = {
    "KprTurn", "TvTurn", "TnTurn", "KprRight", "TvRight", "TnRight",
    "KprForward", "TvForward", "TnForward", "KprUp", "TvUp", "TnUp",
};
// The hover height the ON/OFF click sets, read unlike the gains: a comment
// mark ahead of it does not hide it.
inline constexpr std::string_view kDefAltName = "defAlt";

// Position of `name` (none: -1, hidden behind a comment character: -1), and
// the decimal number that begins at `text` (0 if none).
long findParameter(const char* text, const char* name);
double readNumber(const char* text);

// What readNumber makes of `text`, told in full for the rig's warnings: the
// characters the number took from `text`, blanks and sign included (0: no
// number, read as 0), and whether it lay out of range (read as infinity or 0).
struct NumberReading {
  double value;
  long length;
  bool outOfRange;
};
NumberReading readNumberFully(const char* text);

}  // namespace kestrel
