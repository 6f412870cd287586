// The soft limiter every mixed, captured and broadcast sample goes through, in full-scale units:
// up to the knee (0.9) a sample passes unchanged, above it it bends towards full scale and stays
// below 0.97. Real-time safe.
#pragma once

#include <cmath>

namespace nubrel {

inline constexpr float kSoftLimitKnee = 0.9f;
inline constexpr float kSoftLimitDepth = 0.07f;

// Not a number passes through unchanged.
inline float soft_limit(float x) {
  const float magnitude = std::fabs(x);
  if (!(magnitude > kSoftLimitKnee)) return x;
  const float limited =
      kSoftLimitKnee +
      kSoftLimitDepth * (1.0f - std::exp(-(magnitude - kSoftLimitKnee) / kSoftLimitDepth));
  return std::copysign(limited, x);
}

}  // namespace nubrel
