/*
 * Draws a line of text into a separate strip with cairo, converts the strip to straight RGBA and
 * appends its rows to a copy of the picture.
 */
#include "rig/outputs/caption.h"

#include <cairo.h>

#include <cstdio>

#include "rig/draw/basics.h"
#include "rig/draw/pixels.h"
#include "rig/draw/text.h"
#include "rig/error.h"

namespace rig::fly {

// Rounds to whole seconds: 41.7 gives "t = 42 s".
std::string flightTimeCaption(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "t = %.0f s", seconds);
  return buf;
}

CaptionStrip::CaptionStrip(int height) : height_(height), fonts_(std::make_unique<detail::Fonts>()) {
  if (height_ < 8) throw Error("a caption strip needs at least 8 pixels");
}

// Defined here because the header only declares Fonts, and unique_ptr needs the complete type to
// delete it.
CaptionStrip::~CaptionStrip() = default;

Image CaptionStrip::under(const Image& picture, std::string_view text) {
  if (picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4 ||
      !detail::drawableSize(picture.width, picture.height + height_))
    throw Error("a picture too large for a caption strip");
  Image strip;
  strip.width = picture.width;
  strip.height = height_;
  strip.rgba.assign(static_cast<std::size_t>(strip.width) * strip.height * 4, 0);
  {
    // The block releases the context, then the surface, before the strip's pixels are converted in
    // place.
    const detail::Surface surface = detail::surfaceOver(strip);
    const detail::Context cr(cairo_create(surface.get()));
    // The default panel's own background, so that the strip reads as its margin.
    cairo_set_source_rgb(cr.get(), 30 / 255.0, 32 / 255.0, 34 / 255.0);
    cairo_paint(cr.get());
    cairo_set_font_face(cr.get(), fonts_->face("Arial", 700));
    cairo_set_font_size(cr.get(), height_ * 0.7);
    cairo_set_source_rgb(cr.get(), 0.85, 0.85, 0.85);
    cairo_move_to(cr.get(), 6, height_ * 0.78);
    // cairo needs a terminated string, which a string_view does not promise.
    const std::string line(text);
    cairo_show_text(cr.get(), line.c_str());
    cairo_surface_flush(surface.get());
  }
  detail::toStraightRgba(strip);
  Image out = picture;
  out.height += height_;
  // Equal widths make appending bytes the same as adding rows below: 100x50 plus 18 rows is 20000
  // + 7200 bytes.
  out.rgba.insert(out.rgba.end(), strip.rgba.begin(), strip.rgba.end());
  return out;
}

}  // namespace rig::fly
