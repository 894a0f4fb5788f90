/*
 * Checks that the automatic editor options read as on from an empty settings file, keep that once
 * the defaults are registered, and can be turned off one at a time.
 */
#include "app/editor/editor_settings.h"

#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(EditorSettings, TheAutomaticOptionsAreOnUntilThePlayerTurnsThemOff) {
  TempDir dir("editor_settings_");
  RunLoop loop;
  UserDefaults settings(dir.path() + "/settings.json", loop);
  for (const char* key : {kEditorAutoRoughSetting, kEditorAutoForestSetting, kEditorAutoMoveScenerySetting}) {
    EXPECT_TRUE(editor_setting(settings, key)) << key;
  }
  // Registering makes a plain boolForKey() agree with editor_setting(), which answered true
  // without it.
  editor_register_setting_defaults(settings);
  EXPECT_TRUE(settings.boolForKey(kEditorAutoRoughSetting));
  EXPECT_TRUE(settings.boolForKey(kEditorAutoForestSetting));
  EXPECT_TRUE(settings.boolForKey(kEditorAutoMoveScenerySetting));
  EXPECT_FALSE(settings.boolForKey(kEditorContextHelpVisibleSetting));
  settings.setBool(false, kEditorAutoForestSetting);
  EXPECT_FALSE(editor_setting(settings, kEditorAutoForestSetting));
  EXPECT_TRUE(editor_setting(settings, kEditorAutoRoughSetting));
}

}  // namespace
