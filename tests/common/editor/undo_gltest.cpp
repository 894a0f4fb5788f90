// The undo stack: what a commit pushes and sends, the stack's limit, and undo giving back earlier
// tracks exactly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/gates.h"
#include "common/editor/placement_rules.h"
#include "common/editor/snapshot_text.h"
#include "common/editor/track_document_writer.h"
#include "common/editor/undo_stack.h"
#include "tests/support/editor_track_builder.h"

namespace {

class CountingDelegate : public EditorDelegate {
 public:
  void editorDidChangeTrack() override { ++track_changes; }
  int track_changes = 0;
};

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
    opened_ = build_track_document(track());
    ASSERT_TRUE(editor_prepare(delegate_, opened_, 1.0f));
    delegate_->track_changes = 0;
  }

  EditorTestScene scene_;
  std::shared_ptr<CountingDelegate> delegate_ = std::make_shared<CountingDelegate>();
  Json opened_;
};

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
  editor_commit_change();
  const uint32_t count = editor_undo_count();
  const int sent = delegate_->track_changes;
  editor_commit_change();
  EXPECT_EQ(editor_undo_count(), count);
  EXPECT_EQ(delegate_->track_changes, sent);
  editor_state.sun_angle = 90;
  editor_commit_change();
  EXPECT_EQ(editor_undo_count(), count + 1);
  EXPECT_EQ(delegate_->track_changes, sent + 1);
}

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

TEST_F(EditorUndo, UndoRestoresTheOpenedTrackKeepingModeAndCameraAndClearingSelections) {
  open();
  const std::string opened_track = editor_snapshot_text(editor_build_track_document());
  editor_state.mode = EDITOR_MODE_OBJECTS;
  editor_state.camera_target = {150, 170};
  editor_state.camera_distance = 120;
  editor_move_start_gate(2.5f);
  editor_commit_change();
  ASSERT_EQ(editor_undo_count(), 2u);
  editor_state.selected_object = *editor_state.objects.begin();
  editor_state.selected_checkpoint = *editor_state.checkpoints.begin();
  editor_state.selected_road = editor_state.roads[0];
  editor_state.selected_point = 2;
  editor_state.rotating_object = true;
  delegate_->track_changes = 0;

  editor_undo();
  EXPECT_EQ(delegate_->track_changes, 1);
  EXPECT_EQ(editor_undo_count(), 1u);
  EXPECT_EQ(editor_undo_newest_text(), editor_snapshot_text(opened_));
  EXPECT_EQ(editor_snapshot_text(editor_build_track_document()), opened_track);
  EXPECT_EQ(editor_state.start_gate->road_param, 1.0f);
  EXPECT_EQ(editor_state.mode, EDITOR_MODE_OBJECTS);
  EXPECT_EQ(editor_state.camera_target.x, 150.0f);
  EXPECT_EQ(editor_state.camera_target.y, 170.0f);
  EXPECT_EQ(editor_state.camera_distance, 120.0f);
  EXPECT_EQ(editor_state.selected_object, nullptr);
  EXPECT_EQ(editor_state.selected_checkpoint, nullptr);
  EXPECT_EQ(editor_state.selected_road, nullptr);
  EXPECT_EQ(editor_state.selected_point, -1);
  EXPECT_FALSE(editor_state.rotating_object);
}

}  // namespace
