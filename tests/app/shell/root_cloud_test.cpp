// The root controller's side of the cloud copy of the profile: the warning of a device without a
// cloud account, a profile from another device replacing this one under each screen with the banner
// that tells of it, and the confirmed reset of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/player/td_player.h"
#include "app/shell/settings_keys.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_status_bar.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/foundation/cloud_key_value_store.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/recording_gl_screen.h"
#include "ui/label.h"

namespace {

// A device without a cloud account for the test's length.
class NoCloudAccount {
 public:
  // The switch is static and so shared by the whole process. The destructor turns it back on even
  // when a failed assertion leaves the test early, so that later tests have an account again.
  NoCloudAccount() { CloudKeyValueStore::setAccountAvailable(false); }
  ~NoCloudAccount() { CloudKeyValueStore::setAccountAvailable(true); }
};

class RootCloudWarningTest : public RootControllerTest {
 protected:
  std::shared_ptr<TDAlert> cloudWarning() const { return alertCaptioned("Cloud save is disabled"); }
};

class RootCloudTest : public RootCloudWarningTest {
 protected:
  // The makers belong to a controller, so a test that creates another one has to call
  // installMakers() again.
  RootCloudTest() { installMakers(); }

  // The race and the garage the controller makes are recording ones.
  void installMakers() {
    TorvandaController::GLScreenMakers makers;
    // The fixture keeps weak pointers to the screens it makes, so it does not hold a screen alive
    // after the controller lets go of it. `racePreloaded` is read when the race is made, so it
    // must be set before the race is opened.
    makers.race = [this](const Json&) {
      auto race = std::make_shared<RecordingGLScreen>();
      race->preloaded = racePreloaded;
      lastRace = race;
      return race;
    };
    makers.garage = [this](const Json&) {
      auto garage = std::make_shared<RecordingGLScreen>();
      lastGarage = garage;
      return garage;
    };
    controller->setGLScreenMakers(makers);
  }

  // Another device's profile with `fame`.
  static Json profileWithFame(int fame) {
    return {{"kGameStateLastChange", 500},
            {"kGameStateFame", fame},
            {"kGamePlayerId", "PLAYER-1"},
            {"kGameStateCareer", Json::object()}};
  }
  // It arrives through the store's change notification.
  void profileArrives(int fame) {
    // The record is written before the notification is posted, so that whoever hears of the change
    // finds the new profile in the store.
    world.storeRecord(*world.cloud, profileWithFame(fame));
    test_post_cloud_change(world.center, *world.cloud, 0, {"sgs", "sgch"});
  }
  // The synced banner in the alert container, if it is there.
  std::shared_ptr<View> banner() const {
    // Gives the view that holds the label and not the label itself, since it is the whole banner
    // that moves and fades. Null when there is no alert container or no such banner in it.
    if (!controller->alertsView()) return nullptr;
    for (const auto& view : controller->alertsView()->subviews()) {
      for (const auto& part : view->subviews()) {
        auto label = std::dynamic_pointer_cast<Label>(part);
        if (label && label->text() == "iCloud Progress Synced") return view;
      }
    }
    return nullptr;
  }
  bool racePreloaded = true;
  std::weak_ptr<RecordingGLScreen> lastRace, lastGarage;
};

TEST_F(RootCloudWarningTest, WithoutAccountTheWarningComesASecondAfterEachHomeShowUntilStopWarning) {
  NoCloudAccount none;
  reachHome();
  loop.advance(0.9 - 0.01 - kFade);  // home's show began one fade before reaching home
  EXPECT_EQ(cloudWarning(), nullptr);
  // At about 0.9 s after the show there was no warning yet. These 0.2 s pass the one-second mark,
  // and the animation's length lets the alert finish coming in.
  loop.advance(0.2 + TDAlert::kAnimationSeconds);
  std::shared_ptr<TDAlert> warning = cloudWarning();
  ASSERT_NE(warning, nullptr);

  warning->confirm();  // "Dismiss": it comes back at the next show
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(cloudWarning(), nullptr);
  showHomeAgain();
  loop.advance(1.0 + TDAlert::kAnimationSeconds);
  warning = cloudWarning();
  ASSERT_NE(warning, nullptr);

  warning->cancel();  // "Stop warning"
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_TRUE(settings.boolForKey(kSkipIcloudWarningSetting));
  // Several shows in a row, each given the full time a warning would need, to see that the choice
  // lasts.
  for (int show = 0; show < 3; ++show) {
    showHomeAgain();
    loop.advance(1.0 + TDAlert::kAnimationSeconds);
    EXPECT_EQ(cloudWarning(), nullptr) << "show " << show;
  }
}

TEST_F(RootCloudWarningTest, WithAnAccountNoWarningComes) {
  reachHome();
  // Half a second beyond the moment the warning would have come.
  loop.advance(1.5);
  EXPECT_EQ(cloudWarning(), nullptr);
}

// Each row opens a screen that has to be left when another device's profile arrives, then follows
// the steps in time: alerts cleared and cover started, screen cleaned up behind the full cover,
// home shown, banner in and out again.
TEST_F(RootCloudTest, AnotherDevicesProfileLeavesAPreparedCareerRaceOrTheGarageForHomeWithTheBanner) {
  const Json stage = {{"event_key", "e1_1"}, {"stage_key", "e1_1_1"}};
  const struct {
    const char* screen;
    std::function<void()> open;
  } rows[] = {
      {"rally stage",
       [&] {
         controller->showRaceWithOptions({{"race_type", 8}, {"career_stage", stage}});
       }},
      {"career single race",
       [&] {
         controller->showRaceWithOptions({{"race_type", 2}, {"career_stage", stage}});
       }},
      {"garage", [&] { controller->showGarageWithOptions(nullptr); }},
  };
  // Rises by 500 per row, giving 2500, 3000 and 3500, so each arrival is told apart from the
  // profile the row before left behind.
  int fame = 2000;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.screen);
    fame += 500;
    // A new controller for each row, so no screen, alert or banner of the row before is carried
    // over.
    controller = TorvandaController::create(world.shellServices(settings));
    window->setRootViewController(controller);
    installMakers();
    reachHome();
    controller->initICloud();
    row.open();
    finishSwitch();
    controller->hideTransition();  // as the race's first frame and the garage's appearance do
    loop.advance(0.31);
    ASSERT_FALSE(controller->transitionBg());
    // Holds the screen strongly for a while, so that its recorded calls and its view can still be
    // looked at after the controller has dropped it.
    std::shared_ptr<RecordingGLScreen> shown =
        (controller->getActiveScreen() == TorvandaController::kScreenGarage ? lastGarage : lastRace).lock();
    ASSERT_TRUE(shown);
    // An open alert, there to show that the change clears alerts away as well as the screen.
    controller->showAlert(
        std::make_shared<TDAlert>(TDAlert::Content{.message = "Pick a car", .cancelLabel = "OK"}),
        TorvandaController::kAlertNone);

    // A second writer of the store's file brings the other device's profile.
    {
      // The other device posts to a notification centre of its own, so nothing it announces
      // reaches the controller. The change can be noticed through the shared file alone.
      NotificationCenter elsewhere;
      CloudKeyValueStore otherDevice(world.cloudPath(), loop, elsewhere);
      world.storeRecord(otherDevice, profileWithFame(fame));
      ASSERT_TRUE(otherDevice.synchronize());
    }
    // The store notices within its watch; the alerts go and the cover starts at once.
    for (int step = 0; step < 200 && controller->transitionBg() == nullptr; ++step) loop.advance(0.01);
    ASSERT_TRUE(controller->transitionBg()) << "the change was never noticed";
    EXPECT_EQ(TDPlayer::currentPlayer().getFame(), fame);
    EXPECT_TRUE(controller->alertsView()->isHidden());
    EXPECT_EQ(controller->alertsView()->subviews().size(), 0u);

    // The cover is now fully opaque, so the player does not see the screen being cleaned up and
    // taken away behind it.
    loop.advance(0.3);
    EXPECT_EQ(controller->transitionBg()->alpha(), 1);
    EXPECT_EQ(shown->calls.back(), "cleanup");
    EXPECT_EQ(shown->view->superview(), nullptr);
    EXPECT_EQ(controller->getRaceInstance(), nullptr);
    EXPECT_EQ(controller->garage(), nullptr);
    shown.reset();
    EXPECT_EQ(banner(), nullptr);

    // Home shows; the banner comes 0.6 s after the change and slides down into view.
    loop.advance(0.3);
    EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
    std::shared_ptr<View> note = banner();
    ASSERT_TRUE(note);
    loop.advance(0.31);
    const float s = TorvandaController::iphone_scale();
    // The position is cut to a whole number: a scale of 1.28 would give 25.6 and so 25.
    EXPECT_EQ(note->presentation().center.y, static_cast<float>(static_cast<int>(20 * s)));
    EXPECT_EQ(note->frame().size.width, TorvandaController::w());
    // Over the status bar that home brought back.
    const auto& layers = controller->view()->subviews();
    const auto at = [&](const View* layer) {
      return std::find_if(layers.begin(), layers.end(),
                          [layer](const auto& shown) { return shown.get() == layer; });
    };
    ASSERT_NE(at(controller->status_bar().get()), layers.end());
    // Later among the subviews means drawn on top, so the alert container has to come after the
    // status bar or the banner would be hidden beneath it.
    EXPECT_GT(at(controller->alertsView().get()), at(controller->status_bar().get()));
    EXPECT_FALSE(controller->transitionActive());
    // About 3.01 s after the banner appeared it is still fully opaque; at 3.42 s, after the next
    // step, it is gone.
    loop.advance(2.7);
    EXPECT_EQ(note->presentation().alpha, 1) << "it stays about 3 s";
    loop.advance(0.41);
    EXPECT_EQ(banner(), nullptr);
    EXPECT_TRUE(controller->alertsView()->isHidden());
  }
}

// The counterpart of the test above: races that must not be interrupted and multiplayer stay as
// they are, while the career screens give way to home with the banner. Afterwards the profile
// arrives at home itself.
TEST_F(RootCloudTest, OtherScreensAndRacesKeepGoingAndHomeShowsItselfAgain) {
  NoCloudAccount none;  // home's every show brings the warning a second later: it tells the show
  // The options are captured by value, because the opener runs long after the temporary they came
  // from is gone.
  auto race = [this](const Json& options) {
    return [this, options] { controller->showRaceWithOptions(options); };
  };
  // `shown` is the screen that must be active after the profile has arrived, and `banner` tells
  // whether the synced banner must be there 0.7 s after it.
  const struct {
    const char* screen;
    std::function<void()> open;
    bool preloaded;
    int shown;
    bool banner;
  } rows[] = {
      {"hot-seat race", race({{"race_type", 6}}), true, TorvandaController::kScreenRace, false},
      {"editor test race", race({{"race_type", 1}, {"test_race", 1}}), true, TorvandaController::kScreenRace,
       false},
      {"single race", race({{"race_type", 2}}), true, TorvandaController::kScreenRace, false},
      {"rally stage still preparing", race({{"race_type", 8}, {"career_stage", {{"event_key", "e1_1"}}}}),
       false, TorvandaController::kScreenRace, false},
      {"multiplayer", [&] { controller->showMultiplayer(); }, true, TorvandaController::kScreenMultiplayer,
       false},
      {"career", [&] { controller->showCareer(); }, true, TorvandaController::kScreenHome, true},
      {"career event",
       [&] {
         controller->showEventDetail({{"event_key", "e1_1"}});
       },
       true, TorvandaController::kScreenHome, true},
  };
  reachHome();
  controller->initICloud();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.screen);
    // Set before the screen is opened, because the race maker reads it then. It is what sets the
    // rally stage here, still preparing, apart from the prepared one in the test above.
    racePreloaded = row.preloaded;
    row.open();
    finishSwitch();
    loop.advance(1.5);
    // Clears a warning left by an earlier home show. Its view is taken out by hand and the
    // controller told with alertHidden(), and the loop ends when none is found.
    while (std::shared_ptr<TDAlert> warning = cloudWarning()) {
      warning->removeFromSuperview();
      controller->alertHidden();
    }
    profileArrives(3000);
    EXPECT_EQ(TDPlayer::currentPlayer().getFame(), 3000);
    // Just past the 0.6 s after which the banner comes.
    loop.advance(0.7);
    EXPECT_EQ(banner() != nullptr, row.banner);
    finishSwitch();
    EXPECT_EQ(controller->getActiveScreen(), row.shown);
    // Brings the controller back to home for the next row; after the career rows it is there
    // already.
    if (row.shown == TorvandaController::kScreenRace) {
      EXPECT_TRUE(controller->getRaceInstance());
      controller->closeRace();
    } else if (row.shown != TorvandaController::kScreenHome) {
      controller->showHome();
    }
    finishSwitch();
    // Longer than the banner's whole stay of about 3.4 s, so none is left over for the next row.
    loop.advance(4.0);
    EXPECT_EQ(banner(), nullptr);
  }

  // At home the routine runs again (its warning a second later), with no cover and no banner.
  ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
  // Lets the warning of the last home show come and be removed, so that one seen after the next
  // arrival must be new.
  loop.advance(1.5);
  while (std::shared_ptr<TDAlert> warning = cloudWarning()) {
    warning->removeFromSuperview();
    controller->alertHidden();
  }
  profileArrives(3500);
  EXPECT_FALSE(controller->transitionActive());
  loop.advance(1.0 + TDAlert::kAnimationSeconds);
  // The active screen does not change here, so this new warning is the sign that home's routine
  // ran again.
  EXPECT_NE(cloudWarning(), nullptr);
  EXPECT_EQ(banner(), nullptr);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
}

TEST_F(RootCloudTest, TheGameIsResetOnlyAfterTheRedResetGame) {
  reachHome();
  TDPlayer& player = TDPlayer::currentPlayer();
  player.adjustFame(900);
  // Cancelling comes first, so the same fame of 900 is seen to survive it before the confirmed
  // reset takes it to 0.
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset);
    controller->resetGame();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    std::shared_ptr<TDAlert> ask = alertCaptioned("RESET GAME?");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->label()->text(), "Are you sure? This will erase everything!");
    EXPECT_EQ(ask->cancelButton()->titleForState(kControlStateNormal), "CANCEL");
    EXPECT_EQ(ask->confirmButton()->titleForState(kControlStateNormal), "RESET GAME");
    EXPECT_EQ(ask->confirm_type(), 2);
    if (reset) {
      ask->confirm();
    } else {
      ask->cancel();
    }
    // Time for two animations, one for the question to leave and one for the alert that follows it
    // to come in.
    loop.advance(2 * TDAlert::kAnimationSeconds + 0.02);
    EXPECT_EQ(alertCaptioned("RESET GAME?"), nullptr);
    EXPECT_EQ(player.getFame(), reset ? 0 : 900);
    const auto told = controller->alertsView()->subviews();
    // After a cancel the alert container is empty. After a reset it holds a single alert, the one
    // telling the player to start again.
    EXPECT_EQ(told.size(), reset ? 1u : 0u);
    if (reset) {
      auto alert = std::dynamic_pointer_cast<TDAlert>(told.back());
      ASSERT_NE(alert, nullptr);
      EXPECT_EQ(alert->label()->text(), "The game was reset. Please kill the app and start again");
    }
  }
}

}  // namespace
