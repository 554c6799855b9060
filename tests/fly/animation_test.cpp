// rig fly's animation: read back by giflib and laid frame over frame as a
// viewer does, every frame shows the picture that was added, whatever moved
// and however much.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "rig/outputs/gif.h"

namespace {

using rig::Image;

struct Folder {
  std::filesystem::path path;
  Folder() {
    path = std::filesystem::temp_directory_path() / ("rig-gif-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

constexpr int kWidth = 160, kHeight = 90;

// Colours whose low three bits are clear: with no more of them than the
// palette holds, each is an entry of it exactly, so every frame must come
// back as it went in.
std::array<std::uint8_t, 3> colour(int n) {
  return {static_cast<std::uint8_t>((n * 37 % 32) * 8), static_cast<std::uint8_t>((n * 11 % 32) * 8),
          static_cast<std::uint8_t>((n / 3 % 32) * 8)};
}

Image filled(int n) {
  Image im;
  im.width = kWidth;
  im.height = kHeight;
  const auto c = colour(n);
  for (int i = 0; i < kWidth * kHeight; ++i) im.rgba.insert(im.rgba.end(), {c[0], c[1], c[2], 255});
  return im;
}

void paint(Image& im, int x0, int y0, int w, int h, int n) {
  const auto c = colour(n);
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      std::uint8_t* p = &im.rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
}

// The frames as a viewer shows them: each image over the one before, its
// transparent entry letting the earlier picture through. RGB only.
std::vector<std::vector<std::uint8_t>> played(const std::filesystem::path& file) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  std::vector<std::vector<std::uint8_t>> frames;
  if (!gif) return frames;
  if (DGifSlurp(gif) == GIF_OK && gif->SColorMap) {
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight * 3, 0);
    for (int f = 0; f < gif->ImageCount; ++f) {
      const SavedImage& image = gif->SavedImages[f];
      GraphicsControlBlock gcb{};
      gcb.TransparentColor = NO_TRANSPARENT_COLOR;
      DGifSavedExtensionToGCB(gif, f, &gcb);
      EXPECT_EQ(gcb.DisposalMode, DISPOSE_DO_NOT);
      EXPECT_EQ(gcb.DelayTime, 10);
      const GifImageDesc& d = image.ImageDesc;
      for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) {
          const int entry = image.RasterBits[y * d.Width + x];
          if (entry == gcb.TransparentColor) continue;
          const GifColorType& c = gif->SColorMap->Colors[entry];
          std::uint8_t* p = &canvas[(static_cast<std::size_t>(d.Top + y) * gif->SWidth + d.Left + x) * 3];
          p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
        }
      frames.push_back(canvas);
    }
  }
  DGifCloseFile(gif, &error);
  return frames;
}

std::vector<std::uint8_t> rgbOf(const Image& im) {
  std::vector<std::uint8_t> rgb;
  for (std::size_t i = 0; i < im.rgba.size(); i += 4) rgb.insert(rgb.end(), {im.rgba[i], im.rgba[i + 1], im.rgba[i + 2]});
  return rgb;
}

// A moving rectangle, a frame where nothing moves, a change of one pixel, two
// far corners at once, a frame that uses every colour, and noise, whose
// codes fill the LZW table many times over and reach 12 bits.
std::vector<Image> frames() {
  std::vector<Image> out;
  Image im = filled(0);
  paint(im, 10, 10, 30, 20, 1);
  out.push_back(im);
  paint(im, 10, 10, 30, 20, 0);
  paint(im, 14, 12, 30, 20, 1);
  out.push_back(im);
  out.push_back(im);
  paint(im, 80, 45, 1, 1, 2);
  out.push_back(im);
  paint(im, 0, 0, 3, 3, 3);
  paint(im, kWidth - 2, kHeight - 4, 2, 4, 4);
  out.push_back(im);
  for (int n = 0; n < 200; ++n) paint(im, n % 20 * 8, n / 20 * 9, 8, 9, n);
  out.push_back(im);
  std::mt19937 rng(11);
  for (int y = 20; y < 80; ++y)
    for (int x = 5; x < 150; ++x) paint(im, x, y, 1, 1, static_cast<int>(rng() % 200));
  out.push_back(im);
  paint(im, 40, 30, 60, 30, 7);
  out.push_back(im);
  return out;
}

TEST(Animation, EveryFrameShowsThePictureAdded) {
  Folder dir;
  const std::vector<Image> pictures = frames();
  const std::filesystem::path file = dir.path / "a.gif";
  rig::fly::GifWriter gif(file, pictures, 10);
  for (const Image& im : pictures) gif.add(im);
  EXPECT_EQ(gif.frames(), static_cast<int>(pictures.size()));
  gif.finish();
  const auto shown = played(file);
  ASSERT_EQ(shown.size(), pictures.size());
  for (std::size_t f = 0; f < pictures.size(); ++f) EXPECT_TRUE(shown[f] == rgbOf(pictures[f])) << "frame " << f;
  EXPECT_FALSE(std::filesystem::exists(dir.path / "a.gif.part"));
}

// Colours the palette can only approach: a frame shows what the same
// picture shows as the first frame of an animation of its own, the whole
// picture written out, whatever the frames before it were.
TEST(Animation, AFrameShowsWhatThePictureAloneShows) {
  Folder dir;
  std::vector<Image> pictures;
  std::mt19937 rng(3);
  Image im = filled(0);
  for (int f = 0; f < 6; ++f) {
    const int x0 = static_cast<int>(rng() % 100), y0 = static_cast<int>(rng() % 50);
    for (int y = y0; y < y0 + 40; ++y)
      for (int x = x0; x < x0 + 60; ++x) {
        std::uint8_t* p = &im.rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        p[0] = static_cast<std::uint8_t>(rng()), p[1] = static_cast<std::uint8_t>(x * 3 + f),
        p[2] = static_cast<std::uint8_t>(y * 2);
      }
    pictures.push_back(im);
  }
  const std::vector<Image> reference = {pictures.front(), pictures.back()};
  {
    rig::fly::GifWriter gif(dir.path / "all.gif", reference, 10);
    for (const Image& p : pictures) gif.add(p);
    gif.finish();
  }
  const auto shown = played(dir.path / "all.gif");
  ASSERT_EQ(shown.size(), pictures.size());
  for (std::size_t f = 0; f < pictures.size(); ++f) {
    const std::filesystem::path alone = dir.path / ("alone" + std::to_string(f) + ".gif");
    rig::fly::GifWriter one(alone, reference, 10);
    one.add(pictures[f]);
    one.finish();
    const auto single = played(alone);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(shown[f] == single[0]) << "frame " << f;
  }
}

// The caption strip below the picture: the picture's pixels come through as
// they went in, the strip holds the caption's glyphs, and a new caption
// changes the strip alone.
TEST(Animation, ACaptionChangesOnlyTheStripBelowThePicture) {
  Folder dir;
  Image a = filled(0);
  paint(a, 10, 10, 30, 20, 1);
  Image b = a;
  paint(b, 100, 50, 20, 20, 2);
  {
    rig::fly::GifWriter gif(dir.path / "t.gif", {a, b}, 10, rig::fly::kCaptionPx);
    gif.add(a, "t = 1 s");
    gif.add(a, "t = 2 s");
    gif.add(b, "t = 2 s");
    Image small;
    small.width = small.height = 2;
    small.rgba.assign(16, 0);
    EXPECT_THROW(gif.add(small, "t = 3 s"), rig::Error);
    gif.finish();
  }
  const auto shown = played(dir.path / "t.gif");
  ASSERT_EQ(shown.size(), 3u);
  const std::size_t pictureBytes = static_cast<std::size_t>(kWidth) * kHeight * 3;
  ASSERT_EQ(shown[0].size(), pictureBytes + static_cast<std::size_t>(kWidth) * rig::fly::kCaptionPx * 3);
  const auto picture = [&](std::size_t f) {
    return std::vector<std::uint8_t>(shown[f].begin(), shown[f].begin() + static_cast<std::ptrdiff_t>(pictureBytes));
  };
  const auto strip = [&](std::size_t f) {
    return std::vector<std::uint8_t>(shown[f].begin() + static_cast<std::ptrdiff_t>(pictureBytes), shown[f].end());
  };
  EXPECT_TRUE(picture(0) == rgbOf(a));
  EXPECT_TRUE(picture(1) == rgbOf(a));
  EXPECT_TRUE(picture(2) == rgbOf(b));
  EXPECT_FALSE(strip(0) == strip(1));
  EXPECT_TRUE(strip(1) == strip(2));
  // Glyphs: light pixels on the dark strip.
  int light = 0;
  const auto s0 = strip(0);
  for (std::size_t i = 0; i < s0.size(); i += 3) light += s0[i] > 150;
  EXPECT_GT(light, 10);
}

TEST(Animation, AWriterNotFinishedLeavesNoFile) {
  Folder dir;
  {
    rig::fly::GifWriter gif(dir.path / "b.gif", {filled(0)}, 10);
    gif.add(filled(1));
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
  rig::fly::GifWriter gif(dir.path / "c.gif", {filled(0)}, 10);
  Image small;
  small.width = 2;
  small.height = 2;
  small.rgba.assign(16, 0);
  EXPECT_THROW(gif.add(small), rig::Error);
  gif.finish();
  EXPECT_THROW(gif.add(filled(0)), rig::Error);
  EXPECT_THROW(gif.finish(), rig::Error);
  EXPECT_THROW(rig::fly::GifWriter(dir.path / "missing" / "d.gif", {filled(0)}, 10), rig::Error);
}

}  // namespace
