// The track problem report through the root controller with taps on the window: REPORT waits for
// a reason, each reason's code reaches the test game server, CLOSE changes nothing, and a report
// hides the track on this device whether or not the server took it, the closing message telling
// which; the reported track then leaves the browser's lists.
#include "app/online/problem_alert.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "app/online/problem_alert_cell.h"
#include "app/toolkit/td_modal_loader_view.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/online/track_browser_fixture.h"
#include "tests/app/online/track_dialogs_fixture.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {
namespace problem_alert {

// Every step is a tap at the middle of a view as laid out in the window, so a button that is
// covered or disabled behaves as it would for a player.
class ProblemAlertTest : public TrackDialogsTest {
 protected:
  std::shared_ptr<ProblemAlert> open(const std::string& id) {
    controller->showProblemAlert({{"id", id}, {"title", "Quarry Loop"}});
    return shown<ProblemAlert>();
  }
  // The cells exist only after a layout, so that is forced before asking for one.
  std::shared_ptr<ProblemAlertCell> row(ProblemAlert& alert, int item) {
    alert.table()->layoutIfNeeded();
    return std::dynamic_pointer_cast<ProblemAlertCell>(alert.table()->cellForItemAtIndexPath({0, item}));
  }
  void choose(ProblemAlert& alert, int item) { tap(middleOf(*row(alert, item))); }
  // REPORT, the answer and the dialog's closing.
  void report(ProblemAlert& alert) {
    tap(middleOf(*alert.reportButton()));
    settleRequests();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }
  bool blocked(const std::string& id) const { return TDPlayer::currentPlayer().isTrackBlocked(id); }
  // The message shown after the report: its text, the alert then closed with OK.
  std::string closingMessage() {
    std::shared_ptr<TDAlert> message = topAlert();
    if (!message || message->alertAction() != TorvandaController::kAlertReportProblemDone) return "";
    const std::string text = message->label()->text();
    message->cancel();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    return text;
  }
};

TEST_F(ProblemAlertTest, ReportWaitsForAReasonAndSendsTheChosenOnesCode) {
  // The codes do not follow the order of the rows: the second row sends 3 and the third sends 2.
  // Taking the row number plus one for the code would fail here.
  const struct {
    int row;
    const char* sent;
  } cases[] = {{0, "1"}, {1, "3"}, {2, "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // Each case reports its own track, 70 to 72, so a block left by an earlier case cannot satisfy
    // this one.
    const std::string id = std::to_string(70 + c.row);
    std::shared_ptr<ProblemAlert> alert = open(id);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertAction(), TorvandaController::kAlertProblemReport);
    EXPECT_FALSE(alert->reportButton()->isEnabled());
    tap(middleOf(*alert->reportButton()));
    EXPECT_TRUE(nothingPending()) << "a disabled REPORT sends nothing";

    // A first choice, then the case's row: the mark moves.
    choose(*alert, (c.row + 1) % 3);
    choose(*alert, c.row);
    EXPECT_EQ(alert->selectedProblem(), std::stoi(c.sent));
    EXPECT_TRUE(alert->reportButton()->isEnabled());
    for (int item = 0; item < 3; ++item) {
      EXPECT_EQ(row(*alert, item)->isChosen(), item == c.row) << item;
      EXPECT_EQ(row(*alert, item)->tag()->isHidden(), item != c.row) << item;
    }

    tap(middleOf(*alert->reportButton()));
    ASSERT_TRUE(controller->modalLoader());
    EXPECT_EQ(controller->modalLoader()->superview(), controller->view().get());
    EXPECT_EQ(controller->modalLoader()->captionLabel()->text(),
              text_uppercase(tracksText("ReportProblemSending")));
    // The request is still under way at this point, since nothing has been settled since the tap.
    controller->back();
    EXPECT_TRUE(alert->superview()) << "back waits for the answer";
    settleRequests();
    // The wait is longer than in report() because the modal loader has to have left its view as
    // well, not just the dialog.
    loop.advance(TDAlert::kAnimationSeconds + 0.31);
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(controller->modalLoader()->superview(), nullptr);

    const std::vector<ReceivedRequest> sent = server.requestsTo("problem");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].value("track_id"), id);
    EXPECT_EQ(sent[0].value("problem_type"), c.sent);
    EXPECT_EQ(sent[0].value("player_id"), kServerId);
    EXPECT_EQ(sent[0].value("server_auth"), kServerKey);
    // The block and the closing message are both checked after the answer. Reading the message
    // closes it, and clearing the requests keeps the count at one for the next case.
    EXPECT_TRUE(blocked(id));
    EXPECT_EQ(closingMessage(), tracksText("ReportProblemDone"));
    server.clearRequests();
  }
  // A track reported twice is blocked once.
  std::shared_ptr<ProblemAlert> again = open("70");
  choose(*again, 0);
  report(*again);
  // Called only to close the message; its text was checked in the loop.
  closingMessage();
  // The list still holds three ids in the order in which they were first reported, so the repeated
  // report neither adds nor moves one.
  EXPECT_EQ(TDPlayer::currentPlayer().getBlockedTracks(), (Json{"70", "71", "72"}));
}

TEST_F(ProblemAlertTest, CloseSendsNothingAndBlocksNothing) {
  std::shared_ptr<ProblemAlert> alert = open("80");
  ASSERT_TRUE(alert);
  // A reason is chosen first, so REPORT would be ready to send. This shows that a choice alone has
  // no effect once the dialog is closed.
  choose(*alert, 1);
  tap(middleOf(*alert->cancelButton()));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(alert->superview(), nullptr);
  EXPECT_TRUE(nothingPending());
  EXPECT_TRUE(server.requestsTo("problem").empty());
  EXPECT_FALSE(blocked("80"));
  EXPECT_FALSE(topAlert()) << "no closing message";
}

TEST_F(ProblemAlertTest, AReportTheServerDidNotTakeStillHidesTheTrackButSaysItWasNotSent) {
  const std::string notSent = tracksText("ReportProblemNotSent");
  // If the text were missing, its key could stand in for it on both sides of the comparison below
  // and the test would pass without a real message.
  ASSERT_NE(notSent, "ReportProblemNotSent") << "the bundle's Tracks table has the text";
  // Returns an action that sets the script only when its case runs. The answer is captured by
  // value because the parameter is gone by then.
  auto scripted = [this](ScriptedAnswer answer) {
    return [this, answer] { server.script("POST", "problem", answer); };
  };
  const struct {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"unknown key", [] { TDPlayer::currentPlayer().setServerAuth("stolen"); }},
      {"code 1", scripted({ScriptedAnswer::Kind::Code, 1})},
      {"not JSON", scripted({ScriptedAnswer::Kind::NotJson})},
      {"a JSON array", scripted({ScriptedAnswer::Kind::JsonArray})},
      {"server error", scripted({ScriptedAnswer::Kind::ServerError})},
      {"dropped", scripted({ScriptedAnswer::Kind::Drop})},
      {"server gone", [this] { server.stop(); }},
  };
  int track = 90;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The ids run from 91 to 97, a new one for each case, so the block checked below can only come
    // from this report.
    const std::string id = std::to_string(++track);
    c.arrange();
    std::shared_ptr<ProblemAlert> alert = open(id);
    ASSERT_TRUE(alert);
    choose(*alert, 2);
    report(*alert);
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_TRUE(blocked(id));
    EXPECT_EQ(closingMessage(), notSent);
  }
}

// The reported track leaves the browser's server and local lists.
class ProblemAlertBrowserTest : public TrackBrowserTest {};

TEST_F(ProblemAlertBrowserTest, TheReportedTrackLeavesEveryList) {
  // Beta is both on the server's list and in the local cache, Alpha only on the server and Epsilon
  // only in the cache. Each of the two lists thus has one track to lose and one to keep. The ids
  // come as a number and as text.
  server.setReplyFields("tracks/featured", {{"tracks", {listed(1, "Alpha"), listed("2", "Beta")}}});
  cacheTrack("2", "Beta");
  cacheTrack("5", "Epsilon");
  makeScreen().show();
  settle();
  ASSERT_EQ(shownTitles(), (std::vector<std::string>{"Alpha", "Beta"}));

  controller->showProblemAlert(listed("2", "Beta"));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  // The dialog is the newest view in the alerts layer, so it is the last subview. The cast gives
  // null if something else was opened on top.
  auto alert = std::dynamic_pointer_cast<ProblemAlert>(controller->alertsView()->subviews().back());
  ASSERT_TRUE(alert);
  alert->table()->layoutIfNeeded();
  tap(middleOf(*alert->table()->cellForItemAtIndexPath({0, 0})));
  tap(middleOf(*alert->reportButton()));
  settleRequests();
  loop.advance(TDAlert::kAnimationSeconds + 0.01);

  // The server's reply still contains Beta, so its absence after showing the screen again comes
  // from the block on the device and not from the server.
  screen->hide();
  screen->show();
  loop.advance(kFades);
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Alpha"}));
  // The history comes from the local cache, where Beta was stored beside Epsilon; the block has to
  // hide it there too.
  screen->setListType(kListHistory);
  loop.advance(kFades);
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Epsilon"}));
}

}  // namespace problem_alert
}  // namespace
