// File names in scenario lines: what scenarioWord writes, parseScenario reads
// back as the same name, whatever it holds.
#include <gtest/gtest.h>

#include <string>

#include "rig/panel.h"
#include "rig/scenario.h"

namespace hardening {
namespace {

TEST(ScenarioNames, WrittenNamesReadBackTheSame) {
  const char* names[] = {"p.cfg",      "a b/p.cfg",   "c#d/p.cfg", "e'f/p.cfg",  "g\"h/p.cfg", "\"\"",
                         "i//j/p.cfg", " k /p.cfg",   "l\tm.cfg",  "n\\o.cfg",   "#",          "//",
                         "\"p q\"",    "r\"\"s.cfg"};
  for (const char* name : names) {
    const std::string word = rig::scenarioWord(name);
    const rig::Scenario sc =
        rig::parseScenario("panel " + word + "  # a comment\nat 1 snapshot " + word + "\n", "s.scn", "base");
    EXPECT_EQ(sc.panel, std::filesystem::path("base") / name) << word;
    ASSERT_EQ(sc.actions.size(), 1u);
    EXPECT_EQ(sc.actions[0].file, name) << word;
  }
  // A plain name is written as it is: recordings of plain folders stay as they were.
  EXPECT_EQ(rig::scenarioWord("/tmp/x/p.cfg"), "/tmp/x/p.cfg");
}

TEST(ScenarioNames, WhatNoLineCanHold) {
  EXPECT_THROW(rig::scenarioWord("a\nb.cfg"), rig::Error);
  EXPECT_THROW(rig::scenarioWord("a\rb.cfg"), rig::Error);
  try {
    rig::parseScenario("panel p.cfg\nat 1 snapshot \"a b.png\n", "s.scn", "base");
    ADD_FAILURE() << "an open quote was taken";
  } catch (const rig::Error& e) {
    EXPECT_STREQ(e.what(), "s.scn:2: a double quote is not closed (a quote within quotes is written twice: \"\")");
  }
}

}  // namespace
}  // namespace hardening
