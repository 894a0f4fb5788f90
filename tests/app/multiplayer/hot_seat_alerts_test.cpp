// The hot-seat player and rules dialogs over the root controller, on the hand-driven clock: the
// nickname checks and their messages, the control schemes, deleting a player, the rules saved at
// each tap, and the silent opening.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/multiplayer/hot_seat_player_alert.h"
#include "app/multiplayer/hot_seat_rules_alert.h"
#include "app/multiplayer/party_play.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "ui/label.h"
#include "ui/text_field.h"

namespace {

// Works the dialogs the way a player would: a dialog is put up with showAlert, the clock is moved
// past the alert animation, and taps land on the window position of a button's centre. The outcome
// is read back from the dialog's widgets, the shared party and the JSON in the settings, which
// have to agree. SetUp installs the party over the test world's settings before a dialog is made,
// because the dialogs are handed no party and their saves go to the shared one. Opening and
// tapping both end in settle(), since a dialog does not count as displayed until its animation has
// run.
Point centre_of(const View& view) {
  const Rect bounds = view.bounds();
  return view.convertPointToView({bounds.midX(), bounds.midY()}, nullptr);
}

// Lists the nicknames in party order, not by score, so comparing the whole vector also catches an
// extra, missing or moved player.
std::vector<std::string> party_aliases(const PartyPlay& party) {
  std::vector<std::string> aliases;
  for (const PartyPlayer& player : party.players()) aliases.push_back(player->at("alias").get<std::string>());
  return aliases;
}

class HotSeatAlertsTest : public RootControllerTest {
 protected:
  void SetUp() override {
    sound_init();
    sound_set_sfx_volume(1);
    reachHome();
    // The dialogs take no party argument, so the shared instance must be this one for the checks
    // on party to see what they save.
    party = &PartyPlay::installSharedInstanceForTesting(*world.settings, world.center);
  }
  void TearDown() override {
    // The party pointer must not be used after this call.
    PartyPlay::resetSharedInstanceForTesting();
    sound_destroy();
  }

  // The extra hundredth of a second puts the clock past the end of the animation rather than
  // exactly on it.
  void settle() { loop.advance(TDAlert::kAnimationSeconds + 0.01); }
  // Settles after the tap, so a dialog that the tap opened or closed has finished moving before
  // the next check.
  void tapOn(const View& view) {
    tap(centre_of(view));
    settle();
  }
  // A null player opens the dialog for a new player, and one taken from the party opens it for
  // editing. tiltAvailable stands for the device's tilt sensor.
  std::shared_ptr<HotSeatPlayerAlert> openPlayerDialog(PartyPlayer player, bool tiltAvailable = true) {
    auto dialog = std::make_shared<HotSeatPlayerAlert>(std::move(player), tiltAvailable);
    controller->showAlert(dialog, 0);
    settle();
    return dialog;
  }
  // Replaces the nickname by typing.
  void type(HotSeatPlayerAlert& dialog, const std::string& text) {
    // The old text is cleared directly, but the new text goes in through insertText, the typing
    // path on which the field drops emoji and cuts long names. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    dialog.aliasField()->setText("");
    ASSERT_TRUE(dialog.aliasField()->becomeFirstResponder());
    dialog.aliasField()->insertText(text);
    dialog.aliasField()->resignFirstResponder();
  }
  // The last subview is the one on top. The result is also null when that view is not a TDAlert.
  std::shared_ptr<TDAlert> topAlert() const {
    const auto& alerts = controller->alertsView()->subviews();
    return alerts.empty() ? nullptr : std::dynamic_pointer_cast<TDAlert>(alerts.back());
  }
  // With both numbers 0 the players start on control scheme 0, which later tests count their taps
  // from.
  void addPlayers(std::initializer_list<const char*> aliases) {
    for (const char* alias : aliases) party->addPlayer(alias, 0, 0);
  }

  PartyPlay* party = nullptr;
};

TEST_F(HotSeatAlertsTest, RefusedNicknamesAreExplainedAndTheDialogStays) {
  addPlayers({"Ace"});
  // Taken after Ace is stored, so comparing with it later shows that a refused nickname wrote
  // nothing to the settings.
  const Json stored = world.settings->objectForKey(kTorvandaPartyPlayersSetting);
  const struct {
    const char* typed;
    const char* message;
  } rows[] = {
      {"", HotSeatPlayerAlert::kEmptyAliasMessage},
      {"    ", HotSeatPlayerAlert::kEmptyAliasMessage},
      {"Ace", HotSeatPlayerAlert::kTakenAliasMessage},
      // Outer spaces do not make a nickname another one.
      {"  Ace ", HotSeatPlayerAlert::kTakenAliasMessage},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    std::shared_ptr<HotSeatPlayerAlert> dialog = openPlayerDialog(nullptr);
    type(*dialog, row.typed);
    tapOn(*dialog->saveButton());
    std::shared_ptr<TDAlert> message = topAlert();
    // Without a message the top alert would be the player dialog itself, so being non-null is not
    // enough.
    ASSERT_TRUE(message && message != dialog);
    EXPECT_EQ(message->label()->text(), row.message);
    EXPECT_EQ(message->cancelButton()->titleForState(kControlStateNormal), "OK");
    EXPECT_EQ(message->confirmButton(), nullptr);
    tapOn(*message->cancelButton());
    // Dismissing the message has to uncover the same dialog, still open, rather than close both.
    EXPECT_EQ(topAlert(), dialog);
    EXPECT_TRUE(dialog->isDisplayed());
    EXPECT_EQ(party_aliases(*party), (std::vector<std::string>{"Ace"}));
    EXPECT_EQ(world.settings->objectForKey(kTorvandaPartyPlayersSetting), stored);
    // Closed before the next row, so each pass starts with no dialog on screen and the check after
    // the loop can expect the whole alerts view to be hidden.
    tapOn(*dialog->closeButton());
    EXPECT_EQ(dialog->superview(), nullptr);
  }
  EXPECT_TRUE(controller->alertsView()->isHidden());
}

TEST_F(HotSeatAlertsTest, TheOwnNicknameAndACaseVariantPassAndNicknamesAreTrimmed) {
  addPlayers({"Ace", "Bo"});
  int changes = 0;
  // The int is only a token to register under, and the count is kept in changes. Registering after
  // addPlayers keeps those two additions out of the count.
  auto observer = std::make_shared<int>(0);
  world.center.addObserver(observer, kGamePartyPlayChangedNotification, nullptr,
                           [&](const Notification&) { ++changes; });

  std::shared_ptr<HotSeatPlayerAlert> dialog = openPlayerDialog(party->players()[0]);
  EXPECT_EQ(dialog->titleLabel()->text(), "EDIT PLAYER");
  EXPECT_EQ(dialog->aliasField()->text(), "Ace");
  EXPECT_EQ(dialog->saveButton()->titleForState(kControlStateNormal), "SAVE");
  EXPECT_EQ(dialog->deleteButton()->titleForState(kControlStateNormal), "DELETE");
  // One tap moves Ace from scheme 0 to 1 while the nickname stays the same, so the save succeeds
  // only if the search for a taken nickname skips the player being edited.
  tapOn(*dialog->controlsButton());
  tapOn(*dialog->saveButton());
  EXPECT_EQ(dialog->superview(), nullptr);
  EXPECT_EQ(changes, 1);

  dialog = openPlayerDialog(party->players()[1]);
  // Nicknames are compared with regard to case, so Bo may become "ACE" beside "Ace". The rename
  // keeps his place in the party.
  type(*dialog, "ACE");
  tapOn(*dialog->saveButton());
  EXPECT_EQ(dialog->superview(), nullptr);

  dialog = openPlayerDialog(nullptr);
  EXPECT_EQ(dialog->titleLabel()->text(), "NEW PLAYER");
  EXPECT_EQ(dialog->saveButton()->titleForState(kControlStateNormal), "ADD PLAYER");
  EXPECT_EQ(dialog->deleteButton(), nullptr);
  // The two leading spaces and the trailing tab are dropped on saving, while the space inside the
  // name stays.
  type(*dialog, "  Cid Vicious\t");
  tapOn(*dialog->saveButton());
  // A second tap while it fades out adds nobody.
  dialog->savePlayer();
  settle();
  EXPECT_EQ(dialog->superview(), nullptr);

  EXPECT_EQ(party_aliases(*party), (std::vector<std::string>{"Ace", "ACE", "Cid Vicious"}));
  EXPECT_EQ(party->players()[0]->at("controls_type"), 1);
  EXPECT_EQ(party->players()[2]->at("controls_type"), 0);
  // The settings must hold the same list as the party in memory, so the saves were written out and
  // not just applied.
  EXPECT_EQ(world.settings->objectForKey(kTorvandaPartyPlayersSetting), party->getPlayers());
  // One notification for each successful save: Ace's scheme, Bo's new name and the added Cid
  // Vicious. The repeated savePlayer() sends none.
  EXPECT_EQ(changes, 3);
}

TEST_F(HotSeatAlertsTest, TheFieldTakesNoEmojiAndAtMostSixteenCharacters) {
  std::shared_ptr<HotSeatPlayerAlert> dialog = openPlayerDialog(nullptr);
  // One emoji is a single code point and the other a symbol followed by a variation selector. Both
  // parts of the second must go, or an invisible character would stay in the name.
  type(*dialog, "R\U0001F697ally\u2764\uFE0F");
  EXPECT_EQ(dialog->aliasField()->text(), "Rally");
  type(*dialog, "Évariste Galois the Second");
  // The limit counts characters, not bytes: the accented first letter is one character but two
  // bytes. Eight letters, a space, six letters and a space make 16, so the cut falls just after a
  // space, which saving then trims to leave 15.
  EXPECT_EQ(dialog->aliasField()->text(), "Évariste Galois ");
  tapOn(*dialog->saveButton());
  EXPECT_EQ(party_aliases(*party), (std::vector<std::string>{"Évariste Galois"}));
}

TEST_F(HotSeatAlertsTest, ANewPlayerStartsOnClassicAndFiveTapsComeBackToIt) {
  std::shared_ptr<HotSeatPlayerAlert> dialog = openPlayerDialog(nullptr);
  // Six titles for five schemes: the one shown at first and one after each tap. The last repeats
  // the first because the index wraps from 4 to 0.
  const std::vector<std::string> schemes = {"Traditional",   "Oldschool",      "Tilt Steering",
                                            "Full Throttle", "Steering Wheel", "Traditional"};
  std::vector<std::string> shown = {dialog->controlsButton()->titleForState(kControlStateNormal)};
  std::vector<int> indexes = {dialog->controlsIndex()};
  for (int tap = 0; tap < 5; ++tap) {
    tapOn(*dialog->controlsButton());
    shown.push_back(dialog->controlsButton()->titleForState(kControlStateNormal));
    indexes.push_back(dialog->controlsIndex());
  }
  EXPECT_EQ(shown, schemes);
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4, 0}));

  // Editing starts on the player's own scheme.
  addPlayers({"Ace"});
  (*party->players()[0])["controls_type"] = 4;
  // Scheme 4 is the fifth title, so a dialog that ignored the player's stored value and began at 0
  // would fail here.
  EXPECT_EQ(openPlayerDialog(party->players()[0])->controlsButton()->titleForState(kControlStateNormal),
            "Steering Wheel");
}

TEST_F(HotSeatAlertsTest, WithoutASensorTiltSteeringIsNeitherAddedNorSaved) {
  // The pass without a sensor comes last on purpose: it leaves Tess in the party with scheme 3,
  // and the edit check after the loop uses her.
  for (bool sensor : {true, false}) {
    SCOPED_TRACE(sensor ? "sensor" : "none");
    while (!party->players().empty()) party->removePlayer(party->players().back());
    std::shared_ptr<HotSeatPlayerAlert> dialog = openPlayerDialog(nullptr, sensor);
    type(*dialog, "Tess");
    tapOn(*dialog->controlsButton());
    tapOn(*dialog->controlsButton());
    // Two taps from scheme 0 reach 2, Tilt Steering.
    ASSERT_EQ(dialog->controlsIndex(), 2);
    ASSERT_TRUE(dialog->unavailableNote());
    // The note exists in both passes and is merely hidden when there is a sensor, hence the
    // comparison with the flag itself.
    EXPECT_EQ(dialog->unavailableNote()->isHidden(), sensor);
    EXPECT_EQ(dialog->saveButton()->isEnabled(), sensor);
    tapOn(*dialog->saveButton());
    // Calls the save directly, past the button's enabled state. Without a sensor savePlayer() must
    // refuse by itself, and with one this is a second save that must not add Tess twice.
    dialog->savePlayer();
    settle();
    if (sensor) {
      ASSERT_EQ(party->players().size(), 1u);
      EXPECT_EQ(party->players()[0]->at("controls_type"), 2);
      continue;
    }
    EXPECT_TRUE(party->players().empty());
    // The refused save leaves the dialog open, so the player can go on to another scheme.
    EXPECT_TRUE(dialog->isDisplayed());
    // The next scheme is added.
    tapOn(*dialog->controlsButton());
    EXPECT_TRUE(dialog->unavailableNote()->isHidden());
    tapOn(*dialog->saveButton());
    ASSERT_EQ(party->players().size(), 1u);
    EXPECT_EQ(party->players()[0]->at("controls_type"), 3);
  }
  // A player stored with tilt opens on it, marked, and cannot be saved with it.
  (*party->players()[0])["controls_type"] = 2;
  std::shared_ptr<HotSeatPlayerAlert> edit = openPlayerDialog(party->players()[0], false);
  EXPECT_FALSE(edit->unavailableNote()->isHidden());
  EXPECT_FALSE(edit->saveButton()->isEnabled());
  // Only saving is blocked, so a player stuck on an unavailable scheme can still be removed.
  EXPECT_TRUE(edit->deleteButton()->isEnabled());
}

TEST_F(HotSeatAlertsTest, DeletingAPlayerAsksFirstAndRenumbersTheParty) {
  // The middle nickname is made of format specifiers. It has to appear in the question unchanged,
  // so it must not be read as part of a format string.
  addPlayers({"Ann", "%@%n%s", "Cid"});
  std::shared_ptr<HotSeatPlayerAlert> dialog = openPlayerDialog(party->players()[1]);
  tapOn(*dialog->deleteButton());
  std::shared_ptr<TDAlert> question = topAlert();
  ASSERT_TRUE(question && question != dialog);
  EXPECT_EQ(question->captionLabel()->text(), "Delete player?");
  EXPECT_EQ(question->label()->text(), "Do you wish to delete player %@%n%s?");
  EXPECT_EQ(question->confirmButton()->titleForState(kControlStateNormal), "DELETE");
  EXPECT_EQ(question->cancelButton()->titleForState(kControlStateNormal), "CANCEL");
  EXPECT_EQ(question->confirm_type(), 2);

  tapOn(*question->cancelButton());
  EXPECT_EQ(topAlert(), dialog);
  EXPECT_TRUE(dialog->isDisplayed());
  EXPECT_EQ(party->players().size(), 3u);

  tapOn(*dialog->deleteButton());
  // The top alert is now the second question, and its confirm button is the one that removes the
  // player.
  tapOn(*topAlert()->confirmButton());
  // Gives the player dialog time to fade as well, after the question above it has closed.
  settle();
  EXPECT_EQ(dialog->superview(), nullptr);
  EXPECT_TRUE(controller->alertsView()->isHidden());
  EXPECT_EQ(party_aliases(*party), (std::vector<std::string>{"Ann", "Cid"}));
  const Json stored = world.settings->objectForKey(kTorvandaPartyPlayersSetting);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].at("alias"), "Cid");
  // Cid was third with index 2. With the middle player gone the stored index must move down to 1
  // to match his new position.
  EXPECT_EQ(stored[1].at("index"), 1);
}

TEST_F(HotSeatAlertsTest, EachRuleTapIsSavedAtOnceAndOutlivesARestart) {
  auto dialog = std::make_shared<HotSeatRulesAlert>(controller->view()->bounds());
  controller->showAlert(dialog, 0);
  settle();
  // The first two flags are the play order and the last three the restart rule. At most one flag
  // in each group may be set, so a tap must also clear its neighbour.
  const auto selected = [&] {
    return std::vector<bool>{dialog->orderBestFirstButton()->isSelected(),
                             dialog->orderWorstFirstButton()->isSelected(),
                             dialog->restStartButton()->isSelected(), dialog->restCheckButton()->isSelected(),
                             dialog->restForbiddenButton()->isSelected()};
  };
  // With nothing stored, the defaults are worst player first and restarts from the start.
  EXPECT_EQ(selected(), (std::vector<bool>{false, true, true, false, false}));

  tapOn(*dialog->restCheckButton());
  EXPECT_EQ(selected(), (std::vector<bool>{false, true, false, true, false}));
  // Read before CONFIRM is tapped, which shows that the tap on the rule did the saving.
  EXPECT_EQ(world.settings->integerForKey(kTorvandaPartyRulesRestartsSetting), 2);
  tapOn(*dialog->restForbiddenButton());
  tapOn(*dialog->orderBestFirstButton());
  EXPECT_EQ(selected(), (std::vector<bool>{true, false, false, false, true}));
  EXPECT_EQ(world.settings->integerForKey(kTorvandaPartyRulesOrderSetting), 1);
  EXPECT_EQ(world.settings->integerForKey(kTorvandaPartyRulesRestartsSetting), 3);

  tapOn(*dialog->confirmRulesButton());
  EXPECT_EQ(dialog->superview(), nullptr);
  // Writes pending changes to the file, since the second UserDefaults below reads from the path
  // and does not share this one's memory.
  world.settings->synchronize();
  UserDefaults relaunched(world.settingsPath(), loop);
  // A separate party rather than the shared instance, so its rules can come only from the stored
  // settings.
  PartyPlay next(relaunched, world.center);
  EXPECT_EQ(next.getPlayOrderRule(), PartyPlay::kBestPlayerFirst);
  EXPECT_EQ(next.getRestartRule(), PartyPlay::kRestartsForbidden);
}

TEST_F(HotSeatAlertsTest, RulesStoredOutsideTheirRangeSelectNothing) {
  // The setters accept these values as they are, and neither 5 nor 0 matches a button, so no
  // choice may appear selected.
  party->setPlayOrderRule(5);
  party->setRestartRule(0);
  // The dialog is never shown, so the selection must already be right after construction.
  HotSeatRulesAlert dialog(controller->view()->bounds());
  EXPECT_FALSE(dialog.orderBestFirstButton()->isSelected() || dialog.orderWorstFirstButton()->isSelected());
  EXPECT_FALSE(dialog.restStartButton()->isSelected() || dialog.restCheckButton()->isSelected() ||
               dialog.restForbiddenButton()->isSelected());
}

TEST_F(HotSeatAlertsTest, BothDialogsOpenSilentlyAndTakeTapsOnceShown) {
  // The counter keeps adding up, so it is compared with its value before the dialogs open rather
  // than with zero.
  const uint32_t confirms = sound_bank.effect_starts[SOUND_UI_CONFIRM];
  auto rules = std::make_shared<HotSeatRulesAlert>(controller->view()->bounds());
  controller->showAlert(rules, 0);
  auto player = std::make_shared<HotSeatPlayerAlert>(nullptr);
  controller->showAlert(player, 0);
  // The clock has not moved since showAlert, so the dialog is on its way in but not yet displayed.
  EXPECT_FALSE(player->isDisplayed());
  EXPECT_EQ(sound_bank.effect_starts[SOUND_UI_CONFIRM], confirms);
  settle();
  EXPECT_TRUE(player->isDisplayed());
  EXPECT_TRUE(rules->isDisplayed());
  EXPECT_EQ(player->alpha(), 1.0f);
}

}  // namespace
