/*
 * Decodes uncompressed bitmaps into top-down 0x00RRGGBB pixels. Both public decoders end in
 * decode(), which checks each header field before using it to find or size the next part;
 * decodeBmpFile first strips the 14-byte file header and is the one that admits 24-bit pixels.
 * checkBmpHead applies the same pixel limit to the first bytes alone, so a caller can refuse a
 * file early. Faults are thrown as Error, prefixed with the caller's `what`.
 */
#include "rig/bitmap.h"

#include <cstring>
#include <string>

#include "rig/error.h"
#include "rig/limits.h"

namespace rig {
namespace {

// Built byte by byte, so neither the host's byte order nor alignment matters. The top byte is
// widened to unsigned first, because shifting it as an int could run into the sign bit.
std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::int64_t kMaxSide = 16384;

// Sizes of zero or below pass here; decode() refuses them itself. Even two sides of 2^31 multiply
// to 2^62, which fits the 64-bit product.
void checkPixels(std::int64_t width, std::int64_t rows, std::string_view what) {
  const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows);
  if (width > 0 && rows > 0 && pixels > limits::kMaxBitmapPixels)
    throw Error(std::string(what) + ": bitmap of " + std::to_string(width) + " x " + std::to_string(rows) + " is " +
                std::to_string(pixels) + " pixels, past the rig's largest, " +
                std::to_string(limits::kMaxBitmapPixels));
}

// `pixelsFrom`: where a file's header says the rows start; 0: right after
// the palette, as in a resource.
Bitmap decode(std::span<const std::uint8_t> data, std::string_view what, bool trueColour, std::size_t pixelsFrom) {
  auto fail = [&](const std::string& reason) -> Error {
    return Error(std::string(what) + ": " + reason);
  };
  if (data.size() < 40) throw fail("bitmap too short for its header (" + std::to_string(data.size()) + " bytes)");
  const std::uint8_t* p = data.data();
  std::uint32_t headerSize = u32(p);
  // Longer headers are accepted: the fields read below lie in the first 40 bytes, and the stated
  // size only moves the palette.
  if (headerSize < 40 || headerSize > data.size())
    throw fail("bitmap header size " + std::to_string(headerSize) + " is not a BITMAPINFOHEADER");
  auto width = static_cast<std::int32_t>(u32(p + 4));
  auto height = static_cast<std::int32_t>(u32(p + 8));
  std::uint16_t planes = u16(p + 12);
  std::uint16_t bits = u16(p + 14);
  std::uint32_t compression = u32(p + 16);
  std::uint32_t coloursUsed = u32(p + 32);
  if (planes != 1) throw fail("bitmap has " + std::to_string(planes) + " planes, not 1");
  if (bits != 8 && !(trueColour && bits == 24))
    throw fail("bitmap has " + std::to_string(bits) + " bits per pixel, not " + (trueColour ? "8 or 24" : "8"));
  if (compression != 0) throw fail("bitmap compression " + std::to_string(compression) + " is not supported (only uncompressed)");
  bool topDown = height < 0;
  // Negative height marks rows stored top first. It is widened before negating, since -2147483648
  // has no positive 32-bit counterpart.
  std::int64_t rows = topDown ? -static_cast<std::int64_t>(height) : height;
  if (width <= 0 || rows <= 0 || width > kMaxSide || rows > kMaxSide)
    throw fail("bitmap size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
  checkPixels(width, rows, what);
  // Zero stands for the full palette at 8 bits; a 24-bit bitmap keeps zero, and any palette it
  // does state is stepped over.
  if (coloursUsed == 0 && bits == 8) coloursUsed = 256;
  if (coloursUsed > 256) throw fail("bitmap palette of " + std::to_string(coloursUsed) + " colours (at most 256)");
  std::size_t paletteAt = headerSize;
  std::size_t pixelsAt = paletteAt + 4u * coloursUsed;
  if (pixelsAt > data.size()) throw fail("bitmap palette runs past the end of the data");
  if (pixelsFrom != 0) {
    if (pixelsFrom < pixelsAt || pixelsFrom > data.size())
      throw fail("bitmap rows said to start at byte " + std::to_string(pixelsFrom) + ", inside the header or past the end");
    pixelsAt = pixelsFrom;
  }
  const std::size_t bytesPerPixel = bits / 8;
  // Rows are padded to four bytes: a width of 5 takes 8 bytes at 8 bits, and 16 at 24 bits (15
  // rounded up).
  std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel + 3) & ~std::size_t{3};
  std::size_t need = stride * static_cast<std::size_t>(rows);
  // The subtraction cannot wrap, as pixelsAt has been held to data.size() on either path above.
  if (data.size() - pixelsAt < need)
    throw fail("bitmap rows need " + std::to_string(need) + " bytes, only " +
               std::to_string(data.size() - pixelsAt) + " present");

  std::uint32_t palette[256];
  for (std::uint32_t i = 0; i < coloursUsed; ++i) {
    const std::uint8_t* q = p + paletteAt + 4 * i;  // blue, green, red, reserved
    palette[i] = (static_cast<std::uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
  }
  Bitmap out;
  out.width = width;
  out.height = static_cast<int>(rows);
  out.pixels.resize(static_cast<std::size_t>(width) * rows);
  for (std::int64_t r = 0; r < rows; ++r) {
    const std::uint8_t* row = p + pixelsAt + stride * static_cast<std::size_t>(r);
    // In a bottom-up bitmap of 3 rows the first stored row lands at y = 2.
    std::int64_t y = topDown ? r : rows - 1 - r;
    std::uint32_t* dst = &out.pixels[static_cast<std::size_t>(y) * width];
    if (bytesPerPixel == 3) {
      for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* q = row + 3 * x;  // blue, green, red
        dst[x] = (static_cast<std::uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
      }
      continue;
    }
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t index = row[x];
      // Only the first coloursUsed palette entries were filled, so a higher index would read an
      // unset one.
      if (index >= coloursUsed)
        throw fail("bitmap pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " +
                   std::to_string(index) + " of a " + std::to_string(coloursUsed) + "-colour palette");
      dst[x] = palette[index];
    }
  }
  return out;
}

}  // namespace

Bitmap decodeDib(std::span<const std::uint8_t> data, std::string_view what) { return decode(data, what, false, 0); }

Bitmap decodeBmpFile(std::span<const std::uint8_t> data, std::string_view what) {
  if (data.size() < 14 || data[0] != 'B' || data[1] != 'M')
    throw Error(std::string(what) + ": not a BMP file (no 'BM' file header)");
  std::uint32_t offset = u32(data.data() + 10);
  if (offset < 14 + 40 || offset > data.size())
    throw Error(std::string(what) + ": bitmap rows said to start at byte " + std::to_string(offset) + ", inside the header or past the end");
  // The file counts its offset from its own start, decode() from the DIB: 1078 becomes 1064, which
  // is 40 + 4 * 256. The check above keeps the result at 40 or more, so it is never the 0 that
  // means "after the palette".
  return decode(data.subspan(14), what, true, offset - 14);
}

void checkBmpHead(std::span<const std::uint8_t> head, std::string_view what) {
  if (head.size() < 2 || head[0] != 'B' || head[1] != 'M')
    throw Error(std::string(what) + ": not a BMP file (no 'BM' file header)");
  if (head.size() < kBmpHeadBytes) return;  // too short for any header: decoding says so
  // These are decode()'s width and height fields, 4 and 8, moved by the 14-byte file header; the
  // height ends at byte 26, hence kBmpHeadBytes.
  const auto width = static_cast<std::int32_t>(u32(head.data() + 18));
  const auto height = static_cast<std::int32_t>(u32(head.data() + 22));
  checkPixels(width, height < 0 ? -static_cast<std::int64_t>(height) : height, what);
}

}  // namespace rig
