// The root controller's services: the status bar's show, hide and updates, the modal loader, the
// standard alerts with the level-up's analytics, the sign-in offer, the version texts and the
// lowering of the music for a jingle.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/td_player.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_circle_progress_view.h"
#include "app/toolkit/td_modal_loader_view.h"
#include "app/toolkit/td_status_bar.h"
#include "common/sound/sound.h"
#include "platform/foundation/bundle.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "ui/label.h"

namespace {
namespace root_services {

// Adds two views of the stacking to the root fixture. Both helpers read direct subviews, where the
// last one is on top, so back() of either list means the frontmost view.
class RootServicesTest : public RootControllerTest {
 protected:
  // The alerts of the container, bottom first.
  std::vector<std::shared_ptr<TDAlert>> alerts() const {
    // Stays empty while the container does not exist yet. Views of other types are skipped, so the
    // sizes the tests compare count TDAlert objects alone.
    std::vector<std::shared_ptr<TDAlert>> shown;
    if (!controller->alertsView()) return shown;
    for (const auto& view : controller->alertsView()->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<TDAlert>(view)) shown.push_back(alert);
    }
    return shown;
  }
  // Tells a view shown once (1) from one that was removed (0) or added twice (2); each matching
  // comparison adds one to the sum.
  int count(const std::shared_ptr<View>& view) const {
    int found = 0;
    for (const auto& layer : controller->view()->subviews()) found += layer == view;
    return found;
  }
};

TEST_F(RootServicesTest, TheStatusBarComesWithItsFirstShowAndIsNotUpdatedWhileHidden) {
  // The launch's splash shows no bar; hiding and updating find none.
  controller->hideStatusBar();
  controller->updateStatusBar();
  controller->updateStatusBarAnimated();
  EXPECT_EQ(controller->status_bar(), nullptr);

  reachHome();
  std::shared_ptr<TDStatusBar> bar = controller->status_bar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(controller->view()->subviews().back(), bar);
  // Shown and hidden are the same distance on either side of the screen's top edge: the centre is
  // at 22.5 scaled points here and at -22.5 after the hide.
  EXPECT_EQ(bar->center().y, 22.5f * TorvandaController::iphone_scale());

  // An alert goes over it; the next show puts it on top again, the same bar.
  controller->showErrorMessage("x");
  EXPECT_NE(controller->view()->subviews().back(), bar);
  controller->showStatusBarAnimated(false);
  EXPECT_EQ(controller->view()->subviews().back(), bar);
  EXPECT_EQ(controller->status_bar(), bar);
  EXPECT_EQ(count(bar), 1);

  controller->hideStatusBar();
  EXPECT_EQ(bar->center().y, -22.5f * TorvandaController::iphone_scale());

  // Here the race is the active screen and the bar is hidden; going back to home below leaves
  // hiding as the one reason to ignore an update. The second of loop time would let a wrongly
  // started count-up reach lastCash.
  TDPlayer::currentPlayer().adjustCash(900);
  controller->setActiveScreenIdForTesting(TorvandaController::kScreenRace);
  controller->updateStatusBar();
  controller->updateStatusBarAnimated();
  loop.advance(1);
  EXPECT_EQ(bar->lastCash(), 0);
  controller->setActiveScreenIdForTesting(TorvandaController::kScreenHome);
  controller->updateStatusBar();
  loop.advance(1);
  EXPECT_EQ(bar->lastCash(), 0) << "still hidden";
  const std::string cash = "$" + std::to_string(TDPlayer::currentPlayer().getCash());
  // No update call follows the new cash, so the show itself has to bring the figures up to date.
  controller->showStatusBarAnimated(true);
  loop.advance(1);
  EXPECT_EQ(bar->cashLabel()->text(), cash);
  // Through the shell, as the player data asks.
  TDPlayer::currentPlayer().adjustCash(100);
  AppShell::sharedInstance()->updateStatusBar();
  loop.advance(1);
  EXPECT_EQ(bar->lastCash(), TDPlayer::currentPlayer().getCash());
}

TEST_F(RootServicesTest, TheBarShowsWhatARaceEarnedOnceItIsBack) {
  // The race hides the bar, its rewards change the figures, then the bar comes back in one of the
  // orders the results, the screens after the race and the rewards alerts use.
  enum Step { kUpdate, kUpdateAnimated, kShow };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } rows[] = {
      {"results: count up, then slide in", {kUpdateAnimated, kShow}},
      {"a screen after the race: slide in only", {kShow}},
      {"a reward alert: slide in, then update", {kShow, kUpdate}},
  };
  reachHome();
  std::shared_ptr<TDStatusBar> bar = controller->status_bar();
  ASSERT_TRUE(bar);
  TDPlayer& player = TDPlayer::currentPlayer();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a visible, settled bar with the current figures. Player and bar carry
    // over, so the cash is 1500 higher after every row and the expected texts are read from the
    // player, not fixed.
    controller->setActiveScreenIdForTesting(TorvandaController::kScreenHome);
    controller->showStatusBarAnimated(false);
    controller->updateStatusBar();
    loop.advance(1);
    controller->setActiveScreenIdForTesting(TorvandaController::kScreenRace);
    controller->hideStatusBar();
    player.adjustCash(1500);
    // adjustFame takes a difference, so the present fame is subtracted. If the next level needed
    // 1000 and the player had 400, this would add 601 and end at 1001, one past the threshold.
    player.adjustFame(TDPlayer::requiredXpForLevel(player.getPlayerLevel() + 1) + 1 - player.getFame());
    // The race is still the active screen while these steps run, so the figures must arrive even
    // when an update before the show is ignored.
    for (Step step : row.steps) {
      if (step == kUpdate) controller->updateStatusBar();
      if (step == kUpdateAnimated) controller->updateStatusBarAnimated();
      if (step == kShow) controller->showStatusBarAnimated(true);
    }
    loop.advance(1);
    EXPECT_EQ(bar->cashLabel()->text(), "$" + std::to_string(player.getCash()));
    // The player's level counts from zero and the label from one, hence the + 1.
    EXPECT_EQ(bar->levelLabel()->text(), std::to_string(player.getPlayerLevel() + 1));
    EXPECT_FLOAT_EQ(bar->levelProgress()->progress(), player.progressToNextLevel());
  }
}

TEST_F(RootServicesTest, TwoLoaderShowsLeaveOneLoaderOnTop) {
  reachHome();
  EXPECT_EQ(controller->modalLoader(), nullptr);
  // Hiding before any loader exists must do nothing; the loader is made by the first show.
  controller->hideModalLoader();
  AppShell::sharedInstance()->showModalLoaderWithCaption("Saving");
  std::shared_ptr<TDModalLoaderView> loader = controller->modalLoader();
  ASSERT_TRUE(loader);
  // The second show reuses the first loader and replaces its caption, which the label holds in
  // capitals.
  controller->showModalLoaderWithCaption("Loading");
  EXPECT_EQ(controller->modalLoader(), loader);
  EXPECT_EQ(count(loader), 1);
  EXPECT_EQ(controller->view()->subviews().back(), loader);
  EXPECT_EQ(loader->frame(), rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                                       static_cast<float>(TorvandaController::h())));
  EXPECT_EQ(loader->captionLabel()->text(), "LOADING");
  AppShell::sharedInstance()->hideModalLoader();
  // The loader leaves the root view some time after the hide, so its absence is checked only after
  // 0.31 s.
  loop.advance(0.31);
  EXPECT_EQ(count(loader), 0);
}

TEST_F(RootServicesTest, TheErrorAndCashAlertsCarryNoAction) {
  reachHome();
  controller->showErrorMessage("Mission was not found");
  AppShell::sharedInstance()->showErrorMessage("No track");
  controller->offerCashRefill();
  // None of the three alerts is closed, so they stack in the order of the calls, and the rows
  // below must keep that order.
  const std::vector<std::shared_ptr<TDAlert>> shown = alerts();
  ASSERT_EQ(shown.size(), 3u);
  const struct {
    const char* message;
    const char* caption;
    int figure;
  } rows[] = {{"Mission was not found", "Error", 0},
              {"No track", "Error", 0},
              {"You don't have enough cash to buy this. Go, win some rallies!", "Not enough cash", 1}};
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i]->alertAction(), 0);
    EXPECT_EQ(shown[i]->label()->text(), rows[i].message);
    EXPECT_EQ(shown[i]->captionLabel()->text(), rows[i].caption);
    EXPECT_EQ(shown[i]->figure(), rows[i].figure);
    EXPECT_EQ(shown[i]->confirmButton(), nullptr);
  }
}

TEST_F(RootServicesTest, ALevelUpTellsAnalyticsWhetherItCameFromARally) {
  reachHome();
  // The analytics calls go to the registered shell.
  AppShell::setSharedInstance(world.shell);
  const struct {
    const char* event;  // null: not set
    const char* stage;
    Json dimensions;
  } rows[] = {
      {nullptr, nullptr, {{"cd3", "duel"}}},
      {"E2", nullptr, {{"cd3", "duel"}}},
      {nullptr, "E2_3", {{"cd3", "duel"}}},
      {"E2", "E2_3", {{"cd3", "rally"}, {"cd4", "E2"}, {"cd5", "E2_3"}}},
  };
  // A level-up counts as a rally when both the last event and the last stage are stored; with one
  // of them missing it is a duel without cd4 and cd5.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dimensions.dump());
    // The settings outlive a row. Without the removal, the E2 of the second row would join the
    // E2_3 of the third and turn its duel into a rally.
    settings.removeObjectForKey("kGameLastVisitedEventKey");
    settings.removeObjectForKey("kGameLastVisitedStageKey");
    if (row.event) settings.setString(row.event, "kGameLastVisitedEventKey");
    if (row.stage) settings.setString(row.stage, "kGameLastVisitedStageKey");
    // Earlier rows' alerts stay open, so the check is for one more than before, not for a fixed
    // number.
    const size_t before = alerts().size();
    controller->showLevelupAlertWithTokens(1, 2, 3, 4, 5, 2);
    ASSERT_EQ(alerts().size(), before + 1);
    EXPECT_EQ(alerts().back()->alertAction(), 0);
    EXPECT_EQ(world.shell->lastArgument("registerEventCategory"),
              Json({"gameplay", "levelup", row.dimensions}));
  }
  // Holds the call of the last row. The level is sent as text, and only the presence of the player
  // variables is checked, not their values.
  const Json named = world.shell->lastArgument("logNamedEvent");
  ASSERT_TRUE(named.is_array());
  EXPECT_EQ(named[0], "Player Level Up");
  EXPECT_EQ(named[1], "Level Number");
  EXPECT_EQ(named[2], "5");
  for (const char* variable :
       {"rallies_completed", "total_sessions", "tracks_created", "tracks_published", "ugc_tracks_played"}) {
    EXPECT_TRUE(named[3].contains(variable)) << variable;
  }

  controller->showEventUnlockedAlert("E3");
  EXPECT_EQ(alerts().back()->alertAction(), 0);
}

TEST_F(RootServicesTest, TheSignInOfferDependsOnWhoIsSignedIn) {
  reachHome();
  TDPlayer& player = TDPlayer::currentPlayer();

  controller->showFacebookUpsell();
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts().back()->figure(), 4);
  EXPECT_EQ(alerts().back()->label()->text(), "Please, first sign in to the game centre.");

  // Once signed in, the same call opens the options view instead; the alert count stays at 1
  // because the first alert is still there.
  player.setIsFacebookSignedIn(true);
  controller->showFacebookUpsell();
  ASSERT_TRUE(controller->optionsView());
  EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(RootServicesTest, TheVersionTextsComeFromTheBundle) {
  const Bundle& bundle = Bundle::mainBundle();
  const std::string version = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString");
  // An empty version would let the comparisons below pass without proving anything.
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(controller->versionString(), version);
  EXPECT_EQ(AppShell::sharedInstance()->versionString(), version);
  EXPECT_EQ(controller->appNameAndVersionNumberDisplayString(), "Dustrek, v" + version);
}

class MusicMuteTest : public RootControllerTest {
 protected:
  // Runs after the constructor has made the controller, and TearDown runs before the destructor
  // releases it, so the sound system lives only for the test body.
  void SetUp() override { sound_init(); }
  void TearDown() override { sound_destroy(); }
  static float volume() { return sound_bank.music_volume; }
};

TEST_F(MusicMuteTest, AJingleLowersTheMusicAndTheRampReturnsToThePlayersVolume) {
  sound_set_music_volume(0.6f);
  controller->muteMusicForTime(2);
  // The mute drops the music to 0.15 at once and holds it there for the given two seconds.
  EXPECT_FLOAT_EQ(volume(), 0.15f);
  loop.advance(1.99);
  EXPECT_FLOAT_EQ(volume(), 0.15f);
  // Passes the 2 s mark, where the first step is taken: 0.15 + 0.01 = 0.16.
  loop.advance(0.02);
  EXPECT_FLOAT_EQ(volume(), 0.16f);
  // 0.01 every 0.05 s up to the volume before the mute, and no further.
  loop.advance(0.05 * 20);
  // Twenty more steps give 0.16 + 0.20 = 0.36. The tolerance allows for the rounding that repeated
  // float additions gather.
  EXPECT_NEAR(volume(), 0.36f, 1e-5f);
  // Thirty steps would reach 0.66, but 24 are enough for 0.6, so this proves the cap.
  loop.advance(0.05 * 30);
  EXPECT_FLOAT_EQ(volume(), 0.6f);
  loop.advance(5);
  EXPECT_FLOAT_EQ(volume(), 0.6f);
  // Asks the music system itself, so the stored volume and the one in effect must agree; the -1
  // fails the check if nothing is written.
  float applied = -1;
  sound_bank.music_system.getVolume(&applied);
  EXPECT_FLOAT_EQ(applied, 0.6f);
}

TEST_F(MusicMuteTest, MusicTheyTurnedOffOrDownStaysSo) {
  // Both volumes are below the 0.15 of a mute, which must never make music louder; ten seconds
  // would expose a ramp started by mistake.
  for (float set : {0.0f, 0.1f}) {
    SCOPED_TRACE(set);
    sound_set_music_volume(set);
    controller->muteMusicForTime(1);
    EXPECT_FLOAT_EQ(volume(), set);
    loop.advance(10);
    EXPECT_FLOAT_EQ(volume(), set);
  }
}

TEST_F(MusicMuteTest, ASecondMuteDuringTheRampKeepsItsTargetAndOneRamp) {
  sound_set_music_volume(0.8f);
  controller->muteMusicForTime(1);
  // Steps fall at 1.00, 1.05 and so on to 1.50 s, eleven in all: 0.15 + 0.11 = 0.26. The extra
  // 0.001 s puts the last one safely inside.
  loop.advance(1 + 0.05 * 10 + 0.001);
  EXPECT_NEAR(volume(), 0.26f, 1e-5f);
  // The music is at 0.26 now, but the ramp must still aim for 0.8; taking the present volume as
  // the new target would leave it too quiet for good.
  controller->muteMusicForTime(1);
  EXPECT_FLOAT_EQ(volume(), 0.15f);
  // The ramp waits for the second jingle, then rises one step at a time (one ramp, not two).
  loop.advance(0.99);
  EXPECT_FLOAT_EQ(volume(), 0.15f);
  // Again eleven steps from 0.15. A second ramp running alongside would have added about twice as
  // much.
  loop.advance(0.05 * 10 + 0.01);
  EXPECT_NEAR(volume(), 0.26f, 1e-5f);
  loop.advance(10);
  EXPECT_FLOAT_EQ(volume(), 0.8f);
}

}  // namespace root_services
}  // namespace
