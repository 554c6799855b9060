/*
 * Marks each placement in core.missing with a translucent magenta fill, a solid frame and its
 * name, restoring the context after each so that one box's clip does not cut the next.
 */
#include "rig/draw/missing.h"

#include <string>

namespace rig::detail {

void paintMissingGauges(cairo_t* cr, const PanelCore& core) {
  constexpr double kLine = 2;
  for (const GaugePlacement& p : core.missing) {
    // One side given: a square, as nothing tells the gauge's proportions.
    const int w = p.width > 0 ? p.width : p.height > 0 ? p.height : kMissingGaugeSide;
    // Given only a height of 60, w is already 60 and the box is 60 by 60.
    const int h = p.height > 0 ? p.height : w;
    cairo_save(cr);
    cairo_rectangle(cr, p.x, p.y, w, h);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 1, 0, 1, 0.15);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 1);
    cairo_set_line_width(cr, kLine);
    // A stroke straddles its path, so the inset of half a line keeps its outer half inside the
    // clip.
    cairo_rectangle(cr, p.x + kLine / 2, p.y + kLine / 2, w - kLine, h - kLine);
    cairo_stroke(cr);
    const std::string name = p.module + "!" + p.gauge;
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_move_to(cr, p.x + 2 * kLine + 2, p.y + 2 * kLine + 2 + font.ascent);
    cairo_show_text(cr, name.c_str());
    cairo_restore(cr);
  }
}

}  // namespace rig::detail
