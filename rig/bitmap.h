// Bitmaps as the gauges ship them: 8-bit palettised device-independent
// bitmaps (a BITMAPINFOHEADER, its palette, then the rows); panel
// backgrounds may also be 24-bit.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rig {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes a DIB without its file header, as a bitmap resource holds it.
// Throws Error("<what>: <reason>") for anything malformed.
Bitmap decodeDib(std::span<const std::uint8_t> data, std::string_view what);

// A .bmp file as panels ship their backgrounds: the file header, then an
// 8-bit palettised or a 24-bit DIB.
Bitmap decodeBmpFile(std::span<const std::uint8_t> data, std::string_view what);

// The first bytes of a .bmp file (kBmpHeadBytes, or the whole file if
// shorter): throws Error when they are no BMP or say more pixels than the
// rig holds, so that such a file is refused before it is read.
inline constexpr std::size_t kBmpHeadBytes = 26;
void checkBmpHead(std::span<const std::uint8_t> head, std::string_view what);

}  // namespace rig
