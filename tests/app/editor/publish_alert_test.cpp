// The publish checklist: its four checks, the consent, and the "track/publish" replies of the test
// game server.
#include "app/editor/publish_alert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "app/editor/publish_checklist.h"
#include "app/online/publish_consent_alert.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/text.h"
#include "tests/app/editor/editor_browser_fixture.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

// The time is in hundredths of a second: 6150 is 61.50 s, which the checklist shows as "01:01.50".
// The replay is JSON kept inside a string, not a nested array.
const Json kRecord = {{"time", 6150},
                      {"checkpoints", {1200, 3000}},
                      {"replay", "[[1,2],[3,4]]"},
                      {"car_data", {{"car", "T1C2"}}}};

// The type defaults to 1, so a case that is not about the type can expect the text of type 1.
Json row(const std::string& title, const std::string& city, const std::string& country, int type = 1) {
  return {{"id", 1}, {"title", title}, {"city", city}, {"country", country}, {"type", type}};
}

// Each case lists its expectations from the first check up to the one it is about. Checks after
// that are left uncompared, so a short title case says nothing of the location or the record.
TEST(PublishChecklist, EachCheckPassesOrFailsWithItsText) {
  struct Case {
    const char* name;
    Json info;
    Json record;
    std::vector<std::string> values;
    // Read with the same index as the values, so it needs at least as many entries as they have.
    std::vector<bool> passed;
  };
  // The names come from the bundle, so a reworded string does not break the test. The checklist
  // shows them in upper case.
  const std::string type1 =
      text_uppercase(Bundle::mainBundle().localizedStringForKey("OptionsType1", "", "Editor"));
  const std::string type0 =
      text_uppercase(Bundle::mainBundle().localizedStringForKey("OptionsType0", "", "Editor"));
  const std::string type3 =
      text_uppercase(Bundle::mainBundle().localizedStringForKey("OptionsType3", "", "Editor"));
  // With an empty name here, the rows for types 5 and -1 would accept a blank value as the right
  // one.
  ASSERT_FALSE(type3.empty());
  const std::string tooShort = "Track title should have at least 4 letters";
  const std::string noTitle = "Please set track title";
  // Titles are measured in letters, not bytes: "ÅÅÅ" takes six bytes in UTF-8 and still fails,
  // while "ÅÅÅÅ" has the four letters needed. The untitled and empty titles get a text of their
  // own instead of the length message.
  const Case cases[] = {
      {"all pass",
       row("Ridge", "Oslo", "NO"),
       kRecord,
       {"Ridge", "Oslo, NO", type1, "01:01.50"},
       {true, true, true, true}},
      {"three letters", row("Abc", "Oslo", "NO"), kRecord, {tooShort}, {false}},
      {"three letters of two bytes", row("ÅÅÅ", "Oslo", "NO"), kRecord, {tooShort}, {false}},
      {"four letters of two bytes", row("ÅÅÅÅ", "Oslo", "NO"), kRecord, {"ÅÅÅÅ"}, {true}},
      {"untitled", row("Untitled track", "Oslo", "NO"), kRecord, {noTitle}, {false}},
      {"empty title", row("", "Oslo", "NO"), kRecord, {noTitle}, {false}},
      {"country without a city",
       row("Ridge", "", "NO"),
       kRecord,
       {"Ridge", "Please set track location"},
       {true, false}},
      {"type 0", row("Ridge", "Oslo", "NO", 0), kRecord, {"Ridge", "Oslo, NO", type0}, {true, true, true}},
      // Stored types the picker does not offer are named as the detail screen names them.
      {"type 5", row("Ridge", "Oslo", "NO", 5), kRecord, {"Ridge", "Oslo, NO", type3}, {true, true, true}},
      {"type -1", row("Ridge", "Oslo", "NO", -1), kRecord, {"Ridge", "Oslo, NO", type3}, {true, true, true}},
      {"no record",
       row("Ridge", "Oslo", "NO"),
       nullptr,
       {"Ridge", "Oslo, NO", type1, "Please do a test drive on track"},
       {true, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PublishChecklistItem> items = publish_checklist_items(c.info, c.record);
    // Stops the case before the fixed indexes below could read past the end.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].caption, "Title");
    EXPECT_EQ(items[3].caption, "Record");
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(items[i].value, c.values[i]) << i;
      EXPECT_EQ(items[i].passed, c.passed[i]) << i;
    }
    const bool anyFailed = std::find(c.passed.begin(), c.passed.end(), false) != c.passed.end();
    // The overall verdict is known only if a listed check fails or all four are listed. "three
    // letters" lists one failure, so the verdict must be false; "type 0" lists three passes and
    // leaves the record open, so it is skipped.
    if (anyFailed || c.passed.size() == 4) {
      EXPECT_EQ(publish_checklist_passed(items), !anyFailed);
    }
  }
  EXPECT_FALSE(type0.empty());
  // If both types had the same name, the type 0 row could not tell them apart.
  EXPECT_NE(type0, type1);
}

// A checklist over an own track of the local store, shown through the shell fake.
class PublishAlertTest : public EditorBrowserTest {
 protected:
  // An own track that passes every check (or none: no test drive) in the theme; answers its id.
  int addTrack(const Json& theme = "theme2", bool testDriven = true) {
    const int id = addOwnTrack("Quarry Loop", theme, 1700000000);
    Json values = {{"title", "Quarry Loop"}, {"city", "Oslo"},    {"country", "NO"},  {"type", 2},
                   {"latitude", 59.9},       {"longitude", 10.7}, {"length", 2300.5}, {"difficulty", 2}};
    // Without a time and a ghost, the Record check is the one that fails.
    if (testDriven) {
      values["time"] = 6150;
      // The ghost is stored as text, and the replay within it is text again, so the replay is
      // encoded twice. The package test below expects both layers undone.
      values["ghost"] =
          Json{{"checkpoints", {1200, 3000}}, {"replay", "[[1,2],[3,4]]"}, {"car_data", {{"car", "T1C2"}}}}
              .dump();
    }
    Database::sharedDatabase().updateConstructionTrackWithId(id, values);
    return id;
  }
  // Shows the checklist for the track as the database holds it now, so any change to the track has
  // to be made before this call. It returns once the showing animation is over and the buttons can
  // be tapped.
  std::shared_ptr<PublishAlert> open(int id) {
    auto alert = std::make_shared<PublishAlert>(Database::sharedDatabase().getConstructionTrackForId(id));
    shell().showAlertView(alert, PublishAlert::kActionPublishing);
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    return alert;
  }
  // PUBLISH, then the consent's PUBLISH.
  void publishWithConsent(PublishAlert& alert) {
    tap(middleOf(*alert.publishButton()));
    // The checklist is marked as publishing as soon as the consent opens, before the player has
    // answered it.
    ASSERT_EQ(alert.alertAction(), PublishAlert::kActionPublishing);
    auto consent = std::dynamic_pointer_cast<PublishConsentAlert>(shell().alertViews.back());
    // A failed ASSERT leaves only this helper. The calling test runs on and fails at its own
    // checks.
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->captionLabel()->text(), "PUBLISH NOW?");
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    tap(middleOf(*consent->confirmButton()));
    // The consent answers only after its fade, so without this step nothing would have been
    // confirmed when the helper returns.
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }
  // Tells whether the store still lists the track as unpublished; a successful publish takes it
  // off this list.
  bool underConstruction(int id) {
    for (const Json& track : Database::sharedDatabase().getConstructionTracks()) {
      if (track.value("id", 0) == id) return true;
    }
    return false;
  }
};

TEST_F(PublishAlertTest, TheNoteAndPublishFollowTheChecks) {
  std::shared_ptr<PublishAlert> passed = open(addTrack());
  EXPECT_EQ(passed->captionLabel()->text(), "PUBLISHING CHECKLIST");
  EXPECT_EQ(passed->noteLabel()->text(), "Everything appears fine, you can publish your track now.");
  EXPECT_TRUE(passed->publishButton()->isEnabled());
  passed->table()->layoutIfNeeded();
  EXPECT_EQ(passed->table()->visibleCells().size(), 4u);

  // This second checklist opens over the first, which stays up beneath it. It has to be closed
  // before the first one's button can be tapped again.
  std::shared_ptr<PublishAlert> failed = open(addTrack("theme1", false));
  EXPECT_EQ(failed->items()[3].value, "Please do a test drive on track");
  EXPECT_EQ(failed->noteLabel()->text(), "Please correct the errors above before publishing this track.");
  EXPECT_FALSE(failed->publishButton()->isEnabled());
  tap(middleOf(*failed->publishButton()));
  // The two alerts counted are the two checklists; a consent would have made three.
  EXPECT_EQ(shell().count("showAlertView"), 2) << "no consent while a check fails";
  tap(middleOf(*failed->closeButton()));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(failed->superview(), nullptr);

  // Consent cancelled: nothing is sent, the checklist stays.
  tap(middleOf(*passed->publishButton()));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  ASSERT_TRUE(std::dynamic_pointer_cast<PublishConsentAlert>(shell().alertViews.back()));
  tap(middleOf(*shell().alertViews.back()->cancelButton()));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  // Gives a request that was wrongly sent time to reach the server, so that the empty list below
  // means something.
  settle();
  // Cancelling takes back the publishing mark that opening the consent had set.
  EXPECT_EQ(passed->alertAction(), 0);
  EXPECT_TRUE(server.requestsTo("track/publish").empty());
  EXPECT_NE(passed->superview(), nullptr);
}

TEST_F(PublishAlertTest, TheConsentAnswersOnceAndOnlyItsPublishSendsTheTrack) {
  signIn();
  std::shared_ptr<PublishAlert> alert = open(addTrack());
  // Opens a new consent from the same checklist and returns it after its animation. The result is
  // null if the last alert is of another type, so each caller asserts it first.
  const auto consent = [&] {
    tap(middleOf(*alert->publishButton()));
    auto shown = std::dynamic_pointer_cast<PublishConsentAlert>(shell().alertViews.back());
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    return shown;
  };

  std::shared_ptr<PublishConsentAlert> first = consent();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->consentText()->text(), PublishConsentAlert::kConsentText);
  for (const char* condition :
       {"(1) that is not defamatory", "(2) that is not confidential", "(3) that does not"})
    EXPECT_NE(first->consentText()->text().find(condition), std::string::npos) << condition;
  // The two spaces after "rights." belong to the expected text.
  EXPECT_NE(first->consentText()->text().find("rights.  By providing, you grant the Dustrek project"),
            std::string::npos);
  EXPECT_EQ(first->cancelButton()->currentTitle(), "CANCEL");
  EXPECT_EQ(first->confirmButton()->currentTitle(), "PUBLISH");
  // Going back counts as a refusal: the consent goes away and the checklist is free to open
  // another.
  first->back();
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  settle();
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(alert->alertAction(), 0) << "back dismissed it";

  std::shared_ptr<PublishConsentAlert> cancelled = consent();
  ASSERT_TRUE(cancelled);
  tap(middleOf(*cancelled->cancelButton()));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  settle();
  EXPECT_EQ(cancelled->superview(), nullptr);
  EXPECT_TRUE(server.requestsTo("track/publish").empty()) << "nothing published";

  std::shared_ptr<PublishConsentAlert> accepted = consent();
  ASSERT_TRUE(accepted);
  tap(middleOf(*accepted->confirmButton()));
  // The second tap and the back that follows arrive during the fade. Neither may add a second
  // answer or undo the first.
  tap(middleOf(*accepted->confirmButton()));
  accepted->back();
  // Stops 0.01 s short of the end of the fade, where the consent must still be on screen. The 0.02
  // s step below then lands 0.01 s past the end.
  loop.advance(TDAlert::kAnimationSeconds - 0.01);
  EXPECT_EQ(alert->alertAction(), PublishAlert::kActionPublishing) << "confirmed only after the fade";
  EXPECT_NE(accepted->superview(), nullptr);
  loop.advance(0.02);
  EXPECT_EQ(accepted->superview(), nullptr) << "gone by the time it confirms";
  settle();
  EXPECT_EQ(server.requestsTo("track/publish").size(), 1u) << "a double tap publishes once";
}

// Each row publishes a new track against one scripted reply, then checks the store, the player's
// count, the loader and the alerts. The shell and the player carry over from row to row, so their
// counts are compared with values taken at the start of the row or worked out from its index.
TEST_F(PublishAlertTest, TheServersRepliesAnswerAsTheTableSays) {
  struct Case {
    const char* name;
    ScriptedAnswer answer;
    bool published;
    std::string message;  // of the result alert; "" for none
  };
  // Code 0 publishes whether it comes as a number or as text. Replies without a usable code, and
  // status 500, show no result alert and leave the track unpublished.
  const Case cases[] = {
      {"109", {ScriptedAnswer::Kind::Code, 109}, false, "Invalid track title - please try again."},
      {"100",
       {ScriptedAnswer::Kind::Code, 100},
       false,
       "Invalid track title - you already have published a track with this title."},
      {"5", {ScriptedAnswer::Kind::Code, 5}, false, "no more tracks today"},
      {"0", {ScriptedAnswer::Kind::Code, 0}, true, "Congratulations, your new track has been published!"},
      {"0 as text",
       {ScriptedAnswer::Kind::Body, 0, 0, R"({"code":"0","result":{"track_id":77}})"},
       true,
       "Congratulations, your new track has been published!"},
      {"not JSON", {ScriptedAnswer::Kind::NotJson}, false, ""},
      {"JSON without code", {ScriptedAnswer::Kind::Body, 0, 0, R"({"result":{"track_id":78}})"}, false, ""},
      {"a JSON array", {ScriptedAnswer::Kind::JsonArray}, false, ""},
      {"status 500", {ScriptedAnswer::Kind::ServerError}, false, ""},
  };
  signIn();
  // The row for code 5 expects this message word for word, while 109 and 100 expect texts that
  // differ from it.
  server.setReplyFields("track/publish", {{"message", "no more tracks today"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the requests of earlier rows, so that the count of one below belongs to this row.
    server.clearRequests();
    server.script("POST", "track/publish", c.answer);
    const int id = addTrack();
    const int before = TDPlayer::currentPlayer().getTracksPublishedCount();
    const size_t alertsBefore = shell().alertViews.size();
    std::shared_ptr<PublishAlert> alert = open(id);
    publishWithConsent(*alert);
    // Counted before the reply is handled, which shows that the loader is up while the request is
    // under way.
    const int loaders = shell().count("showModalLoaderWithCaption");
    settle();
    // The pointer difference is the row's index, and each row adds one loader: the first row
    // expects 1, the ninth 9.
    EXPECT_EQ(loaders, static_cast<int>(&c - cases) + 1);
    // The loader has to be hidden after every kind of reply, including those that show no alert.
    EXPECT_EQ(shell().count("showModalLoaderWithCaption"), shell().count("hideModalLoader"));
    ASSERT_EQ(server.requestsTo("track/publish").size(), 1u);
    EXPECT_EQ(!underConstruction(id), c.published);
    EXPECT_EQ(TDPlayer::currentPlayer().getTracksPublishedCount(), before + (c.published ? 1 : 0));
    const size_t shown = shell().alertViews.size() - alertsBefore;  // checklist, consent, result
    if (c.message.empty()) {
      EXPECT_EQ(shown, 2u);
      // The checklist stays up, so the player can try again.
      EXPECT_NE(alert->superview(), nullptr);
      continue;
    }
    ASSERT_EQ(shown, 3u);
    const std::shared_ptr<TDAlert> result = shell().alertViews.back();
    EXPECT_EQ(result->label()->text(), c.message);
    EXPECT_EQ(result->alertAction(), c.published ? PublishAlert::kActionPublished : 0);
    // Success closes the checklist along with the publish; a refusal leaves it under the result
    // alert.
    EXPECT_EQ(alert->superview() == nullptr, c.published);
    if (c.published) {
      EXPECT_EQ(shell().lastArgument("registerEventCategory"),
                (Json{"gameplay", "track_published", nullptr}));
      const Json fuse = shell().lastArgument("logNamedEvent");
      EXPECT_EQ(fuse[0], "Track Published");
      EXPECT_EQ(fuse[1], "Cumulative Tracks Published");
      // The total is sent as text and already includes this track: with 2 published before, it is
      // "3".
      EXPECT_EQ(fuse[2], std::to_string(before + 1));
      EXPECT_EQ(fuse[3].size(), 4u);
    }
  }
  EXPECT_TRUE(log.contains("failed: HTTP status 500"));
  // The id comes from the scripted body of the "0 as text" row.
  EXPECT_TRUE(log.contains("Published track id: 77"));
}

TEST_F(PublishAlertTest, TheServerGetsTheListingAndTheSortedPackageWithTheReplayNested) {
  signIn();
  const int id = addTrack();
  publishWithConsent(*open(id));
  settle();
  // With no request sent, at() throws and fails the test here instead of reading past the end.
  const ReceivedRequest sent = server.requestsTo("track/publish").at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.value("title"), "Quarry Loop");
  EXPECT_EQ(sent.value("city"), "Oslo");
  EXPECT_EQ(sent.value("country"), "NO");
  EXPECT_EQ(sent.value("type"), "2");
  // The form sends a number for the theme, while the package checked below keeps the key "theme2".
  EXPECT_EQ(sent.value("theme"), "12");
  EXPECT_EQ(sent.value("author_record"), "6150");
  EXPECT_EQ(sent.value("player_id"), kServerId);
  EXPECT_EQ(sent.value("fbt"), kToken);
  const std::string data = sent.value("data");
  const Json package = Json::parse(data);
  // Parsing and dumping again gives the same bytes only if the text was compact and its keys were
  // already in the order that dump writes.
  EXPECT_EQ(package.dump(), data) << "keys sorted as the writer sorts them";
  // The store held the replay as a string inside a string; the server must get real arrays.
  EXPECT_EQ(package["author_record"]["ghost"]["replay"], (Json{{1, 2}, {3, 4}}));
  EXPECT_EQ(package["author_record"]["time"], 6150);
  EXPECT_EQ(package["metadata"]["title"], "Quarry Loop");
  EXPECT_EQ(package["track_data"]["theme"], "theme2");

  // The server lists it as the player's published track.
  makeScreen().show();
  screen->setListType(kOwnTrackListPublished);
  settle();
  ASSERT_EQ(screen->loadedTracks().size(), 1u);
  EXPECT_EQ(screen->loadedTracks()[0]["title"], "Quarry Loop");
}

TEST_F(PublishAlertTest, SignedOutOffersSignInUnreachableWarnsAndSendsAnUnknownThemeSendsNothing) {
  const int id = addTrack();
  publishWithConsent(*open(id));
  settle();
  // The consent still comes first when signed out; the offer to sign in takes the place of the
  // request.
  EXPECT_EQ(shell().count("showFacebookUpsell"), 1);
  EXPECT_TRUE(server.requestsTo("track/publish").empty());

  signIn();
  shell().networkReachable = false;
  std::shared_ptr<PublishAlert> alert = open(id);
  publishWithConsent(*alert);
  const std::string unreachable = Bundle::mainBundle().localizedStringForKey("ServerUnreachable", "", "Home");
  EXPECT_FALSE(unreachable.empty());
  bool warned = false;
  // The warning is looked for among the checklist's own subviews. The cast and the label are both
  // checked, as a subview may be no alert.
  for (const auto& view : alert->subviews()) {
    auto inside = std::dynamic_pointer_cast<TDAlert>(view);
    warned = warned || (inside && inside->label() && inside->label()->text() == unreachable);
  }
  EXPECT_TRUE(warned) << "the message shows inside the checklist";
  settle();
  // The warning does not hold the request back: it is sent all the same.
  EXPECT_EQ(server.requestsTo("track/publish").size(), 1u);

  shell().networkReachable = true;
  // Forgets the request just sent, so the empty list below speaks for the unknown theme alone.
  server.clearRequests();
  publishWithConsent(*open(addTrack("theme9")));
  settle();
  EXPECT_TRUE(server.requestsTo("track/publish").empty());
  EXPECT_EQ(shell().alertViews.back()->label()->text(),
            "This track's scenery is not available in this version of the game, so it cannot be published.");
  // One loader over the three attempts, matching the single request that was sent.
  EXPECT_EQ(shell().count("showModalLoaderWithCaption"), 1);
}

}  // namespace
