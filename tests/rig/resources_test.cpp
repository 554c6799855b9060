// Resource lookup: language choice, the .res records a module carries, and
// the bitmaps reaching the screen in the chosen language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "rig/resources.h"
#include "support.h"

using namespace rigtest;

TEST(Resources, LanguageChoiceFallsBackAsTheLookupDoes) {
  using L = std::vector<std::uint16_t>;
  struct Case { L available; std::uint16_t preference; int chosen; } cases[] = {
      {{1033, 1049}, 1049, 1049},
      {{1033, 1049}, 1033, 1033},
      {{1033, 1049, 2055}, 1031, 2055},  // German (Germany) wanted: German (Switzerland) there
      {{1033, 1049}, 1036, 1033},        // no French: English
      {{1049, 0}, 1036, 0},              // language neutral before English
      {{1049, 1031}, 1036, 1031},        // neither: the lowest id
      {{1033, 1049}, 0, 1033},
      {{1049}, 0, 1049},
      {{}, 1033, -1},
  };
  for (const auto& c : cases) {
    auto got = rig::chooseLanguage(c.available, c.preference);
    EXPECT_EQ(got ? *got : -1, c.chosen) << c.preference;
  }
}

namespace {
std::vector<std::uint8_t> record(std::uint16_t type, std::uint16_t id, std::uint16_t lang, std::vector<std::uint8_t> data) {
  std::vector<std::uint8_t> r(32, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&r[at], &v, 4); };
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&r[at], &v, 2); };
  put32(0, static_cast<std::uint32_t>(data.size()));
  put32(4, 32);
  put16(8, 0xFFFF);
  put16(10, type);
  put16(12, 0xFFFF);
  put16(14, id);
  put16(22, lang);
  r.insert(r.end(), data.begin(), data.end());
  while (r.size() % 4) r.push_back(0);
  return r;
}
}  // namespace

TEST(Resources, ResRecordsAreReadAndMalformedOnesRefused) {
  std::vector<std::uint8_t> file = record(0, 0, 0, {});  // the empty leading record
  for (auto part : {record(2, 7, 1033, {1, 2, 3}), record(2, 7, 1049, {4}), record(6, 1, 1033, {9, 9})})
    file.insert(file.end(), part.begin(), part.end());
  auto recs = rig::parseRes(file, "m.so");
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].type, 2);
  EXPECT_EQ(recs[0].id, 7);
  EXPECT_EQ(recs[0].language, 1033);
  EXPECT_EQ(recs[0].data.size(), 3u);
  EXPECT_EQ(recs[1].data[0], 4);
  auto table = rig::makeResTable(file, "m.so");
  EXPECT_EQ(table->languages(2, 7), (std::vector<std::uint16_t>{1033, 1049}));
  EXPECT_TRUE(table->data(2, 7, 1031).empty());

  auto cut = file;
  cut.resize(cut.size() - 6);
  EXPECT_NE(errorOf([&] { rig::parseRes(cut, "m.so"); }).find("m.so: resource data malformed at byte"), std::string::npos);
  auto badHeader = record(2, 7, 1033, {1});
  badHeader[4] = 8;  // header size below the fixed fields
  EXPECT_NE(errorOf([&] { rig::parseRes(badHeader, "m.so"); }).find("header size 8"), std::string::npos);
}

TEST(Resources, BitmapsAreLoadedFromTheModuleInTheChosenLanguage) {
  // Bitmap 2 exists in 1033 (red), 1049 (green) and 2055 (blue); bitmap 60
  // only in 1049 (teal). A language none of them is in (French) is warned
  // of; German finds Swiss German, its own primary language.
  struct Case { int preference; Rgba patch; bool warned; } cases[] = {
      {0, {200, 0, 0, 255}, false},
      {1049, {0, 200, 0, 255}, false},
      {1031, {0, 0, 200, 255}, false},
      {1036, {200, 0, 0, 255}, true}};
  for (auto c : cases) {
    rig::PanelOptions o;
    o.languagePreference = c.preference;
    rig::Panel panel(single("language"), o);
    const bool warned = std::any_of(panel.warnings().begin(), panel.warnings().end(), [](const std::string& w) {
      return w.find("no module of this panel has bitmaps in it") != std::string::npos;
    });
    EXPECT_EQ(warned, c.warned) << c.preference;
    panel.frame();
    rig::Image img = panel.renderGauge(0);
    EXPECT_EQ(pixel(img, 1, 1), c.patch) << c.preference;
    EXPECT_EQ(pixel(img, 5, 1), (Rgba{0, 128, 128, 255})) << c.preference;
    EXPECT_EQ(pixel(img, 20, 20), (Rgba{128, 128, 128, 255}));
  }
}
