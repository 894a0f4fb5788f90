#pragma once

class KeyValueStore;
class UserDefaults;

// The editor's options in the settings store.
inline constexpr const char* kEditorAutoRoughSetting = "bTorvandaEditorAutoRough";
inline constexpr const char* kEditorAutoForestSetting = "bTorvandaEditorAutoForest";
inline constexpr const char* kEditorAutoMoveScenerySetting = "bTorvandaEditorAutoMoveScenery";
// Written by the editor's right menu.
inline constexpr const char* kEditorContextHelpVisibleSetting = "EditorContextHelpVisible";

// The launch defaults: the three automatic options are on.
void editor_register_setting_defaults(UserDefaults& settings);

// One of the three automatic options; on when the store has no value for it.
bool editor_setting(const KeyValueStore& settings, const char* key);
