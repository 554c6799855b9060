/*
 * Turns a drawn canvas into an 8-bit indexed picture and serialises it as bitmap bytes. Quantising
 * first settles every pixel as either clear or one opaque colour, then builds the palette from a
 * histogram of the opaque ones, and finally maps each distinct colour to its nearest entry.
 * Padding the palette is a separate step that has to come before encoding, because the encoder
 * writes exactly as many entries as the palette holds.
 */
#include "image.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

namespace artgen {
namespace {

constexpr Rgb kKey{0, 0, 0};
constexpr Rgb kOpaqueBlack{1, 1, 1};
constexpr std::size_t kMaxColours = 256;

// Red lands in the highest byte, so comparing packed values orders colours by red, then green,
// then blue.
std::uint32_t pack(Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }
Rgb unpack(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
int channel(Rgb c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; }

struct Entry {
  Rgb colour;
  std::uint64_t count;
};

// Median cut over the weighted colour list, cutting the box with the widest
// channel range at its weighted median until `budget` boxes exist.
std::vector<Rgb> medianCut(std::vector<Entry> entries, std::size_t budget) {
  // Half-open range into entries. The boxes always partition the list, so sorting inside one
  // leaves the others intact.
  struct Box {
    std::size_t begin, end;
  };
  // Returns the widest channel spread in the box and stores that channel in axis; on a tie the
  // earlier channel wins.
  auto range = [&](const Box& b, int& axis) {
    int best = -1;
    for (int k = 0; k < 3; ++k) {
      int lo = 255, hi = 0;
      for (std::size_t i = b.begin; i < b.end; ++i) {
        lo = std::min(lo, channel(entries[i].colour, k));
        hi = std::max(hi, channel(entries[i].colour, k));
      }
      if (hi - lo > best) best = hi - lo, axis = k;
    }
    return best;
  };
  std::vector<Box> boxes{{0, entries.size()}};
  while (boxes.size() < budget) {
    // Only a spread above 0 can be picked, so pick keeps its out-of-range start value when no box
    // can be split, and the loop ends early.
    int bestRange = 0, bestAxis = 0;
    std::size_t pick = boxes.size();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      int axis = 0;
      int r = range(boxes[i], axis);
      if (r > bestRange) bestRange = r, bestAxis = axis, pick = i;
    }
    if (pick == boxes.size()) break;
    Box b = boxes[pick];
    // Ties on the chosen channel fall back to the packed colour. The histogram yields each colour
    // once, so the order is total and the result repeatable although std::sort is not stable.
    std::sort(entries.begin() + b.begin, entries.begin() + b.end, [&](const Entry& x, const Entry& y) {
      int cx = channel(x.colour, bestAxis), cy = channel(y.colour, bestAxis);
      return cx != cy ? cx < cy : pack(x.colour) < pack(y.colour);
    });
    std::uint64_t total = 0;
    for (std::size_t i = b.begin; i < b.end; ++i) total += entries[i].count;
    std::uint64_t run = 0;
    // The loop stops short of the last entry so that both halves keep at least one colour. Counts
    // 5,1,1,1 cut after the first entry (2 * 5 >= 8); counts 1,1,1,5 never reach half and cut
    // before the last.
    std::size_t cut = b.begin + 1;
    for (std::size_t i = b.begin; i < b.end - 1; ++i) {
      run += entries[i].count;
      cut = i + 1;
      if (2 * run >= total) break;
    }
    boxes[pick] = {b.begin, cut};
    boxes.push_back({cut, b.end});
  }
  std::vector<Rgb> out;
  for (const Box& b : boxes) {
    std::array<double, 3> sum{};
    double n = 0;
    for (std::size_t i = b.begin; i < b.end; ++i) {
      for (int k = 0; k < 3; ++k) sum[k] += channel(entries[i].colour, k) * double(entries[i].count);
      n += double(entries[i].count);
    }
    // The mean is weighted by pixel count. It can round to pure black even though no input is
    // black: equal counts of (1,0,0), (0,1,0) and (0,0,1) average to a third per channel, hence
    // the check below.
    Rgb c{static_cast<std::uint8_t>(std::lround(sum[0] / n)), static_cast<std::uint8_t>(std::lround(sum[1] / n)),
          static_cast<std::uint8_t>(std::lround(sum[2] / n))};
    out.push_back(c == kKey ? kOpaqueBlack : c);
  }
  return out;
}

}  // namespace

Image8 quantise(const Canvas& canvas, const Quantise& q) {
  const int w = canvas.width(), h = canvas.height();
  std::vector<Rgb> rgb(static_cast<std::size_t>(w) * h);
  std::vector<bool> clear(rgb.size());
  bool anyClear = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = canvas.argb(x, y);
      unsigned a = p >> 24;
      std::size_t i = static_cast<std::size_t>(y) * w + x;
      if (a < 128) {
        clear[i] = true;
        anyClear = true;
        continue;
      }
      // The channel is already multiplied by alpha, so only the matte's share is added, rounded to
      // nearest. With a = 128, pre = 128 and matte = 60 this gives 128 + 7747 / 255 = 158.
      auto over = [&](unsigned pre, unsigned matte) {
        return static_cast<std::uint8_t>(std::min(255u, pre + ((255 - a) * matte + 127) / 255));
      };
      Rgb c{over((p >> 16) & 0xff, q.matte.r), over((p >> 8) & 0xff, q.matte.g), over(p & 0xff, q.matte.b)};
      rgb[i] = c == kKey ? kOpaqueBlack : c;
    }

  std::map<std::uint32_t, std::uint64_t> histogram;
  for (std::size_t i = 0; i < rgb.size(); ++i)
    if (!clear[i]) ++histogram[pack(rgb[i])];

  Image8 out;
  out.width = w;
  out.height = h;
  // The key must be entry 0: clear pixels are written as index 0 and the nearest-colour search
  // starts after it.
  if (anyClear) out.palette.push_back(kKey);
  // Kept colours enter before any reduction, so they are never averaged. One that no pixel uses
  // takes no slot.
  for (Rgb k : q.keep)
    if (histogram.count(pack(k)) && std::find(out.palette.begin(), out.palette.end(), k) == out.palette.end())
      out.palette.push_back(k);
  std::vector<Entry> rest;
  for (auto [colour, count] : histogram) {
    Rgb c = unpack(colour);
    if (std::find(out.palette.begin(), out.palette.end(), c) == out.palette.end()) rest.push_back({c, count});
  }
  // Key and kept colours count towards the 256: with the key and three kept colours, 252 remain.
  std::size_t budget = kMaxColours - out.palette.size();
  if (rest.size() <= budget) {
    for (const Entry& e : rest) out.palette.push_back(e.colour);
  } else {
    std::vector<Rgb> cut = medianCut(rest, budget);
    std::sort(cut.begin(), cut.end(), [](Rgb a, Rgb b) { return pack(a) < pack(b); });
    // A box mean may coincide with an entry already present, so the palette can end up below 256.
    for (Rgb c : cut)
      if (std::find(out.palette.begin(), out.palette.end(), c) == out.palette.end()) out.palette.push_back(c);
  }

  // Nearest opaque entry for each colour; the key entry only for clear pixels.
  std::size_t firstOpaque = anyClear ? 1 : 0;
  // Searched once per distinct colour, not per pixel. A colour present in the palette finds itself
  // at distance 0; equal distances go to the lower index.
  std::map<std::uint32_t, std::uint8_t> lookup;
  for (auto [colour, count] : histogram) {
    Rgb c = unpack(colour);
    long best = -1;
    std::size_t pick = firstOpaque;
    for (std::size_t i = firstOpaque; i < out.palette.size(); ++i) {
      long dr = c.r - out.palette[i].r, dg = c.g - out.palette[i].g, db = c.b - out.palette[i].b;
      long d = dr * dr + dg * dg + db * db;
      if (best < 0 || d < best) best = d, pick = i;
    }
    lookup[colour] = static_cast<std::uint8_t>(pick);
  }
  out.indices.resize(rgb.size());
  for (std::size_t i = 0; i < rgb.size(); ++i) out.indices[i] = clear[i] ? 0 : lookup[pack(rgb[i])];
  return out;
}

// Entries are only appended, so existing indices stay valid.
void fillPalette(Image8& image) {
  const Rgb last = image.palette.empty() ? kKey : image.palette.back();
  image.palette.resize(kMaxColours, last);
}

std::vector<std::uint8_t> encodeBmp(const Image8& image) {
  const std::uint32_t colours = static_cast<std::uint32_t>(image.palette.size());
  // Rounds up to a multiple of 4: a width of 367 gives 368, one padding byte per row.
  const std::uint32_t stride = (static_cast<std::uint32_t>(image.width) + 3) & ~3u;
  const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(image.height);
  const std::uint32_t offBits = 14 + 40 + 4 * colours;
  std::vector<std::uint8_t> b;
  b.reserve(offBits + pixelBytes);
  // Emits the low byte first by shifting, so the file does not depend on the host's byte order.
  auto u16 = [&](std::uint32_t v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xffff);
    u16(v >> 16);
  };
  // BITMAPFILEHEADER
  b.push_back('B');
  b.push_back('M');
  u32(offBits + pixelBytes);
  u32(0);
  u32(offBits);
  // BITMAPINFOHEADER
  u32(40);
  u32(static_cast<std::uint32_t>(image.width));
  u32(static_cast<std::uint32_t>(image.height));  // positive: bottom-up
  u16(1);
  u16(8);
  u32(0);  // BI_RGB
  u32(pixelBytes);
  u32(2835);  // 72 dpi
  u32(2835);
  u32(colours);
  u32(0);
  for (Rgb c : image.palette) {
    b.push_back(c.b);
    b.push_back(c.g);
    b.push_back(c.r);
    b.push_back(0);
  }
  // Indices are stored top row first, so walking from the last row produces the bottom-up order.
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* row = &image.indices[static_cast<std::size_t>(y) * image.width];
    b.insert(b.end(), row, row + image.width);
    b.resize(b.size() + (stride - static_cast<std::uint32_t>(image.width)), 0);
  }
  return b;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows up in the check below instead of being
  // lost in the destructor.
  if (out) out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

}  // namespace artgen
