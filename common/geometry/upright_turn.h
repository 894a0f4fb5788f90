#pragma once

// How to draw an icon that stands upright and points towards +x at turn 0 (a start flag, its cloth
// ahead of the pole) so that it points along a heading. Turning it by the heading alone would stand
// it on its head wherever the heading has a part towards -x; there it is mirrored left to right
// first and turned the rest of the way, so it points the same way with its top still up. The rule
// holds alike where y points down (a view's points) and where it points up (the ground).
struct UprightTurn {
  float turn;     // the turn to draw with, in the same sense as the heading
  bool mirrored;  // mirror the icon left to right before turning it
};

UprightTurn geom_upright_turn(float heading);
