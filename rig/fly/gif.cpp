/*
 * Writes an animated GIF frame by frame with giflib. The constructor makes one palette from the
 * reference pictures and opens a temporary file; add maps each frame to that palette and stores
 * only the rectangle that differs from the frame before; finish closes the file and renames it
 * into place. A writer destroyed before finish removes its temporary file. After finish, add and a
 * second finish throw.
 */
#include "rig/fly/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <limits>
#include <string>
#include <system_error>

namespace rig::fly {

// Closes the handle if it is still open; finish clears gif after its own close so that this does
// not close it twice.
struct GifWriter::File {
  GifFileType* gif = nullptr;
  ~File() {
    if (gif) EGifCloseFile(gif, nullptr);
  }
};

namespace {

std::string gifError(int code) {
  const char* s = GifErrorString(code);
  return s ? s : "error " + std::to_string(code);
}

// Packs the top five bits of each channel into 0..32767, the index into nearest_: (255, 128, 8)
// gives 31 << 10 | 16 << 5 | 1 = 32257.
inline int key(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

}  // namespace

GifWriter::GifWriter(const std::filesystem::path& file, const std::vector<Image>& reference, int delayCentiseconds)
    : file_(file), delay_(delayCentiseconds), nearest_(1 << 15, -1), out_(std::make_unique<File>()) {
  if (reference.empty()) throw Error(file.string() + ": an animation needs a reference picture for its colours");
  width_ = reference.front().width;
  height_ = reference.front().height;
  std::vector<GifByteType> r, g, b;
  for (const Image& im : reference) {
    if (im.width != width_ || im.height != height_) throw Error(file.string() + ": reference pictures differ in size");
    // Splits RGBA into the separate planes the quantizer takes; alpha is dropped.
    for (std::size_t i = 0; i + 3 < im.rgba.size(); i += 4) {
      r.push_back(im.rgba[i]);
      g.push_back(im.rgba[i + 1]);
      b.push_back(im.rgba[i + 2]);
    }
  }
  std::vector<GifByteType> indices(r.size());
  GifColorType colours[256] = {};
  int size = 256;
  // The pictures are treated as one tall image, so they share the palette: two of 320 by 240 count
  // as 320 by 480.
  if (GifQuantizeBuffer(static_cast<unsigned>(width_), static_cast<unsigned>(height_ * reference.size()), &size,
                        r.data(), g.data(), b.data(), indices.data(), colours) != GIF_OK)
    throw Error(file.string() + ": no palette could be made for the animation");
  for (const GifColorType& c : colours) palette_.insert(palette_.end(), {c.Red, c.Green, c.Blue});

  temporary_ = file_;
  temporary_ += ".part";
  int err = 0;
  out_->gif = EGifOpenFileName(temporary_.c_str(), false, &err);
  if (!out_->gif) throw Error(file.string() + ": cannot be written (" + gifError(err) + ")");
  // Must come before the screen descriptor, which writes the version into the header; the
  // extension blocks belong to GIF89.
  EGifSetGifVersion(out_->gif, true);
  ColorMapObject* map = GifMakeMapObject(256, colours);
  const int ok = EGifPutScreenDesc(out_->gif, width_, height_, 8, 0, map);
  // giflib keeps its own copy of the map, so this one can go at once.
  GifFreeMapObject(map);
  // Loops for ever.
  static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType loop[] = {1, 0, 0};
  if (ok != GIF_OK || EGifPutExtensionLeader(out_->gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(out_->gif, sizeof netscape, netscape) != GIF_OK ||
      EGifPutExtensionBlock(out_->gif, sizeof loop, loop) != GIF_OK || EGifPutExtensionTrailer(out_->gif) != GIF_OK)
    throw Error(file.string() + ": cannot be written (" + gifError(out_->gif->Error) + ")");
}

GifWriter::~GifWriter() {
  if (out_ && out_->gif) {
    // Closes the file before it is removed.
    out_.reset();
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
  }
}

std::uint8_t GifWriter::index(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // -1 marks a cell not yet looked up. The search over the palette runs once per cell, on its
  // first use, and later pixels read the answer from the table.
  std::int16_t& slot = nearest_[static_cast<std::size_t>(key(r, g, b))];
  if (slot < 0) {
    // Nearest entry to the middle of the 15-bit cell.
    const int cr = (r & 0xF8) | 4, cg = (g & 0xF8) | 4, cb = (b & 0xF8) | 4;
    int best = 0, bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < 256; ++i) {
      const int dr = cr - palette_[3 * i], dg = cg - palette_[3 * i + 1], db = cb - palette_[3 * i + 2];
      // Weighted so that green differences count most and blue least. The largest possible sum, 9
      // * 255 * 255 = 585225, fits an int, and on a tie the lower index stays.
      const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (d < bestDistance) bestDistance = d, best = i;
    }
    slot = static_cast<std::int16_t>(best);
  }
  return static_cast<std::uint8_t>(slot);
}

void GifWriter::add(const Image& frame) {
  if (!out_ || !out_->gif) throw Error(file_.string() + ": the animation is already finished");
  if (frame.width != width_ || frame.height != height_) throw Error(file_.string() + ": frame of another size");
  current_.resize(static_cast<std::size_t>(width_) * height_);
  for (std::size_t i = 0; i < current_.size(); ++i)
    current_[i] = index(frame.rgba[4 * i], frame.rgba[4 * i + 1], frame.rgba[4 * i + 2]);

  // Only the rectangle that changed; the rest stays from the frame before.
  int left = 0, top = 0, right = width_, bottom = height_;
  if (!previous_.empty()) {
    // Starts inside out so that the first changed pixel sets all four edges; right and bottom are
    // exclusive. Changes at (10, 5) and (12, 7) give left 10, right 13, top 5, bottom 8: a 3 by 3
    // rectangle.
    left = width_, top = height_, right = 0, bottom = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
        // Compares palette indices, so a colour change that lands on the same entry is not a
        // change.
        if (current_[i] != previous_[i]) {
          left = std::min(left, x), right = std::max(right, x + 1);
          top = std::min(top, y), bottom = std::max(bottom, y + 1);
        }
      }
    if (right <= left) left = 0, top = 0, right = 1, bottom = 1;  // nothing moved: one pixel
  }
  GraphicsControlBlock gcb{};
  // Leaving the old picture standing is what lets a frame carry only its changed rectangle.
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.DelayTime = delay_;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType ext[4];
  const auto n = EGifGCBToExtension(&gcb, ext);
  GifFileType* gif = out_->gif;
  bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) == GIF_OK &&
            EGifPutImageDesc(gif, left, top, right - left, bottom - top, false, nullptr) == GIF_OK;
  for (int y = top; ok && y < bottom; ++y)
    ok = EGifPutLine(gif, current_.data() + static_cast<std::size_t>(y) * width_ + left, right - left) == GIF_OK;
  if (!ok) throw Error(file_.string() + ": cannot be written (" + gifError(gif->Error) + ")");
  // The frame just written becomes the one to compare with, and the old buffer is reused for the
  // next. A failed write throws before this.
  previous_.swap(current_);
  ++frames_;
}

void GifWriter::finish() {
  if (!out_ || !out_->gif) throw Error(file_.string() + ": the animation is already finished");
  int err = 0;
  const int ok = EGifCloseFile(out_->gif, &err);
  // Cleared whatever the close returned, so that neither ~File nor the writer's destructor acts on
  // the handle or the file again.
  out_->gif = nullptr;
  if (ok != GIF_OK) {
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
    throw Error(file_.string() + ": cannot be written (" + gifError(err) + ")");
  }
  std::error_code ec;
  // giflib makes its file for the owner alone; the picture is no secret.
  std::filesystem::permissions(temporary_,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                               ec);
  // The finished animation appears under its real name only here. The rename sets ec anew, so the
  // test below concerns the rename alone.
  std::filesystem::rename(temporary_, file_, ec);
  if (ec) throw Error(file_.string() + ": cannot be written (" + ec.message() + ")");
}

}  // namespace rig::fly
