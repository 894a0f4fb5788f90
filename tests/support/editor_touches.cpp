/*
 * Translates ground points into view points and feeds them to the editor's tap and pan functions.
 * The translation uses the camera as it stands at each call, so the camera must be set before a
 * touch is sent. The scripted random source keeps its values and position at file level, because
 * the editor takes a plain function.
 */
#include "tests/support/editor_touches.h"

#include <vector>

#include "common/editor/editor_camera.h"
#include "common/editor/editor_random.h"
#include "common/editor/editor_state.h"
#include "common/editor/pan_editing.h"
#include "common/editor/tap_editing.h"
#include "common/editor/visible_segments.h"

namespace {

std::vector<uint32_t> random_values;
size_t random_next = 0;

uint32_t fixed_random() {
  // Values 5 and 9 come out as 5, 9, 9 and so on, as the index stops at the last one. The list
  // must hold at least one value.
  const uint32_t value = random_values[std::min(random_next, random_values.size() - 1)];
  ++random_next;
  return value;
}

}  // namespace

Vec2 editor_test_view_point(Vec2 ground) {
  // The camera looks straight down, so view and ground points are related by a scale per axis.
  const EditorCamera camera = editor_camera();
  // Inverts the camera by sampling it at three view points. With an origin of x = 100 and a step
  // of 0.5, ground x = 110 gives view x = (110 - 100) / 0.5 = 20.
  const Vec2 origin = editor_camera_ground_point(camera, {0, 0});
  const Vec2 x_step = editor_camera_ground_point(camera, {1, 0}) - origin;
  const Vec2 y_step = editor_camera_ground_point(camera, {0, 1}) - origin;
  return {(ground.x - origin.x) / x_step.x, (ground.y - origin.y) / y_step.y};
}

void editor_test_frame() { editor_fill_visible_segments(editor_visible_rect(editor_camera())); }

void editor_test_look_at(Vec2 target, float distance) {
  editor_state.camera_target = target;
  editor_state.camera_distance = distance;
  editor_test_frame();
}

void editor_test_show_minimap(float x0, float y0, float x1, float y1) {
  editor_state.minimap_shown = true;
  float* rect = editor_state.minimap_rect;
  rect[0] = x0;
  rect[1] = y0;
  rect[2] = x1;
  rect[3] = y1;
}

void editor_test_tap(Vec2 ground) { editor_single_tap(editor_test_view_point(ground)); }

void editor_test_double_tap(Vec2 ground) { editor_double_tap(editor_test_view_point(ground)); }

void editor_test_pan_moves(std::initializer_list<Vec2> ground) {
  // The first point is read unconditionally, so the list must not be empty.
  const Vec2* point = ground.begin();
  Vec2 previous = editor_test_view_point(*point);
  editor_pan_began(previous);
  for (++point; point != ground.end(); ++point) {
    // Converted afresh for each move, because a pan may shift the camera; the previous point stays
    // as it was sent.
    const Vec2 current = editor_test_view_point(*point);
    editor_pan_changed(previous, current);
    previous = current;
  }
}

void editor_test_pan(std::initializer_list<Vec2> ground) {
  editor_test_pan_moves(ground);
  editor_pan_ended();
}

ScopedEditorRandom::ScopedEditorRandom(std::initializer_list<uint32_t> values) {
  random_values = values;
  // Rewound for each new script; two live instances would share this position and the values.
  random_next = 0;
  editor_set_random_source(fixed_random);
}

ScopedEditorRandom::~ScopedEditorRandom() { editor_set_random_source(nullptr); }
