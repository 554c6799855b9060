/*
 * Draws monospaced text lines into a cairo image held in memory and composes the words for them.
 * stripLines() turns a state into two lines, keyHelp() holds a fixed list, and paint() puts such
 * lines over a fresh background. The caller then copies from pixels() with pitch() as the row
 * length; the memory belongs to the picture and changes with the next paint().
 */
#include "rig/live/strip.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace rig::live {

TextPicture::TextPicture(int width, int height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  // Cairo hands back an object in an error state rather than null, so the statuses are what tells
  // a failure.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS || cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
    throw Error("cannot make a " + std::to_string(width) + " x " + std::to_string(height) + " text picture");
  cairo_select_font_face(cr_, "Liberation Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

TextPicture::~TextPicture() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void TextPicture::paint(const std::vector<std::string>& lines, std::uint32_t background, double size) {
  const auto channel = [](std::uint32_t v, int shift) { return ((v >> shift) & 0xFF) / 255.0; };
  // SOURCE replaces the old pixels, alpha included; painting with OVER would leave earlier text
  // showing through a translucent background.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, channel(background, 16), channel(background, 8), channel(background, 0),
                        channel(background, 24));
  cairo_paint(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_set_font_size(cr_, size);
  cairo_set_source_rgb(cr_, 0.85, 0.9, 0.85);
  // y is the baseline: at size 12 two lines sit at 14.4 and 30, inside the strip's 40 pixels. Long
  // lines are not wrapped.
  double y = size * 1.2;
  for (const std::string& line : lines) {
    cairo_move_to(cr_, 6, y);
    cairo_show_text(cr_, line.c_str());
    y += size * 1.3;
  }
  cairo_surface_flush(surface_);
}

const std::uint8_t* TextPicture::pixels() { return cairo_image_surface_get_data(surface_); }
int TextPicture::pitch() const { return cairo_image_surface_get_stride(surface_); }

std::vector<std::string> stripLines(const StripState& s) {
  const LiveStatus& st = s.status;
  char a[200], b[200];
  // Adding 360 before fmod turns a heading of -10 into 350 and one of 360 into 000. snprintf cuts
  // a line that outgrows its buffer.
  std::snprintf(a, sizeof a,
                "t %7.1f s   height %6.1f ft   hover height %4.0f ft   fwd %+5.1f kt   right %+5.1f kt   hdg %03.0f   "
                "wind %2.0f kt from %03.0f",
                st.timeS, st.heightFt, st.hoverHeightFt, st.forwardKt, st.rightKt, std::fmod(st.headingDeg + 360, 360),
                st.windKt, st.windFromDeg);
  std::string area = s.helpId < 0 ? std::string("-") : "help " + std::to_string(s.helpId);
  std::snprintf(b, sizeof b, "%-11s  unit %-3s%-9s  %4.1f fps  %s%s%s%s%s%s  area: %s   H: keys",
                st.holdFlying ? "unit flies" : "pilot flies", st.unitOn ? "on" : "off", st.engaged ? " engaged" : "",
                s.fps, s.paused ? "PAUSED  " : "", s.night ? "night  " : "", s.failure ? "failure 21  " : "",
                s.gusts ? "gusts  " : "", s.unitStick ? "unit stick  " : "", s.pilotStick ? "pilot stick  " : "",
                area.c_str());
  return {a, b};
}

// Built at the first call and kept, so the reference stays good.
const std::vector<std::string>& keyHelp() {
  static const std::vector<std::string> lines = {
      "arrows       cyclic: up forward, down back, left, right",
      "A / D        pedals: left / right",
      "W / S        collective up / down (stays where left)",
      "P            pause          .  one frame (paused)",
      "N            night          F  failure 21 on/off",
      "G            gusts on/off   R  the flight back to its start",
      "J            one joystick: to the unit / to the pilot",
      "H or F1      this help      Esc or Q  quit",
      "mouse        the panel's buttons, as in the simulator"};
  return lines;
}

}  // namespace rig::live
