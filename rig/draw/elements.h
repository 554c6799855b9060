// Where the drawing reads the engine's element state: where an element
// blits, which kinds blit, and which gauges are drawn apart and scaled.
#pragma once

#include "rig/draw/basics.h"
#include "rig/engine.h"

namespace rig::detail {

// The top-left of what an element blits, where value 0 puts it at the
// element's position less its offset.
inline double placedX(const ElementState& s) {
  return onPixel(s.drawX, static_cast<double>(s.element->position.x) - s.element->offset.x);
}
inline double placedY(const ElementState& s) {
  return onPixel(s.drawY, static_cast<double>(s.element->position.y) - s.element->offset.y);
}

inline bool isBlit(int kind) { return kind == gauge::kStaticImage || kind == gauge::kSlider || kind == gauge::kIcon; }

// A gauge not at its own size is drawn into an image of its own and scaled
// into its box.
inline bool scaledIn(const Instance& inst) {
  return inst.box.width != inst.nativeWidth || inst.box.height != inst.nativeHeight;
}

}  // namespace rig::detail
