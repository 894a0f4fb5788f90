/*
 * Gives the three automatic options a default of on, once by registering it and again when
 * reading, so a store without registered defaults answers true too.
 */
#include "app/editor/editor_settings.h"

#include "platform/base/json.h"
#include "platform/foundation/user_defaults.h"

void editor_register_setting_defaults(UserDefaults& settings) {
  settings.registerDefaults(Json{{kEditorAutoRoughSetting, true},
                                 {kEditorAutoForestSetting, true},
                                 {kEditorAutoMoveScenerySetting, true}});
}

bool editor_setting(const KeyValueStore& settings, const char* key) {
  return !settings.hasKey(key) || settings.boolForKey(key);
}
