#include "rig/draw/canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rig/draw/pixels.h"

namespace rig::detail {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Corners in order round the outline, none repeated.
std::vector<Point> convexHull(std::vector<Point> p) {
  std::sort(p.begin(), p.end(), [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return p;
  auto cross = [](const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<Point> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  h.resize(k - 1);
  return h;
}

// A needle's picture point (u, v from the pivot pixel's centre) as turned
// about that centre, (px, py), in gauge pixels.
struct Turn {
  double px, py, c, sn;
  Point operator()(double u, double v) const { return Point{px + u * c - v * sn, py + u * sn + v * c}; }
};

struct Extent {
  double x0 = kInfinity, y0 = kInfinity, x1 = -kInfinity, y1 = -kInfinity;
  void add(const Point& q) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
};

// Gauge pixels an element's drawing can touch, with a pixel to spare; false
// where it draws nothing.
bool elementReach(const ElementState& s, int gw, int gh, cairo_rectangle_int_t& out) {
  const gauge::ElementHeader* e = s.element;
  double x0 = 0, y0 = 0, x1 = gw, y1 = gh;  // anywhere in the gauge unless known better
  auto rect = [&](double x, double y, double w, double h) {
    x0 = x;
    y0 = y;
    x1 = x + w;
    y1 = y + h;
  };
  switch (s.kind) {
    case gauge::kStaticImage:
    case gauge::kSlider:
    case gauge::kIcon:
      if (!s.bitmap) return false;
      rect(placedX(s), placedY(s), s.bitmap->width, s.bitmap->height);
      break;
    case gauge::kNeedle:  // the canvas works it out from the needle's outline
      if (!s.bitmap) return false;
      break;
    case gauge::kMovingImage:
      if (s.window) rect(placedX(s), placedY(s), s.window->width, s.window->height);
      break;
    case gauge::kString: {
      const auto* st = reinterpret_cast<const gauge::StringElement*>(e);
      if (st->width <= 0 || st->height <= 0) return false;
      rect(e->position.x, e->position.y, st->width, st->height);
      break;
    }
    default:
      return false;
  }
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) {
    x0 = y0 = 0;
    x1 = gw;
    y1 = gh;
  }
  const double l = std::max(0.0, std::floor(x0) - 1), t = std::max(0.0, std::floor(y0) - 1);
  const double r = std::min(static_cast<double>(gw), std::ceil(x1) + 1), b = std::min(static_cast<double>(gh), std::ceil(y1) + 1);
  if (l >= r || t >= b) return false;
  out = {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t)};
  return true;
}

// Only where a needle's picture reaches can its pixels change: the boxes
// of its outline's pieces as turned, a pixel to spare (the gauge's own
// pixels starting at gx, gy).
void needleReach(BitmapCache& bitmaps, const ElementState& s, const GaugeLead& g, int gx, int gy, cairo_region_t* reach) {
  const std::vector<std::vector<Point>>& pieces = bitmaps.outline(*s.bitmap, s.element->imageFlags & gauge::kImageTransparent);
  const gauge::ElementHeader* e = s.element;
  const double a = s.angle * kPi / 180.0, c = std::cos(a), sn = std::sin(a);
  const cairo_rectangle_int_t whole{gx, gy, g.nativeWidth, g.nativeHeight};
  if (!std::isfinite(c) || !std::isfinite(sn)) {
    cairo_region_union_rectangle(reach, &whole);
    return;
  }
  const Turn turned{e->position.x + 0.5, e->position.y + 0.5, c, sn};
  const double ox = -e->offset.x - 0.5, oy = -e->offset.y - 0.5;
  for (const std::vector<Point>& piece : pieces) {
    Extent x;
    for (const Point& h : piece) x.add(turned(h.x + ox, h.y + oy));
    const double l = std::max(0.0, std::floor(x.x0) - 1), t = std::max(0.0, std::floor(x.y0) - 1);
    const double r = std::min<double>(g.nativeWidth, std::ceil(x.x1) + 1), b = std::min<double>(g.nativeHeight, std::ceil(x.y1) + 1);
    if (!(l < r && t < b)) continue;
    const cairo_rectangle_int_t box{gx + static_cast<int>(l), gy + static_cast<int>(t), static_cast<int>(r - l),
                                    static_cast<int>(b - t)};
    cairo_region_union_rectangle(reach, &box);
  }
}

// Each outline piece's reach, as turned, over each whole pixel row from y0
// to y1, edge by edge, into left and right (scratch: poly).
void spanRows(const std::vector<std::vector<Point>>& pieces, const Turn& turned, double ox, double oy, int y0, int y1,
              std::vector<Point>& poly, std::vector<double>& left, std::vector<double>& right) {
  const auto rows = static_cast<std::size_t>(y1 - y0);
  left.assign(rows, kInfinity);
  right.assign(rows, -kInfinity);
  for (const std::vector<Point>& piece : pieces) {
    poly.clear();
    for (const Point& h : piece) poly.push_back(turned(h.x + ox, h.y + oy));
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const Point& p = poly[i];
      const Point& q = poly[(i + 1) % poly.size()];
      const double lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
      const int r0 = std::max(y0, static_cast<int>(std::floor(lo))), r1 = std::min(y1 - 1, static_cast<int>(std::floor(hi)));
      for (int y = r0; y <= r1; ++y) {
        const double a0 = std::max<double>(y, lo), a1 = std::min<double>(y + 1, hi);
        double xa, xb;
        if (p.y == q.y) {
          xa = std::min(p.x, q.x);
          xb = std::max(p.x, q.x);
        } else {
          xa = p.x + (q.x - p.x) * (a0 - p.y) / (q.y - p.y);
          xb = p.x + (q.x - p.x) * (a1 - p.y) / (q.y - p.y);
          if (xa > xb) std::swap(xa, xb);
        }
        const auto k = static_cast<std::size_t>(y - y0);
        left[k] = std::min(left[k], xa);
        right[k] = std::max(right[k], xb);
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- bitmaps

cairo_surface_t* BitmapCache::surface(const Bitmap& b, bool transparent, bool dim) {
  auto key = std::make_tuple(&b, transparent, dim);
  if (auto it = surfaces_.find(key); it != surfaces_.end()) return it->second.get();
  // Opaque bitmaps, also those whose transparent colour never occurs, need
  // no alpha, which lets them be copied rather than blended.
  const bool holes = transparent && std::find(b.pixels.begin(), b.pixels.end(), 0u) != b.pixels.end();
  Surface s(cairo_image_surface_create(holes ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, b.width, b.height));
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < b.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < b.width; ++x) {
      std::uint32_t rgb = b.at(x, y);
      if (transparent && rgb == 0) {
        row[x] = 0;  // pure black is not drawn
        continue;
      }
      row[x] = 0xFF000000u | (dim ? dimmed(rgb) : rgb);
    }
  }
  cairo_surface_mark_dirty(s.get());
  cairo_surface_t* raw = s.get();
  surfaces_.emplace(key, std::move(s));
  return raw;
}

// One piece for each few rows, grown by a pixel and a half: a bilinear
// sample further out than half a pixel from every pixel that shows is empty;
// the rest is to spare. None where nothing shows.
const std::vector<std::vector<Point>>& BitmapCache::outline(const Bitmap& b, bool transparent) {
  auto key = std::make_pair(&b, transparent);
  if (auto it = outlines_.find(key); it != outlines_.end()) return it->second;
  constexpr double kGrow = 1.5;
  constexpr int kRowsAPiece = 8;
  std::vector<std::vector<Point>> pieces;
  for (int y0 = 0; y0 < b.height; y0 += kRowsAPiece) {
    std::vector<Point> points;
    for (int y = y0; y < std::min(b.height, y0 + kRowsAPiece); ++y) {
      int left = -1, right = -1;
      for (int x = 0; x < b.width; ++x)
        if (!transparent || b.at(x, y) != 0) {
          if (left < 0) left = x;
          right = x + 1;
        }
      if (left < 0) continue;
      for (double py : {y - kGrow, y + 1 + kGrow}) {
        points.push_back({left - kGrow, py});
        points.push_back({right + kGrow, py});
      }
    }
    if (!points.empty()) pieces.push_back(convexHull(std::move(points)));
  }
  return outlines_.emplace(key, std::move(pieces)).first->second;
}

cairo_surface_t* BitmapCache::mask(const Bitmap& b) {
  if (auto it = masks_.find(&b); it != masks_.end()) return it->second.get();
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_A8, b.width, b.height));
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) data[static_cast<std::ptrdiff_t>(y) * stride + x] = b.at(x, y) ? 0xFF : 0;
  cairo_surface_mark_dirty(s.get());
  cairo_surface_t* raw = s.get();
  masks_.emplace(&b, std::move(s));
  return raw;
}

// ---------------------------------------------------------------- the tree

void CairoCanvas::drawTree(Instance& inst) {
  std::size_t start = 0;
  // Only the first drawing of the tree lands on the backdrop; a second one
  // in the same frame goes over the first.
  if (lead_ && !lead_->used) {
    lead_->used = true;
    start = skipLead(inst);
  }
  if (lead_ && lead_->patch) needPatch(inst, start);
  for (std::size_t i = start; i < inst.elements.size(); ++i)
    if (inst.elements[i].drawn) drawElement(inst.elements[i]);
}

void CairoCanvas::drawLead(Instance& inst, GaugeLead& g) {
  g.parts.clear();
  for (ElementState& s : inst.elements) {
    if (!s.drawn) continue;
    if (!isBlit(s.kind) || g.parts.size() >= g.limit) break;
    g.parts.push_back(leadPart(s, night_));
    drawElement(s);
  }
}

void CairoCanvas::dropLead() {
  eraseToBackground();
  lead_->gauge->limit = 0;
  lead_->gauge->steady = 0;
  lead_->changed = true;
}

void CairoCanvas::drawAlone(ElementState& s) {
  clipText_ = false;
  if (s.drawn) drawElement(s);
  clipText_ = true;
}

// Where the tree's drawing starts: past the lead-in if the backdrop holds
// it as it is now; from the start, on the bare background, if not.
std::size_t CairoCanvas::skipLead(const Instance& inst) {
  GaugeLead& g = *lead_->gauge;
  std::size_t k = 0, i = 0;
  for (; i < inst.elements.size() && k < g.parts.size(); ++i) {
    const ElementState& s = inst.elements[i];
    if (!s.drawn) continue;
    if (!isBlit(s.kind) || !(leadPart(s, night_) == g.parts[k])) break;
    ++k;
  }
  if (k == g.parts.size()) {
    if (g.limit != kAllParts && ++g.steady >= g.patience) {
      g.limit = kAllParts;
      g.steady = 0;
      g.patience = std::min(g.patience * 2, 1 << 20);
      lead_->changed = true;
    }
    return i;
  }
  eraseToBackground();
  g.limit = k;
  g.steady = 0;
  lead_->changed = true;
  return 0;
}

// The pixels the elements from `start` on may draw on.
void CairoCanvas::needPatch(const Instance& inst, std::size_t start) {
  const GaugeLead& g = *lead_->gauge;
  Region reach(cairo_region_create());
  for (std::size_t i = start; i < inst.elements.size(); ++i) {
    const ElementState& s = inst.elements[i];
    if (!s.drawn) continue;
    if (s.kind == gauge::kNeedle && s.bitmap) {
      needleReach(cache_.bitmaps, s, g, lead_->x, lead_->y, reach.get());
      continue;
    }
    cairo_rectangle_int_t r;
    if (elementReach(s, g.nativeWidth, g.nativeHeight, r)) {
      r.x += lead_->x;
      r.y += lead_->y;
      cairo_region_union_rectangle(reach.get(), &r);
    }
  }
  lead_->patch->need(reach.get());
}

void CairoCanvas::eraseToBackground() {
  if (lead_->patch) {
    const GaugeLead& g = *lead_->gauge;
    const cairo_rectangle_int_t r{lead_->x, lead_->y, g.nativeWidth, g.nativeHeight};
    Region all(cairo_region_create_rectangle(&r));
    lead_->patch->need(all.get());
  }
  cairo_save(cr_);
  if (lead_->clear) {
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  } else {
    setColour(cr_, lead_->background, night_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  }
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// ---------------------------------------------------------------- elements

// At a whole-pixel top-left.
void CairoCanvas::blit(cairo_surface_t* surface, double x, double y) {
  cairo_set_source_surface(cr_, surface, x, y);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_paint(cr_);
}

void CairoCanvas::drawElement(ElementState& s) {
  const gauge::ElementHeader* e = s.element;
  const bool transparent = e->imageFlags & gauge::kImageTransparent;
  const bool dim = night_ && !(e->imageFlags & gauge::kImageSelfLit);
  switch (s.kind) {
    case gauge::kStaticImage:
    case gauge::kSlider:
    case gauge::kIcon:
      if (s.bitmap) blit(cache_.bitmaps.surface(*s.bitmap, transparent, dim), placedX(s), placedY(s));
      break;
    case gauge::kNeedle:
      if (s.bitmap) drawNeedle(s, transparent, dim);
      break;
    case gauge::kMovingImage:
      drawMovingImage(s, transparent, dim);
      break;
    case gauge::kString:
      drawString(cr_, cache_.text, s, transparent, dim, {clipText_, plain_});
      break;
    default:
      break;
  }
}

void CairoCanvas::drawNeedle(const ElementState& s, bool transparent, bool dim) {
  const gauge::ElementHeader* e = s.element;
  cairo_save(cr_);
  bool square = std::fmod(s.angle, 90.0) == 0;
  if (!square && !plain_ && !clipToNeedle(s, transparent)) {
    cairo_restore(cr_);
    return;
  }
  // About the pivot pixel's centre, so that pixel stays where it is.
  cairo_translate(cr_, e->position.x + 0.5, e->position.y + 0.5);
  cairo_rotate(cr_, s.angle * kPi / 180.0);
  cairo_set_source_surface(cr_, cache_.bitmaps.surface(*s.bitmap, transparent, dim), -e->offset.x - 0.5,
                           -e->offset.y - 0.5);
  cairo_pattern_set_filter(cairo_get_source(cr_), square ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// The window is drawn, and the picture shows through its pixels that are
// not pure black.
void CairoCanvas::drawMovingImage(const ElementState& s, bool transparent, bool dim) {
  double wx = placedX(s), wy = placedY(s);
  blit(cache_.bitmaps.surface(*s.window, transparent, dim), wx, wy);
  cairo_set_source_surface(cr_, cache_.bitmaps.surface(*s.bitmap, transparent, dim), wx - onPixel(s.shift, 0),
                           wy - onPixel(s.fill, 0));
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_mask_surface(cr_, cache_.bitmaps.mask(*s.window), wx, wy);
}

// A turned needle is sampled over its whole bounding box, most of which
// its picture does not reach. Clips to the pixel rows its outline crosses,
// whole pixels so nothing inside is changed; false where it shows nothing.
// Cairo narrows the drawing to the clip and fits its sampling to the
// middle of what is left, so the clip also keeps the corners of the box
// (a few pixels around where they fall): the picture is then sampled at
// exactly the points it would be without the clip.
bool CairoCanvas::clipToNeedle(const ElementState& s, bool transparent) {
  const std::vector<std::vector<Point>>& pieces = cache_.bitmaps.outline(*s.bitmap, transparent);
  if (pieces.empty()) return false;
  const gauge::ElementHeader* e = s.element;
  const double a = s.angle * kPi / 180.0, c = std::cos(a), sn = std::sin(a);
  if (!std::isfinite(c) || !std::isfinite(sn)) return true;  // cairo decides
  const Turn turned{e->position.x + 0.5, e->position.y + 0.5, c, sn};
  const double ox = -e->offset.x - 0.5, oy = -e->offset.y - 0.5;
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
  if (cx0 >= cx1 || cy0 >= cy1) return false;
  // The bounding box as cairo works it out: the picture grown by the
  // filter's half pixel, turned, rounded out to whole pixels.
  Extent box;
  for (double u : {ox - 0.5, ox + s.bitmap->width + 0.5})
    for (double v : {oy - 0.5, oy + s.bitmap->height + 0.5}) box.add(turned(u, v));
  const int x0 = static_cast<int>(std::floor(cx0)), x1 = static_cast<int>(std::ceil(cx1));
  const int y0 = std::max(static_cast<int>(std::floor(cy0)), static_cast<int>(std::floor(box.y0)));
  const int y1 = std::min(static_cast<int>(std::ceil(cy1)), static_cast<int>(std::ceil(box.y1)));
  if (y0 >= y1) return false;
  spanRows(pieces, turned, ox, oy, y0, y1, poly_, left_, right_);
  cairo_new_path(cr_);
  clipRows(x0, x1, y0, y1);
  constexpr int kSpare = 2;
  const double left = std::max(std::floor(box.x0), std::floor(cx0)), up = std::max(std::floor(box.y0), std::floor(cy0));
  const double right = std::min(std::ceil(box.x1), std::ceil(cx1)) - 1, down = std::min(std::ceil(box.y1), std::ceil(cy1)) - 1;
  cairo_rectangle(cr_, left - kSpare, up - kSpare, 2 * kSpare + 1, 2 * kSpare + 1);
  cairo_rectangle(cr_, right - kSpare, down - kSpare, 2 * kSpare + 1, 2 * kSpare + 1);
  cairo_clip(cr_);
  return true;
}

// The rows' spans (left_, right_ from y0) within x0 to x1 as boxes on the
// path.
void CairoCanvas::clipRows(int x0, int x1, int y0, int y1) {
  band_ = {};
  for (int y = y0; y < y1; ++y) {
    const auto k = static_cast<std::size_t>(y - y0);
    if (!(left_[k] <= right_[k])) continue;
    const int l = std::max(x0, static_cast<int>(std::floor(left_[k]))), r = std::min(x1, static_cast<int>(std::ceil(right_[k])));
    if (l >= r) continue;
    // Rows go together while the box they make holds fewer pixels beyond
    // their own than a box costs: pixman sets up (and clears a scanline
    // buffer) for each.
    constexpr long kBoxCost = 128;
    if (band_.rows > 0 && band_.top + band_.rows == y) {
      const int bl = std::min(band_.left, l), br = std::max(band_.right, r);
      const long merged = static_cast<long>(br - bl) * (band_.rows + 1);
      if (merged - band_.own - (r - l) < kBoxCost) {
        band_ = {band_.top, band_.rows + 1, bl, br, band_.own + (r - l)};
        continue;
      }
    }
    flushBand();
    band_ = {y, 1, l, r, r - l};
  }
  flushBand();
}

void CairoCanvas::flushBand() {
  if (band_.rows > 0) cairo_rectangle(cr_, band_.left, band_.top, band_.right - band_.left, band_.rows);
  band_.rows = 0;
}

}  // namespace rig::detail
