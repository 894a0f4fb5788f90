// The track rating dialog through the root controller with touches on the window: the stars under
// the finger, the one submission at the lift, the local refusals, and what reaches the test game
// server signed in and out, with a rating kept only once the server took it.
#include "app/online/rating_alert.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "app/online/rating_star.h"
#include "app/online/track_info.h"
#include "app/player/database.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/online/track_dialogs_fixture.h"
#include "ui/label.h"
#include "ui/long_press_gesture_recognizer.h"

namespace {
namespace rating_alert {

// Opens the rating dialog through the controller, moves one finger over its stars by touches on
// the window, then checks the dialog, the local database and the requests the test server
// received. open() by default records a forwards finish first, because the dialog refuses an
// unfinished track locally. A touch sets the rating from its x, the lift submits it, and
// settleRequests() must run before the answer or the stored rating can be checked. Tests that loop
// over tracks cancel each dialog and play out its closing before opening the next.
class RatingAlertTest : public TrackDialogsTest {
 protected:
  // A dialog on the track, the player having finished it forwards when `finished`.
  std::shared_ptr<RatingAlert> open(const Json& track, bool finished = true) {
    // The fourth argument is 1 for a forwards finish. The refusal test below passes 2 for a
    // reversed one, which does not entitle the player to rate.
    if (finished) Database::sharedDatabase().setRecordOnTrack(track_info_id(track), 6120, "", 1, true);
    controller->showRatingAlert(track);
    return shown<RatingAlert>();
  }
  // A point of the star row `x` phone points from its left edge, in the window.
  static Point along(const RatingAlert& alert, float x) {
    const View& row = *alert.touchView();
    // Scaling by ips() lets the tests state x in the same units at whatever scale the dialog is
    // laid out. The point may lie outside the row: the sliding test uses -40 and 300.
    return row.convertPointToView({x * alert.ips(), row.bounds().size.height / 2}, nullptr);
  }
  // down(), move() and up() share touch id 1, so a sequence of them is one finger's stroke.
  void down(const RatingAlert& alert, float x) { window->touchBegan(1, along(alert, x)); }
  void move(const RatingAlert& alert, float x) { window->touchMoved(1, along(alert, x)); }
  void up(const RatingAlert& alert, float x) { window->touchEnded(1, along(alert, x)); }
  // The stars lit, from the left.
  static int lit(const RatingAlert& alert) {
    int count = 0;
    for (const auto& star : alert.stars()) count += star->isLit() ? 1 : 0;
    return count;
  }
  // The status line once its fades are through.
  std::string statusShown(const RatingAlert& alert) {
    // The extra 0.01 carries the clock past the end of the second fade instead of stopping exactly
    // on it.
    loop.advance(2 * RatingAlert::kStatusFadeSeconds + 0.01);
    return alert.statusLabel()->text();
  }
  bool rated(const std::string& id) const { return Database::sharedDatabase().checkRatingForTrack(id); }
};

TEST_F(RatingAlertTest, SlidingLightsAndDimsWithoutARequestAndTheLiftSubmitsOnce) {
  std::shared_ptr<RatingAlert> alert = open({{"id", "77"}, {"title", "Quarry Loop"}});
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertAction(), TorvandaController::kAlertNone);
  EXPECT_EQ(lit(*alert), 0);
  EXPECT_EQ(alert->statusLabel()->text(), "");
  EXPECT_FALSE(alert->panRecognizer()) << "made at the first touch";

  down(*alert, 120);
  // Each star covers 50 units and the one under the finger counts: 120 / 50 is 2.4, so two whole
  // stars are passed and the rating is 3.
  EXPECT_EQ(alert->rating(), 3);
  EXPECT_TRUE(alert->panRecognizer());
  EXPECT_EQ(statusShown(*alert), tracksText("RatingStep2"));
  // Positions beyond the row are held to its ends: 300 gives 5 and -40 gives 1. The last slide,
  // 149, leaves three stars lit, which the alpha checks after the loop rely on.
  const struct {
    float x;
    int stars;
  } slides[] = {{180, 4}, {300, 5}, {60, 2}, {-40, 1}, {149, 3}};
  for (const auto& slide : slides) {
    move(*alert, slide.x);
    EXPECT_EQ(alert->rating(), slide.stars) << slide.x;
    EXPECT_EQ(lit(*alert), slide.stars) << slide.x;
  }
  // The star animations have to end before the alphas can be compared exactly. With three stars
  // lit, index 2 is the last lit one and index 3 the first at rest.
  loop.advance(RatingStar::kAnimationSeconds);
  EXPECT_FLOAT_EQ(alert->stars()[2]->alpha(), RatingStar::kLitAlpha);
  EXPECT_FLOAT_EQ(alert->stars()[3]->alpha(), RatingStar::kRestAlpha);
  EXPECT_FLOAT_EQ(alert->stars()[3]->transform().a, RatingStar::kRestScale);
  EXPECT_TRUE(nothingPending());
  EXPECT_TRUE(server.requestsTo("rating").empty());

  // 170 gives 4 where the last slide gave 3, so the value sent must be the one at the lift.
  move(*alert, 170);
  up(*alert, 170);
  EXPECT_EQ(alert->rating(), 4);
  // Input ends at the lift itself, before any answer, and the recognizers go with it, so a second
  // touch cannot submit again.
  EXPECT_TRUE(alert->isInputOver());
  EXPECT_TRUE(alert->touchView()->gestureRecognizers().empty());
  // status() holds the new text at once, while the label is read only after the fades, through
  // statusShown().
  EXPECT_EQ(alert->status(), tracksText("RatingStep3"));
  EXPECT_FALSE(rated("77")) << "not before the server took it";
  settleRequests();
  EXPECT_EQ(statusShown(*alert), tracksText("RatingSent"));
  EXPECT_TRUE(rated("77"));

  // Later touches do nothing.
  down(*alert, 10);
  up(*alert, 10);
  // A touch at 10 would have made the rating 1, so an unchanged 4 shows that it was ignored.
  EXPECT_EQ(alert->rating(), 4);
  settleRequests();
  const std::vector<ReceivedRequest> sent = server.requestsTo("rating");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].value("track_id"), "77");
  EXPECT_EQ(sent[0].value("rating"), "4");

  // CLOSE dismisses it.
  tap(middleOf(*alert->cancelButton()));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(RatingAlertTest, ATapGivesTheStarsUnderItAndTrackIdStandsInForAMissingId) {
  // The x values sit on either side of star edges: 49 gives 1 and 51 gives 2, 199 gives 4 and
  // 200.5 gives 5. The second row holds its id as a number, which has to be sent as the text "2".
  const struct {
    const char* name;
    Json track;
    float x;
    int stars;
    const char* sentId;
  } cases[] = {
      {"left end", {{"id", "1"}}, 0, 1, "1"},
      {"just short of the second", {{"id", 2}}, 49, 1, "2"},
      {"second", {{"id", "3"}}, 51, 2, "3"},
      {"just short of the fifth", {{"id", "4"}}, 199, 4, "4"},
      {"200 and more", {{"id", "5"}}, 200.5f, 5, "5"},
      {"right end", {{"id", "6"}}, 249, 5, "6"},
      {"a race's track", {{"track_id", "55"}, {"title", "Race"}}, 120, 3, "55"},
      {"id wins over track_id", {{"id", "8"}, {"track_id", "56"}}, 120, 3, "8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Requests of earlier rows are dropped so that the count of one below concerns this row alone.
    server.clearRequests();
    std::shared_ptr<RatingAlert> alert = open(c.track);
    ASSERT_TRUE(alert);
    down(*alert, c.x);
    up(*alert, c.x);
    EXPECT_EQ(alert->rating(), c.stars);
    EXPECT_EQ(alert->trackId(), c.sentId);
    settleRequests();
    const std::vector<ReceivedRequest> sent = server.requestsTo("rating");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("track_id"), c.sentId);
    EXPECT_EQ(sent[0].value("rating"), std::to_string(c.stars));
    EXPECT_TRUE(rated(c.sentId));
    alert->cancel();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }
}

TEST_F(RatingAlertTest, ARatedOrUnfinishedTrackIsRefusedOnTheSpotAndNothingIsSent) {
  Database& database = Database::sharedDatabase();
  // Track 21 gets a rating in advance, and 22 gets only a reversed record, so each runs into a
  // different refusal.
  database.insertRatingForTrack("21", 2);
  database.setRecordOnTrack("22", 5000, "", 2, true);
  const struct {
    const char* name;
    const char* id;
    bool finishedForwards;
    const char* status;
  } cases[] = {
      {"rated before", "21", true, RatingAlert::kAlreadyRatedText},
      {"finished only reversed", "22", false, RatingAlert::kNotFinishedText},
      {"never finished", "23", false, RatingAlert::kNotFinishedText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Track 21 also gets a forwards finish here, so its earlier rating is the only reason left to
    // refuse it.
    std::shared_ptr<RatingAlert> alert = open({{"id", c.id}}, c.finishedForwards);
    ASSERT_TRUE(alert);
    down(*alert, 230);
    up(*alert, 230);
    EXPECT_EQ(statusShown(*alert), c.status);
    // settleRequests() is never called in this test, so the refusal text cannot have come from an
    // answer.
    EXPECT_TRUE(nothingPending());
    alert->cancel();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }
  EXPECT_TRUE(server.requestsTo("rating").empty());
  // Track 21 is left out here because its rating was stored before the loop.
  EXPECT_FALSE(database.checkRatingForTrack("22"));
  EXPECT_FALSE(database.checkRatingForTrack("23"));
}

TEST_F(RatingAlertTest, SignedInOrOutTheRequestCarriesThePlayersCredentials) {
  // Signed out has to come first, as signIn() is not undone between the passes.
  for (const bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn ? "signed in" : "signed out");
    if (signedIn) signIn();
    server.clearRequests();
    // Each pass needs its own track: the first one stores a rating, and a second try on the same
    // id would be refused locally.
    const std::string id = signedIn ? "31" : "32";
    std::shared_ptr<RatingAlert> alert = open({{"id", id}});
    ASSERT_TRUE(alert);
    down(*alert, 10);
    up(*alert, 10);
    settleRequests();
    const std::vector<ReceivedRequest> sent = server.requestsTo("rating");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].credentials_ok);
    EXPECT_EQ(sent[0].value("player_id"), kServerId);
    EXPECT_EQ(sent[0].value("rating"), "1");
    // Signed in, the request carries fbt and player_fbid; signed out, it carries auth_key instead.
    // player_id goes along both times.
    EXPECT_EQ(sent[0].has("fbt"), signedIn);
    EXPECT_EQ(sent[0].has("player_fbid"), signedIn);
    EXPECT_EQ(sent[0].has("auth_key"), !signedIn);
    if (signedIn) {
      EXPECT_EQ(sent[0].value("fbt"), kToken);
    }
    EXPECT_EQ(statusShown(*alert), tracksText("RatingSent"));
    EXPECT_TRUE(rated(id));
    alert->cancel();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }
  // Checked after both passes so that the signed-in request is covered: neither the field name nor
  // the token may reach the log.
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find("fbt"), std::string::npos) << line;
    EXPECT_EQ(line.find(kToken), std::string::npos) << line;
  }
}

TEST_F(RatingAlertTest, ARatingTheServerDidNotTakeSaysSoAndCanBeGivenAgain) {
  const std::string notSent = tracksText("RatingNotSent");
  // If the lookup merely gave back its key, the status checks below could pass without any real
  // text.
  ASSERT_NE(notSent, "RatingNotSent") << "the bundle's Tracks table has the text";
  // Returns a function so that the answer is scripted when its row runs, not while the table is
  // built. The answer is captured by value because it must outlive this call.
  auto scripted = [this](ScriptedAnswer answer) {
    return [this, answer] { server.script("POST", "rating", answer); };
  };
  const struct {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      // First: a scripted code stands in for the server's answer to unknown credentials.
      {"unknown key", [] { TDPlayer::currentPlayer().setServerAuth("stolen"); }},
      {"code 1", scripted({ScriptedAnswer::Kind::Code, 1})},
      {"not JSON", scripted({ScriptedAnswer::Kind::NotJson})},
      {"a JSON array", scripted({ScriptedAnswer::Kind::JsonArray})},
      {"server error", scripted({ScriptedAnswer::Kind::ServerError})},
      {"dropped", scripted({ScriptedAnswer::Kind::Drop})},
  };
  int track = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows use ids 41 to 46, so no rating stored by an earlier row gets in the way.
    const std::string id = std::to_string(++track);
    c.arrange();
    std::shared_ptr<RatingAlert> alert = open({{"id", id}});
    ASSERT_TRUE(alert);
    down(*alert, 130);
    up(*alert, 130);
    settleRequests();
    EXPECT_EQ(statusShown(*alert), notSent);
    // A failed rating must not be stored, or the second try below would be refused as already
    // rated.
    EXPECT_FALSE(rated(id));
    alert->cancel();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);

    // Once the server takes it again, the track is rated.
    server.script("POST", "rating", {ScriptedAnswer::Kind::Code, 0});
    // Undoes the key set by the first row, so that the retry goes out with the accepted one.
    TDPlayer::currentPlayer().setServerAuth(kServerKey);
    alert = open({{"id", id}});
    down(*alert, 130);
    up(*alert, 130);
    settleRequests();
    EXPECT_EQ(statusShown(*alert), tracksText("RatingSent"));
    EXPECT_TRUE(rated(id));
    alert->cancel();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }

  // A server that is gone.
  server.stop();
  std::shared_ptr<RatingAlert> alert = open({{"id", "49"}});
  down(*alert, 130);
  up(*alert, 130);
  settleRequests();
  EXPECT_EQ(statusShown(*alert), notSent);
  EXPECT_FALSE(rated("49"));
}

}  // namespace rating_alert
}  // namespace
