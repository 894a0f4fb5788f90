// setDefaults over seeded settings stores: what each launch writes and logs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/shell/app_delegate.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "common/sound/sound.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"
#include "tests/support/recording_settings.h"
#include "tests/support/scoped_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_screen_test.h"

namespace {

// Layouts made for the tablet the launches run on, for its display zoomed, before layouts were
// marked with their screen, and for a phone.
const Json kLayout = {{"screen_ratio", 1.0},
                      {"screen", {{"w", 1024}, {"h", 768}, {"scale", 2.0}, {"phone", false}}}};
// The screen matches the launch's and only the ratio is off, which isolates the ratio check.
// kLayout has to stay defined above, because objects at this level are initialised in order of
// definition.
const Json kStaleLayout = {{"screen_ratio", 0.5}, {"screen", kLayout["screen"]}};
const Json kUnmarkedLayout = {{"screen_ratio", 1.0}};
// The opposite of the stale layout: the ratio fits and the screen does not.
const Json kPhoneLayout = {{"screen_ratio", 1.0},
                           {"screen", {{"w", 568}, {"h", 320}, {"scale", 2.0}, {"phone", true}}}};

// The settings of a launch after a first one of build "7" on an unzoomed screen.
Json launched_before(const std::string& version = "7") {
  // A complete store, so a launch of the same build has nothing to write. The cases start from it
  // and spoil one thing at a time; passing "6" as the version makes build "7" a new one.
  Json settings = {{kControlTypeSetting, 0},        {kControlNullZoneSetting, 1},
                   {kControlSensitivitySetting, 3}, {kVersionSetting, version},
                   {kDidSetDefaultsSetting, true},  {kSfxVolumeSetting, 0.4},
                   {kMusicVolumeSetting, 0.5}};
  for (const char* key : kControlLayoutSettings) settings[key] = kLayout;
  return settings;
}

// Works on its own copy, so the caller's settings stay as they were. Named keys are replaced whole
// and the others kept. A null change is stored as null, not erased, and the cases use it for a
// missing setting.
Json with(Json settings, const Json& changes) {
  settings.update(changes);
  return settings;
}

// The values are shortened to {layout}, just as the test shortens the recorded writes, so only the
// keys and their order are compared.
std::vector<std::string> all_layouts() {
  std::vector<std::string> writes;
  for (const char* key : kControlLayoutSettings) writes.push_back(std::string(key) + "={layout}");
  return writes;
}

// Keeps the order of the parts, which matters because the writes are compared in sequence.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::vector<std::string> kControlBootstrap = {
    "iTorvandaControlType=5", "kTorvandaControlSettigsNullZone=1", "kTorvandaControlSettingsSensitivity=3"};
const std::vector<std::string> kVersionDefaults = {"kTorvandaVersion=\"7\"",
                                                   "bTorvandaDidSetDefaults=true",
                                                   "fTorvandaOptionsSfxVolume=0.8999999761581421",
                                                   "fTorvandaOptionsMenuMusicVolume=0.8999999761581421",
                                                   "bTorvandaEditorAutoRough=true",
                                                   "bTorvandaEditorAutoForest=true",
                                                   "bTorvandaEditorAutoMoveScenery=true"};
const std::string kVersionLog = "version 7";
const std::string kNewVersionLog = "new version 7 > settings defaults";
const std::string kRatioLog = "screen change detected... controls to default";

// One row of the table: the store before the launch, the marketing version and zoom it runs with,
// and the exact writes and log lines expected, in order.
struct Launch {
  const char* what;
  Json seeded;
  const char* marketing;
  bool zoomed;
  std::vector<std::string> writes;
  std::vector<std::string> logs;
};

// Supplies the player, the sound layer and a bundle directory that the launches share. Sound has
// to be up before setDefaults runs, as the stored volumes are passed on to it. The destructor's
// body runs before the members go, so sound is shut down while the world still exists.
class SettingsDefaults : public UiScreenTest {
 protected:
  SettingsDefaults() {
    world.makePlayer();
    sound_init();
  }
  ~SettingsDefaults() override { sound_destroy(); }

  PlayerWorld world{loop};
  TempDir bundle_dir{"settings_defaults_bundle"};
};

TEST_F(SettingsDefaults, EachLaunchWritesWhatItsStoreLacks) {
  // The first launch expects the layouts twice: once with the missing control settings and once
  // with the new version's defaults. Elsewhere the control type picks the layout that is examined:
  // type 0 looks at layout 0, type 4 at layout 4, and type 5 at layout 0 again, so stale layouts 1
  // and 4 go unnoticed there. One unfit layout that is examined causes the whole set to be
  // rewritten.
  const Launch launches[] = {
      {"first launch",
       Json::object(),
       "1.0.0",
       false,
       joined({kControlBootstrap, all_layouts(), kVersionDefaults, all_layouts()}),
       {kVersionLog, kNewVersionLog}},
      {"same build", launched_before(), "1.0.0", false, {}, {kVersionLog}},
      {"control settings missing",
       with(launched_before(), {{kControlNullZoneSetting, nullptr}, {kControlSensitivitySetting, nullptr}}),
       "1.0.0",
       false,
       {"kTorvandaControlSettigsNullZone=1", "kTorvandaControlSettingsSensitivity=3"},
       {kVersionLog}},
      {"new build",
       launched_before("6"),
       "1.0.0",
       false,
       joined({kVersionDefaults, all_layouts()}),
       {kVersionLog, kNewVersionLog}},
      {"new build of 2.0.2", launched_before("6"), "2.0.2", false, {}, {kVersionLog}},
      {"defaults not marked as written",
       with(launched_before(), {{kDidSetDefaultsSetting, false}}),
       "1.0.0",
       false,
       joined({kVersionDefaults, all_layouts()}),
       {kVersionLog, kNewVersionLog}},
      {"zoomed display", launched_before(), "1.0.0", true, all_layouts(), {kVersionLog, kRatioLog}},
      {"scheme not chosen, classic stale",
       with(launched_before(), {{kControlTypeSetting, 5}, {kControlLayoutSettings[0], kStaleLayout}}),
       "1.0.0",
       false,
       all_layouts(),
       {kVersionLog, kRatioLog}},
      {"scheme not chosen, others stale",
       with(launched_before(), {{kControlTypeSetting, 5},
                                {kControlLayoutSettings[1], kStaleLayout},
                                {kControlLayoutSettings[4], nullptr}}),
       "1.0.0",
       false,
       {},
       {kVersionLog}},
      {"layouts made for a phone",
       with(launched_before(), {{kControlLayoutSettings[0], kPhoneLayout}}),
       "1.0.0",
       false,
       all_layouts(),
       {kVersionLog, kRatioLog}},
      {"layouts stored before they were marked with their screen",
       with(launched_before(), {{kControlLayoutSettings[0], kUnmarkedLayout}}),
       "1.0.0",
       false,
       all_layouts(),
       {kVersionLog, kRatioLog}},
      {"wheel without a layout",
       with(launched_before(), {{kControlTypeSetting, 4}, {kControlLayoutSettings[4], nullptr}}),
       "1.0.0",
       false,
       all_layouts(),
       {kVersionLog, kRatioLog}},
  };
  for (const Launch& launch : launches) {
    SCOPED_TRACE(launch.what);
    // Written before the Bundle is made from the directory, and again on each pass because the
    // marketing version changes between cases. The build stays "7".
    path_write_file_atomic(
        path_join(bundle_dir.path(), "Info.json"),
        Json{{"CFBundleVersion", "7"}, {"CFBundleShortVersionString", launch.marketing}}.dump());
    Bundle bundle(bundle_dir.path());
    DeviceProfile screen = device_profile_for_model("iPad6,3");
    // Moves the native scale away from the 2.0 in the stored layouts, so their ratio of 1.0 no
    // longer fits. The profile has to be changed before ScopedDevice takes it.
    if (launch.zoomed) screen.native_scale = 2.5f;
    ScopedDevice device(screen);
    RecordingSettings settings(loop);
    // Seeding does not count as a write: the same-build case expects an empty list after it.
    settings.seed(launch.seeded);
    const ShellServices services = world.shellServices(settings, &bundle);
    auto root = TorvandaController::create(services);
    AppDelegate delegate(services, {});

    // Starts only now, so lines logged while the controller and delegate were being made stay out
    // of the comparison.
    LogCapture log;
    delegate.setDefaults();

    std::vector<std::string> writes;
    for (const std::string& write : settings.writes) {
      const size_t equals = write.find('=');
      // A value that opens with a brace is a layout. For example, key={"screen_ratio":1.0} becomes
      // key={layout}, while plain values are compared in full.
      const bool layout = write.compare(equals + 1, 1, "{") == 0;
      writes.push_back(layout ? write.substr(0, equals) + "={layout}" : write);
    }
    EXPECT_EQ(writes, launch.writes);
    std::vector<std::string> logs;
    for (const std::string& line : log.lines()) {
      // Keeps only the lines tagged with that source file and cuts the tag off at the first "> ".
      // The new-version message contains "> " itself, and that later one stays in the text.
      if (line.starts_with("<app_delegate_defaults.cpp:")) logs.push_back(line.substr(line.find("> ") + 2));
    }
    EXPECT_EQ(logs, launch.logs);
    // The stored volumes end up in the sound layer.
    EXPECT_EQ(sound_bank.music_volume, settings.floatForKey(kMusicVolumeSetting));
    // Read from the store after the launch, so it is 0.4 for the same build and 0.9 once the
    // defaults have been written.
    EXPECT_EQ(sound_bank.sfx_volume, settings.floatForKey(kSfxVolumeSetting));
    // Under this marketing version a new build leaves the store alone, so the old build number "6"
    // must still be there although the bundle says "7".
    if (std::string(launch.marketing) == "2.0.2") {
      EXPECT_EQ(settings.stringForKey(kVersionSetting), "6");
    }
  }
}

}  // namespace
