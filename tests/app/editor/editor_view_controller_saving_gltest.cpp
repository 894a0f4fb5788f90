// The editor screen's saving through its menu actions: the test race's way out through the garage and
// back onto the saved row, a track that outlives a restart of the store, leaving, and the panic button.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/editor/editor_view_controller.h"
#include "app/player/database.h"
#include "app/race/race_close.h"
#include "app/shell/td_gui_helper.h"
#include "common/editor/editor_modes.h"
#include "common/editor/editor_state.h"
#include "common/editor/track_document_writer.h"
#include "common/road/road.h"
#include "common/track_document/track_document.h"
#include "common/utils/json.h"
#include "platform/base/paths.h"
#include "tests/support/editor_edits.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/fake_editor_screens.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/player_world.h"
#include "tests/support/scoped_env.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/button.h"
#include "ui/window.h"

namespace {

class EditorScreenSavingTest : public UiLoopTest {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  EditorScreenSavingTest() {
    world.makePlayer();
    world.shell->width = 320;
    world.shell->height = 180;
    EditorTutorial::setSharedInstance(tutorial);
  }
  ~EditorScreenSavingTest() override {
    close();
    TDGUIHelper::sharedInstance().cancelHighlight();
    EditorTutorial::setSharedInstance(nullptr);
  }

  // Makes the editor screen, loads its view into a window and runs its first update.
  void open(const Json& options) {
    controller = std::make_shared<EditorViewController>(options, screens, *world.settings);
    window = std::make_shared<Window>(rect_make(0, 0, 320, 180));
    window->addSubview(controller->view());
    controller->update();
  }
  void openBlank() { open({{"start_type", 1}, {"width", 2}, {"height", 1}, {"theme", "theme1"}}); }
  void close() {
    window.reset();
    controller.reset();
  }
  // An edit of the race road, so the saved track differs from the default one.
  static void edit() {
    Road* race = editor_race_road();
    editor_test_move_point(race, 1, race->points[1].position + Vec2{0, 12});
  }
  static Json row(int32_t id) { return Database::sharedDatabase().getConstructionTrackForId(id); }

  PlayerWorld world{loop};
  // The store's files are open before the editor's thumbnails get the binary's shared cache folder.
  bool store_open = (Database::sharedDatabase(), true);
  ScopedEnv cache{"XDG_CACHE_HOME", EditorTestScene::shared_cache_folder()};
  std::shared_ptr<FakeEditorScreens> screens = std::make_shared<FakeEditorScreens>();
  std::shared_ptr<FakeEditorTutorial> tutorial = std::make_shared<FakeEditorTutorial>(screens->log);
  std::shared_ptr<EditorViewController> controller;
  std::shared_ptr<Window> window;
};

TEST_F(EditorScreenSavingTest, TheTestRaceComesBackToTheEditorOnTheSavedRow) {
  openBlank();
  edit();
  controller->topMenuSelectedTestButton();
  const int32_t id = controller->trackDatabaseId();
  ASSERT_GE(id, 0);
  EXPECT_EQ(controller->trackDict()["title"], "Untitled track");
  const std::string saved = row(id)["data"];
  EXPECT_EQ(saved, editor_test_document_text());
  Json garage = world.shell->lastArgument("showGarageWithOptions");
  EXPECT_EQ(garage["race_options"],
            (Json{{"race_type", 1}, {"on_close_action", 1}, {"test_race", true}, {"id", id}}));

  // The race screen books the run on the row and closes the test race; the root controller lets the
  // editor go and opens it again.
  ASSERT_TRUE(
      Database::sharedDatabase().updateConstructionTrackWithId(id, {{"time", 2345}, {"ghost", "{\"a\":1}"}}));
  world.shell->onShowEditor = [&](const Json& options) {
    close();
    open(options);
  };
  ASSERT_TRUE(race_close_to_editor(garage["race_options"]));
  EXPECT_EQ(controller->startType(), kEditorStartDatabase);
  EXPECT_EQ(controller->trackDatabaseId(), id);
  EXPECT_EQ(editor_test_document_text(), saved);
  EXPECT_EQ(controller->originalData(), saved);

  // Saving it unchanged keeps the run of the test race.
  controller->topMenuSelectedSaveButton();
  EXPECT_EQ(row(id)["time"], 2345);
  EXPECT_EQ(row(id)["ghost"], "{\"a\":1}");
  EXPECT_EQ(Database::sharedDatabase().getConstructionTracksCount(), 1);
}

TEST_F(EditorScreenSavingTest, ASavedTrackOutlivesARestartOfTheStore) {
  openBlank();
  edit();
  controller->topMenuSelectedSaveButton();
  EXPECT_EQ(editor_log_count(*screens->log, "screens.makeInfoView(Track saved, 2.000000)"), 1);
  const int32_t id = controller->trackDatabaseId();
  ASSERT_GE(id, 0);
  const std::string saved = editor_test_document_text();
  close();

  {
    ScopedEnv playerCache("XDG_CACHE_HOME", path_join(path_data_dir(), "../../cache"));
    Database::resetSharedDatabase(world.settings.get());
    Database::sharedDatabase();
  }
  open({{"start_type", 3}, {"id", id}});
  EXPECT_EQ(controller->trackDatabaseId(), id);
  EXPECT_EQ(editor_test_document_text(), saved);
}

// The track reader takes at most kTrackMaxRoads roads: a road drawn past them is refused with a
// message, and the track saved then opens again whole.
TEST_F(EditorScreenSavingTest, ARoadPastTheLimitIsRefusedAndTheSavedTrackOpensAgain) {
  openBlank();
  editor_set_mode_draw_road();
  int strokes = 0;
  // Side by side, each starting far from every road's end, so each is a road of its own.
  const auto stroke = [&] {
    const float x = 20 + 4.0f * static_cast<float>(strokes++);
    window->touchBegan(1, {x, 40});
    for (int k = 1; k <= 4; ++k) window->touchMoved(1, {x, 40 + 20.0f * static_cast<float>(k)});
    window->touchEnded(1, {x, 120});
  };
  while (editor_state.roads.size < kTrackMaxRoads && strokes < 100) stroke();
  ASSERT_EQ(editor_state.roads.size, kTrackMaxRoads);
  const std::string refused =
      "screens.makeInfoView(A track holds at most 64 roads: this one was not added., 2.000000)";
  EXPECT_EQ(editor_log_count(*screens->log, refused), 0);
  stroke();
  EXPECT_EQ(editor_state.roads.size, kTrackMaxRoads) << "one road past the limit";
  EXPECT_EQ(editor_log_count(*screens->log, refused), 1);

  controller->topMenuSelectedSaveButton();
  const int32_t id = controller->trackDatabaseId();
  ASSERT_GE(id, 0);
  const std::string saved = editor_test_document_text();
  close();
  open({{"start_type", 3}, {"id", id}});
  EXPECT_TRUE(controller->isPreloaded()) << "the saved track opens again";
  EXPECT_EQ(world.shell->count("showErrorMessage"), 0);
  EXPECT_EQ(editor_state.roads.size, kTrackMaxRoads);
  EXPECT_EQ(editor_test_document_text(), saved);
}

TEST_F(EditorScreenSavingTest, LeavingSavesAndClosesTheEditor) {
  openBlank();
  controller->topMenuSelectedQuitButton();
  EXPECT_EQ(Database::sharedDatabase().getConstructionTracksCount(), 1);
  EXPECT_EQ(world.shell->calls.back(), "closeEditor()");
  // The default track's race stretch.
  const Road* race = editor_race_road();
  Json stored = row(controller->trackDatabaseId());
  EXPECT_EQ(stored["title"], "Untitled track");
  EXPECT_NEAR(stored["length"].get<double>(),
              std::fabs(race->t2arcval(race->start) - race->t2arcval(race->finish)), 1e-3);
  EXPECT_GT(stored["length"].get<double>(), 0);
}

TEST_F(EditorScreenSavingTest, ThePanicButtonSitsOnTheGuiViewAndBringsTheCameraBack) {
  openBlank();
  EXPECT_EQ(controller->panicButton(), nullptr);
  controller->didMoveFromVisibleArea();
  std::shared_ptr<Button> button = controller->panicButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->superview(), controller->guiView().get());
  EXPECT_EQ(button->center(), (Point{160, 90}));
  editor_state.camera_target = {-900, -900};
  button->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(editor_state.camera_target.x, editor_state.start_gate->position[0]);
  EXPECT_EQ(editor_state.camera_target.y, editor_state.start_gate->position[1]);
  loop.advance(0.31);
  EXPECT_TRUE(button->isHidden());
  controller->didReturnToVisibleArea();  // already gone: stays hidden
  loop.advance(0.31);
  EXPECT_TRUE(button->isHidden());
}

}  // namespace
