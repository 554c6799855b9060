// The parameter texts the note recommends, read from the note itself: each
// gauge line is one the simulator reads, its text one the unit reads without
// a word of warning, and the rate damper's and the bare airframe's texts
// still hold as the note's table says on a few of its held-out flights.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rig/hover_text.h"
#include "rig/search/envelope.h"

namespace {

using namespace rig;
using namespace rig::fly;


TEST(RecommendedTexts, TheNotesLinesReadWholeAndClean) {
  // The parser keeps the last of two gauge00 lines; each is read on its own.
  std::ifstream in(INSTALL_NOTE);
  std::string line;
  int found = 0;
  while (std::getline(in, line)) {
    if (line.rfind("gauge00=kestrel!hover,", 0) != 0) continue;
    ++found;
    const PanelConfig c = parsePanelConfig("[Window00]\nsize_mm=400,300\n" + line + "\n", "INSTALL.txt");
    ASSERT_EQ(c.windows.size(), 1u);
    ASSERT_EQ(c.windows[0].gauges.size(), 1u);
    const std::string& text = c.windows[0].gauges[0].parameters;
    EXPECT_TRUE(hoverTextWarnings(text).empty()) << text;
    const HoverTextReading r = readHoverText(text);
    for (double m : r.multipliers) EXPECT_TRUE(std::isfinite(m) && m > 0) << text;
    EXPECT_FALSE(r.defAltFt) << text;
  }
  EXPECT_EQ(found, 2) << "the note gives the rate damper's and the bare airframe's lines";
}

struct Held {
  const char* what;
  bool sas;
  Condition condition;
};

TEST(RecommendedTexts, HoldAsTheNotesTableSays) {
  std::vector<std::string> texts;
  {
    std::ifstream in(INSTALL_NOTE);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("gauge00=kestrel!hover,", 0) == 0)
        texts.push_back(parsePanelConfig("[Window00]\nsize_mm=400,300\n" + line + "\n", "INSTALL.txt")
                            .windows[0]
                            .gauges[0]
                            .parameters);
  }
  ASSERT_EQ(texts.size(), 2u);
  // Held-out seeds of the note's table, where every direction is desired.
  const Held cases[] = {{"rate damper, calm", true, {0, 0, 1001}},     {"rate damper, 10 kt ahead", true, {10, 0, 1003}},
                        {"rate damper, 10 kt right", true, {10, 90, 1005}}, {"rate damper, 10 kt behind", true, {10, 180, 1007}},
                        {"bare airframe, calm", false, {0, 0, 1001}}};
  for (const Held& h : cases) {
    HoverTest base = defaultHoverTest();
    base.loop.sas = h.sas;
    base.parameters = texts[h.sas ? 0 : 1];
    const FlightRecord r = flyCondition(base, h.condition);
    EXPECT_EQ(r.figures.overall, Rating::desired) << h.what;
  }
}

}  // namespace
