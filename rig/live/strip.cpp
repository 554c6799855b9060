/*
 * Formats the flight status into text and draws lines of text into a cairo image whose pixels can
 * be copied to a texture. stripLines() and keyHelp() supply the words; TextPicture::paint()
 * rasterises whatever lines it is given. The surface and its drawing context live as long as the
 * TextPicture, so each paint() overwrites the picture that pixels() points to.
 */
#include "rig/live/strip.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace rig::live {

TextPicture::TextPicture(int width, int height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  // On failure cairo returns an object in an error state rather than null, so both statuses have
  // to be asked for before anything is drawn.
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
  // SOURCE replaces the old pixels, alpha included. With OVER, a translucent background would let
  // the previous text show through; OVER is restored for the glyphs, whose soft edges must blend
  // with the background.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, channel(background, 16), channel(background, 8), channel(background, 0),
                        channel(background, 24));
  cairo_paint(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_set_font_size(cr_, size);
  cairo_set_source_rgb(cr_, 0.85, 0.9, 0.85);
  // y is the baseline, not the top of the text. At size 12 the baselines fall at 14.4, 30 and
  // 45.6, so three lines fit the strip's 56 pixels.
  double y = size * 1.2;
  for (const std::string& line : lines) {
    cairo_move_to(cr_, 6, y);
    cairo_show_text(cr_, line.c_str());
    y += size * 1.3;
  }
  // Cairo may hold drawing back; the flush completes it before pixels() is read directly.
  cairo_surface_flush(surface_);
}

const std::uint8_t* TextPicture::pixels() { return cairo_image_surface_get_data(surface_); }
int TextPicture::pitch() const { return cairo_image_surface_get_stride(surface_); }

// The unit shows north as 360, as a compass card does; so does the strip.
double compassHeading(double deg) {
  // fmod keeps the sign of its input, so the second round brings negatives into range: -10 becomes
  // 350.
  const double h = std::fmod(std::fmod(deg, 360) + 360, 360);
  // The test is on the rounded value because the strip prints whole degrees: 0.4 would print as
  // 000 and so becomes 360, while 359.6 already prints as 360.
  return std::lround(h) == 0 ? 360 : h;
}

std::vector<std::string> stripLines(const StripState& s) {
  const LiveStatus& st = s.status;
  char a[200], b[200], c[300];
  std::snprintf(a, sizeof a,
                "t %7.1f s   height %6.1f ft   vs %+5.1f ft/s   fwd %+5.1f kt   right %+5.1f kt   hdg %03.0f   "
                "pitch %+5.1f   roll %+5.1f",
                st.timeS, st.heightFt, st.verticalFtS, st.forwardKt, st.rightKt, compassHeading(st.headingDeg),
                st.pitchDeg, st.rollDeg);
  std::snprintf(b, sizeof b, "%-11s  unit %-3s%-9s  hover height %4.0f ft   wind %2.0f kt from %03.0f%s   area: %s",
                st.holdFlying ? "unit flies" : "pilot flies", st.unitOn ? "on" : "off", st.engaged ? " engaged" : "",
                st.hoverHeightFt, st.windKt, compassHeading(st.windFromDeg), st.gusts ? ", gusts" : "", s.area.c_str());
  std::string said = st.notice;
  // The run's notice comes first and the window's message after it, with the gap added only when
  // both are there.
  if (!s.message.empty()) said += (said.empty() ? "" : "   ") + s.message;
  std::snprintf(c, sizeof c, "%4.1f fps  %s%s%s%s%s  %s   H: help", s.fps, s.paused ? "PAUSED  " : "",
                s.night ? "night  " : "", s.failure ? "failure 21  " : "", s.unitStick ? "unit stick  " : "",
                s.pilotStick ? "pilot stick  " : "", said.c_str());
  return {a, b, c};
}

// Built on the first call and kept for the program's life, so the reference stays valid. The
// number of lines also sets the help overlay's text size in Presenter.
const std::vector<std::string>& keyHelp() {
  static const std::vector<std::string> lines = {
      "FLYING",
      "arrows       cyclic: up forward, down back, left, right (a tap is small, a hold grows)",
      "A / D        pedals: left / right",
      "W / S        collective up / down: slow at first, faster held; stays where left",
      "Shift+arrows, Shift+A/D   trim: move the centre the controls spring back to",
      "T            trim to the keys' deflection now (then let go)",
      "THE HOVER UNIT (mouse)",
      "1. ON/OFF switches the unit on (screen lit)",
      "2. lift the guard over HVR   3. press HVR: the hold flies (HVR again, or the guard closed, lets go)",
      "+ / -        the hover height, 10 to 999 ft (held: repeats)",
      "screen       the crosshair's ends: Forward and Right set-points; the bottom scale's ends: Turn;",
      "             a click on a centre zeroes it (held ends repeat)",
      "Engage from a settled hover or a slow, trimmed approach",
      "OTHER KEYS",
      "P  pause    .  one frame (paused)    N  night    F  failure 21 on/off",
      "G  gusts on/off (with wind)    R  the flight back to its start",
      "J  one joystick: to the unit / to the pilot",
      "H or F1  this help    Esc or Q  quit"};
  return lines;
}

}  // namespace rig::live
