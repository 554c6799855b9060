// The cairo canvas: a gauge's elements drawn from their state, the bitmaps
// as cached surfaces. A turned needle is sampled only where its picture
// reaches; where the backdrop holds a gauge's lead-in, its drawing starts
// past it. Neither changes a pixel; a plain canvas takes no short cuts.
#pragma once

#include <cstddef>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "rig/draw/basics.h"
#include "rig/draw/lead.h"
#include "rig/draw/text.h"

namespace rig::detail {

struct Point {
  double x, y;
};

// Bitmap surfaces by bitmap, transparency and night dimming, the masks of
// moving images' windows, and the outlines of needles.
class BitmapCache {
 public:
  cairo_surface_t* surface(const Bitmap& b, bool transparent, bool dim);
  // Where a bitmap shows anything, as convex pieces in its pixels.
  const std::vector<std::vector<Point>>& outline(const Bitmap& b, bool transparent);
  // Where a moving image's window shows its picture: not pure black.
  cairo_surface_t* mask(const Bitmap& b);

 private:
  std::map<std::tuple<const Bitmap*, bool, bool>, Surface> surfaces_;
  std::map<const Bitmap*, Surface> masks_;
  std::map<std::pair<const Bitmap*, bool>, std::vector<std::vector<Point>>> outlines_;
};

struct CanvasCache {
  BitmapCache bitmaps;
  TextCache text;
};

class CairoCanvas final : public Canvas {
 public:
  // A plain canvas takes no short cuts: each needle is sampled over its
  // whole box and each string laid out afresh.
  CairoCanvas(cairo_t* cr, CanvasCache& cache, bool night, LeadCheck* lead = nullptr, bool plain = false)
      : cr_(cr), cache_(cache), night_(night), lead_(lead), plain_(plain) {
    cairo_set_font_options(cr_, cache_.text.fontOptions.get());
  }

  void drawTree(Instance& inst) override;
  // Draws the lead-in of the tree as it stands, at most g.limit parts, and
  // keeps what it drew.
  void drawLead(Instance& inst, GaugeLead& g);
  // The gauge did not draw its tree this frame: what it shows is the bare
  // background.
  void dropLead();
  // One element by itself, its text not clipped to its box: what the full
  // drawing shows of it can be checked against this.
  void drawAlone(ElementState& s);

 private:
  std::size_t skipLead(const Instance& inst);
  void needPatch(const Instance& inst, std::size_t start);
  void eraseToBackground();
  void blit(cairo_surface_t* surface, double x, double y);
  void drawElement(ElementState& s);
  void drawNeedle(const ElementState& s, bool transparent, bool dim);
  void drawMovingImage(const ElementState& s, bool transparent, bool dim);
  bool clipToNeedle(const ElementState& s, bool transparent);
  void clipRows(int x0, int x1, int y0, int y1);
  void flushBand();

  cairo_t* cr_;
  CanvasCache& cache_;
  bool night_;
  LeadCheck* lead_;
  bool plain_;
  bool clipText_ = true;
  std::vector<Point> poly_;
  std::vector<double> left_, right_;
  struct Band {
    int top = 0, rows = 0, left = 0, right = 0;
    long own = 0;  // pixels of its rows' own spans
  } band_;
};

}  // namespace rig::detail
