/*
 * Fills in the stored settings at launch and brings the on-screen controls and sound volumes in
 * line with them. setDefaults first gives missing control settings a value, then either rewrites
 * the versioned defaults or, when those stay, checks that the stored control layout still fits the
 * screen. Both paths end by reading the volumes back from the settings, so the sound code gets
 * whatever is stored by then.
 */
#include <string>

#include "app/editor/editor_settings.h"
#include "app/shell/app_delegate.h"
#include "app/shell/default_control_layouts.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "common/sound/sound.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/key_value_store.h"

namespace {

constexpr int kAllControlTypes = 99;
constexpr int kControlTypeCount = 5;
constexpr int kDefaultNullZone = 1;
constexpr int kDefaultSensitivity = 3;  // low
constexpr float kDefaultVolume = 0.9f;

// Marketing versions whose builds keep the settings of the build before them.
constexpr const char* kVersionsKeepingSettings[] = {"2.0.1", "2.0.2", "2.0.3"};

void reset_all_controls() {
  // Without a root controller nothing is reset and the launch carries on.
  if (TorvandaController* root = TorvandaController::sharedInstance())
    root->resetDefaultControls(kAllControlTypes);
}

bool keeps_settings(const std::string& marketing_version) {
  for (const char* version : kVersionsKeepingSettings) {
    if (marketing_version == version) return true;
  }
  return false;
}

}  // namespace

void AppDelegate::setDefaults() {
  KeyValueStore& settings = *services_.settings;
  const std::string build = services_.bundle->objectForInfoDictionaryKey("CFBundleVersion");
  const std::string marketing = services_.bundle->objectForInfoDictionaryKey("CFBundleShortVersionString");
  LOG("version %s", build.c_str());

  // Read before the next line stores the key: afterwards hasKey would be true and the reset below
  // would be skipped.
  const bool first_launch = !settings.hasKey(kControlTypeSetting);
  if (first_launch) settings.setInteger(kControlTypeNotChosen, kControlTypeSetting);
  if (!settings.hasKey(kControlNullZoneSetting))
    settings.setInteger(kDefaultNullZone, kControlNullZoneSetting);
  if (!settings.hasKey(kControlSensitivitySetting)) {
    settings.setInteger(kDefaultSensitivity, kControlSensitivitySetting);
  }
  if (first_launch) reset_all_controls();

  bool write_defaults = true;
  if (settings.hasKey(kVersionSetting)) {
    // With a version stored, the defaults are written again unless the marketing version is listed
    // or this build has already written them. With stored build 41, running build 42 and marketing
    // 2.1.0, !false && !(true && false) is true and they are written; marketing 2.0.2 gives false,
    // and the stored build stays 41.
    write_defaults = !keeps_settings(marketing) && !(settings.boolForKey(kDidSetDefaultsSetting) &&
                                                     settings.stringForKey(kVersionSetting) == build);
  }
  if (write_defaults) {
    LOG("new version %s > settings defaults", build.c_str());
    settings.setString(build, kVersionSetting);
    settings.setBool(true, kDidSetDefaultsSetting);
    settings.setFloat(kDefaultVolume, kSfxVolumeSetting);
    settings.setFloat(kDefaultVolume, kMusicVolumeSetting);
    settings.setBool(true, kEditorAutoRoughSetting);
    settings.setBool(true, kEditorAutoForestSetting);
    settings.setBool(true, kEditorAutoMoveScenerySetting);
    reset_all_controls();
  } else {
    // Another screen (a changed zoom of the display, another device model) moves every control:
    // the layouts start again from the defaults.
    int64_t type = settings.integerForKey(kControlTypeSetting);
    // A stored type outside 0 to 4 would index past the layout keys, so the layout of type 0 is
    // checked instead; the setting itself is not changed.
    if (type < 0 || type >= kControlTypeCount) type = 0;
    const Json layout = settings.dictionaryForKey(kControlLayoutSettings[type]);
    if (!control_layout_made_for(
            layout, ControlLayoutScreen::current(TorvandaController::w(), TorvandaController::h()))) {
      LOG("screen change detected... controls to default");
      reset_all_controls();
    }
  }

  sound_set_music_volume(settings.floatForKey(kMusicVolumeSetting));
  sound_set_sfx_volume(settings.floatForKey(kSfxVolumeSetting));
}
