#pragma once

#include <cstdint>
#include <initializer_list>

#include "common/geometry/vec2.h"

// Touches for the editor's tests, given as ground points and sent as view points through the
// current camera, the way the view controller sends them.

// The view point over the ground point.
Vec2 editor_test_view_point(Vec2 ground);

// Stands in for a drawn frame: fills the visible segments from the current camera.
void editor_test_frame();

// Points the camera at the target from the distance and draws a frame. Close up the control-point
// handles reach only a few units.
void editor_test_look_at(Vec2 target, float distance);

// Shows the minimap in a rectangle of its own: the test view is too small for the layout's margins.
void editor_test_show_minimap(float x0, float y0, float x1, float y1);

void editor_test_tap(Vec2 ground);
void editor_test_double_tap(Vec2 ground);

// A pan through the ground points: begins at the first, moves to each next one, then ends.
void editor_test_pan(std::initializer_list<Vec2> ground);
// The same without the end, so a test can look at the pan in progress.
void editor_test_pan_moves(std::initializer_list<Vec2> ground);

// While it lives the editor's random source gives the values in turn (the last one over again).
class ScopedEditorRandom {
 public:
  explicit ScopedEditorRandom(std::initializer_list<uint32_t> values);
  ~ScopedEditorRandom();
  ScopedEditorRandom(const ScopedEditorRandom&) = delete;
  ScopedEditorRandom& operator=(const ScopedEditorRandom&) = delete;
};
