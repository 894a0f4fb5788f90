// One editor frame on the headless context: what the camera shows, the shadows, the aids of the
// modes, the selection and the minimap overlay.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "common/editor/editor_draw.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "tests/support/bundle_files.h"
#include "tests/support/editor_recording_delegate.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_pictures.h"

namespace {

class EditorDraw : public testing::Test {
 protected:
  void open_default_track(const char* file) {
    const Json document = test_read_bundle_json(file)["track_data"];
    ASSERT_TRUE(editor_prepare(delegate_, document, 1.0f));
  }

  void draw(const std::string& picture) {
    editor_draw();
    test_save_frame(picture, kTestDrawableWidth, kTestDrawableHeight);
  }

  EditorTestScene scene_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(EditorDraw, DefaultTrackPicture) {
  open_default_track("track1.json");
  editor_state.camera_target = {200, 200};
  editor_state.camera_distance = 300;
  draw("editor-track1-300");
  editor_state.camera_distance = 120;
  editor_state.camera_target = {200, 100};
  draw("editor-track1-120");
  editor_state.minimap_shown = true;
  draw("editor-track1-minimap");
}

}  // namespace
