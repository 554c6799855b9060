// Lines of text drawn with cairo into a picture of a fixed size, for the
// status strip under the panel and the help overlay over it. The picture is
// cairo's ARGB32 (premultiplied, native order), SDL's ARGB8888.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rig/live/session.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace rig::live {

inline constexpr int kStripHeight = 56;

class TextPicture {
 public:
  TextPicture(int width, int height);
  ~TextPicture();
  TextPicture(const TextPicture&) = delete;
  TextPicture& operator=(const TextPicture&) = delete;

  // Fills with `background` (0xAARRGGBB) and writes the lines from the top.
  void paint(const std::vector<std::string>& lines, std::uint32_t background, double size);
  const std::uint8_t* pixels();
  int pitch() const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// What the strip says, in three lines: the flight, the unit and who flies,
// the switches and what needs saying.
struct StripState {
  LiveStatus status;
  double fps = 0;
  bool paused = false, night = false, failure = false;
  bool unitStick = false, pilotStick = false;
  std::string area = "-";  // under the mouse
  std::string message;     // the window's own word on the last key, if any
};
std::vector<std::string> stripLines(const StripState& s);
// The key map, one line each, for the help overlay and the docs.
const std::vector<std::string>& keyHelp();

}  // namespace rig::live
