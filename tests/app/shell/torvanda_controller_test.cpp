/*
 * Checks what the root controller sets up when it is made and how it answers calls that need no
 * menu switch: screen metrics, launch state, consent, background, cloud, control schemes and
 * pausing. The fixture makes a player first, and each test then builds a controller from that
 * world and its own settings. What a controller reads at creation, such as the device or the
 * launch count, is put in place before make() is called. The shared controller, the current player
 * and the application object are reached from everywhere, so tests with several rows reset what an
 * earlier row left.
 */
#include "app/shell/torvanda_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/home/splash_screen.h"
#include "app/online/rating_prompt.h"
#include "app/shell/app_shell.h"
#include "app/shell/settings_keys.h"
#include "app/shell/td_image.h"
#include "platform/foundation/cloud_key_value_store.h"
#include "platform/foundation/date.h"
#include "tests/support/player_world.h"
#include "tests/support/recording_gl_screen.h"
#include "tests/support/recording_settings.h"
#include "tests/support/scoped_device.h"
#include "tests/support/ui_screen_test.h"
#include "ui/application.h"
#include "ui/ui_image.h"
#include "ui/view.h"

namespace {

class TorvandaControllerTest : public UiScreenTest {
 protected:
  // The player comes before any controller, because the tests change TDPlayer::currentPlayer()
  // ahead of make().
  TorvandaControllerTest() { world.makePlayer(); }

  // The caller gets the owning pointer, so resetting it ends the controller, which the tests of
  // its teardown rely on.
  std::shared_ptr<TorvandaController> make() {
    return TorvandaController::create(world.shellServices(settings));
  }

  PlayerWorld world{loop};
  // The settings handed to the controller. They are a different object from world.settings, where
  // the cloud tests look for the profile's own record.
  RecordingSettings settings{loop};
};

TEST_F(TorvandaControllerTest, MetricsFollowTheScreen) {
  // A phone's iphone_scale is its height over 320, so 375 gives 1.171875, and its ipad_scale is
  // the height over 768. The zoomed row has the same size but the native scale 2.34375, which is 2
  // * 375 / 320, and its iphone_scale stays 1. The portrait row's sides are swapped first. Tablets
  // take a fixed 1.45 instead of 768 / 320.
  const struct {
    const char* what;
    DeviceProfile screen;
    int w, h;
    float iphone_scale, ipad_scale;
  } rows[] = {
      {"320-high phone", device_profile_for_model("iPhone5,1"), 568, 320, 1.0f, 320 * (1.0f / 768)},
      {"375-high phone", device_profile_for_model("iPhone8,1"), 667, 375, 375 * (1.0f / 320),
       375 * (1.0f / 768)},
      {"zoomed display", {"iPhone8,1", 667, 375, 2, 2.34375f}, 667, 375, 1.0f, 375 * (1.0f / 768)},
      {"portrait screen", {"iPhone8,1", 375, 667, 2, 2}, 667, 375, 375 * (1.0f / 320), 375 * (1.0f / 768)},
      {"tablet", device_profile_for_model("iPad6,3"), 1024, 768, 1.45f, 1.0f},
      {"third-generation tablet", device_profile_for_model("iPad3,1"), 1024, 768, 1.45f, 1.0f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The device is set before the controller is made. At the end of the row the controller goes
    // first and the device is restored after it, in the reverse order of their declaration.
    ScopedDevice device(row.screen);
    std::shared_ptr<TorvandaController> controller = make();
    EXPECT_EQ(TorvandaController::w(), row.w);
    EXPECT_EQ(TorvandaController::h(), row.h);
    EXPECT_FLOAT_EQ(TorvandaController::iphone_scale(), row.iphone_scale);
    EXPECT_FLOAT_EQ(TorvandaController::ipad_scale(), row.ipad_scale);
  }
}

TEST_F(TorvandaControllerTest, TheInitialiserSetsUpTheRun) {
  // Cleared first, so that the true value below can only come from making the controller.
  Application::sharedApplication().setIdleTimerDisabled(false);
  EXPECT_EQ(TorvandaController::sharedInstance(), nullptr);
  const double before = date_now();
  std::shared_ptr<TorvandaController> controller = make();
  EXPECT_EQ(TorvandaController::sharedInstance(), controller.get());
  EXPECT_TRUE(Application::sharedApplication().isIdleTimerDisabled());
  // The timestamp comes from the wall clock and gets two seconds of room. The launch time comes
  // from the test's loop, which stands still here, so it must match exactly.
  EXPECT_NEAR(controller->launchTimestamp(), before, 2);
  EXPECT_EQ(controller->launch_time(), loop.now());
  EXPECT_EQ(controller->default_locale().localeIdentifier(), "en_US");
  EXPECT_TRUE(RatingPrompt::sharedInstance().master()) << "nothing rated yet: the prompt may ask";
  // The screen container at the bottom, a transparent cover over it and the splash on top.
  const std::vector<std::shared_ptr<View>>& layers = controller->view()->subviews();
  // Stops the test here if the count differs, since the three layers are then read by index.
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0], controller->screen_view());
  EXPECT_EQ(layers[1], controller->transitionBg());
  EXPECT_EQ(layers[2], controller->splash());
  EXPECT_EQ(controller->transitionBg()->alpha(), 0);
  // The launch counts as a switch from the start, although its cover is still fully transparent.
  EXPECT_TRUE(controller->transitionActive());
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenNone);
  // The controller answers as the program's shell until it is gone.
  EXPECT_EQ(shell_answer(&AppShell::w), TorvandaController::w());
  EXPECT_EQ(shell_answer(&AppShell::default_locale), "en_US");
  // This was the last owner, so the controller ends here and must withdraw from both places where
  // it can be looked up.
  controller.reset();
  EXPECT_EQ(TorvandaController::sharedInstance(), nullptr);
  EXPECT_EQ(AppShell::sharedInstance(), nullptr);
  // The application object outlives the controller, so the idle timer is set back for the tests
  // that follow.
  Application::sharedApplication().setIdleTimerDisabled(false);
}

TEST_F(TorvandaControllerTest, AnalyticsOnlyWithTermsAndAge) {
  // Both answers must be present and true. One of them alone is not enough, nor is an age answer
  // stored as false.
  const struct {
    Json seeded;
    bool allowed;
  } rows[] = {
      {Json::object(), false},
      {{{kTermsAcceptedSetting, true}}, false},
      {{{kTermsAgeMetSetting, true}}, false},
      {{{kTermsAcceptedSetting, true}, {kTermsAgeMetSetting, false}}, false},
      {{{kTermsAcceptedSetting, true}, {kTermsAgeMetSetting, true}}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.seeded.dump());
    // Nulls out both answers before the row's own are seeded. Otherwise the third row, which gives
    // just the age, would still find the terms accepted by the second and be allowed.
    settings.seed({{kTermsAcceptedSetting, nullptr}, {kTermsAgeMetSetting, nullptr}});
    settings.seed(row.seeded);
    EXPECT_EQ(make()->canUseAnalytics(), row.allowed);
  }
}

TEST_F(TorvandaControllerTest, TheHomeBackgroundFollowsThePlayersLaunches) {
  // From 4 on the rows fit a cycle of four: remainder 0 gives winter, 1 autumn, 2 and 3 outback,
  // so 13 = 3 * 4 + 1 is autumn. Counts below 4 show the outback throughout, even 0 and 1.
  const struct {
    int retention;
    const char* background;
  } rows[] = {{0, "home_bg_outback"}, {1, "home_bg_outback"}, {2, "home_bg_outback"}, {3, "home_bg_outback"},
              {4, "home_bg_winter"},  {5, "home_bg_autumn"},  {6, "home_bg_outback"}, {7, "home_bg_outback"},
              {8, "home_bg_winter"},  {13, "home_bg_autumn"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.retention);
    // Written before the controller is made, so that the new controller finds this count when it
    // picks its background.
    TDPlayer::currentPlayer().career()["retention"] = {{"count", row.retention}};
    std::shared_ptr<TorvandaController> controller = make();
    EXPECT_EQ(controller->homeBackgroundName(), row.background);
    // Without this, a picture missing on both sides would compare as equal.
    ASSERT_NE(controller->home_bg(), nullptr);
    EXPECT_EQ(controller->home_bg(), TDImage::imageNamed(row.background, "jpg"));
  }
}

TEST_F(TorvandaControllerTest, AFreshInstallationTurnsTheCloudOnAndObservesItOnce) {
  TDPlayer& player = TDPlayer::currentPlayer();
  // The cloud is off and no player id is stored. The missing id is what marks the installation as
  // fresh, and the next test differs in just that.
  player.setUseiCloud(false);
  std::shared_ptr<TorvandaController> controller = make();
  // Counted after make(), so that observers added during creation are not taken for the one
  // initICloud adds.
  const size_t observers = world.center.observerCount();
  controller->initICloud();
  EXPECT_TRUE(player.useiCloud());
  EXPECT_EQ(world.center.observerCount(), observers + 1);
  controller->initICloud();
  EXPECT_EQ(world.center.observerCount(), observers + 1);

  // A cloud change now reaches the profile, which records the first synchronisation.
  test_post_cloud_change(world.center, *world.cloud, 1, {"sgs"});
  EXPECT_TRUE(world.settings->boolForKey(kGameCloudInitSyncKey));
  controller.reset();
  // The number from before initICloud again, so the observer it added goes away with the
  // controller.
  EXPECT_EQ(world.center.observerCount(), observers);
}

TEST_F(TorvandaControllerTest, AProfileMadeWithTheCloudOffStaysOff) {
  TDPlayer& player = TDPlayer::currentPlayer();
  player.setUseiCloud(false);
  // A stored player id means the profile existed before this run, so the cloud being off is kept
  // as it is and no observer is added.
  settings.seed({{kPlayerIdSetting, "B523910C-224A-41E3-A4FC-3A98835B803F"}});
  std::shared_ptr<TorvandaController> controller = make();
  const size_t observers = world.center.observerCount();
  controller->initICloud();
  EXPECT_FALSE(player.useiCloud());
  EXPECT_EQ(world.center.observerCount(), observers);
  // The same change as in the test above, but nobody observes it, so the first synchronisation is
  // not recorded.
  test_post_cloud_change(world.center, *world.cloud, 1, {"sgs"});
  EXPECT_FALSE(world.settings->boolForKey(kGameCloudInitSyncKey));
}

TEST_F(TorvandaControllerTest, ResetDefaultControlsWritesTheSchemesAsked) {
  ScopedDevice device("iPad6,3");
  std::shared_ptr<TorvandaController> controller = make();
  // 99 asks for all five schemes and 0 to 4 for one by its index. 5, -1 and 100 write nothing, so
  // neither the numbers next to the range nor those past 99 fall through to a scheme.
  const struct {
    int type;
    std::vector<std::string> written;  // keys in order
  } rows[] = {
      {99,
       {"kTorvandaControlSettingsClassic", "kTorvandaControlSettingsOldschool",
        "kTorvandaControlSettingsTilt", "kTorvandaControlSettingsAutogas", "kTorvandaControlSettingsWheel"}},
      {0, {"kTorvandaControlSettingsClassic"}},
      {4, {"kTorvandaControlSettingsWheel"}},
      {5, {}},
      {-1, {}},
      {100, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    settings.writes.clear();
    settings.synchronizations = 0;
    controller->resetDefaultControls(row.type);
    std::vector<std::string> keys;
    // A recorded write reads "key=value". Cutting at the first '=' leaves the key, whatever the
    // value contains.
    for (const std::string& write : settings.writes) keys.push_back(write.substr(0, write.find('=')));
    EXPECT_EQ(keys, row.written);
    // The settings are synchronised once per call, also when the type matched no scheme.
    EXPECT_EQ(settings.synchronizations, 1);
  }
  // Indexed like kControlLayoutSettings. The first row above wrote all five layouts, and clearing
  // the record of writes did not remove them from the settings.
  const size_t entries[] = {10, 10, 6, 10, 7};  // with "screen_ratio" and "screen"
  for (int type = 0; type < 5; ++type) {
    EXPECT_EQ(settings.dictionaryForKey(kControlLayoutSettings[type]).size(), entries[type]) << type;
  }
  EXPECT_EQ(settings.dictionaryForKey("kTorvandaControlSettingsClassic")["brake_x"], 873);
}

TEST_F(TorvandaControllerTest, TheRaceAndGaragePauseWhileTheApplicationIsInactive) {
  std::shared_ptr<TorvandaController> controller = make();
  auto race = std::make_shared<RecordingRaceScreen>();
  auto garage = std::make_shared<RecordingGLScreen>();
  controller->setRace(race);
  controller->setGarage(garage);
  controller->applicationWillResignActive();
  controller->applicationDidBecomeActive();
  // Both screens get the same two calls in this order, once each, although race and garage are set
  // at the same time.
  const std::vector<std::string> expected{"deactivate", "activate"};
  EXPECT_EQ(race->calls, expected);
  EXPECT_EQ(garage->calls, expected);
  // Without them, only the player's launch and the social service hear of it.
  controller->setRace(nullptr);
  controller->setGarage(nullptr);
  controller->applicationWillResignActive();
  controller->applicationDidBecomeActive();
  // Still the two calls from before, so the controller kept no second reference through which it
  // could reach the race.
  EXPECT_EQ(race->calls.size(), 2u);
}

}  // namespace
