#include "rig/outputs/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace rig::fly {

// GIF's LZW for 8-bit entries: codes of 9 to 12 bits, least significant bit
// first, a clear code when all 4096 are taken. The strings are found in a
// small open-addressed table by their code and next byte (64 KB: it stays in
// the cache, where a table of every code and byte would not); a clear starts
// a new generation instead of wiping it.
class GifWriter::Lzw {
 public:
  Lzw() : slots_(kSlots, 0), runs_(kCodes, 0) {}

  // The image data of `count` entries: the code size, the codes in blocks of
  // at most 255 bytes, the empty block that ends them. The strings that go
  // on with `run` (the frame's transparent entry, most of what is written)
  // are kept apart in a table by code alone; -1 for none.
  void encode(const std::uint8_t* data, std::size_t count, int run, std::vector<std::uint8_t>& out) {
    packed_.clear();
    bits_ = kMinBits + 1;
    next_ = kFirst;
    newGeneration();
    emit(kClear);
    std::uint32_t prefix = data[0];
    std::uint64_t* const slots = slots_.data();
    std::uint64_t generation = generation_;
    std::uint32_t* const runs = runs_.data();
    const std::uint32_t runByte = run < 0 ? 256 : static_cast<std::uint32_t>(run);  // 256: no byte
    for (std::size_t i = 1; i < count; ++i) {
      if (data[i] == runByte) {
        std::uint32_t& entry = runs[prefix];
        if (entry >> 12 == generation) {
          prefix = entry & 0xFFF;
          continue;
        }
        if (const std::uint32_t code = endString(prefix, generation))
          entry = static_cast<std::uint32_t>(generation) << 12 | code;
        prefix = runByte;
        continue;
      }
      const std::uint32_t string = prefix << 8 | data[i];  // a code and its next byte: 20 bits
      std::uint32_t at = (string * 2654435761u) >> (32 - kSlotBits);
      std::uint64_t slot;
      while ((slot = slots[at]) >> 32 == generation && (slot >> 12 & 0xFFFFF) != string) at = (at + 1) & (kSlots - 1);
      if (slot >> 32 == generation) {
        prefix = slot & 0xFFF;
        continue;
      }
      if (const std::uint32_t code = endString(prefix, generation))
        slots[at] = generation << 32 | std::uint64_t{string} << 12 | code;
      prefix = data[i];
    }
    emit(prefix);
    // The reader adds an entry for that last code and may widen its codes.
    if (next_ == (1u << bits_) && bits_ < kMaxBits) ++bits_;
    emit(kEnd);
    if (pending_ > 0) packed_.push_back(static_cast<std::uint8_t>(accumulator_));
    accumulator_ = 0;
    pending_ = 0;

    out.push_back(kMinBits);
    for (std::size_t at = 0; at < packed_.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, packed_.size() - at);
      out.push_back(static_cast<std::uint8_t>(n));
      out.insert(out.end(), packed_.begin() + static_cast<std::ptrdiff_t>(at),
                 packed_.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
  }

 private:
  static constexpr std::uint32_t kMinBits = 8, kMaxBits = 12;
  static constexpr std::uint32_t kClear = 256, kEnd = 257, kFirst = 258, kCodes = 4096;
  static constexpr std::uint32_t kSlotBits = 13, kSlots = 1u << kSlotBits;
  static_assert(kSlots >= 2 * kCodes);  // at most half full: short probes

  // A slot holds generation << 32 | string << 12 | code, an entry of the run
  // table generation << 12 | code; one of an older generation is free.
  void newGeneration() {
    if (++generation_ == (1u << 20)) {
      std::fill(slots_.begin(), slots_.end(), 0);
      std::fill(runs_.begin(), runs_.end(), 0);
      generation_ = 1;
    }
  }

  // Writes the code of the string `prefix`; gives the code for that string
  // and the next byte, or 0 when the table was full: it starts again then, a
  // clear code written and `generation` moved on, and nothing is added.
  std::uint32_t endString(std::uint32_t prefix, std::uint64_t& generation) {
    emit(prefix);
    if (next_ == kCodes) {
      emit(kClear);
      newGeneration();
      generation = generation_;
      bits_ = kMinBits + 1;
      next_ = kFirst;
      return 0;
    }
    const std::uint32_t code = next_++;
    if (next_ > (1u << bits_) && bits_ < kMaxBits) ++bits_;
    return code;
  }

  void emit(std::uint32_t code) {
    accumulator_ |= static_cast<std::uint64_t>(code) << pending_;
    pending_ += bits_;
    while (pending_ >= 8) {
      packed_.push_back(static_cast<std::uint8_t>(accumulator_));
      accumulator_ >>= 8;
      pending_ -= 8;
    }
  }

  std::vector<std::uint64_t> slots_;
  std::vector<std::uint32_t> runs_;
  std::uint32_t generation_ = 0;
  std::uint32_t bits_ = kMinBits + 1, next_ = kFirst;
  std::uint64_t accumulator_ = 0;
  std::uint32_t pending_ = 0;
  std::vector<std::uint8_t> packed_;
};

namespace {

inline int key(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

// How many of n RGBA pixels from the start (from the end) are the same in a
// and b.
std::size_t sameFromLeft(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t x = 0;
  // Long still runs sixteen pixels at a time first.
  while (x + 16 <= n && std::memcmp(a + 4 * x, b + 4 * x, 64) == 0) x += 16;
  for (; x + 2 <= n; x += 2) {
    std::uint64_t u, v;
    std::memcpy(&u, a + 4 * x, 8);
    std::memcpy(&v, b + 4 * x, 8);
    if (u != v) break;
  }
  while (x < n && std::memcmp(a + 4 * x, b + 4 * x, 4) == 0) ++x;
  return x;
}

std::size_t sameFromRight(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t k = 0;
  for (; k + 2 <= n; k += 2) {
    std::uint64_t u, v;
    std::memcpy(&u, a + 4 * (n - k - 2), 8);
    std::memcpy(&v, b + 4 * (n - k - 2), 8);
    if (u != v) break;
  }
  while (k < n && std::memcmp(a + 4 * (n - k - 1), b + 4 * (n - k - 1), 4) == 0) ++k;
  return k;
}

void little16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

GifWriter::GifWriter(const std::filesystem::path& file, const std::vector<Image>& pictures, int delayCentiseconds,
                     int captionHeight)
    : file_(file), delay_(delayCentiseconds), nearest_(1 << 15, -1), lzw_(std::make_unique<Lzw>()) {
  if (pictures.empty()) throw Error(file.string() + ": an animation needs a reference picture for its colours");
  std::vector<Image> captioned;
  if (captionHeight > 0) {
    // The palette serves the caption's glyphs too.
    caption_ = std::make_unique<CaptionStrip>(captionHeight);
    for (const Image& im : pictures) captioned.push_back(caption_->under(im, flightTimeCaption(888)));
  }
  const std::vector<Image>& reference = caption_ ? captioned : pictures;
  width_ = reference.front().width;
  height_ = reference.front().height;
  if (width_ <= 0 || height_ <= 0 || width_ > 0xFFFF || height_ > 0xFFFF)
    throw Error(file.string() + ": an animation frame must be 1 to 65535 pixels each way");
  std::vector<GifByteType> r, g, b;
  for (const Image& im : reference) {
    if (im.width != width_ || im.height != height_) throw Error(file.string() + ": reference pictures differ in size");
    for (std::size_t i = 0; i + 3 < im.rgba.size(); i += 4) {
      r.push_back(im.rgba[i]);
      g.push_back(im.rgba[i + 1]);
      b.push_back(im.rgba[i + 2]);
    }
  }
  std::vector<GifByteType> indices(r.size());
  GifColorType colours[256] = {};
  int size = 256;
  if (GifQuantizeBuffer(static_cast<unsigned>(width_), static_cast<unsigned>(height_ * reference.size()), &size,
                        r.data(), g.data(), b.data(), indices.data(), colours) != GIF_OK)
    throw Error(file.string() + ": no palette could be made for the animation");
  for (const GifColorType& c : colours) palette_.insert(palette_.end(), {c.Red, c.Green, c.Blue});

  temporary_ = file_;
  temporary_ += ".part";
  errno = 0;
  out_.reset(std::fopen(temporary_.string().c_str(), "wb"));
  if (!out_) throw Error(file.string() + ": cannot be written (" + std::strerror(errno) + ")");
  std::vector<std::uint8_t> head = {'G', 'I', 'F', '8', '9', 'a'};
  little16(head, width_);
  little16(head, height_);
  // A table of 256 colours follows, 8 bits of colour resolution; background 0.
  head.insert(head.end(), {0xF7, 0, 0});
  head.insert(head.end(), palette_.begin(), palette_.end());
  // Loops for ever.
  static const std::uint8_t loop[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A',
                                      'P',  'E',  '2', '.', '0', 3,   1,   0,   0, 0};
  head.insert(head.end(), std::begin(loop), std::end(loop));
  put(head.data(), head.size());
}

GifWriter::~GifWriter() {
  if (out_) {
    out_.reset();
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
  }
}

void GifWriter::put(const void* bytes, std::size_t count) {
  if (std::fwrite(bytes, 1, count, out_.get()) != count) fail();
}

void GifWriter::fail() {
  out_.reset();
  std::error_code ec;
  const int why = errno;
  std::filesystem::remove(temporary_, ec);
  throw Error(file_.string() + ": cannot be written (" + std::strerror(why) + ")");
}

std::uint8_t GifWriter::index(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::int16_t& slot = nearest_[static_cast<std::size_t>(key(r, g, b))];
  if (slot < 0) {
    // Nearest entry to the middle of the 15-bit cell.
    const int cr = (r & 0xF8) | 4, cg = (g & 0xF8) | 4, cb = (b & 0xF8) | 4;
    int best = 0, bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < 256; ++i) {
      const int dr = cr - palette_[3 * i], dg = cg - palette_[3 * i + 1], db = cb - palette_[3 * i + 2];
      const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (d < bestDistance) bestDistance = d, best = i;
    }
    slot = static_cast<std::int16_t>(best);
  }
  return static_cast<std::uint8_t>(slot);
}

GifWriter::Rect GifWriter::changed(const Image& frame) const {
  if (shown_.empty()) return {0, 0, width_, height_};
  const std::uint8_t* px = frame.rgba.data();
  const std::size_t w = static_cast<std::size_t>(width_), rowBytes = 4 * w;
  Rect r{width_, height_, 0, 0};
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = px + y * rowBytes;
    const std::uint8_t* was = shown_.data() + y * rowBytes;
    if (std::memcmp(row, was, rowBytes) == 0) continue;
    const std::size_t x0 = sameFromLeft(row, was, w);
    const std::size_t x1 = w - sameFromRight(row, was, w);
    r.top = std::min(r.top, y), r.bottom = y + 1;
    r.left = std::min(r.left, static_cast<int>(x0)), r.right = std::max(r.right, static_cast<int>(x1));
  }
  if (r.right <= r.left) r = {0, 0, 1, 1};  // nothing moved: one pixel, as it is
  return r;
}

int GifWriter::mapEntries(const Image& frame, const Rect& r, bool first) {
  // Each pixel's entry, the moved ones mapped afresh; the runs of still ones
  // are filled in below.
  const std::uint8_t* px = frame.rgba.data();
  const std::size_t w = static_cast<std::size_t>(width_);
  const std::size_t rw = static_cast<std::size_t>(r.right - r.left), rh = static_cast<std::size_t>(r.bottom - r.top);
  line_.resize(rw * rh);
  stillRuns_.clear();
  std::array<bool, 256> used{};
  for (std::size_t y = 0; y < rh; ++y) {
    const std::size_t at = (r.top + y) * w + r.left;
    const std::uint8_t* row = px + 4 * at;
    std::uint8_t* was = shown_.data() + 4 * at;
    std::uint8_t* entries = indices_.data() + at;
    std::uint8_t* line = line_.data() + y * rw;
    for (std::size_t x = 0; x < rw;) {
      const std::size_t same = first ? 0 : sameFromLeft(row + 4 * x, was + 4 * x, rw - x);
      if (same > 0) {
        stillRuns_.push_back({static_cast<std::uint32_t>(y * rw + x), static_cast<std::uint32_t>(same),
                              static_cast<std::uint32_t>(at + x)});
        x += same;
        continue;
      }
      const std::uint8_t* p = row + 4 * x;
      const std::uint8_t e = index(p[0], p[1], p[2]);
      entries[x] = line[x] = e;
      used[e] = true;
      ++x;
    }
    std::memcpy(was, row, 4 * rw);
  }
  // Still pixels show the frame before through an entry this frame leaves
  // unused, which also packs them into long runs; without one they are
  // written as they are.
  int transparent = -1;
  if (!stillRuns_.empty())
    for (int i = 0; i < 256 && transparent < 0; ++i)
      if (!used[static_cast<std::size_t>(i)]) transparent = i;
  for (const StillRun& run : stillRuns_) {
    if (transparent >= 0)
      std::memset(line_.data() + run.at, transparent, run.length);
    else
      std::memcpy(line_.data() + run.at, indices_.data() + run.pixel, run.length);
  }
  return transparent;
}

void GifWriter::add(const Image& picture, std::string_view caption) {
  if (!out_) throw Error(file_.string() + ": the animation is already finished");
  Image withCaption;
  if (caption_ && picture.width == width_ && picture.height + caption_->height() == height_)
    withCaption = caption_->under(picture, caption);
  const Image& frame = caption_ ? withCaption : picture;
  if (frame.width != width_ || frame.height != height_ ||
      frame.rgba.size() != static_cast<std::size_t>(width_) * height_ * 4)
    throw Error(file_.string() + ": frame of another size");
  // The rectangle whose pixels changed; the whole frame at first.
  const Rect r = changed(frame);
  const bool first = shown_.empty();
  if (first) {
    shown_.assign(frame.rgba.size(), 0);
    indices_.assign(static_cast<std::size_t>(width_) * height_, 0);
  }
  const int transparent = mapEntries(frame, r, first);

  std::vector<std::uint8_t> bytes;
  bytes.reserve(line_.size() / 4 + 64);
  // Graphic control: left in place, the delay, the transparent entry if any.
  bytes.insert(bytes.end(), {0x21, 0xF9, 4, static_cast<std::uint8_t>(1 << 2 | (transparent >= 0 ? 1 : 0))});
  little16(bytes, delay_);
  bytes.insert(bytes.end(), {static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0), 0});
  bytes.push_back(0x2C);
  little16(bytes, r.left);
  little16(bytes, r.top);
  little16(bytes, r.right - r.left);
  little16(bytes, r.bottom - r.top);
  bytes.push_back(0);  // no colour table of its own, not interlaced
  lzw_->encode(line_.data(), line_.size(), transparent, bytes);
  put(bytes.data(), bytes.size());
  ++frames_;
}

void GifWriter::finish() {
  if (!out_) throw Error(file_.string() + ": the animation is already finished");
  const std::uint8_t trailer = 0x3B;
  put(&trailer, 1);
  const bool ok = std::fflush(out_.get()) == 0 && !std::ferror(out_.get());
  std::FILE* f = out_.release();
  if (std::fclose(f) != 0 || !ok) {
    const int why = errno;
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
    throw Error(file_.string() + ": cannot be written (" + std::strerror(why) + ")");
  }
  std::error_code ec;
  // The picture is no secret, whatever the mask of this process.
  std::filesystem::permissions(temporary_,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                               ec);
  std::filesystem::rename(temporary_, file_, ec);
  if (ec) {
    std::filesystem::remove(temporary_, ec);
    throw Error(file_.string() + ": cannot be written (" + ec.message() + ")");
  }
}

}  // namespace rig::fly
