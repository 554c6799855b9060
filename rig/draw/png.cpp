#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "rig/draw/png.h"

namespace rig {

void writePng(const Image& image, const std::filesystem::path& file) { writePng(image, file, PngPacking::small); }

namespace {

// libpng's own message, caught by its error callback for our one line.
struct PngFailure {
  std::string message;
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  static_cast<PngFailure*>(png_get_error_ptr(png))->message = message ? message : "";
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

// Written under a temporary name and renamed, so that a failure leaves no
// partial file behind.
void writePng(const Image& image, const std::filesystem::path& file, PngPacking packing) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    throw Error(file.string() + ": image to write is empty or inconsistent");
  std::filesystem::path temp = file;
  temp += ".partial";
  errno = 0;
  FILE* out = std::fopen(temp.string().c_str(), "wb");
  if (!out) throw Error(file.string() + ": cannot be written (" + std::strerror(errno) + ")");
  PngFailure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  else if (ok) {
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (packing == PngPacking::fast) {
      // A tenth of the default's work for a file some 8 % larger: the
      // adaptive filters try five per row, and deflate's level 6 searches far.
      png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
      png_set_compression_level(png, 1);
    }
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
      png_write_row(png, image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
    png_write_end(png, nullptr);
  }
  // A write error of the file itself is the system's: its reason first.
  const int writeErrno = std::ferror(out) ? errno : 0;
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  errno = 0;
  const bool closed = std::fclose(out) == 0;
  std::string why = writeErrno != 0 ? std::strerror(writeErrno)
                    : !closed      ? std::string(errno != 0 ? std::strerror(errno) : "it could not be closed")
                    : !failure.message.empty() ? "libpng: " + failure.message
                    : !ok                      ? std::string("libpng could not be set up")
                                               : std::string();
  std::error_code ec;
  if (why.empty()) {
    std::filesystem::rename(temp, file, ec);
    if (ec) why = ec.message();
  }
  if (!why.empty()) {
    std::filesystem::remove(temp, ec);
    throw Error(file.string() + ": cannot be written (" + why + ")");
  }
}

}  // namespace rig
