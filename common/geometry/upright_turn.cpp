/*
 * Splits on the heading's cosine; straight up or down stays unmirrored.
 */
#include "common/geometry/upright_turn.h"

#include <cmath>
#include <numbers>

UprightTurn geom_upright_turn(float heading) {
  if (std::cos(heading) >= 0) return {heading, false};
  return {heading - std::numbers::pi_v<float>, true};
}
