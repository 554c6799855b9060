// What every part of the cairo drawing shares: owning handles, Win32
// colours, whole pixels, the largest image cairo holds, and being told which
// pixels a drawing may touch. Nothing of the engine: rig/draw/elements.h
// reads that.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace rig::detail {

// Night: what is not self-lit keeps this share of its brightness.
inline constexpr double kNightShare = 0.3;
inline constexpr double kPi = 3.14159265358979323846;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
struct RegionDeleter {
  void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
using Region = std::unique_ptr<cairo_region_t, RegionDeleter>;

// Larger than this cairo makes no image surface.
inline constexpr int kMaxSurfaceSide = 32767;

// Whether cairo can hold an image of this size.
constexpr bool drawableSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide;
}

inline std::uint32_t dimmed(std::uint32_t rgb) {
  auto c = [&](int shift) { return static_cast<std::uint32_t>(std::lround(((rgb >> shift) & 0xFF) * kNightShare)) << shift; };
  return c(16) | c(8) | c(0);
}

inline void setColour(cairo_t* cr, std::uint32_t c, bool dim) {
  // Win32 colour: 0x00BBGGRR.
  std::uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  if (dim) rgb = dimmed(rgb);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// A position worked out from a value, on whole pixels: halves go away from
// where the value 0 puts it, so that values of either sign land alike.
inline double onPixel(double at, double zero) { return zero + std::round(at - zero); }

// Told, before a gauge draws, which pixels of what it draws on it may touch
// (the region is the receiver's to change).
class Touch {
 public:
  virtual void need(cairo_region_t* r) = 0;

 protected:
  ~Touch() = default;
};

}  // namespace rig::detail
