// The undo stack: what a commit pushes and sends, the stack's limit, and undo giving back earlier
// tracks exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iomanip>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/gates.h"
#include "common/editor/placement_rules.h"
#include "common/editor/power_lines.h"
#include "common/editor/road_operations.h"
#include "common/editor/road_scenery.h"
#include "common/editor/snapshot_text.h"
#include "common/editor/track_document_writer.h"
#include "common/editor/track_load.h"
#include "common/editor/undo_stack.h"
#include "common/road/road.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/support/editor_edits.h"
#include "tests/support/editor_touches.h"
#include "tests/support/editor_track_builder.h"

namespace {

// Counts the change notices, so a test can check that an action sent exactly one, or none.
class CountingDelegate : public EditorDelegate {
 public:
  void editorDidChangeTrack() override { ++track_changes; }
  int track_changes = 0;
};

// Keeps the opened document and the delegate at hand, so tests can compare snapshots with the one
// and count notices on the other.
class EditorUndo : public testing::Test {
 protected:
  static BuilderTrack track() {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    track.roads[0].checkpoints = {3, 5};
    track.objects = {{"haybale", 120, 240, 0.5f}, {"rock", 300, 150, 1.0f}};
    return track;
  }

  void open() {
    // Kept so that a test can check that the undo stack has come back to exactly this document.
    opened_ = build_track_document(track());
    ASSERT_TRUE(editor_prepare(delegate_, opened_, 1.0f));
    // Opening may send notices of its own; counting starts from zero after it.
    delegate_->track_changes = 0;
  }

  EditorTestScene scene_;
  // The editor takes a weak pointer to its delegate, so the fixture has to own the object for the
  // notices to arrive.
  std::shared_ptr<CountingDelegate> delegate_ = std::make_shared<CountingDelegate>();
  Json opened_;
};

// Two documents that mean the same must give the same text, whatever their key order and whether a
// number was parsed as 45 or 45.0. Fractions keep full double precision: 0.1f widened to double is
// 0.10000000149011612, which must stay distinct from the double 0.1.
TEST_F(EditorUndo, SnapshotTextHasSortedKeysAndOneNumberFormat) {
  const Json integral = Json::parse(R"({"b": 45, "a": [1, 2.5, "x\"y"]})");
  const Json real = Json::parse(R"({"a": [1.0, 2.5, "x\"y"], "b": 45.0})");
  EXPECT_EQ(editor_snapshot_text(integral), R"({"a":[1,2.5,"x\"y"],"b":45})");
  EXPECT_EQ(editor_snapshot_text(real), editor_snapshot_text(integral));
  EXPECT_EQ(editor_snapshot_text(Json(0.1f)), "0.10000000149011612");
  EXPECT_NE(editor_snapshot_text(Json(0.1f)), editor_snapshot_text(Json(0.1)));
}

TEST_F(EditorUndo, ACommitThatChangesNothingPushesAndSendsNothing) {
  open();
  // The opened document comes from the test builder and may differ in text from what the editor
  // writes. This first commit settles that, and the counts are taken after it.
  editor_commit_change();
  const uint32_t count = editor_undo_count();
  const int sent = delegate_->track_changes;
  editor_commit_change();
  EXPECT_EQ(editor_undo_count(), count);
  EXPECT_EQ(delegate_->track_changes, sent);
  // A real change must push exactly one snapshot and send exactly one notice.
  editor_state.sun_angle = 90;
  editor_commit_change();
  EXPECT_EQ(editor_undo_count(), count + 1);
  EXPECT_EQ(delegate_->track_changes, sent + 1);
}

// The opened document and 50 commits make 51 snapshots, one more than the stack holds, so the
// oldest is dropped. Each commit sets a different angle, from 1 to 50, so none is skipped as
// unchanged.
TEST_F(EditorUndo, TheStackKeepsTheNewestFiftySnapshots) {
  open();
  const std::string opened_text = editor_undo_newest_text();
  std::vector<std::string> texts;
  for (int i = 1; i <= 50; ++i) {
    editor_state.sun_angle = static_cast<float>(i);
    editor_commit_change();
    texts.push_back(editor_undo_newest_text());
  }
  EXPECT_EQ(editor_undo_count(), 50u);
  EXPECT_EQ(delegate_->track_changes, 50);
  // Going back through all of them ends at the first commit: the opened document was dropped.
  while (editor_undo_count() > 1) editor_undo();
  EXPECT_EQ(editor_undo_newest_text(), texts.front());
  EXPECT_NE(editor_undo_newest_text(), opened_text);
}

// The newest snapshot on the stack is the current track. An undo drops it and loads the one below,
// so with two snapshots one undo leads back to the opened document.
TEST_F(EditorUndo, UndoRestoresTheOpenedTrackKeepingModeAndCameraAndClearingSelections) {
  open();
  // Taken through the editor's own writer, because opened_ comes from the builder and its text
  // need not match what the writer makes of the same track.
  const std::string opened_track = editor_snapshot_text(editor_build_track_document());
  editor_state.mode = EDITOR_MODE_OBJECTS;
  editor_state.camera_target = {150, 170};
  editor_state.camera_distance = 120;
  editor_move_start_gate(2.5f);
  editor_commit_change();
  ASSERT_EQ(editor_undo_count(), 2u);
  // These pointers refer to parts of the track that the undo replaces, so the load has to clear
  // them; kept, they would point into the old track.
  editor_state.selected_object = *editor_state.objects.begin();
  editor_state.selected_checkpoint = *editor_state.checkpoints.begin();
  editor_state.selected_road = editor_state.roads[0];
  editor_state.selected_point = 2;
  editor_state.rotating_object = true;
  // Drops the notice from the commit above, so the count of 1 below belongs to the undo alone.
  delegate_->track_changes = 0;

  editor_undo();
  EXPECT_EQ(delegate_->track_changes, 1);
  EXPECT_EQ(editor_undo_count(), 1u);
  EXPECT_EQ(editor_undo_newest_text(), editor_snapshot_text(opened_));
  // The stack's text alone would not show that the track was really loaded, so the editor's state
  // is written out and compared too.
  EXPECT_EQ(editor_snapshot_text(editor_build_track_document()), opened_track);
  EXPECT_EQ(editor_state.start_gate->road_param, 1.0f);
  EXPECT_EQ(editor_state.mode, EDITOR_MODE_OBJECTS);
  EXPECT_EQ(editor_state.camera_target.x, 150.0f);
  EXPECT_EQ(editor_state.camera_target.y, 170.0f);
  EXPECT_EQ(editor_state.camera_distance, 120.0f);
  EXPECT_EQ(editor_state.selected_object, nullptr);
  EXPECT_EQ(editor_state.selected_checkpoint, nullptr);
  EXPECT_EQ(editor_state.selected_road, nullptr);
  // The index has no null, so -1 stands for no selected point.
  EXPECT_EQ(editor_state.selected_point, -1);
  EXPECT_FALSE(editor_state.rotating_object);
}

// The refused document is pushed straight onto the stack, between the opened track and a good
// commit. The first undo lands on it and empties the editor; a commit in that state must push and
// send nothing, and the next undo must still reach the opened track.
TEST_F(EditorUndo, AfterAnUndoToARefusedSnapshotCommitsAndUndosDoNothing) {
  open();
  Json refused = build_track_document(track());
  refused.erase("road");
  editor_undo_push(refused);
  editor_state.sun_angle = 90;
  editor_commit_change();
  // The three are the opened document, the refused one and the commit with the angle of 90.
  ASSERT_EQ(editor_undo_count(), 3u);
  editor_undo();  // loads the refused snapshot: the editor holds no track
  ASSERT_TRUE(editor_state.roads.empty());
  const int sent = delegate_->track_changes;
  editor_commit_change();
  EXPECT_EQ(editor_undo_count(), 2u);
  EXPECT_EQ(delegate_->track_changes, sent);
  editor_undo();  // back to the opened track
  EXPECT_EQ(editor_undo_count(), 1u);
  ASSERT_FALSE(editor_state.roads.empty());
  EXPECT_EQ(editor_undo_newest_text(), editor_snapshot_text(opened_));
}

// The editor's state as text: what a load builds beyond the document itself (attachments, heights,
// gates, trees, wires) and the selections it clears.
std::string state_text() {
  // Needs a loaded track, since both gates are dereferenced below and a refused load leaves them
  // null. Two loads of the same snapshot must give equal text, so pointers are printed only as
  // present or absent, never as addresses.
  std::ostringstream out;
  // Nine significant digits are enough to tell any two different floats apart, so even the
  // smallest change in a height or position shows in the text.
  out << std::setprecision(9) << "sun " << editor_state.sun_angle << "\n";
  auto object = [&out](const char* what, const EditorSceneryObject* o) {
    // The braces around face_to_road make it an int, because a uint8_t would be printed as a
    // character. The cast drops const only because editor_side_offset takes a non-const pointer.
    out << what << " " << o->name << " " << o->position[0] << " " << o->position[1] << " " << o->z << " "
        << o->heading << " " << o->road_param << " "
        << editor_side_offset(const_cast<EditorSceneryObject*>(o)) << " " << int{o->face_to_road} << " "
        << (o->handle_mesh != nullptr) << "\n";
  };
  for (const Road* road : editor_state.roads) {
    out << "road " << road->points.size << " " << road->start << " " << road->finish << "\n";
    for (const SplinePoint& point : road->points) out << " " << point.position.x << "," << point.position.y;
    for (const RoadSegment& segment : road->segments) out << " " << segment.width << "/" << segment.level;
    out << "\n";
  }
  for (const EditorSceneryObject* o : editor_state.objects) object("object", o);
  object("start", editor_state.start_gate);
  object("finish", editor_state.finish_gate);
  for (const EditorSceneryObject* o : editor_state.checkpoints) object("checkpoint", o);
  out << "pending " << editor_state.pending_delete_objects.size() << " "
      << editor_state.pending_delete_checkpoints.size() << "\n";
  for (const EditorSceneryObject* tree : vegetation_grid.cell_trees) {
    // Cells without a tree hold null and are skipped.
    if (tree) out << "tree " << tree->position[0] << " " << tree->position[1] << " " << tree->z << "\n";
  }
  for (const Point3& p : editor_state.power_line_state) {
    out << "wire " << p.x << " " << p.y << " " << p.z << "\n";
  }
  out << "selected " << (editor_state.selected_object != nullptr)
      << (editor_state.selected_checkpoint != nullptr) << (editor_state.selected_road != nullptr)
      << editor_state.selected_point << "\n";
  return out.str();
}

// Returns the first object of that name in list order, or null. A reloaded list is ordered by x
// and then y, so among poles placed at x 60, 120 and 170 it finds the one at 60.
EditorSceneryObject* find_object(const char* name) {
  for (EditorSceneryObject* object : editor_state.objects) {
    if (std::strcmp(object->name, name) == 0) return object;
  }
  return nullptr;
}

// Selects exactly the road's segments of the list, as taps in the road-properties mode do.
void select_segments(Road* road, std::initializer_list<uint32_t> chosen) {
  // The old selection is cleared first, because the menu operations act on whatever is selected.
  for (RoadSegment& segment : road->segments) segment.selected = 0;
  for (uint32_t i : chosen) road->segments[i].selected = 1;
}

// Every edit ends as the editing operations end theirs.
void finish_edit() {
  // The commit comes last, so the snapshot is taken once the wires and the regions marked dirty by
  // the edit have been brought up to date.
  editor_update_power_lines();
  editor_rebuild_dirty_regions();
  editor_commit_change();
}

class EditorUndoRoundTrip : public testing::Test {
 protected:
  EditorTestScene scene_;
  ScopedDenseForest forest_;
};

// Applies 22 edits in a row, noting each snapshot's text and the state it loads to, then undoes
// them one by one and compares both. With the opened document that makes 23 snapshots, well under
// the limit of 50, so none is dropped on the way.
TEST_F(EditorUndoRoundTrip, UndoingEveryEditGivesBackEverySnapshotAndItsState) {
  struct Edit {
    const char* name;
    std::function<void()> apply;
  };
  // Captured by reference and set anew before each edit, because each load replaces the roads and
  // an older pointer would be stale.
  Road* race = nullptr;
  // The order matters, since later edits use what earlier ones made: the barn is placed and then
  // deleted, a pole is placed and then moved, and the rock set by a tap is the one dragged next.
  const Edit edits[] = {
      {"sun", [] { editor_state.sun_angle = 120; }},
      {"start gate moved", [] { editor_move_start_gate(1.5f); }},
      {"forest painted",
       [] {
         const AxisBox field = {100, 190, 260, 260};
         vegetation_fill_rect(field, 1);
         // The filled area is marked dirty by hand, as the fill is called directly here;
         // finish_edit then rebuilds it.
         editor_add_dirty_rect(field);
       }},
      {"objects placed",
       [] {
         for (EditorSceneryObject* o :
              {editor_test_place("barn", 150, 240, 0.2f), editor_test_place("sign_left", 230, 205)}) {
           editor_add_dirty_rect(o->footprint.box);
         }
       }},
      {"poles placed",
       [] {
         for (const float x : {60.0f, 120.0f, 170.0f}) {
           editor_add_dirty_rect(editor_test_place("electric_pole", x, 320)->footprint.box);
         }
       }},
      {"segment widened", [&race] { editor_test_set_width(race, 5, 14); }},
      {"hill raised", [&race] { editor_test_set_level(race, 5, 8); }},
      {"point moved",
       [&race] {
         editor_test_move_point(race, 6, {280, 215});
         editor_delete_pending_scenery();
       }},
      {"checkpoint added",
       [] {
         // The new gate is not yet in the editor's list, so it is inserted here. Its 4.5 lies
         // between the start, now at 1.5, and the finish, so the writer keeps it.
         EditorSceneryObject* checkpoint = editor_make_checkpoint_gate(4.5f);
         editor_add_dirty_rect(checkpoint->footprint.box);
         editor_state.checkpoints.insert(checkpoint);
       }},
      {"object deleted",
       [] {
         MicroVector<EditorSceneryObject*> doomed;
         // Looked up by name, since the pointer from the edit that placed the barn belonged to a
         // track replaced since then.
         doomed.append(find_object("barn"));
         editor_delete_objects(doomed);
       }},
      {"pole moved",
       [] {
         EditorSceneryObject* pole = find_object("electric_pole");
         // The box is marked dirty before and after the move, so both the place the pole leaves
         // and the one it reaches are rebuilt.
         editor_add_dirty_rect(pole->footprint.box);
         // Taken out of the tree while its old position still holds and put back once the new
         // placement is set, so the tree never keeps it under a place it has left.
         editor_object_tree_remove(editor_state.object_tree, pole);
         pole->position[1] = 330;
         model_set_object_placement(pole);
         editor_object_tree_insert(editor_state.object_tree, pole);
         editor_add_dirty_rect(pole->footprint.box);
       }},
      {"hills raised from the menu",
       [&race] {
         select_segments(race, {2, 3});
         editor_hill_up();
       }},
      {"bridge added",
       [&race] {
         select_segments(race, {7});
         editor_add_bridge();
       }},
      {"road type with rough edges",
       [&race] {
         select_segments(race, {1, 2});
         editor_state.auto_rough = true;
         editor_set_road_type("asphalt");
         // Switched off again so that the later road edits don't get rough edges too.
         editor_state.auto_rough = false;
       }},
      {"border",
       [&race] {
         select_segments(race, {0});
         editor_set_road_border("border_stones", false);
       }},
      {"edge surface",
       [&race] {
         select_segments(race, {4});
         editor_state.mode = EDITOR_MODE_ROAD_SURFACE;
         // The mode and the side are set before the surface is chosen, so that the choice applies
         // to the road's edge; the mode is put back afterwards.
         editor_state.edge_side = 1;
         editor_select_surface("moss");
         editor_state.mode = EDITOR_MODE_ROAD_SHAPE;
       }},
      {"width from the menu",
       [&race] {
         select_segments(race, {1, 3});
         editor_set_road_width(12);
       }},
      {"point inserted by a tap",
       [] {
         editor_test_look_at({100, 200}, 60);
         editor_state.mode = EDITOR_MODE_ROAD_SHAPE;
         editor_test_tap({100, 201});
       }},
      {"object placed by a tap",
       [] {
         editor_test_look_at({300, 320}, 200);
         editor_state.mode = EDITOR_MODE_OBJECTS;
         std::strcpy(editor_state.object_kind, "rock");
         // Fixes the editor's random values while the tap is handled, so the placed object is the
         // same on each run.
         ScopedEditorRandom random({4321});
         editor_test_tap({300, 350});
       }},
      {"object dragged",
       [] {
         // Starts at 300, 350, where the previous edit put the rock, and relies on the camera and
         // mode set there, which a load leaves alone.
         editor_test_pan({{300, 350}, {315, 360}, {330, 370}});
       }},
      {"control point dragged",
       [] {
         editor_test_look_at({160, 200}, 60);
         editor_state.mode = EDITOR_MODE_ROAD_SHAPE;
         editor_test_pan({{160, 200}, {163, 195}, {165, 190}});
       }},
      {"road drawn",
       [] {
         editor_test_look_at({200, 360}, 200);
         editor_state.mode = EDITOR_MODE_DRAW_ROAD;
         editor_test_pan({{60, 360}, {100, 362}, {140, 370}, {200, 390}});
       }},
  };

  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  track.roads[0].checkpoints = {3};
  track.objects = {{"rock", 300, 240, 0.5f}, {"haybale", 110, 208, 1.0f}};
  ASSERT_TRUE(editor_prepare(std::weak_ptr<EditorDelegate>(), build_track_document(track), 1.0f));
  // Each snapshot's text, and the state a load of it gives.
  std::vector<std::string> texts = {editor_undo_newest_text()};
  std::vector<std::string> states = {state_text()};
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    race = editor_state.roads[0];
    edit.apply();
    finish_edit();
    // Each edit must push exactly one snapshot. An edit that changed nothing, or that committed on
    // its own as well, stops the test here.
    ASSERT_EQ(editor_undo_count(), texts.size() + 1);
    texts.push_back(editor_undo_newest_text());
    // The state is recorded after loading the snapshot and not straight after the edit, because an
    // undo also gives a loaded state, in which objects come in written order. The load itself
    // pushes nothing.
    ASSERT_TRUE(editor_load_track(Json::parse(texts.back())));
    states.push_back(state_text());
  }

  // Undoing from entry k gives entry k - 1. The loop stops at 1 because the opened document at
  // index 0 has nothing below it.
  for (size_t k = texts.size() - 1; k > 0; --k) {
    SCOPED_TRACE(edits[k - 1].name);
    editor_undo();
    EXPECT_EQ(editor_undo_newest_text(), texts[k - 1]);
    EXPECT_EQ(state_text(), states[k - 1]);
  }
  EXPECT_EQ(editor_undo_count(), 1u);
}

}  // namespace
