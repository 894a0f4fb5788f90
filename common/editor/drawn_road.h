#pragma once

struct Road;

// Roads drawn with a finger in the draw-road mode.

// The simplification's tolerance: a drawn point nearer than this to the line through its
// neighbours' kept points is dropped.
inline constexpr float kEditorDrawnRoadTolerance = 10.0f;
// With auto_forest, new segments are surrounded by forest this far beyond their outline box.
inline constexpr float kEditorDrawnRoadForest = 30.0f;

// Turns editor_state.drawn_points into road: appended to the road whose end the stroke started on
// (editor_state.selected_road), else a new side road whose surfaces and borders come from the road
// nearest to its first point. A stroke that keeps fewer than two points makes no road; a new road past
// the kTrackMaxRoads a track may hold is refused (editorDidRefuseRoad). Marks the new segments dirty;
// empties nothing.
void editor_build_drawn_road();
