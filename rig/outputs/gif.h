// An animated GIF of panel renders: one palette of 256 colours made from
// reference pictures up front, every frame mapped onto it, and only the
// rectangle that changed written for each frame, its still pixels left
// transparent over the frame before.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "rig/outputs/caption.h"
#include "rig/panel.h"

namespace rig::fly {

class GifWriter {
 public:
  // Pictures of the same size whose colours the palette must serve. With a
  // caption height, every frame gets a strip of that height below it with
  // the caption given to add().
  GifWriter(const std::filesystem::path& file, const std::vector<Image>& reference, int delayCentiseconds,
            int captionHeight = 0);
  ~GifWriter();  // a writer not finished leaves no file
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  void add(const Image& frame, std::string_view caption = {});
  // Writes the file (under a temporary name, then renamed). Throws Error.
  void finish();
  int frames() const { return frames_; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  class Lzw;
  struct Rect {
    int left, top, right, bottom;
  };

  // The rectangle whose pixels differ from the last frame's.
  Rect changed(const Image& frame) const;
  // Fills line_ with the entries of `r`; gives the transparent entry, -1 none.
  int mapEntries(const Image& frame, const Rect& r, bool first);

  std::uint8_t index(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void put(const void* bytes, std::size_t count);
  void fail();

  std::filesystem::path file_, temporary_;
  int width_ = 0, height_ = 0, delay_ = 0, frames_ = 0;
  std::vector<std::uint8_t> palette_;  // r, g, b of each entry
  std::vector<std::int16_t> nearest_;  // by 15-bit colour, -1 not yet known
  std::vector<std::uint8_t> shown_;    // the last frame's pixels, RGBA
  std::vector<std::uint8_t> indices_;  // the palette entry each pixel shows
  struct StillRun {
    std::uint32_t at, length;  // in the rectangle being written, row after row
    std::uint32_t pixel;       // where it starts in the frame
  };
  std::vector<StillRun> stillRuns_;
  std::vector<std::uint8_t> line_;     // the rectangle's entries, row after row
  std::unique_ptr<Lzw> lzw_;
  std::unique_ptr<CaptionStrip> caption_;
  std::unique_ptr<std::FILE, Closer> out_;
  bool failed_ = false;
};

}  // namespace rig::fly
