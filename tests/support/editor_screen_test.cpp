/*
 * Runs an editor view controller in a window, driven by simulated touches and a loop that the test
 * advances itself. The blank and stored-track openers differ in the JSON they start the controller
 * with, and both go through open for the window and first update. Resources are shared by the
 * suite, while the shell belongs to one test.
 */
#include "tests/support/editor_screen_test.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/editor/editor_gui.h"
#include "app/editor/torvanda_editor_screens.h"
#include "app/player/database.h"
#include "tests/support/game_resources_fixture.h"
#include "ui/window.h"

namespace {

// How long a pressed button's look animates.
constexpr double kPressedLookSeconds = 0.3;

}  // namespace

void EditorScreenTest::SetUpTestSuite() { test_load_game_resources(); }

void EditorScreenTest::TearDownTestSuite() { test_release_game_resources(); }

EditorScreenTest::EditorScreenTest(int width, int height) {
  shell->width = width;
  shell->height = height;
  AppShell::setSharedInstance(shell);
}

EditorScreenTest::~EditorScreenTest() {
  // Closing comes first, so the controller and window are torn down while the shell is still
  // installed.
  close();
  AppShell::setSharedInstance({});
}

void EditorScreenTest::open(std::shared_ptr<EditorViewController> editor) {
  controller = std::move(editor);
  window = std::make_shared<Window>(
      rect_make(0, 0, static_cast<float>(shell->width), static_cast<float>(shell->height)));
  window->addSubview(controller->view());
  controller->update();
  // A failed ASSERT leaves only this function, so the calling test goes on unless it checks for
  // the failure itself.
  ASSERT_TRUE(controller->isPreloaded());
  loop.advance(1);
}

void EditorScreenTest::openBlank(const char* theme) {
  open(std::make_shared<EditorViewController>(
      Json{{"start_type", 1}, {"width", 2}, {"height", 1}, {"theme", theme}},
      std::make_shared<TorvandaEditorScreens>(), store.settings()));
}

void EditorScreenTest::openTrack(const BuilderTrack& track) {
  const int64_t id = store.database().insertConstructionTrack(
      {{"title", "Untitled track"}, {"data", build_track_document(track).dump()}, {"length", 1.0}});
  open(std::make_shared<EditorViewController>(Json{{"start_type", 3}, {"id", id}},
                                              std::make_shared<TorvandaEditorScreens>(), store.settings()));
}

void EditorScreenTest::close() {
  window.reset();
  controller.reset();
  loop.advance(1);
}

// The cast relies on the controller having been made with TorvandaEditorScreens, as both openers
// do, and needs an open editor.
TorvandaEditorGUI& EditorScreenTest::gui() { return static_cast<TorvandaEditorGUI&>(*controller->gui()); }

void EditorScreenTest::touch(View& view) {
  // The centre is in the view's own coordinates and has to be converted before the window can take
  // it as a touch.
  const Point p =
      view.convertPointToView({view.bounds().size.width / 2, view.bounds().size.height / 2}, nullptr);
  window->touchBegan(1, p);
  window->touchEnded(1, p);
}

void EditorScreenTest::tap(View& view) {
  touch(view);
  loop.advance(kPressedLookSeconds);
}
