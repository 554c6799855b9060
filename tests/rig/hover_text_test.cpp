// The rig's reading of the hover unit's parameter text: what it warns of,
// and what the unit makes of it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rig/hover_text.h"

namespace {

// Runs parameter texts through the rig's two readers of them, with no panel or gauge loaded.
// hoverTextWarnings must return exactly the listed messages, and readHoverText the multipliers and
// default height that result. The two tables share some texts, so they must agree: KprUp=1.2 is
// warned of as set to 0 and also read as 0.
struct Case {
  const char* text;
  std::vector<std::string> warnings;
};

// A name with no blank after it reads as 0, while a number cut short keeps its beginning, so 1,2
// reads as 1. A comment mark or a tab ends a number without a warning, and the bounds 10 and 999
// are themselves accepted.
TEST(HoverText, WarnsOfWhatTheUnitPassesOverOrReadsAsZero) {
  const Case cases[] = {
      {"", {}},
      {"KprUp 1.2 TvTurn 0.5 defAlt 150", {}},
      {"KprUp=1.2",
       {"the unit reads a name followed by a blank and a number; KprUp is set to 0 here, which leaves the Up axis "
        "without control"}},
      {"TvForward 0", {"TvForward reads as 0, which takes the rate term off the Forward axis"}},
      {"kprup 1.2", {"kprup is not read: the unit's name is KprUp, and letter case counts"}},
      {"Gain 2", {"Gain is no name the unit knows (KprTurn, TvTurn, TnTurn, KprRight, ... TnUp, defAlt): it is "
                  "passed over"}},
      {"KprUp 1e5 // KprTurn 2",
       {"KprTurn stands after a comment mark (/, # or '): the unit does not read it and keeps the base gain"}},
      {"KprUp 1 KprUp 2", {"KprUp stands more than once: the unit reads the first only"}},
      {"defAlt=150",
       {"the unit reads a name followed by a blank and a number; defAlt is read as 0 here: ON/OFF sets a hover "
        "height of 10 ft, the lowest it holds"}},
      // Numbers the unit cuts short, or reads out of its range.
      {"KprUp 1,2", {"KprUp 1,2 reads as 1: the unit's number ends at ','"}},
      {"TvTurn 1.2.3 TnTurn 2", {"TvTurn 1.2.3 reads as 1.2: the unit's number ends at '.'"}},
      {"KprUp 1.5e", {"KprUp 1.5e reads as 1.5: the unit's number ends at 'e'"}},
      {"KprUp 1.2// tuned", {}},
      {"KprUp 1.2\tTvUp 2", {}},
      {"KprRight 1e400", {"KprRight 1e400 is past the largest number the unit holds: it reads as infinity"}},
      {"KprRight -1e400", {"KprRight -1e400 is past the largest number the unit holds: it reads as minus infinity"}},
      {"TvRight 1e-400",
       {"TvRight 1e-400 is below the smallest number the unit holds: it reads as 0, which takes the rate term off "
        "the Right axis"}},
      {"defAlt 2000",
       {"defAlt 2000 is outside 10 to 999 ft: ON/OFF sets a hover height of 999 ft, the highest the unit holds"}},
      {"defAlt 5", {"defAlt 5 is outside 10 to 999 ft: ON/OFF sets a hover height of 10 ft, the lowest the unit holds"}},
      {"defAlt 10 KprUp 2", {}},
      {"defAlt 999", {}},
      {"defAlt 150,5", {"defAlt 150,5 reads as 150: the unit's number ends at ','"}},
  };
  // Whole lists are compared, so an extra warning, a changed order or a reworded message fails
  // too.
  for (const Case& c : cases) EXPECT_EQ(rig::hoverTextWarnings(c.text), c.warnings) << '"' << c.text << '"';
}

// Multipliers in kestrel::kGainNames' order: KprTurn 0, ..., KprUp 9.
TEST(HoverText, ReadsTheMultipliersAndDefAltAsTheUnitDoes) {
  struct Reading {
    const char* text;
    std::vector<std::pair<std::size_t, double>> set;  // every other multiplier 1
    // Empty means that the text sets no height, which differs from a height read as 0: defAlt=150
    // gives 0, but a bare defAlt at the end gives nothing.
    std::optional<double> defAlt;
  };
  const Reading cases[] = {
      {"", {}, std::nullopt},
      {"KprUp 1.2 TvTurn 0.5 defAlt 150", {{9, 1.2}, {1, 0.5}}, 150},
      {"KprUp=1.2", {{9, 0}}, std::nullopt},
      {"KprUp 1e5 // KprTurn 2", {{9, 1e5}}, std::nullopt},  // KprTurn behind the comment keeps its base
      {"KprUp 1 KprUp 2", {}, std::nullopt},                 // the first only
      {"# defAlt 120", {}, 120},                             // no comment hides defAlt
      {"defAlt=150", {}, 0},
      {"KprUp 2 defAlt", {{9, 2}}, std::nullopt},            // defAlt at the end: the unit's own height
  };
  for (const Reading& c : cases) {
    const rig::HoverTextReading r = rig::readHoverText(c.text);
    std::array<double, 12> want;
    // Cases list only what differs from 1. KprUp 1 KprUp 2 therefore lists nothing: the first
    // entry leaves index 9 at 1, and taking the second would make it 2.
    want.fill(1.0);
    for (const auto& [i, v] : c.set) want[i] = v;
    // All twelve entries are compared exactly, so a number stored under the wrong name fails as
    // well.
    EXPECT_EQ(r.multipliers, want) << '"' << c.text << '"';
    EXPECT_EQ(r.defAltFt, c.defAlt) << '"' << c.text << '"';
  }
}

}  // namespace
