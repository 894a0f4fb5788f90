// `dustrek --editor` driven as a player drives it: mouse and key events go into the running
// program's SDL queue (--input-script); the track it saves on leaving holds the control point where
// the mouse dragged it and the object where the mouse clicked.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/editor_area.h"
#include "common/editor/editor_camera.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/object_tree.h"
#include "common/editor/placement_rules.h"
#include "common/gfx/gfx_state.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/utils/files.h"
#include "common/utils/json.h"
#include "platform/device/device_profile.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/program_output.h"
#include "tests/support/scoped_env.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace {

// The window the program opens, in SDL's window coordinates; the view tree stretches the device
// profile's points over it.
constexpr float kWindowWidth = 1280;
constexpr float kWindowHeight = 720;
// Room a placed object needs around the click, whatever heading it gets.
constexpr float kObjectRoom = 30;

struct Scene {
  std::vector<Vec2> points;  // road 0's control points
  std::vector<std::string> objects;
};

// The document the editor window opens: the theme's default track in a 2 x 2 area.
Json window_document() {
  Json track = *utils_json_from_string(utils_read_bundle_text("track1.json"));
  Json document = track["track_data"];
  editor_replace_area(document, 2, 2);
  document["theme"] = "theme1";
  return document;
}

Scene scene_of_editor() {
  Scene scene;
  const Road& road = *editor_state.roads[0];
  for (const SplinePoint& point : road.points) scene.points.push_back(point.position);
  for (const EditorSceneryObject* object : editor_state.objects) scene.objects.push_back(object->name);
  return scene;
}

// The window position (SDL coordinates) of a ground point, by the editor's camera.
Vec2 window_of_ground(Vec2 g) {
  const EditorCamera camera = editor_camera();
  const Vec2 origin = editor_camera_ground_point(camera, {0, 0});
  const Vec2 corner = editor_camera_ground_point(camera, camera.view_size);
  const Vec2 view = {(g.x - origin.x) / (corner.x - origin.x) * camera.view_size.x,
                     (g.y - origin.y) / (corner.y - origin.y) * camera.view_size.y};
  return {view.x * kWindowWidth / camera.view_size.x, view.y * kWindowHeight / camera.view_size.y};
}

Vec2 ground_of_window(Vec2 w) {
  const EditorCamera camera = editor_camera();
  return editor_camera_ground_point(
      camera, {w.x * camera.view_size.x / kWindowWidth, w.y * camera.view_size.y / kWindowHeight});
}

bool inside_window(Vec2 w, float margin) {
  return w.x > margin && w.x < kWindowWidth - margin && w.y > margin && w.y < kWindowHeight - margin;
}

// Free ground in view with room for an object at any heading: no object, gate or area edge near.
std::optional<Vec2> free_window_spot(Vec2 away_from) {
  const Vec2 area = editor_area_size();
  for (float y = 100; y < kWindowHeight - 100; y += 20) {
    for (float x = 100; x < kWindowWidth - 100; x += 20) {
      const Vec2 w = {x, y};
      const Vec2 g = ground_of_window(w);
      if (std::hypot(w.x - away_from.x, w.y - away_from.y) < 300) continue;
      if (g.x < kObjectRoom || g.y < kObjectRoom || g.x > area.x - kObjectRoom || g.y > area.y - kObjectRoom)
        continue;
      const AxisBox box = {g.x - kObjectRoom, g.y - kObjectRoom, g.x + kObjectRoom, g.y + kObjectRoom};
      if (!editor_object_tree_query(editor_state.object_tree, box).empty()) continue;
      bool near_gate = false;
      for (const EditorSceneryObject* gate : {editor_state.start_gate, editor_state.finish_gate}) {
        near_gate |= std::hypot(gate->position[0] - g.x, gate->position[1] - g.y) < 2 * kObjectRoom;
      }
      if (!near_gate) return w;
    }
  }
  return std::nullopt;
}

Json key_tap(double at, const char* key) {
  return Json::array({{{"at", at}, {"type", "key_down"}, {"key", key}},
                      {{"at", at + 0.05}, {"type", "key_up"}, {"key", key}}});
}

void append(Json& script, const Json& events) {
  for (const Json& event : events) script.push_back(event);
}

class EditorWindowInput : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }
  ~EditorWindowInput() override { editor_destroy(); }

  // Opens the document in this process's editor with the program's view: the device profile's points.
  Scene open(const Json& document) {
    const DeviceProfile& screen = device_profile_current();
    gfx_set_viewport(static_cast<int>(screen.width * screen.scale),
                     static_cast<int>(screen.height * screen.scale), screen.scale);
    editor_destroy();
    EXPECT_TRUE(editor_prepare({}, document, 1.0f));
    return scene_of_editor();
  }

  TempDir home_{"editor_window_input_"};
};

TEST_F(EditorWindowInput, MouseEventsDragAControlPointAndPlaceAnObject) {
  const Scene before = open(window_document());
  const std::string kind = current_theme->house_objects[0].name;

  // A control point of the race road well inside the window, dragged 120 pixels down.
  size_t dragged = 0;
  while (dragged < before.points.size() && !inside_window(window_of_ground(before.points[dragged]), 150))
    ++dragged;
  ASSERT_LT(dragged, before.points.size()) << "a control point in the window";
  const Vec2 grab = window_of_ground(before.points[dragged]);
  const std::optional<Vec2> spot = free_window_spot(grab);
  ASSERT_TRUE(spot) << "free ground for an object";
  const Vec2 spot_ground = ground_of_window(*spot);
  const float drag_ground = ground_of_window({grab.x, grab.y + 120}).y - ground_of_window(grab).y;

  // O takes the theme's first house object and the objects mode; a click places it; 1 goes back to
  // the road strip (its shape tool); a drag moves the point; Escape saves and leaves.
  Json script = Json::array();
  // Times count from the editor showing its track.
  append(script, key_tap(0.2, "O"));
  script.push_back({{"at", 0.6}, {"type", "mouse_down"}, {"x", spot->x}, {"y", spot->y}});
  script.push_back({{"at", 0.65}, {"type", "mouse_up"}, {"x", spot->x}, {"y", spot->y}});
  append(script, key_tap(1.0, "1"));
  script.push_back({{"at", 1.4}, {"type", "mouse_down"}, {"x", grab.x}, {"y", grab.y}});
  for (int i = 1; i <= 30; ++i) {
    script.push_back({{"at", 1.4 + 0.02 * i}, {"type", "mouse_move"}, {"x", grab.x}, {"y", grab.y + 4 * i}});
  }
  script.push_back({{"at", 2.1}, {"type", "mouse_up"}, {"x", grab.x}, {"y", grab.y + 120}});
  append(script, key_tap(2.6, "Escape"));
  const std::string script_path = home_.path() + "/input.json";
  std::ofstream(script_path) << script.dump();

  ProgramOutput run;
  {
    ScopedEnv config("XDG_CONFIG_HOME", home_.path() + "/config");
    ScopedEnv data("XDG_DATA_HOME", home_.path() + "/data");
    ScopedEnv cache("XDG_CACHE_HOME", home_.path() + "/cache");
    ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");
    run = program_output(std::string(DUSTREK_PROGRAM) + " --editor --frames 3000 --input-script '" +
                         script_path + "' 2>&1");
  }
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  ASSERT_NE(run.printed.find("closing the editor"), std::string::npos) << "Escape left the editor\n"
                                                                       << run.printed;

  SqliteFile database(home_.path() + "/data/dustrek/db.sqlite3");
  const std::optional<Json> saved = utils_json_from_string(database.value("SELECT data FROM construction"));
  ASSERT_TRUE(saved) << "the track was saved on leaving";
  const Scene after = open(*saved);

  ASSERT_EQ(after.points.size(), before.points.size());
  for (size_t i = 0; i < before.points.size(); ++i) {
    const Vec2 moved = after.points[i] - before.points[i];
    if (i != dragged) {
      EXPECT_NEAR(moved.x, 0, 1e-3f) << "point " << i;
      EXPECT_NEAR(moved.y, 0, 1e-3f) << "point " << i;
      continue;
    }
    // The point follows the mouse over the whole travel, though the pan is recognised 10 points
    // after the press: a lag of two pixels of the 120 fails.
    EXPECT_NEAR(moved.x, 0, 0.5f);
    EXPECT_LT(drag_ground, 0) << "dragged down the window: towards lower ground y";
    EXPECT_NEAR(moved.y, drag_ground, std::fabs(drag_ground) * 2 / 120);
  }

  EXPECT_EQ(after.objects.size(), before.objects.size() + 1);
  bool placed = false;
  for (const EditorSceneryObject* object : editor_state.objects) {
    placed |= object->name == kind &&
              std::hypot(object->position[0] - spot_ground.x, object->position[1] - spot_ground.y) < 0.5f;
  }
  EXPECT_TRUE(placed) << kind << " at " << spot_ground.x << ", " << spot_ground.y;
}

}  // namespace
