// The editor's mode setters: the mode, what each clears, the callbacks and the camera moves.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_modes.h"
#include "common/editor/editor_state.h"
#include "common/road/road.h"
#include "tests/support/editor_recording_delegate.h"
#include "tests/support/editor_track_builder.h"

namespace {

// Notes where the camera looked when the mode change was sent.
class ModeDelegate : public RecordingDelegate {
 public:
  // Copies the camera target and the mode while the callback runs, since a setter may still move
  // the camera before it returns. The base call keeps the name in the recorded call list, which
  // the tests compare.
  void editorModeDidChange() override {
    RecordingDelegate::editorModeDidChange();
    target_at_notice = editor_state.camera_target;
    mode_at_notice = editor_state.mode;
  }
  Vec2 target_at_notice{};
  int32_t mode_at_notice = -1;
};

class EditorModes : public testing::Test {
 protected:
  // Opens a track with one road, one checkpoint and one object, so the tests can take element 0 of
  // each list. A failed assertion here makes gtest skip the test body, so nothing indexes an empty
  // list.
  void SetUp() override {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    track.roads[0].checkpoints = {4};
    track.objects = {{"haybale", 120, 240, 0}};
    ASSERT_TRUE(editor_prepare(delegate_, build_track_document(track), 1.0f));
  }

  // Members are built in this order before SetUp runs, so the scene already exists when the editor
  // opens.
  EditorTestScene scene_;
  std::shared_ptr<ModeDelegate> delegate_ = std::make_shared<ModeDelegate>();
};

// The tests compare whole lists, so an extra, missing or reordered callback fails.
const std::vector<std::string> kModeOnly = {"editorModeDidChange"};
const std::vector<std::string> kSelectionThenMode = {"didChangeSegmentSelection", "editorModeDidChange"};

TEST_F(EditorModes, EachSetterSetsItsModeAndSendsItsCallbacks) {
  struct Case {
    void (*setter)();
    EditorMode mode;
    const std::vector<std::string>* calls;
  };
  // Only the road properties and segment select setters are expected to report a selection change,
  // and they do so before the mode notice.
  const Case cases[] = {
      {editor_set_mode_road_shape, EDITOR_MODE_ROAD_SHAPE, &kModeOnly},
      {editor_set_mode_road_properties, EDITOR_MODE_ROAD_PROPERTIES, &kSelectionThenMode},
      {editor_set_mode_objects, EDITOR_MODE_OBJECTS, &kModeOnly},
      {editor_set_mode_road_surface, EDITOR_MODE_ROAD_SURFACE, &kModeOnly},
      {editor_set_mode_create_straight, EDITOR_MODE_CREATE_STRAIGHT, &kModeOnly},
      {editor_set_mode_remove_straight, EDITOR_MODE_REMOVE_STRAIGHT, &kModeOnly},
      {editor_set_mode_start, EDITOR_MODE_START, &kModeOnly},
      {editor_set_mode_checkpoints, EDITOR_MODE_CHECKPOINTS, &kModeOnly},
      {editor_set_mode_finish, EDITOR_MODE_FINISH, &kModeOnly},
      {editor_set_mode_forest, EDITOR_MODE_FOREST, &kModeOnly},
      {editor_set_mode_draw_road, EDITOR_MODE_DRAW_ROAD, &kModeOnly},
      {editor_set_mode_segment_select, EDITOR_MODE_BRIDGES_AND_HILLS, &kSelectionThenMode},
      {editor_set_mode_minimap_segments, EDITOR_MODE_MINIMAP_SEGMENTS, &kModeOnly},
      {editor_set_mode_ground_surface, EDITOR_MODE_GROUND_PAINTING, &kModeOnly},
      {editor_set_mode_tutorial, EDITOR_MODE_TUTORIAL, &kModeOnly},
      {editor_set_mode_sun, EDITOR_MODE_SUN, &kModeOnly},
  };
  Road& road = *editor_state.roads[0];
  // Set once, before the loop, so the two flags have to survive all the setters in a row.
  road.segments[2].selected = 1;
  road.segments[5].selected = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    delegate_->calls.clear();
    c.setter();
    EXPECT_EQ(editor_state.mode, c.mode);
    // The delegate took this value during the callback, so a match shows that the mode is stored
    // before the notice goes out.
    EXPECT_EQ(delegate_->mode_at_notice, c.mode);
    EXPECT_EQ(delegate_->calls, *c.calls);
    // The flags must hold even after the two setters that send didChangeSegmentSelection: segments
    // 2 and 5 stay selected and the others stay unselected.
    for (uint32_t i = 0; i < road.segments.size; ++i)
      EXPECT_EQ(road.segments[i].selected, i == 2 || i == 5) << i;
  }
}

TEST_F(EditorModes, SettersClearWhatTheirModeNames) {
  Road* road = editor_state.roads[0];
  EditorSceneryObject* object = editor_state.objects.items[0];
  EditorSceneryObject* checkpoint = editor_state.checkpoints.items[0];
  // Refills all five fields before each setter, so a field cleared by an earlier setter can't make
  // a later check pass.
  auto select_everything = [&] {
    editor_state.selected_road = road;
    editor_state.selected_point = 3;
    editor_state.selected_object = object;
    editor_state.selected_checkpoint = checkpoint;
    editor_state.edge_side = 2;
  };
  select_everything();
  editor_set_mode_road_shape();
  EXPECT_EQ(editor_state.selected_road, nullptr);
  // A cleared point is -1, whereas a cleared edge side is 0.
  EXPECT_EQ(editor_state.selected_point, -1);
  EXPECT_EQ(editor_state.selected_object, object);
  select_everything();
  editor_set_mode_objects();
  EXPECT_EQ(editor_state.selected_object, nullptr);
  // Each setter is also checked against a field it must leave alone, here the checkpoint after
  // switching to objects.
  EXPECT_EQ(editor_state.selected_checkpoint, checkpoint);
  select_everything();
  editor_set_mode_road_surface();
  EXPECT_EQ(editor_state.edge_side, 0);
  EXPECT_EQ(editor_state.selected_road, road);
  select_everything();
  editor_set_mode_checkpoints();
  EXPECT_EQ(editor_state.selected_checkpoint, nullptr);
  EXPECT_EQ(editor_state.edge_side, 2);
  select_everything();
  // The forest setter keeps both the selected object and the selected point, so nothing is
  // expected to be cleared here.
  editor_set_mode_forest();
  EXPECT_EQ(editor_state.selected_object, object);
  EXPECT_EQ(editor_state.selected_point, 3);
}

TEST_F(EditorModes, StartFinishAndDrawRoadMoveTheCameraAfterTheNotice) {
  struct Case {
    void (*setter)();
    // A function rather than a stored value, so the gate position is read after the setter has
    // run. The lambdas capture nothing, which lets them convert to plain function pointers.
    Vec2 (*target)();
  };
  const Case cases[] = {
      {editor_set_mode_start,
       [] {
         return Vec2{editor_state.start_gate->position[0], editor_state.start_gate->position[1]};
       }},
      {editor_set_mode_finish,
       [] {
         return Vec2{editor_state.finish_gate->position[0], editor_state.finish_gate->position[1]};
       }},
      {editor_set_mode_draw_road,
       [] {
         // Drawing a road is expected to aim at this fixed point, not at a gate.
         return Vec2{360, 200};
       }},
  };
  for (const Case& c : cases) {
    const Vec2 away{11, 22};
    // Reset for each case because the previous setter moved the camera. The notice must still see
    // (11, 22), and only afterwards may the target differ.
    editor_state.camera_target = away;
    c.setter();
    EXPECT_EQ(delegate_->target_at_notice.x, away.x);
    EXPECT_EQ(delegate_->target_at_notice.y, away.y);
    EXPECT_EQ(editor_state.camera_target.x, c.target().x);
    EXPECT_EQ(editor_state.camera_target.y, c.target().y);
  }
  // The counterexample: the checkpoints setter leaves the camera where it was, so x stays 11.
  editor_state.camera_target = {11, 22};
  editor_set_mode_checkpoints();
  EXPECT_EQ(editor_state.camera_target.x, 11.0f);
}

}  // namespace
