/*
 * Checks that the app delegate's launch is a fixed sequence of numbered steps, and that later
 * focus changes and termination reach the settings, the player, the social service and the GL
 * screens. A recording subclass notes the name of a step and then does the step's work if the test
 * asked for it, so a test can run the bare order or a few real steps. The lifecycle tests finish
 * the launch first, then hand the delegate to an Application and drive it through its window's
 * shown and focused states. The fixture holds the stores, the fake world and the bundle that the
 * services refer to.
 */
#include "app/shell/app_delegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/player/player_save.h"
#include "app/player/td_player.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "common/sound/sound.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"
#include "tests/support/recording_gl_screen.h"
#include "tests/support/recording_settings.h"
#include "tests/support/scoped_device.h"
#include "tests/support/ui_screen_test.h"
#include "ui/window.h"

namespace {

// A delegate whose steps record their names; the steps listed in `real` also do their work (the
// window is a bare one, no GL needed).
class RecordingDelegate : public AppDelegate {
 public:
  // `real` holds step numbers, not names. With an empty set the launch still walks through its
  // steps, but each one only leaves its name.
  RecordingDelegate(const ShellServices& services, std::set<int> real)
      : AppDelegate(services, {}), real_(std::move(real)) {}

  // Names in the order the steps began, whether or not their work was done.
  std::vector<std::string> steps;
  // Called as the root controller's step begins.
  std::function<void()> beforeRootController;

  void initSound() override {
    // The qualified call is needed: a plain initSound() would dispatch back to this override and
    // recurse. The other steps that forward to the base do the same.
    step(kStepSoundInit, "sound_init", [this] { AppDelegate::initSound(); });
  }
  void setLaunchMusicVolume() override {
    step(kStepLaunchMusicVolume, "music volume 0.6", [this] { AppDelegate::setLaunchMusicVolume(); });
  }
  void setLaunchSfxVolume() override {
    step(kStepLaunchSfxVolume, "effects volume 1.0", [this] { AppDelegate::setLaunchSfxVolume(); });
  }
  void start_sound_system_timer() override {
    step(kStepSoundTimer, "sound timer", [this] { AppDelegate::start_sound_system_timer(); });
  }
  void installScratchPool() override {
    step(kStepScratchPool, "scratch pool", [this] { AppDelegate::installScratchPool(); });
  }
  void detectDevice() override {
    step(kStepDetectDevice, "utils_detect_device", [this] { AppDelegate::detectDevice(); });
  }
  void initRenderer() override {
    // The work is empty, so listing this step in `real` changes nothing and no renderer is set up.
    // The same goes for the resources, player data, event unlocks, seasons and quotes steps.
    step(kStepRenderer, "gfx_init", [] {});
  }
  void loadGameResources() override {
    step(kStepGameResources, "res_load_game_resources", [] {});
  }
  void initInsetsCache() override {
    step(kStepInsetsCache, "initInsetsCache", [this] { AppDelegate::initInsetsCache(); });
  }
  void makeWindow() override {
    // Replaces the base's work instead of calling it. The size comes from the device profile
    // current at this moment, which the fixture's ScopedDevice chose.
    step(kStepWindow, "window", [this] {
      const DeviceProfile& screen = device_profile_current();
      setWindow(std::make_shared<Window>(rect_make(0, 0, screen.width, screen.height)));
    });
  }
  void makeRootViewController() override {
    step(kStepRootController, "root controller", [this] {
      // The hook is optional, and calling an empty std::function would throw. It runs only when
      // the root controller's step is in `real`.
      if (beforeRootController) beforeRootController();
      AppDelegate::makeRootViewController();
    });
  }
  // Nothing is loaded here because the fixture's constructor has already made the current player.
  void loadPlayerData() override {
    step(kStepPlayerData, "player, fleet, career", [] {});
  }
  void saveEventUnlocks() override {
    step(kStepEventUnlocks, "event unlocks", [] {});
  }
  void refreshSeasonsCompletion() override {
    step(kStepSeasonsCompletion, "seasons completion", [] {});
  }
  void loadSocialQuotes() override {
    step(kStepSocialQuotes, "social quotes", [] {});
  }
  void initICloud() override {
    step(kStepICloud, "initICloud", [this] { AppDelegate::initICloud(); });
  }
  void setDefaults() override {
    step(kStepDefaults, "setDefaults", [this] { AppDelegate::setDefaults(); });
  }
  void notifySocialSignInOfLaunch() override {
    step(kStepSocialLaunchHook, "social launch hook", [this] { AppDelegate::notifySocialSignInOfLaunch(); });
  }

 private:
  // The name is pushed before the work, so a step whose work fails or looks at `steps` is already
  // on the list.
  void step(int number, const char* name, const std::function<void()>& work) {
    steps.push_back(name);
    if (real_.count(number)) work();
  }
  std::set<int> real_;
};

// Members are built in declaration order, so bundle_dir must stay above bundle, which takes its
// path. The constructor's body runs after them: Info.json is written once the Bundle object
// exists, but before a test's body begins.
class AppDelegateTest : public UiScreenTest {
 protected:
  AppDelegateTest() {
    world.makePlayer();
    path_write_file_atomic(bundle_dir.path() + "/Info.json",
                           R"({"CFBundleVersion": "7", "CFBundleShortVersionString": "1.0.0"})");
  }
  // Some tests run the real sound step. The sound state is global, so it is torn down here, before
  // the fixture's members go.
  ~AppDelegateTest() override { sound_destroy(); }

  // The services refer to the fixture's own settings, which are a different store from
  // world.settings, where the player's save is looked up.
  ShellServices services() { return world.shellServices(settings, &bundle); }

  ScopedDevice device{"iPad6,3"};
  PlayerWorld world{loop};
  RecordingSettings settings{loop};
  TempDir bundle_dir{"app_delegate_bundle"};
  Bundle bundle{bundle_dir.path()};
};

TEST_F(AppDelegateTest, TheLaunchRunsItsStepsInOrder) {
  RecordingDelegate delegate(services(), {});
  EXPECT_TRUE(delegate.didFinishLaunching());
  const std::vector<std::string> order = {
      "sound_init",         "music volume 0.6",
      "effects volume 1.0", "sound timer",
      "scratch pool",       "utils_detect_device",
      "gfx_init",           "res_load_game_resources",
      "initInsetsCache",    "window",
      "root controller",    "player, fleet, career",
      "event unlocks",      "seasons completion",
      "social quotes",      "initICloud",
      "setDefaults",        "social launch hook",
  };
  // Comparing the whole list catches a missing, repeated or swapped step alike.
  EXPECT_EQ(delegate.steps, order);
}

TEST_F(AppDelegateTest, AnEarlyStopResumesWhereItStopped) {
  RecordingDelegate delegate(services(), {});
  EXPECT_TRUE(delegate.launchThrough(AppDelegate::kStepDetectDevice));
  // Device detection is the sixth step, so stopping after it leaves six names.
  EXPECT_EQ(delegate.steps.size(), 6u);
  EXPECT_EQ(delegate.steps.back(), "utils_detect_device");
  EXPECT_TRUE(delegate.didFinishLaunching());
  // Six steps before the stop and twelve after make 18. Starting over would have given 24.
  EXPECT_EQ(delegate.steps.size(), 18u);
  EXPECT_EQ(delegate.steps[6], "gfx_init");
}

TEST_F(AppDelegateTest, AFirstLaunchEndsWithTheStoredVolumesAndNoAnalytics) {
  // The defaults step comes after the sound steps and the root controller, so the volumes it
  // applies are the ones left at the end.
  RecordingDelegate delegate(services(), {AppDelegate::kStepSoundInit, AppDelegate::kStepLaunchMusicVolume,
                                          AppDelegate::kStepLaunchSfxVolume, AppDelegate::kStepWindow,
                                          AppDelegate::kStepRootController, AppDelegate::kStepDefaults});
  bool store_empty_for_root = false;
  delegate.beforeRootController = [&] { store_empty_for_root = settings.dictionaryRepresentation().empty(); };
  ASSERT_TRUE(delegate.didFinishLaunching());
  // The root controller is made before anything is stored, so it meets a truly empty store on a
  // first launch.
  EXPECT_TRUE(store_empty_for_root);
  ASSERT_NE(delegate.rootController(), nullptr);
  EXPECT_EQ(delegate.window()->rootViewController(), delegate.rootController());
  // No terms were accepted in this store. The lifecycle test below seeds both terms settings and
  // gets the opposite answer.
  EXPECT_FALSE(delegate.rootController()->canUseAnalytics());
  // 0.6 at the start, then the stored 0.9 that the first launch wrote.
  EXPECT_EQ(sound_bank.music_volume, 0.9f);
  // The effects began at 1.0 and end at the stored 0.9 as well.
  EXPECT_EQ(sound_bank.sfx_volume, 0.9f);
  EXPECT_EQ(settings.integerForKey(kControlTypeSetting), kControlTypeNotChosen);
}

TEST_F(AppDelegateTest, TheLifecycleWritesTheSettingsAndPausesTheGlScreens) {
  // Both terms settings together let the root controller use analytics. The device token carries
  // the marker that the log is searched for at the end.
  settings.seed(
      {{kTermsAcceptedSetting, true}, {kTermsAgeMetSetting, true}, {"deviceToken", "notif-SECRET"}});
  world.social.signIn("10", "tok-SECRET");
  TDPlayer& player = TDPlayer::currentPlayer();
  // Four launches are counted already, the last one 100000 before now, long enough ago for the
  // next activation to count as the fifth.
  player.career()["retention"] = {{"count", 4}, {"last", static_cast<int64_t>(world.now) - 100000}};
  // Capturing starts before the delegate exists, so the launch's own lines are searched too.
  LogCapture log;
  auto delegate = std::make_shared<RecordingDelegate>(
      services(),
      std::set<int>{AppDelegate::kStepWindow, AppDelegate::kStepRootController, AppDelegate::kStepICloud,
                    AppDelegate::kStepDefaults, AppDelegate::kStepSocialLaunchHook});
  ASSERT_TRUE(delegate->didFinishLaunching());
  EXPECT_EQ(world.social.launches, 1);
  TorvandaController& root = *delegate->rootController();
  ASSERT_TRUE(root.canUseAnalytics());
  auto race = std::make_shared<RecordingRaceScreen>();
  auto garage = std::make_shared<RecordingGLScreen>();
  root.setRace(race);
  root.setGarage(garage);

  Application application;
  application.setDelegate(delegate);
  application.setWindowShown(true);
  // Clears the writes made during the launch, so that the counts below belong to the focus changes
  // alone.
  settings.synchronizations = 0;
  application.setWindowFocused(true);  // active
  EXPECT_EQ(player.getRetentionTotal(), 5);
  EXPECT_EQ(world.social.activations, 1);
  application.setWindowFocused(false);  // focus lost
  EXPECT_EQ(settings.synchronizations, 1);
  application.setWindowFocused(true);  // regained
  EXPECT_EQ(world.social.activations, 2);
  settings.synchronizations = 0;
  application.terminate();  // resigns active, then terminates: two writes
  EXPECT_EQ(settings.synchronizations, 2);
  // Two activations and two deactivations; the last one comes from terminate(), which resigns
  // active first.
  const std::vector<std::string> expected{"activate", "deactivate", "activate", "deactivate"};
  EXPECT_EQ(race->calls, expected);
  EXPECT_EQ(garage->calls, expected);

  // Both the device token and the sign-in token contain SECRET, so one search covers the two.
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

TEST_F(AppDelegateTest, ASaveARaceHeldBackIsWrittenWhenTheGameQuitsMidRace) {
  auto delegate = std::make_shared<RecordingDelegate>(
      services(), std::set<int>{AppDelegate::kStepWindow, AppDelegate::kStepRootController});
  ASSERT_TRUE(delegate->didFinishLaunching());
  auto race = std::make_shared<RecordingRaceScreen>();
  // A race in progress makes the player's save wait, although the call below asks for it.
  race->racing = true;
  delegate->rootController()->setRace(race);
  TDPlayer& player = TDPlayer::currentPlayer();
  player.setCountry("CZ");
  player.savePlayerDataAndSyncToCloud(true);
  // Advancing by zero lets calls that are already due run without moving the clock, so the missing
  // key means held back and not merely pending.
  loop.advance(0.0);
  ASSERT_FALSE(world.settings->hasKey(kPlayerSaveTextKey)) << "no save while racing";

  Application application;
  application.setDelegate(delegate);
  application.setWindowShown(true);
  // The window never had the focus here, so the save must be written by termination itself and not
  // depend on an earlier activation.
  application.terminate();
  EXPECT_EQ(world.storedRecord(*world.settings)["signedInFacebookCountry"], "CZ");
}

TEST_F(AppDelegateTest, WithoutAnalyticsTheSocialServiceHearsNothingOfTheActivation) {
  auto delegate = std::make_shared<RecordingDelegate>(
      services(), std::set<int>{AppDelegate::kStepWindow, AppDelegate::kStepRootController});
  ASSERT_TRUE(delegate->didFinishLaunching());
  Application application;
  application.setDelegate(delegate);
  application.setWindowShown(true);
  application.setWindowFocused(true);
  application.setWindowFocused(false);
  application.setWindowFocused(true);
  // Two activations took place, yet none is passed on, since the terms were never accepted in this
  // store.
  EXPECT_EQ(world.social.activations, 0);
  // Retention is counted even without analytics, and the second activation at the same moment does
  // not add to it.
  EXPECT_EQ(TDPlayer::currentPlayer().getRetentionTotal(), 1);  // a new player's first counted launch
}

}  // namespace
