// The leaderboard dialog of both kinds through the root controller: the track kind against the test
// game server, the career kind against the game centre fake.
#include "app/online/leaderboard_alert.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_loader_view.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/shell/root_server_fixture.h"
#include "tests/support/fake_game_center.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

// Builds server rows holding only what the server sends: time in hundredths of a second, name and
// country. Position and margin are left out because the dialog works them out itself. The rows
// keep the order of the given times.
Json rows_of(const std::vector<int>& times, const std::string& country = "FI") {
  Json rows = Json::array();
  for (size_t i = 0; i < times.size(); ++i) {
    rows.push_back({{"time", times[i]},
                    {"player_alias", "Driver " + std::to_string(i + 1)},
                    {"player_country", country}});
  }
  return rows;
}

// A track with an id and no stage_key, so the request names it by track_id and its record comes
// from the local database.
const Json kPublished = {{"id", "77"}, {"title", "Quarry Loop"}};

class LeaderboardAlertTest : public RootServerTest {
 protected:
  // The requests made on the way to the home screen are finished before the list is cleared.
  // Clearing earlier would let a late one slip into the counts that the tests make.
  void SetUp() override {
    reachHome();
    settleRequests();
    server.clearRequests();
  }
  // Opens the track kind, lets the server answer and the loader and panel settle.
  std::shared_ptr<LeaderboardAlert> openTrack(const Json& track) {
    controller->showLeaderboardForTrackInfo(track);
    std::shared_ptr<LeaderboardAlert> alert = controller->leaderboardAlert();
    // This has to be checked before the requests settle, since the answer takes the loader away.
    EXPECT_TRUE(alert->loader() && alert->loader()->superview()) << "the loader spins";
    settleRequests();
    loop.advance(0.31);
    return alert;
  }
  // The scores and the failure flag are set before the dialog opens, because it queries the fake
  // while opening. Every call sets the flag anew, so a failure does not carry over to the next
  // dialog. The fake's answer needs no settling: the rows can be read as soon as this returns.
  std::shared_ptr<LeaderboardAlert> openCareer(const LeaderboardScores& scores, bool fail = false) {
    gameCenter.scores["board.E1"] = scores;
    gameCenter.failRequests = fail;
    controller->showLeaderboard("board.E1", {{"event_key", "E1"}, {"title", "Red Ridge"}});
    return controller->leaderboardAlert();
  }
  // The fake game centre reaches the player through the services given at installation, so the
  // player is installed again. Whatever a test sets on the current player belongs after this call.
  void signInGameCentre() {
    PlayerServices services = world.services();
    services.gameCenter = &gameCenter;
    TDPlayer::installCurrentPlayerForTesting(services);
    TDPlayer::currentPlayer().initGameCenter();
    gameCenter.signIn("Ace");
  }
  // Gives null when the row has no cell or one of the other kind, so asserting the result also
  // checks the cell's type. The layout comes first because the table makes its cells there.
  template <typename Cell>
  std::shared_ptr<Cell> cellAt(LeaderboardAlert& alert, int row) {
    alert.table()->layoutIfNeeded();
    return std::dynamic_pointer_cast<Cell>(alert.table()->cellForItemAtIndexPath({0, row}));
  }
  // Both ways of being gone count: no loader at all, or one that is kept but no longer in a view.
  static bool loaderGone(const LeaderboardAlert& alert) {
    return !alert.loader() || !alert.loader()->superview();
  }
  // The first wait lets the opening animation finish and the second the closing one. After that
  // the controller accepts a request for a new dialog.
  void close(LeaderboardAlert& alert) {
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    alert.close();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }

  FakeGameCenter gameCenter{world.center};
};

TEST_F(LeaderboardAlertTest, TrackRowsTakeCompetitionRanksAndMarginsBehindTheFirst) {
  // The local record has to be there before the dialog opens. It is sent as player_record and also
  // gives the panel its own time and gap.
  Database::sharedDatabase().setRecordOnTrack("77", 5100, "", 1, true);
  TDPlayer::currentPlayer().setCountry("se");
  TDPlayer::currentPlayer().setAlias("Me");
  server.setReplyFields("track/leaderboard", {{"track_leaderboard", rows_of({5000, 5000, 5230, 5230, 6000})},
                                              {"player_position", {{"position", 3}}}});
  std::shared_ptr<LeaderboardAlert> alert = openTrack(kPublished);
  EXPECT_EQ(alert->caption()->text(), "TRACK LEADERBOARD");
  EXPECT_EQ(alert->subtitle()->text(), "Quarry Loop");
  EXPECT_TRUE(loaderGone(*alert));

  // Equal times share a place and the next different time skips the places used up: 5000, 5000,
  // 5230 gives 1, 1, 3. The margin is counted from the first row, so 5230 - 5000 = 230 hundredths
  // reads +02.30, and a margin of 0 gives an empty text.
  const struct {
    int position, time, margin;
    const char* difference;
  } expected[] = {{1, 5000, 0, ""},
                  {1, 5000, 0, ""},
                  {3, 5230, 230, "+02.30"},
                  {3, 5230, 230, "+02.30"},
                  {5, 6000, 1000, "+10.00"}};
  // The loop below indexes five rows, so a shorter list has to stop the test here.
  ASSERT_EQ(alert->trackLeaderboard().size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Json& row = alert->trackLeaderboard()[static_cast<size_t>(i)];
    EXPECT_EQ(row["position"], expected[i].position);
    EXPECT_EQ(row["time"], expected[i].time);
    EXPECT_EQ(row["margin"], expected[i].margin);
    auto cell = cellAt<LeaderboardCellUGC>(*alert, i);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->v()->posLabel()->text(), std::to_string(expected[i].position));
    EXPECT_EQ(cell->v()->nameLabel()->text(), "Driver " + std::to_string(i + 1));
    EXPECT_EQ(cell->v()->diffLabel()->text(), expected[i].difference);
    EXPECT_TRUE(cell->v()->flag()->image()) << "the flag of a known country";
  }

  // The request of a published track with the local record.
  const ReceivedRequest sent = server.requestsTo("track/leaderboard").at(0);
  EXPECT_EQ(sent.value("track_id"), "77");
  EXPECT_EQ(sent.value("reversed"), "0");
  EXPECT_EQ(sent.value("player_record"), "5100");
  EXPECT_FALSE(sent.has("stage_key"));

  // The position panel: the player's place, flag, name, record and difference, slid to h - 15.
  ASSERT_TRUE(alert->bottomPanel());
  // The place is the one in the server's player_position, not one worked out from the rows. The
  // time is the local record: 5100 hundredths is 51 seconds, and 5100 - 5000 = 100 gives the gap
  // of +01.00.
  EXPECT_EQ(alert->bottomPanel()->posLabel()->text(), "3");
  EXPECT_EQ(alert->bottomPanel()->nameLabel()->text(), "Me");
  EXPECT_EQ(alert->bottomPanel()->timeLabel()->text(), "00:51.00");
  EXPECT_EQ(alert->bottomPanel()->diffLabel()->text(), "+01.00");
  EXPECT_TRUE(alert->bottomPanel()->flag()->image());
  EXPECT_NEAR(alert->bottomPanel()->center().y, TorvandaController::h() - 15 * alert->ips(), 0.5);
}

TEST_F(LeaderboardAlertTest, TheRequestAndThePanelFollowTheTrackAndTheReply) {
  // One reply to one kind of track, with the request fields, panel and message that must follow.
  // The panel depends on player_position in the reply alone: it appears without a record and
  // without rows, and stays away when the position is missing even if there is a record.
  struct Case {
    const char* name;
    Json track;
    // In hundredths, written into the player's career records under E1S1. The cases on the
    // published track leave it at 0.
    int stageRecord;
    Json reply;
    std::map<std::string, std::string> sent;  // "" = not sent
    bool panel;
    std::string panelDifference;
    std::string message;
  };
  const std::string empty =
      "This leaderboard seems to be empty. If you just set the record, please standby for the leaderboard "
      "update.";
  // It carries a server_id too, yet the request must name the stage by stage_key with official set
  // to 1 and send no track_id.
  const Json stage = {
      {"stage_key", "E1S1"}, {"server_id", 12}, {"is_career", true}, {"title", "Forest Sprint"}};
  // The third case has a record of 4000 against a leader at 5000. The gap would be negative, so
  // the panel shows none, just as it does when there are no rows to measure against.
  const Case cases[] = {
      {"career stage: official, the profile's record",
       stage,
       5100,
       {{"track_leaderboard", rows_of({5000})}},
       {{"stage_key", "E1S1"},
        {"official", "1"},
        {"reversed", "0"},
        {"player_record", "5100"},
        {"track_id", ""}},
       false,
       "",
       ""},
      {"published track without a record",
       kPublished,
       0,
       {{"track_leaderboard", rows_of({5000})}, {"player_position", {{"position", 1}}}},
       {{"track_id", "77"}, {"reversed", "0"}, {"player_record", ""}, {"stage_key", ""}, {"official", ""}},
       true,
       "",
       ""},
      {"a record better than the first row",
       stage,
       4000,
       {{"track_leaderboard", rows_of({5000})}, {"player_position", {{"position", 1}}}},
       {{"player_record", "4000"}},
       true,
       "",
       ""},
      {"no rows", kPublished, 0, {{"track_leaderboard", Json::array()}}, {}, false, "", empty},
      {"no rows but the player's position: no gap to a leader that is not there",
       stage,
       3018,
       {{"track_leaderboard", Json::array()}, {"player_position", {{"position", 1}}}},
       {{"player_record", "3018"}},
       true,
       "",
       empty},
      {"rows missing", kPublished, 0, Json::object(), {}, false, "", empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // While a dialog is shown the controller ignores further requests, so the one from the
    // previous case has to be closed or this case would look at the old one.
    if (controller->leaderboardAlert()) close(*controller->leaderboardAlert());
    server.clearRequests();
    TDPlayer::currentPlayer().career()["records"] = {{"E1S1", {c.stageRecord, 1}}};
    server.setReplyFields("track/leaderboard", c.reply);
    std::shared_ptr<LeaderboardAlert> alert = openTrack(c.track);
    ASSERT_EQ(server.requestsTo("track/leaderboard").size(), 1u);
    const ReceivedRequest sent = server.requestsTo("track/leaderboard").at(0);
    for (const auto& [key, value] : c.sent) {
      // An expected empty value means the field must be absent altogether, not present and empty.
      EXPECT_EQ(sent.has(key), !value.empty()) << key;
      if (!value.empty()) {
        EXPECT_EQ(sent.value(key), value) << key;
      }
    }
    EXPECT_EQ(alert->bottomPanel() != nullptr, c.panel);
    if (c.panel) {
      EXPECT_EQ(alert->bottomPanel()->diffLabel()->text(), c.panelDifference);
    }
    // A dialog that has nothing to say has no message label, which counts as an empty text here.
    EXPECT_EQ(alert->messageLabel() ? alert->messageLabel()->text() : "", c.message);
    EXPECT_TRUE(loaderGone(*alert));
  }
}

TEST_F(LeaderboardAlertTest, EveryFailureSaysTheServerCouldNotBeReachedOverAnEmptyTableAndOffersTryAgain) {
  HttpClientConfig config = world.client->http().config();
  // Half a second is well under the 2 s delay of the time-out case, so the client gives up first.
  // The local config is kept, as each case puts its own address into it and sets it again.
  config.timeout = 0.5;
  world.client->http().setConfig(config);
  // A failure is either a scripted answer, a well-formed reply with unusable fields, or a
  // connection that cannot be made. Without an answer the server replies with code 0, so the
  // fields alone have to cause the failure.
  struct Case {
    const char* name;
    std::optional<ScriptedAnswer> answer;
    Json fields;
    bool refused;  // a closed port
  };
  // The first and the time-out case carry good rows, which must still not be shown. In the case
  // without a numeric time the first row is fine and only the second has its time as text: one bad
  // row rejects the whole reply.
  const Case cases[] = {
      {"another code",
       ScriptedAnswer{ScriptedAnswer::Kind::Code, 3},
       {{"track_leaderboard", rows_of({5000})}},
       false},
      {"not JSON", ScriptedAnswer{ScriptedAnswer::Kind::NotJson}, Json::object(), false},
      {"a JSON array", ScriptedAnswer{ScriptedAnswer::Kind::JsonArray}, Json::object(), false},
      {"status 500", ScriptedAnswer{ScriptedAnswer::Kind::ServerError}, Json::object(), false},
      {"time-out",
       ScriptedAnswer{ScriptedAnswer::Kind::Delay, 0, 2.0},
       {{"track_leaderboard", rows_of({5000})}},
       false},
      {"refused connection", std::nullopt, Json::object(), true},
      {"rows that are not objects", std::nullopt, {{"track_leaderboard", {5000, 5230}}}, false},
      {"a row without a numeric time",
       std::nullopt,
       {{"track_leaderboard", {{{"time", 5000}}, {{"time", "5230"}, {"player_alias", "X"}}}}},
       false},
      {"rows not an array", std::nullopt, {{"track_leaderboard", {{"time", 5000}}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (controller->leaderboardAlert()) close(*controller->leaderboardAlert());
    // The script is set for every case, with code 0 as the default, so the answer scripted for the
    // previous case does not linger.
    server.script("GET", "track/leaderboard",
                  c.answer.value_or(ScriptedAnswer{ScriptedAnswer::Kind::Code, 0}));
    server.setReplyFields("track/leaderboard", c.fields);
    // The address is also written for every case, so the closed port is used by the refused
    // connection alone and later cases reach the test server again.
    config.base_address =
        c.refused ? "http://127.0.0.1:" + std::to_string(test_closed_port()) + "/" : server.baseAddress();
    world.client->http().setConfig(config);
    std::shared_ptr<LeaderboardAlert> alert = openTrack(kPublished);
    EXPECT_TRUE(loaderGone(*alert));
    EXPECT_EQ(alert->caption()->text(), "TRACK LEADERBOARD");
    EXPECT_EQ(alert->subtitle()->text(), "Quarry Loop");
    EXPECT_EQ(alert->table()->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(alert->trackLeaderboard().empty());
    ASSERT_TRUE(alert->messageLabel());
    // This differs from the text for an empty leaderboard, so a broken reply cannot pass for a
    // track that nobody has driven.
    EXPECT_EQ(alert->messageLabel()->text(), "The game server could not be reached.");
    ASSERT_TRUE(alert->retryButton());
    EXPECT_FALSE(alert->retryButton()->isHidden());
    EXPECT_EQ(alert->retryButton()->superview(), alert.get());
    EXPECT_FALSE(alert->bottomPanel());
  }
}

TEST_F(LeaderboardAlertTest, TryAgainAfterAFailureAsksAgainAndShowsTheRows) {
  server.script("GET", "track/leaderboard", ScriptedAnswer{ScriptedAnswer::Kind::ServerError});
  server.setReplyFields("track/leaderboard", {{"track_leaderboard", rows_of({5000, 5230})}});
  std::shared_ptr<LeaderboardAlert> alert = openTrack(kPublished);
  ASSERT_TRUE(alert->retryButton());
  // The reply fields stay as they were and only the scripted error is replaced. Clearing the
  // requests makes the count below cover the retry alone.
  server.script("GET", "track/leaderboard", ScriptedAnswer{ScriptedAnswer::Kind::Code, 0});
  server.clearRequests();
  alert->retryButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // These checks come before the requests settle, so they see the state while waiting: loader
  // back, old message and button out of sight.
  EXPECT_FALSE(loaderGone(*alert)) << "the loader spins again";
  EXPECT_FALSE(alert->messageLabel()->superview());
  EXPECT_TRUE(alert->retryButton()->isHidden());
  settleRequests();
  loop.advance(0.31);
  EXPECT_EQ(server.requestsTo("track/leaderboard").size(), 1u);
  EXPECT_TRUE(loaderGone(*alert));
  EXPECT_EQ(alert->table()->numberOfItemsInSection(0), 2);
  // The label still exists after the retry but belongs to no view, so it is the superview that is
  // checked and not the pointer.
  EXPECT_FALSE(alert->messageLabel()->superview());
}

TEST_F(LeaderboardAlertTest, ASecondRequestWhileShownIsIgnoredAndAClosedOneIsRebuilt) {
  server.setReplyFields("track/leaderboard", {{"track_leaderboard", rows_of({5000})}});
  std::shared_ptr<LeaderboardAlert> first = openTrack(kPublished);
  // One further request of each kind is made while the first dialog is up. Neither may replace it
  // or reach the server, hence the single request counted below.
  controller->showLeaderboardForTrackInfo({{"id", "78"}, {"title", "Ridge"}});
  controller->showLeaderboard("board.E1", {{"event_key", "E1"}});
  EXPECT_EQ(controller->leaderboardAlert(), first);
  settleRequests();
  EXPECT_EQ(server.requestsTo("track/leaderboard").size(), 1u);
  close(*first);
  EXPECT_FALSE(first->superview());
  std::shared_ptr<LeaderboardAlert> second = openTrack({{"id", "78"}, {"title", "Ridge"}});
  // The variable first still keeps the old dialog alive, so a new one cannot have the same address
  // and the comparison is sound.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->subtitle()->text(), "Ridge");
  // The server's list still holds the request for track 77, so the newest entry is the one to look
  // at.
  EXPECT_EQ(server.requestsTo("track/leaderboard").back().value("track_id"), "78");
}

TEST_F(LeaderboardAlertTest, TheCareerKindShowsTheScoresAndSlidesTheOwnScoreIn) {
  signInGameCentre();
  LeaderboardScores scores;
  // Times are in hundredths here too: 30450 is 304.5 seconds, shown as 05:04.50, and its gap to
  // the first row is 450, shown as +04.50. The player's own score is 1000 behind, which gives
  // +10.00 on the panel.
  scores.scores = {{1, 30000, "Ann"}, {2, 30450, "Bo"}, {3, 31000, "Ace"}};
  scores.localPlayerScore = LeaderboardScore{3, 31000, "Ace"};
  std::shared_ptr<LeaderboardAlert> alert = openCareer(scores);
  EXPECT_EQ(gameCenter.scoreQueries, std::vector<std::string>{"board.E1"});
  EXPECT_EQ(alert->caption()->text(), "RED RIDGE LEADERBOARD");
  // The career kind puts the title into the caption instead of a subtitle, and its rows carry no
  // flag.
  EXPECT_FALSE(alert->subtitle());
  ASSERT_EQ(alert->table()->numberOfItemsInSection(0), 3);
  auto second = cellAt<LeaderboardCellGK>(*alert, 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->v()->posLabel()->text(), "2");
  EXPECT_EQ(second->v()->nameLabel()->text(), "Bo");
  EXPECT_EQ(second->v()->timeLabel()->text(), "05:04.50");
  EXPECT_EQ(second->v()->diffLabel()->text(), "+04.50");
  EXPECT_EQ(cellAt<LeaderboardCellGK>(*alert, 0)->v()->diffLabel()->text(), "");
  EXPECT_FALSE(second->v()->flag());

  // The own-score panel starts below the screen and reaches h - 15 after 0.3 s.
  ASSERT_TRUE(alert->bottomPanel());
  const float h = static_cast<float>(TorvandaController::h());
  const float height = alert->bottomPanel()->bounds().size.height;
  // The panel is 35 units high, so its centre starts 17.5 units under the screen's edge, just out
  // of sight. It stops with the centre 15 units above the edge, which leaves the lowest 2.5 units
  // cut off.
  EXPECT_NEAR(alert->bottomPanel()->presentation().center.y, h + height / 2, 0.5);
  EXPECT_NEAR(height, 35 * alert->ips(), 0.5);
  // Halfway through, the centre has to be clearly between both ends. A panel that jumped straight
  // to its place would fail one of the two checks.
  loop.advance(LeaderboardAlert::kPanelSeconds / 2);
  EXPECT_LT(alert->bottomPanel()->presentation().center.y, h + height / 2 - 1);
  EXPECT_GT(alert->bottomPanel()->presentation().center.y, h - 15 * alert->ips() + 1);
  loop.advance(LeaderboardAlert::kPanelSeconds / 2 + 0.01);
  EXPECT_NEAR(alert->bottomPanel()->presentation().center.y, h - 15 * alert->ips(), 0.5);
  EXPECT_EQ(alert->bottomPanel()->posLabel()->text(), "3");
  EXPECT_EQ(alert->bottomPanel()->diffLabel()->text(), "+10.00");
}

TEST_F(LeaderboardAlertTest, TheCareerKindWithoutScoresOrWithAnErrorSaysSo) {
  signInGameCentre();
  // An empty score list is a valid answer: it gets an inviting text of its own and nothing in the
  // log is asked for. The failed query below must give a different text and leave a line in the
  // log.
  std::shared_ptr<LeaderboardAlert> none = openCareer({});
  loop.advance(0.31);
  EXPECT_EQ(none->messageLabel()->text(),
            "This leaderboard is empty. Here's a chance for you to be the first to finish this rally!");
  EXPECT_FALSE(none->bottomPanel());
  EXPECT_TRUE(loaderGone(*none));
  // The first dialog must be closed, or the controller would ignore the second request and the old
  // message would be read again.
  close(*none);

  std::shared_ptr<LeaderboardAlert> failed = openCareer({}, true);
  loop.advance(0.31);
  EXPECT_EQ(failed->messageLabel()->text(), "Sorry, there was an error loading this leaderboard.");
  EXPECT_FALSE(failed->bottomPanel());
  EXPECT_TRUE(loaderGone(*failed));
  EXPECT_TRUE(log.contains("request failed"));
}

}  // namespace
