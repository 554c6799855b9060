// Palettised pictures: quantising a drawn canvas and writing it as an
// 8-bit Windows bitmap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "canvas.h"

namespace artgen {

struct Image8 {
  int width = 0, height = 0;
  std::vector<Rgb> palette;            // at most 256 entries
  std::vector<std::uint8_t> indices;   // top row first
};

struct Quantise {
  // Partly covered edge pixels are laid over this colour; pixels covered
  // less than half become the transparent key.
  Rgb matte{0, 0, 0};
  // Colours that must come out exactly where they were drawn.
  std::vector<Rgb> keep;
};

// Pure black appears in the result only where the canvas was transparent:
// opaque black turns into RGB 1,1,1. Deterministic for a given canvas.
Image8 quantise(const Canvas& canvas, const Quantise& q);

// The palette padded to all 256 entries; the added ones repeat the last entry
// and no pixel uses them.
void fillPalette(Image8& image);

// Bytes of a BITMAPFILEHEADER + BITMAPINFOHEADER file, 8 bits per pixel,
// bottom-up, rows padded to 4 bytes, biClrUsed = palette size.
std::vector<std::uint8_t> encodeBmp(const Image8& image);

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace artgen
