#pragma once

#include <cstdint>

#include "platform/foundation/run_loop.h"
#include "ui/geometry.h"
#include "ui/window.h"

// Drags one finger from `from` to `to` in `steps` moves, one display frame apart, and lifts it
// there; `hold` seconds of rest before lifting stop a glide.
inline void drag_finger(Window& window, RunLoop& loop, Point from, Point to, int steps, double hold = 0,
                        int64_t id = 1) {
  window.touchBegan(id, from);
  for (int i = 1; i <= steps; ++i) {
    loop.advance(1.0 / 60);
    window.touchMoved(id, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
  }
  if (hold > 0) loop.advance(hold);
  window.touchEnded(id, to);
}
