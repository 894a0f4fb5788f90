#pragma once

#include <memory>

#include "app/editor/editor_view_controller.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/fake_app_shell.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_player_store.h"
#include "tests/support/ui_screen_test.h"

class TorvandaEditorGUI;
class Window;

// The fixture of the tests of the editor's own screens: an editor view controller with the game's
// editor screens in a window of the root controller's size, the player's store, the binary's shared
// thumbnail cache and the game's resources; the editor is closed and the shell gone at the end.
class EditorScreenTest : public UiScreenTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  EditorScreenTest(int width, int height);
  ~EditorScreenTest() override;

  // Loads the controller's view into a new window of the screen's size and runs its first update,
  // which must open the track.
  void open(std::shared_ptr<EditorViewController> editor);
  // A new track of the theme's default on an area of 2 x 1, with the game's editor screens.
  void openBlank(const char* theme = "theme1");
  // The track of the document, stored as one of the player's tracks and opened from the database.
  void openTrack(const BuilderTrack& track);
  // Closes the editor (and its window) and lets the loop run out its animations.
  void close();
  TorvandaEditorGUI& gui();
  // A finger down and up on the view's centre.
  void touch(View& view);
  // The same, then the pressed look's time, during which no button takes a touch.
  void tap(View& view);

  TempPlayerStore store;
  // The store's files are open before the editor's thumbnails get the binary's shared cache folder.
  bool store_open = (store.database(), true);
  ScopedEnv cache{"XDG_CACHE_HOME", EditorTestScene::shared_cache_folder()};
  std::shared_ptr<FakeAppShell> shell = std::make_shared<FakeAppShell>();
  std::shared_ptr<EditorViewController> controller;
  std::shared_ptr<Window> window;
};
