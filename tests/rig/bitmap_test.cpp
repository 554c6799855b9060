// The 8-bit palettised bitmap decoder.
#include <gtest/gtest.h>

#include <cstring>

#include "rig/bitmap.h"
#include "support.h"

using namespace rigtest;

namespace {

// A DIB as a bitmap resource holds it: header, palette, rows bottom up
// unless the height is negative.
struct Dib {
  std::int32_t width = 3, height = 2;
  std::uint16_t bits = 8;
  std::uint32_t compression = 0, colours = 2;
  std::vector<std::uint8_t> indices = std::vector<std::uint8_t>{0, 1, 1, 1, 0, 0};  // rows as stored
  // With the defaults this gives 56 bytes: 40 of header, 8 of palette and two rows of 4. The
  // header takes the fields unchecked while the palette keeps its two entries, so a test that
  // changes colours, bits or compression makes the header disagree with the data behind it.
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out(40, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&out[at], &v, 4); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&out[at], &v, 2); };
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(width));
    put32(8, static_cast<std::uint32_t>(height));
    put16(12, 1);
    put16(14, bits);
    put32(16, compression);
    put32(32, colours);
    for (std::uint8_t b : {0, 0, 0, 0, 0x30, 0x20, 0x10, 0}) out.push_back(b);  // black; RGB(0x10, 0x20, 0x30)
    // Rows as a well-formed bitmap of this width would store them.
    const std::size_t w = static_cast<std::size_t>(std::max(1, std::abs(width)));
    // Rows are padded to a multiple of 4 bytes: a width of 3 gives (3 + 3) & ~3 = 4. Because w is
    // at least 1, the loop below still advances when the width under test is 0.
    const std::size_t stride = (w + 3) & ~std::size_t{3};
    for (std::size_t i = 0; i < indices.size(); i += w) {
      for (std::size_t x = 0; x < stride; ++x) out.push_back(x < w && i + x < indices.size() ? indices[i + x] : 0);
    }
    return out;
  }
};

}  // namespace

TEST(Bitmap, DecodesRowsBottomUpOrTopDownThroughThePalette) {
  Dib d;
  rig::Bitmap up = rig::decodeDib(d.bytes(), "up");
  EXPECT_EQ(up.width, 3);
  EXPECT_EQ(up.height, 2);
  // Stored rows: {0,1,1} first (the bottom row), then {1,0,0}.
  EXPECT_EQ(up.at(0, 0), 0x102030u);
  EXPECT_EQ(up.at(1, 0), 0u);
  EXPECT_EQ(up.at(0, 1), 0u);
  EXPECT_EQ(up.at(2, 1), 0x102030u);
  // The same stored bytes now read top down, so {0, 1, 1} becomes row 0 and {1, 0, 0} row 1.
  d.height = -2;
  rig::Bitmap down = rig::decodeDib(d.bytes(), "down");
  EXPECT_EQ(down.at(0, 0), 0u);
  EXPECT_EQ(down.at(0, 1), 0x102030u);
}

TEST(Bitmap, MalformedBitmapIsRefusedWithItsReason) {
  // change spoils the Dib before its bytes are built, cut then takes bytes off the end, and reason
  // need only occur somewhere in the message.
  struct Case { const char* name; void (*change)(Dib&); std::size_t cut; const char* reason; };
  Case cases[] = {
      {"24 bits", [](Dib& d) { d.bits = 24; }, 0, "bitmap has 24 bits per pixel, not 8"},
      {"run-length", [](Dib& d) { d.compression = 1; }, 0, "bitmap compression 1 is not supported"},
      {"no width", [](Dib& d) { d.width = 0; }, 0, "bitmap size 0 x 2 is out of range"},
      {"huge", [](Dib& d) { d.height = -(1 << 20); }, 0, "is out of range"},
      {"palette", [](Dib& d) { d.colours = 300; }, 0, "palette of 300 colours (at most 256)"},
      {"index", [](Dib& d) { d.indices[4] = 7; }, 0, "uses colour 7 of a 2-colour palette"},
      {"short rows", [](Dib&) {}, 3, "bitmap rows need 8 bytes, only 5 present"},
      {"short palette", [](Dib&) {}, 10, "palette runs past the end"},
      {"no header", [](Dib&) {}, 30, "too short for its header"},
  };
  for (const Case& c : cases) {
    Dib dib;
    c.change(dib);
    auto bytes = dib.bytes();
    // Of the 56 bytes, a cut of 3 leaves 5 of the 8 row bytes, a cut of 10 leaves 6 of the 8
    // palette bytes, and a cut of 30 leaves 26, less than the 40-byte header.
    bytes.resize(bytes.size() - std::min(c.cut, bytes.size()));
    std::string e = errorOf([&] { rig::decodeDib(bytes, "m.so: bitmap 5"); });
    // rfind with position 0 can match only at the start, so the caller's label must lead the
    // message.
    EXPECT_EQ(e.rfind("m.so: bitmap 5: ", 0), 0u) << c.name << ": " << e;
    EXPECT_NE(e.find(c.reason), std::string::npos) << c.name << ": " << e;
  }
}
