#pragma once

#include "common/geometry/vec2.h"

struct EditorSceneryObject;

// A selected object dragged by one finger: moved with it, or turned by its rotation handle.
// Railroad pieces join the pieces near them, snap-on kinds sit on a piece; a move or turn that
// would make the object meet a gate is undone.

// A railroad piece is 80 units long; its ends lie 40 from its centre along its line.
inline constexpr float kEditorRailroadHalfLength = 40.0f;
// A railroad piece turns by a quarter turn once the finger is this far (30 degrees) off its heading.
inline constexpr float kEditorRailroadTurnAngle = 0.5235988f;

// A railroad piece's centre line: from its low end to its high end, along y at heading 0 (and 180),
// along x at 90 (and 270).
struct RailroadLine {
  Vec2 low;
  Vec2 high;
};
RailroadLine editor_railroad_line(const EditorSceneryObject* piece, Vec2 centre);

// Moves the object so it lies under the finger as it did at the start (drag_offset), or turns it
// from the finger's previous ground point to its current one when rotating_object is set.
void editor_drag_object(EditorSceneryObject* object, Vec2 previous, Vec2 current);
