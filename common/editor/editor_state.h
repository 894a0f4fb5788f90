#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "common/editor/object_tree.h"
#include "common/editor/ordered_object_set.h"
#include "common/editor/segment_pair_set.h"
#include "common/geometry/rect.h"
#include "common/geometry/vec2.h"
#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"
#include "common/model/scenery_object.h"
#include "common/utils/json_fwd.h"

struct Road;

// The track editor engine: plain functions over one module-level state record, so there is one
// editor at a time. Main (GL) thread only.

enum EditorMode : int32_t {
  EDITOR_MODE_ROAD_SHAPE = 0,
  EDITOR_MODE_ROAD_PROPERTIES = 1,
  EDITOR_MODE_OBJECTS = 2,
  EDITOR_MODE_ROAD_SURFACE = 3,
  EDITOR_MODE_CREATE_STRAIGHT = 4,
  EDITOR_MODE_REMOVE_STRAIGHT = 5,
  EDITOR_MODE_START = 6,
  EDITOR_MODE_CHECKPOINTS = 7,
  EDITOR_MODE_FINISH = 8,
  EDITOR_MODE_FOREST = 9,
  EDITOR_MODE_DRAW_ROAD = 10,
  EDITOR_MODE_BRIDGES_AND_HILLS = 11,
  EDITOR_MODE_MINIMAP_SEGMENTS = 12,
  EDITOR_MODE_GROUND_PAINTING = 13,
  EDITOR_MODE_TUTORIAL = 14,
  EDITOR_MODE_SUN = 15,
};

// What the engine tells its controller, each right after the change; every call defaults to nothing.
class EditorDelegate {
 public:
  virtual ~EditorDelegate() = default;
  virtual void editorModeDidChange() {}
  virtual void didChangeSegmentSelection() {}
  virtual void editorDidChangeTrack() {}
  virtual void editorPrepareCompleted() {}
  virtual void minimapDidHide() {}
  virtual void didMoveFromVisibleArea() {}
  virtual void didReturnToVisibleArea() {}
  // A drawn road was refused: the track holds as many roads as a track may keep.
  virtual void editorDidRefuseRoad() {}
};

// A track document the editor can go back to, with the text it is compared by
// (editor_snapshot_text). Never changed once taken, so it may be shared.
struct EditorSnapshot {
  std::shared_ptr<const Json> document;
  std::string text;
};

// Snapshots, oldest first.
struct EditorUndoStack {
  std::deque<EditorSnapshot> snapshots;
};

inline constexpr uint32_t kEditorUndoLimit = 50;

// A vertex of the drawing pass's scratch list: position and texture coordinates.
struct EditorBatchVertex {
  float position[3];
  float uv[2];
};

struct EditorState {
  MicroVector<Road*> roads;  // owned; road 0 is the race road
  EditorUndoStack undo_stack;
  int32_t mode = EDITOR_MODE_ROAD_SHAPE;
  Vec2 camera_target = {0, 0};
  float camera_distance = 0;
  EditorSceneryObject* selected_object = nullptr;
  EditorSceneryObject* start_gate = nullptr;   // owned, kind "start"
  EditorSceneryObject* finish_gate = nullptr;  // owned, kind "cil"
  OrderedObjectSet checkpoints;                // owned, kind "check"
  EditorSceneryObject* selected_checkpoint = nullptr;
  OrderedObjectSet objects;  // owned placed scenery
  ObjectTree* object_tree = nullptr;
  OrderedObjectSet pending_delete_objects;
  OrderedObjectSet pending_delete_checkpoints;
  MicroVector<EditorSceneryObject*> area_bound_objects;  // owned
  Road* selected_road = nullptr;
  int32_t selected_point = -1;
  int32_t edge_side = 0;     // 0 both, 1 left, 2 right
  int32_t ground_brush = 0;  // 0 erases, n paints theme surface n - 1
  char object_kind[kEditorObjectNameBytes] = {};
  bool object_eraser = false;
  int8_t forest_kind = 0;
  float forest_brush = 0;
  float sun_angle = 0;  // degrees
  bool minimap_shown = false;
  float minimap_rect[4] = {};  // x0, y0, x1, y1 in points
  bool auto_rough = false;
  bool auto_forest = false;
  bool auto_move_scenery = true;
  bool rotating_object = false;
  Vec2 drag_offset = {0, 0};
  MicroVector<Vec2> drawn_points;
  MicroVector<AxisBox> dirty_rects;
  SegmentPairSet visible_segments;
  MicroVector<EditorBatchVertex> draw_batch;  // the tree shadows of the last frame
  MicroVector<Point3> power_line_state;       // the wires as line pieces, two points each
  std::weak_ptr<EditorDelegate> delegate;
};

extern EditorState editor_state;

// The signed distance of an attached object from the race road's centreline, positive to the left
// of the race direction; kept in the object's editor value.
inline float& editor_side_offset(EditorSceneryObject* object) { return object->editor_value; }

// Sends one callback to the delegate, when there is one.
void editor_notify(void (EditorDelegate::*callback)());

// The race road, or null while the editor holds no road.
Road* editor_race_road();

// Whether the editor holds a track (a race road and its start and finish gates): not before the
// first load, nor after a load was refused. Edits and commits are refused without one.
bool editor_holds_track();
