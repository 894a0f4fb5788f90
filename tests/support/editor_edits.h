#pragma once

#include <cstdint>
#include <string>

#include "common/geometry/vec2.h"

struct EditorSceneryObject;
struct Road;

// Edits of an open editor for tests, made the way the editing operations make them: state changed,
// regions marked dirty, roads rebuilt.

// A placed object of the current theme at (x, y), attached to the race road and in the object tree.
EditorSceneryObject* editor_test_place(const char* name, float x, float y, float heading = 0);

// A "railroad_straight" piece at (x, y): the bundle's themes hold none, so a fence (which has no
// foliage mesh) renamed stands in for one.
EditorSceneryObject* editor_test_place_railroad(float x, float y, float heading = 0);

// Moves control point `index` of the road to the point and rebuilds the segments around it, marking
// them dirty before and after; on the race road the scenery is placed again (nothing is deleted).
void editor_test_move_point(Road* road, uint32_t index, Vec2 position);

// Sets the width or hill level of segment `index` of the road and rebuilds the segments around it,
// marking them dirty before and after.
void editor_test_set_width(Road* road, uint32_t index, int32_t width);
void editor_test_set_level(Road* road, uint32_t index, int32_t level);

// While it lives, vegetation group 1 plants a "bush1" at the centre of every cell of a 1 x 1 area, so
// painted forest is dense; the group is emptied again at the end.
class ScopedDenseForest {
 public:
  ScopedDenseForest();
  ~ScopedDenseForest();
  ScopedDenseForest(const ScopedDenseForest&) = delete;
  ScopedDenseForest& operator=(const ScopedDenseForest&) = delete;
};

// The text of the document the editor would save now.
std::string editor_test_document_text();
