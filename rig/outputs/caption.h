// A strip of text under a picture, drawn with the rig's own fonts: the
// animation's clock.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "rig/panel_views.h"

namespace rig::detail {
class Fonts;
}

namespace rig::fly {

inline constexpr int kCaptionPx = 18;

// "t = 42 s": the flight time a frame of the animation shows.
std::string flightTimeCaption(double seconds);

class CaptionStrip {
 public:
  explicit CaptionStrip(int height = kCaptionPx);
  ~CaptionStrip();
  CaptionStrip(const CaptionStrip&) = delete;
  CaptionStrip& operator=(const CaptionStrip&) = delete;

  int height() const { return height_; }
  // The picture with the strip below it, `text` at its left.
  Image under(const Image& picture, std::string_view text);

 private:
  int height_;
  std::unique_ptr<detail::Fonts> fonts_;
};

}  // namespace rig::fly
