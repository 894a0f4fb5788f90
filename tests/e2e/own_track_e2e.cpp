// An own track from its creation to its publish checklist as the game runs it headless, every step a
// tap or a drag: home's EDITOR opens the own-track browser, CREATE the editor on a new forest track;
// there a control point is dragged, the whole road selected and given another road type, a house
// placed and the road drawn on from its end; save and test race go through the garage, where a new
// player buys the first car, and the reference driver drives the race to a valid finish; the pre-race
// view's back and its question's EDITOR open the editor on the track again, whose close leads to the
// browser; on the track's card its detail gets a typed title, a place picked on the map near a city
// and a type; PUBLISH opens the checklist with every check passed. The track's row holds all of it,
// and its document the editor's changes. (Sending it needs a signed-in player, which the program's
// own sign-in never has: the root controller's own-track flow test sends it in process.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/gfx/gfx_state.h"
#include "common/model/scenery_object.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "common/utils/json.h"
#include "platform/device/device_profile.h"
#include "tests/e2e/headless_game.h"
#include "tests/e2e/race_picture.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace {
namespace own_track_e2e {

// In the 1280 x 720 frame of the default phone (667 x 375 points). Home's EDITOR; the browser's
// CREATE (forest, 400 x 400 metres) and first card.
constexpr int kEditorX = 597, kEditorY = 650;
constexpr int kCreateX = 1008, kCreateY = 620;
constexpr int kCardX = 230, kCardY = 460;
// The editor on the new track: the race road's middle control point; the road strip's draw and
// properties tools, the segment panel's select-all box, the properties' road type and the picker's
// first type; the main menu and, unfolded, its second button; the scenery strip's houses, the
// first house and free ground; the road's end in the draw tool's view; the right menu's hamburger,
// close, save and test race.
constexpr int kPointX = 803, kPointY = 360;
constexpr int kDrawToolX = 62, kDrawToolY = 178;
constexpr int kPropertiesX = 62, kPropertiesY = 368;
constexpr int kSelectAllX = 1222, kSelectAllY = 673;
constexpr int kRoadTypeX = 478, kRoadTypeY = 673;
constexpr int kFirstTypeX = 466, kFirstTypeY = 297;
constexpr int kMainMenuX = 62, kMainMenuY = 62;
constexpr int kSecondModeX = 165, kSecondModeY = 62;
constexpr int kHousesX = 62, kHousesY = 273;
constexpr int kFirstHouseX = 200, kFirstHouseY = 660;
constexpr int kGroundX = 330, kGroundY = 520;
constexpr int kRoadEndX = 640, kRoadEndY = 360;
constexpr int kRightMenuX = 1215, kRightMenuY = 55;
constexpr int kCloseY = 150, kSaveY = 445, kTestY = 543;
// The garage's welcome "Continue", BUY CAR, "PURCHASE" and RACE (as the career start e2e); the
// pre-race view's back and its question's EDITOR.
constexpr int kContinueX = 638, kContinueY = 645;
constexpr int kBuyCarX = 1065, kBuyCarY = 645;
constexpr int kPurchaseX = 850, kPurchaseY = 655;
constexpr int kRaceButtonX = 1145, kRaceButtonY = 641;
constexpr int kBackX = 40, kBackY = 30;
constexpr int kToEditorX = 426, kToEditorY = 645;
// The detail screen's title, location and type fields and PUBLISH; the location picker's map at
// Stockholm (the whole world shown, the equator in the middle of the map above the bar) and DONE; the
// type dialog's second type and CLOSE; the checklist's PUBLISH.
constexpr int kTitleX = 490, kTitleY = 177;
constexpr int kLocationX = 490, kLocationY = 269;
constexpr int kTypeX = 490, kTypeY = 346;
constexpr int kPublishX = 414, kPublishY = 622;
constexpr int kStockholmX = 704, kStockholmY = 48;
constexpr int kDoneX = 1047, kDoneY = 622;
constexpr int kSecondTypeX = 640, kSecondTypeY = 297;
constexpr int kTypeCloseX = 640, kTypeCloseY = 621;
constexpr float kChecklistPublishX = 850.0f / 1280, kChecklistPublishY = 630.0f / 720;

Json tap(double at, int x, int y) { return {{"at", at}, {"type", "tap"}, {"x", x}, {"y", y}}; }
Json drag(double at, int x, int y, int toX, int toY) {
  return {{"at", at},    {"type", "drag"}, {"x", x},      {"y", y},
          {"to_x", toX}, {"to_y", toY},    {"steps", 30}, {"duration", 0.6}};
}

std::string tail_of(const std::string& log) { return log.substr(log.size() > 6000 ? log.size() - 6000 : 0); }

// What the checks read of a track document opened in this process's editor.
struct Scene {
  std::vector<Vec2> points;  // the race road's control points
  int asphaltSegments = 0;   // of the race road
  int houses = 0;            // objects of the theme's house kinds
};

class OwnTrackE2E : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }
  ~OwnTrackE2E() override { editor_destroy(); }

  static Scene open(const Json& document) {
    const DeviceProfile& screen = device_profile_current();
    gfx_set_viewport(static_cast<int>(screen.width * screen.scale),
                     static_cast<int>(screen.height * screen.scale), screen.scale);
    editor_destroy();
    EXPECT_TRUE(editor_prepare({}, document, 1.0f));
    Scene scene;
    const Road& road = *editor_state.roads[0];
    for (const SplinePoint& point : road.points) scene.points.push_back(point.position);
    for (uint32_t i = 0; i < road.segments.size; ++i) {
      for (const ThemeRoadSurface& surface : current_theme->road_surfaces) {
        scene.asphaltSegments += std::strcmp(surface.name, road.segments[i].road_type) == 0 &&
                                 std::strcmp(surface.type, "asphalt") == 0;
      }
    }
    for (const EditorSceneryObject* object : editor_state.objects) {
      for (uint32_t k = 0; k < current_theme->house_objects.size; ++k) {
        scene.houses += object->name == std::string(current_theme->house_objects[k].name);
      }
    }
    return scene;
  }
};

TEST_F(OwnTrackE2E, ATrackIsCreatedEditedTestRacedAndDescribedByTapsAndDrags) {
  TempDir home("own_track_e2e");
  // Times count on the stepped clock (0.2 s a frame) from the first frame: home about 3 s in, the
  // editor about 13 s in, the garage about 37 s in, the race's finish about 76 s in.
  const Json script = Json::array({
      tap(4.0, kEditorX, kEditorY),
      tap(7.0, kCreateX, kCreateY),
      drag(14.0, kPointX, kPointY, kPointX, kPointY + 120),
      tap(15.5, kPropertiesX, kPropertiesY),
      tap(16.5, kSelectAllX, kSelectAllY),
      tap(17.5, kRoadTypeX, kRoadTypeY),
      tap(18.5, kFirstTypeX, kFirstTypeY),
      tap(19.5, kMainMenuX, kMainMenuY),
      tap(20.5, kSecondModeX, kSecondModeY),  // scenery
      tap(21.5, kHousesX, kHousesY),
      tap(22.5, kFirstHouseX, kFirstHouseY),
      tap(23.5, kGroundX, kGroundY),
      tap(24.5, kMainMenuX, kMainMenuY),
      tap(25.5, kSecondModeX, kSecondModeY),  // road
      tap(26.5, kDrawToolX, kDrawToolY),
      drag(27.5, kRoadEndX, kRoadEndY, kRoadEndX + 260, kRoadEndY - 60),
      tap(29.0, kRightMenuX, kRightMenuY),
      tap(30.0, kRightMenuX, kSaveY),
      tap(31.0, kRightMenuX, kTestY),
      tap(39.0, kContinueX, kContinueY),
      tap(40.5, kBuyCarX, kBuyCarY),
      tap(42.0, kPurchaseX, kPurchaseY),
      tap(44.0, kRaceButtonX, kRaceButtonY),
      {{"at", 47.0}, {"type", "pad_attach"}},
      {{"at", 49.0}, {"type", "pad_press"}, {"button", "a"}},
      {{"at", 49.5}, {"type", "pad_press"}, {"button", "a"}},
      {{"at", 50.0}, {"type", "pad_driver"}},
      tap(82.0, kBackX, kBackY),
      tap(84.0, kToEditorX, kToEditorY),
      tap(92.5, kRightMenuX, kRightMenuY),
      tap(93.5, kRightMenuX, kCloseY),
      tap(99.5, kCardX, kCardY),
      tap(103.5, kTitleX, kTitleY),
      {{"at", 104.0}, {"type", "text"}, {"text", "Quarry Loop"}},
      tap(105.5, kLocationX, kLocationY),
      tap(107.5, kStockholmX, kStockholmY),
      tap(109.5, kDoneX, kDoneY),
      tap(111.5, kTypeX, kTypeY),
      tap(113.5, kSecondTypeX, kSecondTypeY),
      tap(115.0, kTypeCloseX, kTypeCloseY),
      tap(117.0, kPublishX, kPublishY),
  });
  const std::string scriptPath = home.path() + "/input.json";
  std::ofstream(scriptPath) << script.dump();
  // Next to the test's output, where it stays to be looked at.
  const std::string picture = "own_track_e2e_last.png";

  const ProgramOutput run = run_headless_game(
      "--frame-step 0.2 --frames 600 --setting iTorvandaControlType=0 "
      "--input-script '" +
          scriptPath + "' --last-frame '" + picture + "'",
      home.path());
  const std::string& log = run.printed;
  ASSERT_EQ(run.exit_code, 0) << tail_of(log);

  // The race on the track as the editor saved it, finished, then the editor again on its row.
  const size_t raced = log.find("load track from database: title: Untitled track");
  ASSERT_NE(raced, std::string::npos) << tail_of(log);
  const size_t finished = log.find(", valid", log.find("race finished: time", raced));
  ASSERT_NE(finished, std::string::npos) << "no valid finish\n" << tail_of(log);
  EXPECT_NE(log.find("\"start_type\":3", finished), std::string::npos) << "the editor did not reopen\n"
                                                                       << tail_of(log);

  // The detail's writes and the test race's record in the track's row.
  SqliteFile database(home.path() + "/data/dustrek/db.sqlite3");
  const auto rows = database.rows("SELECT title, city, country, type, time > 0, published FROM construction");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Quarry Loop", "Stockholm", "SE", "1", "1", "0"}));

  // The checklist passes every check: its PUBLISH is blue, not greyed.
  std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  const Rgb publish = race_picture_at(*frame, kChecklistPublishX, kChecklistPublishY);
  EXPECT_GT(publish.b, publish.r + 60) << "PUBLISH enabled";

  // The editor's changes in the saved document, against the forest's default track it started from.
  const std::optional<Json> saved = utils_json_from_string(database.value("SELECT data FROM construction"));
  ASSERT_TRUE(saved) << "the track's document";
  const Json created =
      utils_json_from_string(utils_read_bundle_text("track1.json")).value_or(Json())["track_data"];
  ASSERT_TRUE(created.is_object());
  const Scene before = open(created);
  const Scene after = open(*saved);
  EXPECT_GT(after.points.size(), before.points.size()) << "the road drawn on";
  bool moved = false;
  for (size_t i = 0; i < before.points.size() && i < after.points.size(); ++i) {
    moved |= std::hypot(after.points[i].x - before.points[i].x, after.points[i].y - before.points[i].y) > 5;
  }
  EXPECT_TRUE(moved) << "a control point dragged";
  EXPECT_EQ(before.asphaltSegments, 0);
  EXPECT_GE(after.asphaltSegments, static_cast<int>(before.points.size()) - 1) << "the whole road retyped";
  EXPECT_EQ(after.houses, before.houses + 1) << "a house placed";
}

}  // namespace own_track_e2e
}  // namespace
