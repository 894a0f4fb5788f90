// The editor's top-down camera: the ground under view points, and the two-finger pan and zoom.
#include "common/editor/editor_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/editor/editor_state.h"
#include "common/gfx/gfx_state.h"
#include "common/resources/track_area.h"
#include "tests/support/editor_recording_delegate.h"

namespace {

// Points the editor camera at a known place in an area of known size and checks the numbers it
// gives against plane geometry, for a phone and a tablet view. Everything passes through the
// globals: the fixture fills gfx_state, the area size and editor_state, and the camera functions
// read them afresh at each call, so a camera taken before a change keeps the old view. Touch tests
// send finger positions before and after a move, then read the camera target and distance back
// from editor_state or the calls the delegate recorded. Moves add up within one test, so their
// order matters.
struct ViewSize {
  const char* name;
  int pixels_w, pixels_h;
  float scale;
};
// A 16:9 phone and a 4:3 tablet, both at scale 2.
constexpr ViewSize kViews[] = {{"phone", 1334, 750, 2.0f}, {"tablet", 2048, 1536, 2.0f}};

// The camera sees 45 degrees from top to bottom, so at distance d it shows 2 d tan 22.5 units of
// ground: about 82.8 units at distance 100, whatever the size of the view.
float tan_half_fov() { return std::tan(22.5f * 3.14159265f / 180.0f); }

// Sets the view size, a 2 x 1 cell area and the camera for one test and puts everything back after.
class EditorTopDownCamera : public testing::Test {
 protected:
  // The initialiser list reads the old globals before the body overwrites them. delegate_ is
  // declared ahead of the saved values and is already made when the body hands it to editor_state.
  EditorTopDownCamera()
      : view_w_(gfx_state.view_width),
        view_h_(gfx_state.view_height),
        scale_(gfx_state.content_scale),
        target_(gfx_state.current_render_target),
        area_w_(area_width),
        area_h_(area_height) {
    gfx_state.current_render_target = nullptr;
    // Tests that never call set_view run on the phone, 667 x 375 view points.
    set_view(kViews[0]);
    area_width = 2;
    area_height = 1;
    editor_state.camera_target = {400, 200};
    editor_state.camera_distance = 100;
    editor_state.minimap_shown = false;
    editor_state.delegate = delegate_;
  }
  // The view and the area get their earlier values back. The editor state is not saved, so it goes
  // to zeros, including the minimap rectangle that one test fills.
  ~EditorTopDownCamera() override {
    gfx_state.view_width = view_w_;
    gfx_state.view_height = view_h_;
    gfx_state.content_scale = scale_;
    gfx_state.current_render_target = target_;
    area_width = area_w_;
    area_height = area_h_;
    editor_state.camera_target = {0, 0};
    editor_state.camera_distance = 0;
    editor_state.minimap_shown = false;
    for (float& v : editor_state.minimap_rect) v = 0;
    editor_state.delegate.reset();
  }

  // The globals hold pixels and a scale, while touches and the camera's view_size are in view
  // points: 1334 x 750 at scale 2 is 667 x 375.
  static void set_view(const ViewSize& view) {
    gfx_state.view_width = view.pixels_w;
    gfx_state.view_height = view.pixels_h;
    gfx_state.content_scale = view.scale;
  }

  // Entry i of both lists is the same finger, before and after the move. Taking the lists by value
  // lets a test write them in braces.
  static void move(std::vector<Vec2> from, std::vector<Vec2> to) { editor_touches_moved(from, to); }

  // Shared with editor_state for the length of a test; a new one for each test means its list of
  // calls starts empty.
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();

 private:
  int view_w_, view_h_;
  float scale_;
  RenderTarget* target_;
  uint32_t area_w_, area_h_;
};

void expect_near(Vec2 a, Vec2 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

// On the phone one view point is 82.8 / 375 = 0.221 units, so the corners lie 73.7 units to the
// side and 41.4 up or down from the target; on the tablet the half width is 55.2 and the half
// height the same 41.4.
TEST_F(EditorTopDownCamera, TheCentreShowsTheTargetAndTheCornersTheVisibleRectangle) {
  for (const ViewSize& view : kViews) {
    SCOPED_TRACE(view.name);
    set_view(view);
    const EditorCamera camera = editor_camera();
    const float w = static_cast<float>(view.pixels_w) / view.scale;
    const float h = static_cast<float>(view.pixels_h) / view.scale;
    ASSERT_FLOAT_EQ(camera.view_size.x, w);
    ASSERT_FLOAT_EQ(camera.view_size.y, h);
    // Goes through the two matrices directly, so the projection and view are checked apart from
    // the helper used for the corners below.
    const Vec2 centre = editor_screen_to_ground(w / 2, h / 2, w, h, camera.projection, camera.view);
    expect_near(centre, editor_state.camera_target, 1e-3f);
    // One view point covers 2 d tan 22.5 / h ground units; screen y runs against ground y.
    const float unit = 2 * editor_state.camera_distance * tan_half_fov() / h;
    const AxisBox visible = editor_visible_rect(camera);
    expect_near(editor_camera_ground_point(camera, {0, 0}), {400 - unit * w / 2, 200 + unit * h / 2}, 1e-2f);
    expect_near(editor_camera_ground_point(camera, {w, h}), {400 + unit * w / 2, 200 - unit * h / 2}, 1e-2f);
    EXPECT_NEAR(visible.min_x, 400 - unit * w / 2, 1e-2f);
    EXPECT_NEAR(visible.max_x, 400 + unit * w / 2, 1e-2f);
    EXPECT_NEAR(visible.min_y, 200 - unit * h / 2, 1e-2f);
    EXPECT_NEAR(visible.max_y, 200 + unit * h / 2, 1e-2f);
  }
}

// Looking straight down, the scale is the same all over the view: 40 view points are 8.84 units on
// the phone and 4.31 on the tablet, at a corner as at the centre. A tilted camera would fail here.
TEST_F(EditorTopDownCamera, EqualScreenDistancesGiveEqualGroundDistances) {
  for (const ViewSize& view : kViews) {
    SCOPED_TRACE(view.name);
    set_view(view);
    const EditorCamera camera = editor_camera();
    const float length = editor_camera_ground_length(camera, 40);
    EXPECT_NEAR(length, 40 * 2 * 100 * tan_half_fov() / camera.view_size.y, 1e-3f);
    for (Vec2 at : {Vec2{0, 0}, Vec2{100, 300}, Vec2{500, 20}, camera.view_size * 0.5f}) {
      const Vec2 base = editor_camera_ground_point(camera, at);
      expect_near(editor_camera_ground_point(camera, at + Vec2{40, 0}) - base, {length, 0}, 1e-3f);
      // Screen y grows downwards and ground y upwards, hence the minus.
      expect_near(editor_camera_ground_point(camera, at + Vec2{0, 40}) - base, {0, -length}, 1e-3f);
    }
  }
}

// The moves are large enough to pan or zoom if they were taken for a gesture. The values are
// compared exactly, because an ignored move must not even rewrite them with rounding.
TEST_F(EditorTopDownCamera, OnlyTwoFingersMoveTheCamera) {
  const std::vector<Vec2> one = {{100, 100}};
  const std::vector<Vec2> three = {{100, 100}, {200, 100}, {300, 100}};
  move(one, {{300, 200}});
  move(three, {{0, 0}, {400, 300}, {10, 10}});
  EXPECT_EQ(editor_state.camera_target.x, 400.0f);
  EXPECT_EQ(editor_state.camera_target.y, 200.0f);
  EXPECT_EQ(editor_state.camera_distance, 100.0f);
  EXPECT_TRUE(delegate_->calls.empty());
}

// The finger gap stays at 100 points, so only the target moves, by about 22.1 units each time and
// against the fingers, which keeps the ground under them. The second move starts from where the
// first left the camera, so its expected x still holds the first shift.
TEST_F(EditorTopDownCamera, TheGroundFollowsTwoFingersMovedTogether) {
  const float ground = editor_camera_ground_length(editor_camera(), 100);
  move({{200, 150}, {300, 150}}, {{300, 150}, {400, 150}});
  expect_near(editor_state.camera_target, {400 - ground, 200}, 1e-3f);
  move({{200, 150}, {300, 150}}, {{200, 250}, {300, 250}});  // down on the screen is -y on the ground
  expect_near(editor_state.camera_target, {400 - ground, 200 + ground}, 1e-3f);
  EXPECT_NEAR(editor_state.camera_distance, 100.0f, 1e-4f);
}

// The limits are compared exactly, since the distance must stop on them and not near them. The
// single pinch from 440 points to 4 has to stay below the upper limit: scaling the distance by the
// ratio of the gaps would give 40 x 110 = 4400 and fail. Only the repeated pinches reach 400.
TEST_F(EditorTopDownCamera, PinchingStopsAt40AndSpreadingAt400) {
  move({{300, 180}, {340, 180}}, {{100, 180}, {540, 180}});  // fingers apart: closer
  EXPECT_EQ(editor_state.camera_distance, kEditorCameraMinDistance);
  move({{100, 180}, {540, 180}}, {{318, 180}, {322, 180}});  // together: farther
  EXPECT_LT(editor_state.camera_distance, kEditorCameraMaxDistance);
  for (int i = 0; i < 10; ++i) move({{0, 180}, {660, 180}}, {{329, 180}, {331, 180}});
  EXPECT_EQ(editor_state.camera_distance, kEditorCameraMaxDistance);
}

// Each pan is 200 points, 44.2 units, with the finger gap kept at 40 so that the distance stays
// 100. Twelve take the target from 400 to about -130 and the view's right edge to about -56;
// twelve more bring it back. The exact list of calls shows that the delegate hears of the two
// crossings and not of each move.
TEST_F(EditorTopDownCamera, LeavingTheAreaAndComingBackAreToldOnceEach) {
  // The area is 800 x 400; at distance 100 the phone view is about 147 units wide.
  auto pan = [](float dx) { move({{300, 180}, {340, 180}}, {{300 + dx, 180}, {340 + dx, 180}}); };
  for (int i = 0; i < 12; ++i) pan(200);  // the ground moves right: the camera goes to -x
  EXPECT_LT(editor_visible_rect(editor_camera()).max_x, -40.0f);
  for (int i = 0; i < 12; ++i) pan(-200);
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"didMoveFromVisibleArea", "didReturnToVisibleArea"}));
}

// Minimap points count from its top left corner with y down, so (0, 0) is the ground's (0, 400).
// One point is 800 / 600 = 4/3 units: (150, 75) lies 200 units right and 100 down from there, at
// (200, 300). Spreading raises the distance here, the reverse of the main view.
TEST_F(EditorTopDownCamera, TheMinimapMapsTheWholeAreaAndSpreadingOnItZoomsOut) {
  editor_state.minimap_shown = true;
  const float rect[4] = {60, 30, 660, 330};  // 600 x 300 points for the 800 x 400 area
  for (int i = 0; i < 4; ++i) editor_state.minimap_rect[i] = rect[i];
  expect_near(editor_minimap_to_ground(0, 0), {0, 400}, 1e-4f);
  expect_near(editor_minimap_to_ground(600, 300), {800, 0}, 1e-4f);
  expect_near(editor_minimap_to_ground(150, 75), {200, 300}, 1e-4f);

  // Fingers 30 points apart spread to 60: 40 more ground units apart on the minimap.
  move({{300, 150}, {330, 150}}, {{285, 150}, {345, 150}});
  // The midpoint of the fingers stayed at x = 315, so the target does not move, nor does it jump
  // to the ground under the fingers.
  EXPECT_NEAR(editor_state.camera_distance, 140.0f, 1e-3f);
  expect_near(editor_state.camera_target, {400, 200}, 1e-3f);
  // Both fingers 30 points right: the camera follows their midpoint, 40 units to +x.
  move({{285, 150}, {345, 150}}, {{315, 150}, {375, 150}});
  expect_near(editor_state.camera_target, {440, 200}, 1e-3f);
}

}  // namespace
