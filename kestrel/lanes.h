// Two axes in one SSE2 register: each lane does exactly the arithmetic the
// scalar code does for its axis, so every result is the same to the bit, in
// about half the instructions. Both builds have SSE2 (the .gau is built for it).
#pragma once

#include <emmintrin.h>

namespace kestrel::lanes {

using Pair = __m128d;

inline Pair both(double x) { return _mm_set1_pd(x); }
// Lane 0 from a, lane 1 from b.
inline Pair pair(double a, double b) { return _mm_set_pd(b, a); }
inline double first(Pair p) { return _mm_cvtsd_f64(p); }
inline double second(Pair p) { return _mm_cvtsd_f64(_mm_unpackhi_pd(p, p)); }

// yes where the lane's mask is set, else no.
inline Pair pick(Pair mask, Pair yes, Pair no) { return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no)); }

// Finite: x - x is 0 there, and not a number for an infinity or a not a number.
inline Pair finiteMask(Pair x) { return _mm_cmpeq_pd(_mm_sub_pd(x, x), _mm_setzero_pd()); }
inline Pair notANumber(Pair x) { return _mm_cmpunord_pd(x, x); }
inline Pair magnitude(Pair x) { return _mm_andnot_pd(_mm_set1_pd(-0.0), x); }
inline bool all(Pair mask) { return _mm_movemask_pd(mask) == 3; }

// The controller's store, lane by lane: the result where it is finite, else
// the old value. Nearly always both are finite: a test and a branch the
// processor predicts, so that the result does not wait for a blend.
inline Pair stored(Pair old, Pair result) {
  const Pair finite = finiteMask(result);
  if (all(finite)) [[likely]] return result;
  return pick(finite, result, old);
}

}  // namespace kestrel::lanes
