// The committed bitmaps: that the generator still writes them byte for byte,
// and that they carry the geometry the gauges' elements rely on.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "canvas.h"
#include "image.h"

namespace fs = std::filesystem;

namespace {

// Channels are ints so that they stream as numbers, where an 8-bit type would print as characters.
// Equality is exact on all three channels, with no tolerance.
struct Rgb {
  int r, g, b;
  friend bool operator==(Rgb, Rgb) = default;
};
// GoogleTest finds this by argument lookup and uses it to print both colours when a comparison
// fails.
std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

// The one colour that stands for transparency. Bmp::clear compares against it, so artwork that is
// meant to be black has to use kOpaqueBlack, one step away in each channel.
constexpr Rgb kKey{0, 0, 0};
constexpr Rgb kOpaqueBlack{1, 1, 1};
constexpr Rgb kScreen{5, 71, 70};
constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kTrendGreen{0, 192, 0};
constexpr Rgb kBright{64, 255, 64};

// A file that cannot be opened gives an empty vector, not an error. parseBmp then fails it on the
// 54-byte size check.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads an 8-bit palettised bottom-up BMP, failing the test on anything else.
struct Bmp {
  int width = 0, height = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> rows;  // bottom-up, padded
  // Bytes from one row to the next, the width rounded up to a multiple of 4.
  int stride = 0;

  // Takes y from the top, while the rows are stored from the bottom: in a picture 2 high, y 0
  // reads stored row 1. The vector lookups throw when they run out of range, but x is not checked
  // against the width, so a caller must keep it inside or it reads padding or the next stored row.
  Rgb at(int x, int y) const { return palette.at(rows.at(static_cast<std::size_t>(height - 1 - y) * stride + x)); }
  // Judged by the palette colour and not by the index, so any entry holding pure black counts as
  // transparent.
  bool clear(int x, int y) const { return at(x, y) == kKey; }
};

// Uses EXPECT throughout because ASSERT needs a function returning void. A bad header is recorded
// as a failure and reading goes on with what is there; below 54 bytes the header cannot be read at
// all, so an empty Bmp comes back.
Bmp parseBmp(const std::vector<std::uint8_t>& b, const std::string& path) {
  // Little-endian, and the shift binds tighter than the or: bytes 0x2C 0x01 give 0x012C, which is
  // 300.
  auto u16 = [&](std::size_t at) { return b.at(at) | b.at(at + 1) << 8; };
  // Both halves are made unsigned before the shift, so a high half of 0x8000 or more does not
  // shift into a sign bit.
  auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
  Bmp bmp;
  EXPECT_GE(b.size(), 54u) << path;
  if (b.size() < 54) return bmp;
  EXPECT_EQ(b[0], 'B') << path;
  EXPECT_EQ(b[1], 'M') << path;
  EXPECT_EQ(u32(2), b.size()) << path << ": bfSize";
  EXPECT_EQ(u32(14), 40u) << path << ": BITMAPINFOHEADER";
  EXPECT_EQ(u16(26), 1) << path << ": planes";
  EXPECT_EQ(u16(28), 8) << path << ": bits per pixel";
  EXPECT_EQ(u32(30), 0u) << path << ": compression";
  bmp.width = static_cast<int>(u32(18));
  bmp.height = static_cast<int>(u32(22));
  EXPECT_GT(bmp.height, 0) << path << ": bottom-up";
  std::uint32_t colours = u32(46);
  EXPECT_GE(colours, 1u) << path << ": biClrUsed is set";
  EXPECT_LE(colours, 256u) << path;
  // The two headers take 14 + 40 = 54 bytes and each palette entry 4, so a full palette of 256
  // puts the pixels at 1078.
  EXPECT_EQ(u32(10), 54 + 4 * colours) << path << ": pixels follow the palette";
  // Rounds up to 4 bytes: width 5 gives 8, 183 gives 184, and 300 stays 300.
  bmp.stride = (bmp.width + 3) & ~3;
  // An exact match, so neither missing rows nor trailing bytes pass.
  EXPECT_EQ(b.size(), 54 + 4 * colours + std::size_t(bmp.stride) * bmp.height) << path;
  // The second condition stops at the end of a file shorter than its colour count claims. Entries
  // are stored blue, green, red and a spare byte, hence the reversed offsets.
  for (std::uint32_t i = 0; i < colours && 54 + 4 * i + 2 < b.size(); ++i)
    bmp.palette.push_back({b[54 + 4 * i + 2], b[54 + 4 * i + 1], b[54 + 4 * i]});
  // The offset is capped at the file's size, since an iterator past the end would be undefined; a
  // truncated file simply leaves no rows.
  bmp.rows.assign(b.begin() + std::min(b.size(), std::size_t(54 + 4 * colours)), b.end());
  // Covers the padding bytes as well as the pixels. An index outside the palette would make
  // Bmp::at throw later, far from the cause.
  for (std::uint8_t index : bmp.rows) EXPECT_LT(index, colours) << path;
  return bmp;
}

Bmp readBmp(const fs::path& path) { return parseBmp(readBytes(path), path.string()); }

const fs::path kResources = RESOURCES_DIR;

Bmp load(const std::string& file) { return readBmp(kResources / file); }

// Integer brightness from 0 to 255, as the weights add up to 1000. The fraction is dropped: kGreen
// gives 587 * 128 / 1000 = 75.
int luma(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }
// All three channels must pass, so the dim edge pixels of smoothed lettering do not count as
// white.
bool white(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// --- the generator ----------------------------------------------------------

int run(const std::string& command) {
  // The command goes through the shell, which is why callers put paths in single quotes and can
  // redirect stderr.
  int status = std::system(command.c_str());
  // A shell that did not exit normally gives -1, a value none of the tests expect, so it cannot
  // pass for a status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Owns a fresh folder for the length of a test and removes it with everything in it. It must not
// be copied, as each copy's destructor would delete the same folder.
struct TempDir {
  fs::path path;
  TempDir() {
    // Kept in a modifiable string because mkdtemp writes the chosen name over the six X characters
    // in place.
    std::string pattern = (fs::temp_directory_path() / "artwork-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The overload taking an error code reports a failed removal instead of throwing, and an
    // exception leaving a destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// File names only, in a set, so two folders compare equal whatever order the system lists them in.
// With generatedOnly, files other than .bmp and .rc are passed over, so the committed folders may
// hold other files too.
std::set<std::string> filesIn(const fs::path& dir, bool generatedOnly) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string ext = e.path().extension().string();
    if (!generatedOnly || ext == ".bmp" || ext == ".rc") out.insert(e.path().filename().string());
  }
  return out;
}

TEST(Artgen, WritesExactlyTheCommittedFiles) {
  TempDir out;
  ASSERT_FALSE(out.path.empty());
  ASSERT_EQ(run(std::string("'") + ARTGEN + "' '" + out.path.string() + "'"), 0);
  for (const char* module : {"kestrel", "plumbob", "quadrant", "tamber"}) {
    SCOPED_TRACE(module);
    // Taken without the filter, so a stray file of any type written by the generator shows up as a
    // difference.
    std::set<std::string> made = filesIn(out.path / module, false);
    // Every committed bitmap or script is one the generator writes, and back.
    EXPECT_EQ(made, filesIn(kResources / module, true));
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not the bytes of
    // both files.
    for (const std::string& file : made)
      EXPECT_TRUE(readBytes(out.path / module / file) == readBytes(kResources / module / file))
          << file << " differs from the committed one: run artgen into resources/ and look at the result";
  }
}

TEST(Artgen, RefusesBadUsageWithOneLine) {
  TempDir out;
  // A plain file where a folder would be needed, so nothing can be created below it whatever
  // rights the test runs with.
  fs::path file = out.path / "plain-file";
  std::ofstream(file) << "x";
  struct Case {
    std::string args;
    int status;
  };
  // Status 2 is for a wrong number of arguments, here none and two; status 1 is for a correct call
  // whose output cannot be written.
  const Case cases[] = {
      {"", 2},
      {"a b", 2},
      {"'" + (file / "below").string() + "'", 1},  // a folder under a plain file
  };
  for (const Case& c : cases) {
    fs::path err = out.path / "stderr";
    // The arguments are pasted in unquoted so that "a b" reaches the program as two; the path in
    // the last case brings its own quotes. The redirection empties the stderr file for each case,
    // so the count below sees one run only.
    EXPECT_EQ(run(std::string("'") + ARTGEN + "' " + c.args + " 2>'" + err.string() + "'"), c.status) << c.args;
    std::vector<std::uint8_t> text = readBytes(err);
    // Counts line ends, so a message without its final newline fails just as a two-line one does.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.args;
  }
}

// --- the quantiser and the writer ------------------------------------------------

void setPixel(const artgen::Canvas& c, int x, int y, double r, double g, double b, double a) {
  cairo_t* cr = c.cr();
  cairo_save(cr);
  // Without smoothing the rectangle fills exactly one pixel, and partial coverage comes from the
  // alpha argument alone.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // SOURCE replaces the pixel, alpha included. The default operator would blend with what is
  // already there instead of storing the given alpha.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, r, g, b, a);
  cairo_rectangle(cr, x, y, 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

TEST(Quantise, PureBlackOnlyWhereNothingWasDrawn) {
  artgen::Canvas c(5, 2);  // odd width: the writer pads each row to 4 bytes
  setPixel(c, 0, 0, 0, 0, 0, 1);     // opaque black
  setPixel(c, 1, 0, 1, 0, 0, 0.52);  // more than half covered: over the matte
  setPixel(c, 2, 0, 1, 0, 0, 0.48);  // less than half: transparent
  setPixel(c, 4, 1, 1, 1, 1, 1);
  // The first colour is the matte, blue here so that its share shows up in the edge pixel; the
  // empty list names no colours to be kept exact.
  Bmp bmp = parseBmp(artgen::encodeBmp(artgen::quantise(c, {{0, 0, 255}, {}})), "quantised");
  ASSERT_EQ(bmp.width, 5);
  ASSERT_EQ(bmp.height, 2);
  EXPECT_EQ(bmp.at(0, 0), kOpaqueBlack);
  Rgb edge = bmp.at(1, 0);
  // Red at 0.52 over blue gives about 0.52 * 255 = 133 red and 0.48 * 255 = 122 blue. The bounds
  // of 120 and 110 leave room for rounding.
  EXPECT_TRUE(edge.r > 120 && edge.g == 0 && edge.b > 110) << "red laid over the blue matte: " << edge;
  EXPECT_EQ(bmp.at(2, 0), kKey);
  EXPECT_EQ(bmp.at(3, 0), kKey) << "never drawn";
  EXPECT_EQ(bmp.at(4, 1), (Rgb{255, 255, 255})) << "bottom-up rows: the last row is read back last";
  EXPECT_EQ(bmp.at(0, 1), kKey);
  // One transparent entry and no more: unused palette entries must not be pure black either.
  EXPECT_EQ(std::count(bmp.palette.begin(), bmp.palette.end(), kKey), 1);
}

TEST(Quantise, BusyPictureKeepsNamedColoursExact) {
  constexpr int w = 300;
  artgen::Canvas c(w, 2);
  // Row 0 has 256 different colours, as x % 256 alone tells them apart, and row 1 adds two more.
  // That makes 258, more than a palette holds, so the quantiser is forced to merge some.
  for (int x = 0; x < w; ++x) {
    setPixel(c, x, 0, (x % 256) / 255.0, (x * 7 % 256) / 255.0, (x * 13 % 256) / 255.0, 1);
    // Two pixels in three carry the named colour and the third is one step of red away, a
    // neighbour that a merge could easily average with it.
    setPixel(c, x, 1, x % 3 ? 5 / 255.0 : 6 / 255.0, 71 / 255.0, 70 / 255.0, 1);
  }
  Bmp bmp = parseBmp(artgen::encodeBmp(artgen::quantise(c, {{0, 0, 0}, {{5, 71, 70}}})), "busy");
  ASSERT_EQ(bmp.width, w);
  EXPECT_LE(bmp.palette.size(), 256u);
  EXPECT_EQ(std::count(bmp.palette.begin(), bmp.palette.end(), kKey), 0) << "nothing is transparent";
  for (int x = 0; x < w; ++x) {
    // Only the pixels drawn in the named colour must be exact; every third one, the near
    // neighbour, may be merged.
    EXPECT_TRUE(x % 3 == 0 || bmp.at(x, 1) == kScreen) << x << ": " << bmp.at(x, 1);
    Rgb want{x % 256, x * 7 % 256, x * 13 % 256}, got = bmp.at(x, 0);
    // At x 0 and 256 all three channels come out 0. That black was drawn opaque, so it must be
    // stored as (1, 1, 1).
    if (want == kKey) want = kOpaqueBlack;
    // The worst single channel decides, so an error in one channel cannot be hidden by two good
    // ones.
    int error = std::max({std::abs(want.r - got.r), std::abs(want.g - got.g), std::abs(want.b - got.b)});
    EXPECT_LE(error, 8) << x << " wanted " << want << " got " << got;
  }
}

// --- every bitmap -------------------------------------------------------------

struct Sized {
  const char* file;
  int width, height;
  bool opaque;  // no transparent pixel anywhere
};
// The flag is one-sided: true forbids pure black anywhere, while false asks for nothing and does
// not require a transparent pixel.
const Sized kBitmaps[] = {
    {"kestrel/bmp10.bmp", 367, 265, true},         {"kestrel/bmp20.bmp", 7, 7, false},
    {"kestrel/bmp30.bmp", 7, 7, false},            {"kestrel/bmp35.bmp", 7, 7, false},
    {"kestrel/bmp50.bmp", 15, 27, true},           {"kestrel/bmp51.bmp", 15, 27, true},
    {"kestrel/bmp60.bmp", 200, 192, false},        {"kestrel/bmp70.bmp", 55, 112, true},
    {"kestrel/bmp71.bmp", 55, 112, true},          {"kestrel/bmp80.bmp", 55, 112, false},
    {"kestrel/bmp100.bmp", 8, 110, false},         {"kestrel/bmp101.bmp", 8, 55, true},
    {"plumbob/bmp4096.bmp", 183, 51, false},       {"plumbob/bmp4099.bmp", 30, 30, false},
    {"quadrant/bmp4096_1049.bmp", 128, 128, false}, {"quadrant/bmp4096_1033.bmp", 128, 128, false},
    {"quadrant/bmp8192_1049.bmp", 45, 9, false},   {"quadrant/bmp8192_1033.bmp", 45, 9, false},
    {"quadrant/bmp12288_1049.bmp", 45, 9, false},  {"quadrant/bmp12288_1033.bmp", 45, 9, false},
    {"tamber/bmp256.bmp", 300, 303, false},        {"tamber/bmp4352.bmp", 144, 56, false},
};

TEST(Bitmaps, SizesAndPureBlackOnlyForTransparency) {
  for (const Sized& s : kBitmaps) {
    SCOPED_TRACE(s.file);
    Bmp bmp = load(s.file);
    EXPECT_EQ(bmp.width, s.width);
    EXPECT_EQ(bmp.height, s.height);
    if (s.opaque) {
      for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) ASSERT_FALSE(bmp.clear(x, y)) << "pure black at " << x << "," << y;
    }
  }
}

// The slip indicator's and the Ng gauge's bitmaps carry full palettes, used
// or not.
TEST(Bitmaps, FullPalettes) {
  for (const char* file : {"plumbob/bmp4096.bmp", "plumbob/bmp4099.bmp", "tamber/bmp256.bmp", "tamber/bmp4352.bmp"})
    EXPECT_EQ(load(file).palette.size(), 256u) << file;
}

// Dark artwork must not turn into holes: inside each round or square face
// every pixel is opaque.
TEST(Bitmaps, NoTransparentHolesInDarkFaces) {
  // Centres are in pixel-edge coordinates, where pixel 29 has its centre at 29.5. The radii are
  // what the test checks, so anything at or beyond them may be clear.
  struct Disc {
    const char* file;
    double cx, cy, r;
  };
  const Disc discs[] = {
      {"plumbob/bmp4099.bmp", 15, 15, 13.5},          // ball, dark at the bottom
      {"quadrant/bmp4096_1049.bmp", 65.5, 71.5, 55},  // face and bezel
      {"quadrant/bmp4096_1033.bmp", 65.5, 71.5, 55},
      {"tamber/bmp256.bmp", 147.5, 151.5, 145},
      {"tamber/bmp4352.bmp", 29.5, 29.5, 24},         // hub
  };
  for (const Disc& d : discs) {
    Bmp bmp = load(d.file);
    // A pixel counts by the distance of its centre. On the hub of radius 24, pixel (29, 6) is 23
    // from the centre and must be opaque; (29, 5) is exactly 24 away and is left out.
    for (int y = 0; y < bmp.height; ++y)
      for (int x = 0; x < bmp.width; ++x)
        ASSERT_TRUE(std::hypot(x + 0.5 - d.cx, y + 0.5 - d.cy) >= d.r || !bmp.clear(x, y))
            << d.file << " " << x << "," << y;
  }
  Bmp screen = load("kestrel/bmp60.bmp");
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 200; ++x) {
      // Only the four 10 by 10 corner squares may hold transparent pixels, which leaves room for
      // the rounding.
      bool corner = (x < 10 || x >= 190) && (y < 10 || y >= 182);
      ASSERT_TRUE(corner || !screen.clear(x, y)) << "screen " << x << "," << y;
    }
}

// --- kestrel ------------------------------------------------------------------

struct Pixel {
  int x, y;
  Rgb colour;
  const char* what;
};

// EXPECT and not ASSERT, so one run lists every pixel that is off, each with its description.
void expectPixels(const Bmp& bmp, std::initializer_list<Pixel> pixels) {
  for (const Pixel& p : pixels) EXPECT_EQ(bmp.at(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
}

// Screen-bitmap pixels: the crosshair zero (95, 72) is gauge (150, 104); a
// marker value of 3 reaches 41 pixels on the crosshair and the side scale,
// 34 on the bottom scale.
TEST(KestrelScreen, ScalesMeetTheMarkerReach) {
  Bmp s = load("kestrel/bmp60.bmp");
  // Coordinates are the bitmap's own; the gauge shows it at (55, 32), so 95 + 55 = 150 and 72 + 32
  // = 104. Most marks are probed inside and just outside, which pins both place and thickness: the
  // right end mark covers x 135 to 137, so 137 is green and 134 is not.
  expectPixels(s, {
      {95, 72, kGreen, "crosshair zero"},
      {105, 72, kGreen, "dot +10 right"},
      {85, 72, kGreen, "dot -10 left"},
      {95, 42, kGreen, "dot 30 up"},
      {100, 72, kScreen, "gap between dots"},
      {95, 77, kScreen, "gap between dots"},
      // Each end mark is three pixels thick, centred 41 out: 95 + 41 = 136.
      {137, 72, kGreen, "right end mark"},
      {134, 72, kScreen, "before the right end mark"},
      {53, 72, kGreen, "left end mark"},
      {56, 72, kScreen, "before the left end mark"},
      {95, 30, kGreen, "top end mark"},
      {95, 33, kScreen, "below the top end mark"},
      {95, 114, kGreen, "bottom end mark"},
      {95, 111, kScreen, "above the bottom end mark"},
      {136, 68, kGreen, "right end mark is a bar across the line"},
      {139, 72, kScreen, "nothing past the right end"},
      {95, 116, kScreen, "nothing past the bottom end"},
      {141, 31, kGreen, "side scale top"},
      {141, 72, kGreen, "side scale middle"},
      {141, 30, kGreen, "side scale line starts at y 30"},
      {141, 113, kGreen, "side scale line ends at y 113"},
      {140, 113, kGreen, "side scale line is three pixels wide"},
      {142, 113, kGreen, "side scale line is three pixels wide"},
      {141, 29, kScreen, "nothing above the side scale line"},
      {140, 114, kScreen, "nothing below the side scale line"},
      {141, 114, kScreen, "nothing below the side scale line"},
      {142, 114, kScreen, "nothing below the side scale line"},
      {146, 72, kGreen, "side centre mark reaches right"},
      {146, 30, kGreen, "side top end mark is long"},
      {146, 33, kScreen, "side top end mark is three pixels thick"},
      {146, 114, kGreen, "side bottom end mark"},
      {146, 111, kScreen, "side bottom end mark is three pixels thick"},
      {146, 62, kScreen, "side short mark"},
      {144, 62, kGreen, "side short mark"},
      {138, 72, kScreen, "side marks only on the right"},
      {61, 135, kGreen, "bottom scale left end"},
      {129, 135, kGreen, "bottom scale right end"},
      {59, 135, kScreen, "bottom scale ends at its end mark"},
      {131, 135, kScreen, "bottom scale ends at its end mark"},
      {60, 130, kGreen, "bottom left end mark rises, centred 34 left"},
      {63, 130, kScreen, "right of the bottom left end mark"},
      {130, 130, kGreen, "bottom right end mark, centred 34 right"},
      {127, 130, kScreen, "left of the bottom right end mark"},
      {95, 130, kGreen, "bottom centre mark rises"},
      {112, 132, kGreen, "bottom halfway mark"},
      {112, 130, kScreen, "bottom halfway mark is short"},
      {95, 138, kScreen, "bottom marks only above"},
      {51, 150, kGreen, "height box left side"},
      {166, 150, kGreen, "height box right side"},
      {100, 167, kGreen, "height box bottom"},
      {100, 147, kScreen, "height box open at the top"},
      {0, 0, kKey, "rounded corner"},
      {199, 191, kKey, "rounded corner"},
      {100, 0, kScreen, "edge between the corners"},
  });
  // The marker at zero, 7 pixels with its top-left at zero - 3, covers only
  // the crosshair's own pixels and teal around the centre dot.
  for (int y = 69; y <= 75; ++y)
    for (int x = 92; x <= 98; ++x) {
      // The centre dot is 3 by 3, x 94 to 96 and y 71 to 73, inside the 7 by 7 area the marker
      // hides.
      bool dot = std::abs(x - 95) <= 1 && std::abs(y - 72) <= 1;
      EXPECT_EQ(s.at(x, y), dot ? kGreen : kScreen) << x << "," << y;
    }
}

std::vector<std::string> mask(const Bmp& bmp, Rgb colour) {
  std::vector<std::string> rows;
  for (int y = 0; y < bmp.height; ++y) {
    std::string row;
    // Three outcomes: the wanted colour, transparent, or a question mark for anything else. A
    // stray shade therefore breaks the match instead of passing as one of the other two.
    for (int x = 0; x < bmp.width; ++x) row += bmp.at(x, y) == colour ? '#' : bmp.clear(x, y) ? '.' : '?';
    rows.push_back(row);
  }
  return rows;
}

TEST(KestrelMarkers, Shapes) {
  struct Case {
    const char* file;
    Rgb colour;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"kestrel/bmp20.bmp", kBright, {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."}},
      {"kestrel/bmp30.bmp", kTrendGreen, {"..###..", "..###..", "#######", "#######", "#######", "..###..", "..###.."}},
      {"kestrel/bmp35.bmp", kBright, {"###.###", "#.....#", "#.....#", ".......", "#.....#", "#.....#", "###.###"}},
  };
  for (const Case& c : cases) EXPECT_EQ(mask(load(c.file), c.colour), c.rows) << c.file;
}

TEST(KestrelBars, PictureAndWindow) {
  // Each half is 55 rows, the height of the window bitmap checked next. A 55-row cut from this
  // picture can therefore show anything from an empty bar to a full one.
  Bmp picture = load("kestrel/bmp100.bmp");
  for (int y = 0; y < 110; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(picture.at(x, y), y < 55 ? kKey : kBright) << x << "," << y;
  Bmp window = load("kestrel/bmp101.bmp");
  for (int y = 0; y < 55; ++y)
    for (int x = 0; x < 8; ++x) {
      // The inside has to be the opaque near-black; the key colour there would make the window
      // see-through.
      bool frame = x == 0 || x == 7 || y == 0 || y == 54;
      ASSERT_EQ(window.at(x, y), frame ? kGreen : kOpaqueBlack) << x << "," << y;
    }
}

TEST(KestrelPanel, BackgroundUnderTheElementsAndMouseBoxes) {
  Bmp bg = load("kestrel/bmp10.bmp");
  // The screen opening, covered by the screen bitmap at (55, 32), is opaque
  // near-black so the screen's rounded corners show dark, not the panel.
  for (auto [x, y] : {std::pair{55, 32}, {254, 32}, {55, 223}, {254, 223}, {150, 104}})
    EXPECT_EQ(bg.at(x, y), kOpaqueBlack) << x << "," << y;
  // The opening runs from x 55 to 254, 200 pixels wide like the screen bitmap, so the pixels on
  // either side of it must differ.
  EXPECT_NE(bg.at(54, 104), kOpaqueBlack) << "opening is exactly the screen's size";
  EXPECT_NE(bg.at(255, 104), kOpaqueBlack);
  // The guard covers plain plate.
  const Rgb plate = bg.at(308, 64);
  // The guard bitmaps are 55 by 112, so from (308, 64) they reach x 362 and y 175. The plate must
  // be one flat colour over that whole area.
  for (int y = 64; y <= 175; ++y)
    for (int x = 308; x <= 362; ++x) ASSERT_EQ(bg.at(x, y), plate) << x << "," << y;
  // White lettering only in its bands: ON, OFF above and below the switch.
  auto whiteRows = [&](int x0, int x1, int y0, int y1) {
    // Collects the rows holding at least one white pixel. The set is sorted, so its first and last
    // elements are the top and bottom of the lettering.
    std::set<int> rows;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (white(bg.at(x, y))) rows.insert(y);
    return rows;
  };
  // The search band is wider than the rows allowed below, 15 to 47 against 28 to 37, so lettering
  // that has moved is still found and its rows reported.
  std::set<int> on = whiteRows(270, 300, 15, 47);
  // Has to stop the test: the checks below dereference the set's ends, which is undefined for an
  // empty set.
  ASSERT_FALSE(on.empty());
  EXPECT_GE(*on.begin(), 28);
  EXPECT_LE(*on.rbegin(), 37);
  std::set<int> off = whiteRows(270, 300, 76, 110);
  ASSERT_FALSE(off.empty());
  EXPECT_GE(*off.begin(), 84);
  EXPECT_LE(*off.rbegin(), 93);
  // The switch's own box shows plate only: the switch bitmap covers it.
  for (int y = 48; y < 75; ++y)
    for (int x = 278; x < 293; ++x) ASSERT_EQ(bg.at(x, y), plate) << x << "," << y;
  // Push-buttons under their mouse boxes: dark frame edges, the up arrow's
  // head above centre on the + button, the down arrow's below on the -.
  struct Button {
    // Rows on the gauge bitmap: head lies in the wide part of the arrow, tail in the part where
    // only the stem is left.
    int x, y, head, tail;
  };
  for (Button b : {Button{265, 118, 127, 139}, Button{265, 150, 170, 158}}) {
    // Samples the middle row of the left and then the right edge, 26 apart. The plate colour found
    // above is the yardstick, so the frame need only be darker than it.
    EXPECT_LT(luma(bg.at(b.x, b.y + 14)), luma(plate)) << "button frame at " << b.x;
    EXPECT_LT(luma(bg.at(b.x + 26, b.y + 14)), luma(plate));
    EXPECT_NE(bg.at(b.x - 1, b.y + 14), bg.at(b.x, b.y + 14));
    EXPECT_TRUE(white(bg.at(b.x + 13, b.head))) << "arrow head of the button at " << b.y;
    // Five pixels left of the arrow's centre column, where the stem must no longer reach.
    EXPECT_FALSE(white(bg.at(b.x + 8, b.tail))) << "arrow narrows to its stem at " << b.y;
  }
  // + and - right of the buttons, on their centre rows.
  EXPECT_TRUE(white(bg.at(300, 129)));
  // Row 132 is the first button's centre row, 118 + 14, and 164 the second's, 150 + 14. Three rows
  // above the centre the plus has its upright and the minus has nothing, which tells the two signs
  // apart.
  EXPECT_TRUE(white(bg.at(300, 132)));
  EXPECT_TRUE(white(bg.at(300, 164)));
  EXPECT_FALSE(white(bg.at(300, 161)));
}

TEST(KestrelGuard, LegendLiesOnTheOpenGuardsButton) {
  Bmp legend = load("kestrel/bmp80.bmp");
  Bmp open = load("kestrel/bmp71.bmp");
  // Counts the pixels in the lit colour, because a fully transparent legend would pass the box
  // check on its own.
  int lit = 0;
  for (int y = 0; y < 112; ++y)
    for (int x = 0; x < 55; ++x) {
      bool inBox = x >= 13 && x <= 43 && y >= 80 && y <= 91;
      ASSERT_TRUE(inBox || legend.clear(x, y)) << "legend outside its box at " << x << "," << y;
      lit += legend.at(x, y) == kTrendGreen;
    }
  EXPECT_GT(lit, 60) << "the letters HVR in (0,192,0)";
  // Under the box the open guard shows its button face (x 10..44, y 67..101),
  // plain inside its edges: no letters that could read as a lit legend.
  const Rgb face = open.at(27, 70);
  // Runs one pixel inside the face's edges, x 11 to 43 and y 68 to 100, so the border itself may
  // be shaded.
  for (int y = 68; y <= 100; ++y)
    for (int x = 11; x <= 43; ++x) ASSERT_EQ(open.at(x, y), face) << x << "," << y;
  EXPECT_NE(open.at(7, 85), face) << "the face ends at x 10";
  EXPECT_NE(open.at(27, 104), face) << "the face ends at y 101";
  // Closed: the cover is over the lower half, where the open guard has the button.
  Bmp closed = load("kestrel/bmp70.bmp");
  EXPECT_NE(closed.at(27, 70), face);
  // Two separate bitmaps must agree exactly here, or the closed guard's upper half would show as a
  // patch on the panel.
  EXPECT_EQ(closed.at(27, 10), load("kestrel/bmp10.bmp").at(308, 64)) << "plate in the closed guard's upper half";
}

TEST(KestrelSwitch, LeverUpForOnDownForOff) {
  // Despite its name it counts pixels brighter than 170 in rows y0 to y1, not rows.
  auto brightRows = [](const Bmp& b, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = 0; x < b.width; ++x) n += luma(b.at(x, y)) > 170;
    return n;
  };
  Bmp off = load("kestrel/bmp50.bmp"), on = load("kestrel/bmp51.bmp");
  // Looks at the first and last 7 of the bitmap's 27 rows. Each picture must be bright at one end
  // and have no bright pixel at the other, so swapped bitmaps fail.
  EXPECT_GT(brightRows(on, 0, 6), 3);
  EXPECT_EQ(brightRows(on, 20, 26), 0);
  EXPECT_GT(brightRows(off, 20, 26), 3);
  EXPECT_EQ(brightRows(off, 0, 6), 0);
}

// --- plumbob ------------------------------------------------------------------

TEST(Plumbob, BallBetweenTheReferenceLinesOfTheTube) {
  Bmp ball = load("plumbob/bmp4099.bmp");
  EXPECT_FALSE(ball.clear(15, 15)) << "ball centre";
  for (auto [x, y] : {std::pair{0, 0}, {29, 0}, {0, 29}, {29, 29}}) EXPECT_TRUE(ball.clear(x, y)) << x << "," << y;
  // y grows downwards, so row 6 is near the top of the ball and row 24 near the bottom.
  EXPECT_GT(luma(ball.at(15, 6)), luma(ball.at(15, 24)) + 60) << "lit from the top";
  int left = 30, right = -1;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (!ball.clear(x, y)) left = std::min(left, x), right = std::max(right, x);

  Bmp tube = load("plumbob/bmp4096.bmp");
  // At rest the ball bitmap's top-left is at (77, 20): between the lines.
  EXPECT_GT(77 + left, 76);
  // The ball's bitmap covers x 77 to 106 and the lines stand at 75, 76 and 107, 108, so it just
  // fills the gap of 30 pixels.
  EXPECT_LT(77 + right, 107);
  const Rgb glass = tube.at(92, 35);
  for (int x : {75, 76, 107, 108}) {
    EXPECT_LT(luma(tube.at(x, 35)), 80) << "reference line at x " << x;
    EXPECT_GT(luma(glass), luma(tube.at(x, 35)) + 100);
  }
  EXPECT_GT(luma(tube.at(72, 35)), 150) << "glass outside the lines";
  EXPECT_GT(luma(tube.at(111, 35)), 150);
  // The tube follows the ball's circle: higher at its ends, full width.
  auto top = [&](int x) {
    // The first opaque row from the top, or the bitmap's height, 51, for a column with none.
    for (int y = 0; y < 51; ++y)
      if (!tube.clear(x, y)) return y;
    return 51;
  };
  // A larger row number is lower on the screen, so the tube's upper edge dips in the middle.
  EXPECT_GE(top(92) - top(20), 5);
  EXPECT_NEAR(top(20), top(164), 1) << "72 pixels either side of the ball's rest";
  EXPECT_FALSE(tube.clear(0, 27)) << "rounded end reaches x 0";
  EXPECT_FALSE(tube.clear(182, 27)) << "and x 182";
  EXPECT_TRUE(tube.clear(0, 5));
  EXPECT_FALSE(tube.clear(92, 49)) << "bore reaches the bottom at the middle";
}

// --- quadrant -----------------------------------------------------------------

// Sampled on the ray from the pivot pixel's centre.
Rgb onRay(const Bmp& b, double cx, double cy, double angle, double r) {
  // With y growing downwards, a growing angle turns clockwise on the screen, the same convention
  // as the callers' atan2(y, x). Rounding down picks the pixel that holds the point, for negative
  // values too.
  return b.at(static_cast<int>(std::floor(cx + r * std::cos(angle))),
              static_cast<int>(std::floor(cy + r * std::sin(angle))));
}

// Order matters: clockwise from the 0 to the 100. The figure test treats the last entry as the
// 100, and the sweep repeats the first and last points as its limits, so they must change
// together.
const std::pair<int, int> kQuadrantPoints[] = {{42, 112}, {18, 78}, {28, 38}, {66, 20}, {105, 38}, {114, 79}};
const char* const kQuadrantDials[] = {"quadrant/bmp4096_1049.bmp", "quadrant/bmp4096_1033.bmp"};

TEST(Quadrant, DialMarksOnTheTablePointsInBothLanguages) {
  for (const char* file : kQuadrantDials) {
    SCOPED_TRACE(file);
    Bmp dial = load(file);
    EXPECT_EQ(dial.at(65, 71), (Rgb{16, 16, 16})) << "near-black face at the pivot";
    EXPECT_TRUE(dial.clear(0, 127));
    EXPECT_TRUE(dial.clear(127, 127));
    EXPECT_TRUE(dial.clear(0, 60)) << "black outside the bezel";
    for (auto [x, y] : kQuadrantPoints) {
      double a = std::atan2(y - 71, x - 65);
      for (double r : {50.0, 52.0}) EXPECT_TRUE(white(onRay(dial, 65.5, 71.5, a, r))) << x << "," << y << " r " << r;
      // At radius 51 an offset of 0.09 is about 4.6 pixels along the arc, so the mark must be
      // narrow as well as in the right place.
      for (double off : {-0.09, 0.09})  // about 5 degrees aside: face
        EXPECT_LT(luma(onRay(dial, 65.5, 71.5, a + off, 51)), 60) << x << "," << y << " off " << off;
    }
  }
}

// The dial pixels some needle covers at some lever position. The needles
// turn about the pivot pixel's centre (65.5, 71.5), their own pivot pixel
// (9, 4) on it, between the angles of the first and the last table point
// (the lever reads 0 to 100 %, and the host holds a needle at a table's
// end beyond it). A dial pixel is covered where a needle picture, sampled
// bilinearly as the rig draws it, has an opaque pixel next to the point that
// falls on it; one pixel more all round allows for a host that rounds
// otherwise.
struct Swept {
  // One flag per dial pixel, row by row, at y * 128 + x.
  std::vector<bool> covered = std::vector<bool>(128 * 128);
  // False outside the dial, which lets the growing step look one pixel past the edge without a
  // check of its own.
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < 128 && y < 128 && covered[y * 128 + x]; }
};

Swept sweptByNeedles() {
  std::vector<Bmp> needles;
  for (const char* file : {"quadrant/bmp8192_1033.bmp", "quadrant/bmp12288_1033.bmp", "quadrant/bmp8192_1049.bmp",
                           "quadrant/bmp12288_1049.bmp"})
    needles.push_back(load(file));
  // About 119 degrees, while the last point gives about 9. Adding a full turn below makes that
  // 369, so the sweep covers some 250 degrees through the top and not the gap at the lower right.
  const double first = std::atan2(112 - 71, 42 - 65);
  double last = std::atan2(79 - 71, 114 - 65);
  while (last < first) last += 2 * M_PI;  // clockwise through the top
  Swept exact;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const double dx = x + 0.5 - 65.5, dy = y + 0.5 - 71.5;
      if (std::hypot(dx, dy) > 45) continue;  // the pictures are 45 pixels long
      bool hit = false;
      // Steps of an eighth of a degree move a point 36 pixels out by less than 0.08 of a pixel, so
      // no pixel is stepped over. The small allowance keeps rounding from dropping a final step,
      // and the loop ends at the first hit.
      for (double a = first; a <= last + 1e-9 && !hit; a += M_PI / 1440) {
        // Turns the dial point back by the needle's angle into the needle picture, whose pivot
        // pixel has its centre at (9.5, 4.5). With the needle pointing straight down, a point 10
        // below the pivot gives u = 19.5 and v = 4.5, ten pixels along its middle row.
        const double u = 9.5 + dx * std::cos(a) + dy * std::sin(a);
        const double v = 4.5 - dx * std::sin(a) + dy * std::cos(a);
        // The upper left of the four pixels whose centres surround the point, the ones bilinear
        // sampling blends. Any one of them being opaque in any needle counts as a hit.
        const int i0 = static_cast<int>(std::floor(u - 0.5)), j0 = static_cast<int>(std::floor(v - 0.5));
        for (const Bmp& n : needles)
          for (int i = i0; i <= i0 + 1; ++i)
            for (int j = j0; j <= j0 + 1; ++j)
              if (i >= 0 && j >= 0 && i < n.width && j < n.height && !n.clear(i, j)) hit = true;
      }
      exact.covered[y * 128 + x] = hit;
    }
  // Grown into a second map: spreading within the one being read would let each new pixel grow
  // again and run across the dial.
  Swept grown;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
          if (exact.at(x + i, y + j)) grown.covered[y * 128 + x] = true;
  return grown;
}

const Swept& swept() {
  // Worked out on first use and kept, as the sweep tries some 2000 angles for each pixel no needle
  // touches and more than one test needs it.
  static const Swept s = sweptByNeedles();
  return s;
}

// Printed: clearly lighter than the near-black face; inked: the body of a
// white stroke.
bool printed(Rgb c) { return luma(c) > 40; }
// Anything inked is also printed. The sweep test uses the lower limit so that even faint edges
// count, while the figure and caption tests want solid strokes.
bool inked(Rgb c) { return luma(c) > 100; }

TEST(Quadrant, NoMarkFigureOrCaptionUnderAnyNeedlePosition) {
  const Swept& s = swept();
  int covered = 0;
  for (bool c : s.covered) covered += c;
  // Guards the main check, which an empty sweep would pass. A disc of radius 36 has about 4070
  // pixels, and 250 of its 360 degrees about 2830.
  EXPECT_GT(covered, 2500) << "the sweep is most of a disc of 36 pixels";
  EXPECT_TRUE(s.at(65, 40) && s.at(30, 72) && s.at(53, 90)) << "under the 60, the 20 and between the 0 and the hub";
  EXPECT_FALSE(s.at(80, 95)) << "below and right of the hub the needles never come";
  for (const char* file : kQuadrantDials) {
    Bmp dial = load(file);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x)
        ASSERT_FALSE(s.at(x, y) && printed(dial.at(x, y))) << file << ": printed under a needle at " << x << "," << y;
  }
}

// Each figure stands between the needles' reach and its tick: at its mark,
// or for the 100 just below it, where the needles never come.
TEST(Quadrant, EveryFigureIsPrintedBesideItsMark) {
  for (const char* file : kQuadrantDials) {
    Bmp dial = load(file);
    for (std::size_t m = 0; m < std::size(kQuadrantPoints); ++m) {
      const auto [px, py] = kQuadrantPoints[m];
      const double mark = std::atan2(py - 71, px - 65);
      const bool full = m + 1 == std::size(kQuadrantPoints);
      int ink = 0;
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
          const double dx = x + 0.5 - 65.5, dy = y + 0.5 - 71.5, r = std::hypot(dx, dy);
          // Brings the difference into the range from minus to plus pi. The 20 mark lies near 171
          // degrees; a pixel at -178 differs by -349, which becomes 11, so it counts as near.
          double off = std::remainder(std::atan2(dy, dx) - mark, 2 * M_PI);
          // Positive offsets are clockwise, which at the right-hand 100 mark means below it. The
          // other figures may lie up to 0.25 either side, about 14 degrees.
          bool near = full ? off > 0.05 && off < 0.6 : std::fabs(off) < 0.25;
          if (near && r > 30 && r < 48 && inked(dial.at(x, y))) ++ink;
        }
      // Shows that something is printed beside the mark; which digits they are is not checked.
      EXPECT_GE(ink, 8) << file << ": the figure of mark " << m;
    }
  }
}

// The caption: under the hub, its letters at least 9 pixels tall, and its
// whole box (one pixel round its ink) clear of the sweep.
TEST(Quadrant, CaptionNinePixelsTallClearOfTheNeedles) {
  const Swept& s = swept();
  struct Case {
    const char* file;
    int letters;  // LEVER, РУД
  };
  for (const Case c : {Case{"quadrant/bmp4096_1033.bmp", 5}, Case{"quadrant/bmp4096_1049.bmp", 3}}) {
    SCOPED_TRACE(c.file);
    Bmp dial = load(c.file);
    // The caption's part of the face: below the hub, right of the 0.
    const int x0 = 50, x1 = 110, y0 = 94, y1 = 120;
    // The number of the letter each pixel belongs to, -1 while it has none.
    std::vector<int> label((x1 - x0) * (y1 - y0), -1);
    auto idx = [&](int x, int y) { return (y - y0) * (x1 - x0) + (x - x0); };
    int tall = 0, left = 128, right = -1, top = 128, bottom = -1;
    int next = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Ink without a number starts a new letter; the loop below then claims all ink connected
        // to it, so each letter is counted once.
        if (!inked(dial.at(x, y)) || label[idx(x, y)] >= 0) continue;
        // One letter (or a piece of the percent sign): 8-connected ink.
        int lo = y, hi = y, l = x, r = x;
        std::vector<std::pair<int, int>> todo{{x, y}};
        // Numbered when put on the list, not when taken off, so no pixel is listed twice.
        label[idx(x, y)] = next;
        while (!todo.empty()) {
          auto [cx, cy] = todo.back();
          todo.pop_back();
          lo = std::min(lo, cy), hi = std::max(hi, cy), l = std::min(l, cx), r = std::max(r, cx);
          for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
              int nx = cx + i, ny = cy + j;
              // The bounds come first because idx gives a meaningful index only inside the
              // searched area.
              if (nx < x0 || ny < y0 || nx >= x1 || ny >= y1 || label[idx(nx, ny)] >= 0 || !inked(dial.at(nx, ny))) {
                continue;
              }
              label[idx(nx, ny)] = next;
              todo.push_back({nx, ny});
            }
        }
        ++next;
        if (hi - lo + 1 >= 9) ++tall;
        // Every piece widens the box, small ones too, although only those 9 rows or taller count
        // as letters.
        left = std::min(left, l), right = std::max(right, r), top = std::min(top, lo), bottom = std::max(bottom, hi);
      }
    EXPECT_GE(tall, c.letters) << "letters 9 pixels tall or more";
    // Stops here if no ink was found, since the starting values left 128 and right -1 describe no
    // box.
    ASSERT_LE(left, right);
    // Ink on the border of the searched area could go on outside it, and the box would then be too
    // small to judge.
    EXPECT_GT(left, x0) << "the caption lies inside its part of the face";
    EXPECT_LT(right, x1 - 1);
    EXPECT_GT(top, y0);
    EXPECT_LT(bottom, y1 - 1);
    for (int y = top - 1; y <= bottom + 1; ++y)
      for (int x = left - 1; x <= right + 1; ++x)
        ASSERT_FALSE(s.at(x, y)) << "a needle reaches the caption's box at " << x << "," << y;
  }
}

TEST(Quadrant, NeedlesPointRightFromTheirHub) {
  struct Case {
    const char* file;
    Rgb bar;  // exact colour mid-needle, or kKey for "white"
  };
  const Case cases[] = {
      {"quadrant/bmp8192_1033.bmp", {239, 231, 74}},
      {"quadrant/bmp12288_1033.bmp", {222, 206, 49}},
      {"quadrant/bmp8192_1049.bmp", kKey},
      {"quadrant/bmp12288_1049.bmp", kKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Bmp n = load(c.file);
    EXPECT_FALSE(n.clear(9, 4)) << "hub at the pivot";
    EXPECT_FALSE(n.clear(44, 4)) << "tip at the axis point";
    EXPECT_TRUE(n.clear(44, 0));
    EXPECT_TRUE(n.clear(44, 8));
    EXPECT_TRUE(n.clear(0, 0));
    // The key colour can serve as the marker for white because no visible needle pixel may have
    // it.
    if (c.bar == kKey) {
      EXPECT_TRUE(white(n.at(40, 4)));
    } else {
      // From beyond the hub to the last column: the needle's middle row must keep this one colour
      // right to its tip.
      for (int x = 15; x <= 44; ++x) EXPECT_EQ(n.at(x, 4), c.bar) << x;
    }
  }
}

// --- tamber ---------------------------------------------------------------------

TEST(Tamber, DialMarksOnTheTablePoints) {
  Bmp face = load("tamber/bmp256.bmp");
  auto red = [](Rgb c) { return c.r > 200 && c.g < 80 && c.b < 80; };
  struct Case {
    int x, y;
    // A plain function pointer, which takes both the function white and the lambda red, as that
    // captures nothing.
    bool (*looks)(Rgb);
    const char* what;
  };
  // The same points as needleTable in tamber/tamber.cpp, seen from the needle's position (147,
  // 151). Moving a table point means moving its mark on the dial and its entry here.
  const Case cases[] = {
      {40, 221, white, "rest mark"},
      {19, 164, white, "start of the scale"},
      {144, 21, red, "0 mark"},
  };
  for (const Case& c : cases) {
    double a = std::atan2(c.y - 151, c.x - 147);
    for (double r : {121.0, 125.0, 129.0}) EXPECT_TRUE(c.looks(onRay(face, 147.5, 151.5, a, r))) << c.what << " r " << r;
    // At radius 125 an offset of 0.07 is nearly 9 pixels along the arc, so a mark that is too wide
    // or shifted fails.
    for (double off : {-0.07, 0.07})
      EXPECT_FALSE(c.looks(onRay(face, 147.5, 151.5, a + off, 125))) << c.what << " off " << off;
  }
  EXPECT_TRUE(face.clear(0, 150)) << "black outside the bezel";
  EXPECT_FALSE(face.clear(147, 151));

  Bmp needle = load("tamber/bmp4352.bmp");
  // The hub is sampled 12 pixels above the pivot pixel (29, 29), off the row the pointer runs
  // along.
  Rgb hub = needle.at(29, 29 - 12), tip = needle.at(140, 29);
  EXPECT_TRUE(hub.g > hub.r && hub.b > hub.r && luma(hub) < 110) << "dark teal hub " << hub;
  EXPECT_TRUE(tip.b > tip.r + 40 && luma(tip) > 120) << "light-blue pointer " << tip;
  // Column 143 is the last of 144 and (143, 29) is the needle element's axis point, so the visible
  // tip has to reach it; the next line checks that the pointer is narrow there.
  EXPECT_FALSE(needle.clear(143, 29)) << "pointer reaches the right edge";
  EXPECT_TRUE(needle.clear(143, 20));
  EXPECT_TRUE(needle.clear(0, 0));
}

}  // namespace
