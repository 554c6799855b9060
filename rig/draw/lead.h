// A gauge's lead-in: the still images its tree draws first, while they are
// plain copies of a bitmap (static images, icons, sliders). The backdrop
// holds them; a render draws only what follows while they stay as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "rig/draw/basics.h"
#include "rig/draw/elements.h"

namespace rig::detail {

// Each part is one blit of a cached surface, so the same parts give the same
// pixels.
struct LeadPart {
  const Bitmap* bitmap = nullptr;
  bool transparent = false, dim = false;
  double x = 0, y = 0;  // top-left as blitted
  bool operator==(const LeadPart&) const = default;
};

inline LeadPart leadPart(const ElementState& s, bool night) {
  const std::uint32_t f = s.element->imageFlags;
  return {s.bitmap, (f & gauge::kImageTransparent) != 0, night && !(f & gauge::kImageSelfLit), placedX(s), placedY(s)};
}

// Most parts to take: no limit.
inline constexpr std::size_t kAllParts = std::numeric_limits<std::size_t>::max();

// One gauge's share of the backdrop.
struct GaugeLead {
  const Instance* instance = nullptr;
  gauge::Box box{};
  int nativeWidth = 0, nativeHeight = 0;
  bool scaled = false;
  bool inBackdrop = false;                 // its lead-in is drawn there
  // A scaled gauge in the backdrop: its lead-in in its own pixels, drawn on
  // nothing (premultiplied, as cairo draws), and the image each render draws
  // it in, put back to that first.
  std::vector<std::uint32_t> lead, own;
  Surface ownSurface;
  Region ownTouched;  // where the last render drew on `own`
  std::vector<LeadPart> parts;             // what the backdrop holds of it
  std::size_t limit = kAllParts;           // most parts to take
  // A gauge whose lead-in changed keeps only the part before the change; after
  // a while of no change the rest is tried again, less often each time.
  int steady = 0;
  int patience = 64;
};

// A gauge whose lead-in the render's backdrop already holds.
struct LeadCheck {
  GaugeLead* gauge = nullptr;
  std::uint32_t background = 0;  // the window's, under the gauge
  bool clear = false;            // erased to nothing, not the background: a scaled gauge's own image
  Touch* patch = nullptr;        // set where the render keeps track of what it draws on
  int x = 0, y = 0;              // where the gauge's own pixels start in what it draws on
  bool used = false;             // its tree has been drawn once
  bool changed = false;          // the backdrop no longer fits it
};

}  // namespace rig::detail
