// Opening and closing the editor on small track documents.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/undo_stack.h"
#include "common/gfx/gfx_state.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/texture/texture_cache.h"
#include "common/utils/device.h"
#include "tests/support/editor_recording_delegate.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/log_capture.h"

namespace {

// The device class flags the margin reads, set for one test.
class ScopedDeviceClass {
 public:
  // The initializer list saves the old flags before the body overwrites them.
  explicit ScopedDeviceClass(bool phone) : saved_{isPhoneLate, isPhoneMid, isPhoneEarly} {
    isPhoneLate = phone ? 1 : 0;
    // Both other flags are cleared so that a value left from outside can't turn the tablet case
    // into a phone.
    isPhoneMid = 0;
    isPhoneEarly = 0;
  }
  // Runs on every way out of the scope, including the early return of a failed ASSERT, so the
  // flags don't leak into later tests. The indexes must follow the order used in the constructor.
  ~ScopedDeviceClass() {
    isPhoneLate = saved_[0];
    isPhoneMid = saved_[1];
    isPhoneEarly = saved_[2];
  }

 private:
  uint8_t saved_[3];
};

class EditorPrepare : public testing::Test {
 protected:
  // Returns a fresh track by value, so a test can change its copy without affecting another.
  BuilderTrack track() {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    track.objects.push_back({"haybale", 120, 230, 0.5f});
    return track;
  }

  EditorTestScene scene_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(EditorPrepare, OpensWithOneSnapshotOnTheStartGateAndTellsTheDelegate) {
  ASSERT_TRUE(editor_prepare(delegate_, build_track_document(track()), 1.0f));
  // Opening itself records one snapshot, so the undo count starts at 1 and not 0.
  EXPECT_EQ(editor_undo_count(), 1u);
  EXPECT_EQ(editor_state.mode, EDITOR_MODE_ROAD_SHAPE);
  EXPECT_EQ(editor_state.camera_distance, 220.0f);
  EXPECT_FALSE(editor_state.minimap_shown);
  ASSERT_NE(editor_state.start_gate, nullptr);
  // Compared exactly because the target should equal the gate's own position, while the check
  // against 80 below allows a small rounding error.
  EXPECT_EQ(editor_state.camera_target.x, editor_state.start_gate->position[0]);
  EXPECT_EQ(editor_state.camera_target.y, editor_state.start_gate->position[1]);
  EXPECT_NEAR(editor_state.start_gate->position[0], 80.0f, 1e-3f);
  // The track change is expected twice, and the completion notice comes last.
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"editorDidChangeTrack", "editorDidChangeTrack",
                                                        "editorPrepareCompleted"}));
  EXPECT_STREQ(current_theme->name, "theme1");
  EXPECT_EQ(editor_state.objects.size(), 1u);
}

TEST_F(EditorPrepare, ADocumentWithoutThemeOpensOnTheFirstTheme) {
  Json document = build_track_document(track());
  // Opening on theme2 first makes the fallback visible: if a missing theme merely kept the current
  // one, the last check would find theme2.
  document["theme"] = "theme2";
  ASSERT_TRUE(editor_prepare(delegate_, document, 1.0f));
  EXPECT_STREQ(current_theme->name, "theme2");
  editor_destroy();
  document = build_track_document(track());
  document.erase("theme");
  // Created just before the second opening, so a message logged by the first one can't satisfy the
  // check.
  LogCapture log;
  ASSERT_TRUE(editor_prepare(delegate_, document, 1.0f));
  EXPECT_TRUE(log.contains("track nema tema -> aktivuji theme1"));
  EXPECT_STREQ(current_theme->name, "theme1");
}

TEST_F(EditorPrepare, MinimapFitsTheAreaIntoTheViewWithTheDeviceMargin) {
  struct Case {
    uint32_t width, height;  // area cells
    bool phone;
    // Lower x and y, then upper x and y, in points.
    float expected[4];
  };
  // A 640 x 360 point view; the margin is 60 x 1.5 on a phone, 100 on a tablet.
  const Case cases[] = {
      {2, 1, true, {90, 65, 550, 295}},
      {2, 1, false, {100, 70, 540, 290}},
      {1, 1, true, {230, 90, 410, 270}},
      {2, 2, false, {240, 100, 400, 260}},
  };
  // Pixels: divided by the content scale of 2 they give the 640 x 360 view. They are set before
  // the editor opens because the rectangle is checked right after that.
  gfx_state.view_width = 1280;
  gfx_state.view_height = 720;
  gfx_state.content_scale = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.phone ? " phone" : " tablet"));
    ScopedDeviceClass device(c.phone);
    BuilderTrack t = track();
    t.area_width = c.width;
    t.area_height = c.height;
    ASSERT_TRUE(editor_prepare(delegate_, build_track_document(t), 1.5f));
    // For 2 x 1 on a phone the width is 640 - 2 x 90 = 460, so the height is 230 and y starts at
    // (360 - 230) / 2 = 65, inside the 90 margin. For 1 x 1 the height decides: 360 - 180 = 180,
    // so x starts at (640 - 180) / 2 = 230.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(editor_state.minimap_rect[i], c.expected[i]) << i;
    // Closes the editor so that the next case opens from an empty state.
    editor_destroy();
  }
}

TEST_F(EditorPrepare, ASecondOpeningKeepsNothingOfTheFirst) {
  BuilderTrack first = track();
  first.objects.push_back({"rock", 300, 150, 0});
  // The first track has more objects and checkpoints than the second, so leftovers would show up
  // in the later counts.
  first.roads[0].checkpoints = {3, 5};
  ASSERT_TRUE(editor_prepare(delegate_, build_track_document(first), 1.0f));
  EXPECT_EQ(editor_state.objects.size(), 2u);
  EXPECT_EQ(editor_state.checkpoints.size(), 2u);
  editor_destroy();
  EXPECT_TRUE(editor_state.roads.empty());
  EXPECT_EQ(editor_state.start_gate, nullptr);
  EXPECT_EQ(editor_undo_count(), 0u);
  // The surface index is -1 once the editor is closed.
  EXPECT_EQ(area_surface_index, -1);

  BuilderTrack second;
  second.roads.push_back(straight_race_road());
  // A start different from the builder's own road makes the gate check meaningful: its road
  // parameter must come out as 2.
  second.roads[0].start = 2;
  ASSERT_TRUE(editor_prepare(delegate_, build_track_document(second), 1.0f));
  EXPECT_EQ(editor_state.objects.size(), 0u);
  EXPECT_EQ(editor_state.checkpoints.size(), 0u);
  EXPECT_EQ(editor_state.roads.size, 1u);
  EXPECT_EQ(editor_undo_count(), 1u);
  EXPECT_EQ(editor_state.start_gate->road_param, 2.0f);
}

TEST_F(EditorPrepare, ClosingEmptiesTheTextureCacheAndDeletesItsTextures) {
  ASSERT_TRUE(editor_prepare(delegate_, build_track_document(track()), 1.0f));
  const TextureInfo* background = texture_cache.find("transition_bg.jpg");
  ASSERT_NE(background, nullptr);
  // The id is copied out because closing empties the cache that the pointer leads into.
  const GLuint texture = background->texture;
  // Shows that the texture is real beforehand, otherwise the false result after closing would
  // prove nothing.
  ASSERT_TRUE(gl.IsTexture(texture));
  editor_destroy();
  EXPECT_EQ(texture_cache.count, 0u);
  EXPECT_FALSE(gl.IsTexture(texture));
  // The next opening loads what it needs again.
  ASSERT_TRUE(editor_prepare(delegate_, build_track_document(track()), 1.0f));
  EXPECT_NE(texture_cache.find("transition_bg.jpg"), nullptr);
}

}  // namespace
