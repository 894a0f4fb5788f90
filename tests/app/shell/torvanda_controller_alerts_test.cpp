// The root controller's alerts and the dialogs it presents, on the hand-driven clock: the container
// and the back action, the alerts' actions by their own codes, the presenters and the registration.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "app/editor/editor_browser_screen.h"
#include "app/editor/publish_alert.h"
#include "app/online/leaderboard_alert.h"
#include "app/online/problem_alert.h"
#include "app/online/rating_alert.h"
#include "app/online/track_browser_screen.h"
#include "app/options/country_picker.h"
#include "app/options/home_player_registration.h"
#include "app/options/options_view.h"
#include "app/player/database.h"
#include "app/results/sharing_alert.h"
#include "app/shell/app_shell.h"
#include "app/shell/settings_keys.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/foundation/bundle.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/fake_editor_screens.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/recording_gl_screen.h"
#include "ui/label.h"

namespace {

using Action = TorvandaController::AlertAction;

// A fixture for alerts on the hand-driven clock. open() shows an alert under an action code and
// runs its animation to the end; confirm() and dismiss() answer it and run the fade-out. When a
// helper returns, the effects of the answer can be checked at once. What is on show is read from
// the controller's alert container, whose subviews stand in the order shown, the last one on top.
class RootAlertsTest : public RootControllerTest {
 protected:
  // A plain alert shown with the code, fully in.
  std::shared_ptr<TDAlert> open(int action, const std::string& caption = "Notice") {
    // Both labels are filled in, so the alert can be answered either way. The alerts with no
    // confirm label further down have no confirm button at all.
    auto alert = std::make_shared<TDAlert>(
        TDAlert::Content{.message = "m", .caption = caption, .cancelLabel = "Cancel", .confirmLabel = "OK"});
    controller->showAlert(alert, action);
    // Nothing moves until the clock is advanced. The extra 0.01 puts the clock just past the end
    // of the animation instead of exactly on it.
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    return alert;
  }
  // The alert's answer and its fade-out.
  void confirm(TDAlert& alert) {
    alert.confirm();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }
  void dismiss(TDAlert& alert) {
    alert.cancel();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }
  const std::vector<std::shared_ptr<View>>& shownAlerts() const {
    return controller->alertsView()->subviews();
  }
  // At least one alert must be on show, because back() on an empty list is undefined. The result
  // is null when the topmost view is not a TDAlert.
  std::shared_ptr<TDAlert> topAlert() const {
    return std::dynamic_pointer_cast<TDAlert>(shownAlerts().back());
  }
  // A larger index means the view is drawn over its siblings with smaller ones. A child that is
  // not in the parent gives the number of subviews, one past the last real index.
  size_t indexIn(const View& parent, const View& child) const {
    const auto& views = parent.subviews();
    return static_cast<size_t>(
        std::find_if(views.begin(), views.end(), [&](const auto& v) { return v.get() == &child; }) -
        views.begin());
  }
};

TEST_F(RootAlertsTest, TheBackActionClosesTheTopmostAlertAndEachAlertKeepsItsOwnAction) {
  reachHome();
  TDPlayer& player = TDPlayer::currentPlayer();
  const int cash = player.getCash();
  // The welcome goes in first and so lies under the plain notice. Each alert must carry its own
  // code: if the controller kept one code for the latest alert, the second call would overwrite
  // the welcome's and its funds would be lost.
  std::shared_ptr<TDAlert> welcome = open(Action::kAlertWelcomeToTheTeam, "Welcome to the team");
  std::shared_ptr<TDAlert> notice = open(Action::kAlertNone);
  EXPECT_EQ(welcome->alertAction(), Action::kAlertWelcomeToTheTeam);
  EXPECT_EQ(notice->alertAction(), Action::kAlertNone);
  EXPECT_EQ(welcome->delegate().get(), controller.get());

  controller->back();
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(notice->superview(), nullptr);
  ASSERT_EQ(shownAlerts().size(), 1u);
  EXPECT_EQ(shownAlerts()[0], welcome);
  // The container must stay visible while an alert is left in it. It is hidden after the second
  // back action, which empties it.
  EXPECT_FALSE(controller->alertsView()->isHidden());
  EXPECT_EQ(player.getCash(), cash) << "the later plain alert did not pay";

  // The welcome, under a plain alert shown after it, still pays once when it closes.
  controller->back();
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  // The back action counts as an answer: closing the welcome this way pays just as its cancel
  // button does in the next test.
  EXPECT_EQ(player.getCash(), cash + TorvandaController::kWelcomeFunds);
  EXPECT_TRUE(player.hasCareerMilestone("gotFunds"));
  EXPECT_TRUE(controller->alertsView()->isHidden());
  controller->back();  // nothing left: home stays
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
}

TEST_F(RootAlertsTest, TheWelcomeGrantIsPaidOnceOverTwoRuns) {
  reachHome();
  const int cash = TDPlayer::currentPlayer().getCash();
  dismiss(*open(Action::kAlertWelcomeToTheTeam));
  EXPECT_EQ(TDPlayer::currentPlayer().getCash(), cash + TorvandaController::kWelcomeFunds);
  loop.advance(1);  // the profile saves on the next turn

  // The next run: the profile read back from the store, a new root controller.
  window.reset();
  // The window and the fixture's pointer are both let go before the new root controller is built,
  // so the second run does not share the first one's controller.
  controller.reset();
  TDPlayer& again = world.makePlayer();
  // This is checked before the second welcome opens, so it shows that the grant itself was saved
  // and read back.
  EXPECT_EQ(again.getCash(), cash + TorvandaController::kWelcomeFunds);
  controller = TorvandaController::create(world.shellServices(settings));
  window = std::make_shared<Window>(rect_make(0, 0, TorvandaController::w(), TorvandaController::h()));
  window->setRootViewController(controller);
  reachHome();
  dismiss(*open(Action::kAlertWelcomeToTheTeam));
  // The second welcome adds nothing: the sum is still cash plus one kWelcomeFunds, not two. The
  // memory of the payment therefore has to be in the saved profile, since the controller is a new
  // one.
  EXPECT_EQ(again.getCash(), cash + TorvandaController::kWelcomeFunds);
}

TEST_F(RootAlertsTest, AnAlertShownDuringASwitchWaitsUnderTheCover) {
  reachHome();
  controller->showMultiplayer();
  // A tenth of a second leaves the switch unfinished, which the check for a cover below confirms.
  // The alert therefore arrives while the cover is up.
  loop.advance(0.1);
  auto alert = std::make_shared<TDAlert>(TDAlert::Content{.message = "Saved", .cancelLabel = "OK"});
  controller->showAlert(alert, Action::kAlertNone);
  View& root = *controller->view();
  ASSERT_TRUE(controller->transitionBg());
  // The lower index puts the alerts beneath the cover during the switch. Once it ends, the
  // container must be above the new screen's view again, or the waiting alert would be buried
  // under it.
  EXPECT_LT(indexIn(root, *controller->alertsView()), indexIn(root, *controller->transitionBg()));
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenMultiplayer);
  EXPECT_EQ(controller->transitionBg(), nullptr);
  EXPECT_GT(indexIn(root, *controller->alertsView()), indexIn(root, *controller->screen_view()));
  EXPECT_EQ(alert->superview(), controller->alertsView().get());
}

TEST_F(RootAlertsTest, AProblemReportFromATrackDetailReturnsToTheBrowserWhoseListReloadsAfterTheMessage) {
  reachHome();
  controller->showTrackBrowser();
  finishSwitch();
  auto browser = active<TrackBrowserScreen>();
  ASSERT_TRUE(browser);
  const Json track = {{"name", "Quarry Loop"}, {"id", 7}};
  // Downloaded already: its detail asks the server nothing.
  Database::sharedDatabase().insertCachedTrackWithId("7", R"({"track_data": {}})", "", "Quarry Loop");
  controller->showTrackDetail(track);
  finishSwitch();
  ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenTrackDetail);

  controller->showProblemAlert(track);
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  std::shared_ptr<TDAlert> report = topAlert();
  ASSERT_TRUE(std::dynamic_pointer_cast<ProblemAlert>(report));
  EXPECT_EQ(report->alertAction(), Action::kAlertProblemReport);
  confirm(*report);
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenTrackBrowser);
  // The comparison is by pointer: the browser opened at the start is shown again, not a new one
  // built in its place.
  EXPECT_EQ(active<TrackBrowserScreen>(), browser);

  std::shared_ptr<TDAlert> done = topAlert();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->alertAction(), Action::kAlertReportProblemDone);
  const std::string text = Bundle::mainBundle().localizedStringForKey("ReportProblemDone", "", "Tracks");
  // Without this check, a missing entry could go unnoticed: if the lookup gave back the key, the
  // label and the expected text would both be that key and the next comparison would still pass.
  EXPECT_NE(text, "ReportProblemDone") << "the bundle's Tracks table has the text";
  EXPECT_EQ(done->label()->text(), text);
  EXPECT_EQ(done->confirmButton(), nullptr);
  // The count is taken after the return to the browser and before the message closes, so the one
  // extra load belongs to closing the message and not to the switch.
  const uint64_t loads = browser->loadGeneration();
  dismiss(*done);
  EXPECT_EQ(browser->loadGeneration(), loads + 1);
}

TEST_F(RootAlertsTest, TheTestRaceExitClosesTheRaceToTheEditorOrToTheMenu) {
  reachHome();
  auto race = std::make_shared<RecordingRaceScreen>();
  race->closeAction = 1;  // a test race goes back to the editor
  // The race is put in place directly and the screen code set by hand, so no switch runs and no
  // cover is involved. The alert's action needs both a race and the race screen to be current.
  controller->setRace(race);
  controller->setActiveScreenIdForTesting(TorvandaController::kScreenRace);
  dismiss(*open(Action::kAlertTestRaceExit));  // "EDITOR"
  EXPECT_EQ(race->calls, std::vector<std::string>{"closeRace 1"});
  confirm(*open(Action::kAlertTestRaceExit));  // "MENU"
  // Cancel closes the race with 1 and confirm with 5. Both calls reach the same object because the
  // recorder just notes them and stays in place. The extra parentheses keep the commas inside the
  // braces from splitting the macro's arguments.
  EXPECT_EQ(race->calls, (std::vector<std::string>{"closeRace 1", "closeRace 5"}));

  // A problem report confirmed in a race closes it too.
  race->calls.clear();
  confirm(*open(Action::kAlertProblemReport));
  EXPECT_EQ(race->calls, std::vector<std::string>{"closeRace 5"});
  EXPECT_EQ(topAlert()->alertAction(), Action::kAlertReportProblemDone);
}

TEST_F(RootAlertsTest, TheOtherActionsByTheirCodes) {
  reachHome();
  TDPlayer& player = TDPlayer::currentPlayer();

  // 955 dismissed: no more warnings about the cloud copy; confirmed: nothing.
  settings.writes.clear();
  confirm(*open(Action::kAlertIcloudDisabled));
  EXPECT_TRUE(settings.writes.empty());
  dismiss(*open(Action::kAlertIcloudDisabled));
  EXPECT_EQ(settings.writes, std::vector<std::string>{std::string(kSkipIcloudWarningSetting) + "=true"});

  // 983: switch to the proposed car.
  ASSERT_TRUE(player.savePurchasedCarToGarage("A1", 1));
  player.setCarToSwitch("A1");
  dismiss(*open(Action::kAlertSwitchCars));
  // Refusing leaves the proposal in place, which lets the second alert still find A1. Confirming
  // makes it the active car and clears the proposal.
  EXPECT_EQ(player.carToSwitch(), std::optional<std::string>("A1"));
  confirm(*open(Action::kAlertSwitchCars));
  EXPECT_EQ(player.activeCar(), std::optional<std::string>("A1"));
  EXPECT_EQ(player.carToSwitch(), std::nullopt);

  // 972: the tutorial ends and the own-track browser reloads.
  auto log = std::make_shared<EditorScreensLog>();
  auto tutorial = std::make_shared<FakeEditorTutorial>(log);
  // A step other than 0 makes the end of the tutorial visible: it stays at 12 when the alert is
  // dismissed and drops to 0 when it is confirmed.
  tutorial->step = 12;
  EditorTutorial::setSharedInstance(tutorial);
  controller->showEditorBrowser();
  finishSwitch();
  auto browser = active<EditorBrowserScreen>();
  ASSERT_TRUE(browser);
  // The browser's New panel as the tutorial's start leaves it: TUTORIAL hidden.
  browser->tutorialButton()->setHidden(true);
  dismiss(*open(Action::kAlertQuitTutorial));
  EXPECT_EQ(tutorial->step, 12);
  EXPECT_TRUE(browser->tutorialButton()->isHidden());
  confirm(*open(Action::kAlertQuitTutorial));
  EXPECT_EQ(tutorial->step, 0);
  EXPECT_FALSE(browser->tutorialButton()->isHidden()) << "the refreshed browser shows its New panel again";
  // The shared instance is global, so it is cleared here; otherwise the fake would remain for
  // whatever runs next.
  EditorTutorial::setSharedInstance(nullptr);

  // 962 dismissed on an own track's detail: back to the browser, at its published tracks.
  controller->showEditorDetail(
      {{"id", Database::sharedDatabase().insertConstructionTrack({{"title", "Ridge"}})}});
  finishSwitch();
  ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenEditorDetail);
  dismiss(*open(Action::kAlertTrackPublished));
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenEditorBrowser);
  // The browser pointer from the tutorial part is still the one on show, now moved to list type 3.
  EXPECT_EQ(browser->listType(), 3);

  // Codes with nothing to do only close.
  for (int code : {0, 963, 979, 1234}) {  // none, publishing, upgrade required, unknown
    // Each code is opened twice, once for either answer, so the four codes make eight alerts.
    // Afterwards the container must be empty and the screen unchanged.
    confirm(*open(code));
    dismiss(*open(code));
  }
  EXPECT_TRUE(controller->alertsView()->isHidden());
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenEditorBrowser);
}

TEST_F(RootAlertsTest, ThePlayerDatasAlertsArriveAsAlertsWithTheirActions) {
  reachHome();
  TDPlayer& player = TDPlayer::currentPlayer();
  ASSERT_TRUE(player.savePurchasedCarToGarage("A1", 1));
  player.setCarToSwitch("A1");
  // The request goes through the shell instead of calling the controller. The record's last two
  // numbers are the figure and the action code: 5 arrives as figure() and 983 as kAlertSwitchCars.
  shell_answer(&AppShell::showAlert,
               ShellAlert{"Take the A1 for this stage?", "SWITCH CARS", "NO", "YES", 5, 983});
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  std::shared_ptr<TDAlert> alert = topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertAction(), Action::kAlertSwitchCars);
  EXPECT_EQ(alert->label()->text(), "Take the A1 for this stage?");
  EXPECT_EQ(alert->captionLabel()->text(), "SWITCH CARS");
  EXPECT_EQ(alert->figure(), 5);
  EXPECT_EQ(alert->confirmButton()->titleForState(kControlStateNormal), "YES");
  const Rect bounds = alert->confirmButton()->bounds();
  // A real tap at the middle of the button is used in place of confirm(), which also covers the
  // button's own wiring. The null view asks for the point in window coordinates.
  tap(alert->confirmButton()->convertPointToView({bounds.midX(), bounds.midY()}, nullptr));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(player.activeCar(), std::optional<std::string>("A1"));

  // One button when the record has no confirm label.
  shell_answer(&AppShell::showAlert, ShellAlert{"Reward!", "", "OK", "", 1, 0});
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(topAlert()->confirmButton(), nullptr);
  // An empty caption makes no caption label, as an empty confirm label makes no confirm button, so
  // callers must expect null from either.
  EXPECT_EQ(topAlert()->captionLabel(), nullptr);
}

TEST_F(RootAlertsTest, TheSharedDialogsOpenWithTheirCodes) {
  reachHome();
  const Json track = {{"name", "Quarry Loop"}, {"id", 7}};
  controller->showRatingAlert(track);
  controller->showPublishAlert(track);
  controller->showProblemAlert(track);
  controller->showSharingAlertWithImage(nullptr, track, Json::object());
  // The clock has not moved since the four calls: alerts join the container as soon as they are
  // shown, and their positions follow the order of the calls.
  ASSERT_EQ(shownAlerts().size(), 4u);
  auto code = [&](size_t i) { return std::static_pointer_cast<TDAlert>(shownAlerts()[i])->alertAction(); };
  EXPECT_TRUE(std::dynamic_pointer_cast<RatingAlert>(shownAlerts()[0]));
  EXPECT_EQ(code(0), Action::kAlertNone);
  EXPECT_TRUE(std::dynamic_pointer_cast<PublishAlert>(shownAlerts()[1]));
  EXPECT_EQ(code(1), Action::kAlertPublish);
  EXPECT_EQ(code(2), Action::kAlertProblemReport);
  EXPECT_TRUE(std::dynamic_pointer_cast<SharingAlert>(shownAlerts()[3]));
  EXPECT_EQ(std::static_pointer_cast<PublishAlert>(shownAlerts()[1])->trackInfo(), track);

  // The options go over the screens, replacing the ones open.
  controller->showSettingsWithActiveScreen(1);
  // The pointer keeps the first options view alive after it is replaced, so its missing superview
  // can be checked below.
  std::shared_ptr<OptionsView> controls = controller->optionsView();
  ASSERT_TRUE(controls);
  EXPECT_EQ(controls->activeScreen(), 1);
  EXPECT_EQ(controls->superview(), controller->view().get());
  controller->showSettings();
  EXPECT_EQ(controls->superview(), nullptr);
  EXPECT_EQ(controller->optionsView()->activeScreen(), 0);
}

TEST_F(RootAlertsTest, ALeaderboardAskedForWhileOneIsOpenIsRefused) {
  reachHome();
  controller->showLeaderboardForTrackInfo({{"name", "Quarry Loop"}});
  std::shared_ptr<LeaderboardAlert> first = controller->leaderboardAlert();
  ASSERT_TRUE(first);
  controller->showLeaderboard("board.E1", {{"event_key", "E1"}});
  controller->showLeaderboardForTrackInfo({{"name", "Ridge"}});
  EXPECT_EQ(controller->leaderboardAlert(), first);
  // Both ways of asking are tried while the first is open, one by board and one by track. Neither
  // adds an alert or replaces the one held by the controller.
  EXPECT_EQ(shownAlerts().size(), 1u);
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  dismiss(*first);
  // Closing the first one lifts the refusal. The title is put in capitals and followed by the word
  // LEADERBOARD, so "Red Ridge" becomes "RED RIDGE LEADERBOARD".
  controller->showLeaderboard("board.E1", {{"event_key", "E1"}, {"title", "Red Ridge"}});
  EXPECT_NE(controller->leaderboardAlert(), first);
  EXPECT_EQ(controller->leaderboardAlert()->caption()->text(), "RED RIDGE LEADERBOARD");
}

TEST_F(RootAlertsTest, RegistrationNeedsASignedInGameCentre) {
  reachHome();
  controller->showPlayerRegistration();
  // Without a sign-in no registration view is made; a one-button alert explains why instead.
  EXPECT_EQ(controller->playerRegistration(), nullptr);
  std::shared_ptr<TDAlert> required = topAlert();
  ASSERT_TRUE(required);
  EXPECT_EQ(required->captionLabel()->text(), "Game centre account required");
  EXPECT_EQ(required->figure(), 4);
  EXPECT_EQ(required->confirmButton(), nullptr);
  EXPECT_EQ(required->cancelButton()->titleForState(kControlStateNormal), "OK");
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  dismiss(*required);

  FakeGameCenter gameCenter(world.center);
  PlayerServices services = world.services();
  services.gameCenter = &gameCenter;
  // The player is installed again with services that carry the fake centre, and the sign-in
  // follows, so this player is the one that is signed in when registration is asked for.
  TDPlayer::installCurrentPlayerForTesting(services);
  gameCenter.signIn("Ace");
  controller->showPlayerRegistrationWithPlayerId(42);
  std::shared_ptr<HomePlayerRegistration> registration = controller->playerRegistration();
  ASSERT_TRUE(registration);
  EXPECT_EQ(registration->superview(), controller->view().get()) << "over the screens, not an alert";
  EXPECT_EQ(registration->playerId(), 42);
  loop.advance(HomePlayerRegistration::kFadeSeconds + 0.01);

  // Its country button opens the picker as an alert with the controller as its delegate.
  registration->specialAction();
  std::shared_ptr<TDAlert> picker = topAlert();
  ASSERT_TRUE(std::dynamic_pointer_cast<CountryPicker>(picker));
  EXPECT_EQ(picker->delegate().get(), controller.get());
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  dismiss(*picker);
  EXPECT_TRUE(controller->alertsView()->isHidden());

  // Skipping closes it without a welcome.
  registration->cancel();
  loop.advance(HomePlayerRegistration::kFadeSeconds + 0.01);
  EXPECT_EQ(controller->playerRegistration(), nullptr);
  EXPECT_EQ(registration->superview(), nullptr);
  // A welcome would show as an alert in the container, so a hidden container proves that none was
  // opened.
  EXPECT_TRUE(controller->alertsView()->isHidden());
}

TEST_F(RootAlertsTest, TheDeviceIdIsMadeOnceAndKept) {
  const std::string id = controller->getDeviceId();
  // The pattern is an upper-case random UUID: groups of 8, 4, 4, 4 and 12 hex digits, the third
  // starting with the version digit 4 and the fourth with 8, 9, A or B for the variant.
  EXPECT_TRUE(
      std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << id;
  EXPECT_EQ(controller->getDeviceId(), id);
  EXPECT_EQ(settings.stringForKey(kDeviceIdSetting), id);
  controller.reset();
  window.reset();
  controller = TorvandaController::create(world.shellServices(settings));
  // The settings object outlives the controller, so the new controller can take the id from there.
  // A freshly made one would differ.
  EXPECT_EQ(controller->getDeviceId(), id);
}

}  // namespace
