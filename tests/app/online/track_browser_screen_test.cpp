// The track browser: the requests of its server lists, the local lists, filtering and marks, every
// failure of the game server, reachability, cancelling by its own handle, and the list menu.
#include "app/online/track_browser_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/online/track_browser_menu.h"
#include "app/player/torvanda_client.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/online/track_browser_fixture.h"
#include "ui/text_layout.h"

namespace {
namespace track_browser_tests {

// The text expected in place of cards while networkReachable is false. Three tests compare against
// this literal, for a server list, the friends list and the favourites list.
constexpr const char* kConnection = "Please check your connection and try again.";

// Every row gets a new screen but shares one fixture, so the order of the rows matters. The
// sign-in made for "newest" lasts to the end, which is why the signed-out rows come before it and
// featured is asked a second time after it.
TEST_F(TrackBrowserTest, EachListAsksTheServerAsItsKindNeedsOrAnswersWithoutARequest) {
  // The stored numbers must arrive as text, so 2 becomes "2". The key "unknown" must not arrive at
  // all: it is missing from the expected parameters, and those are compared for equality.
  world.settings->setObject(Json{{"length_min", 2}, {"theme", 3}, {"unknown", 1}},
                            "kTorvandaTrackFilterOptions");
  using Params = std::multimap<std::string, std::string>;
  // Shared by the featured, newest, popular and top rated rows. The friends and published rows
  // spell out their own parameters and expect no filters.
  const Params filters = {{"list_type", "top"}, {"length_min", "2"}, {"theme", "3"}};
  // Takes the parameters by value, so each row adds its own pairs to a copy and the shared filters
  // stay as they are.
  auto with = [](Params params, std::initializer_list<std::pair<const std::string, std::string>> more) {
    params.insert(more);
    return params;
  };
  // One row of the table. Its arrange step runs before the screen is made, and what it changes
  // stays in force for later rows, apart from the reachability flag that the loop sets anew.
  struct Case {
    const char* name;
    int list;
    std::function<void()> arrange;
    std::string method;  // empty: no request
    std::string path;
    Params params;
    std::string caption;
    std::string empty;  // the text once the server answered no tracks
  };
  const Case cases[] = {
      {"featured, signed out, no server id", kListFeatured, [] {}, "GET", "tracks/featured",
       with(filters, {{"top_type", "8"}}), tracksText("CaptionTopTracksFeatured"),
       tracksText("EmptyTopTracksLabel")},
      {"friends signed out",
       kListFriends,
       [] {},
       "",
       "",
       {},
       tracksText("CaptionTopTracksFriends"),
       tracksText("EmptyTopTracksLabelUnsigned")},
      {"own tracks signed out",
       kListPublished,
       [] {},
       "",
       "",
       {},
       "Your tracks",
       browserText("PublishedLoginRequired")},
      {"friends offline",
       kListFriends,
       [this] { shell().networkReachable = false; },
       "",
       "",
       {},
       tracksText("CaptionTopTracksFriends"),
       kConnection},
      {"newest", kListNewest, [this] { signIn(); }, "GET", "tracks/newest",
       with(filters, {{"top_type", "1"}, {"player_id", kServerId}}), tracksText("CaptionTopTracksNewest"),
       tracksText("EmptyTopTracksLabel")},
      {"popular", kListPopular, [] {}, "GET", "tracks/popular",
       with(filters, {{"top_type", "2"}, {"player_id", kServerId}}), tracksText("CaptionTopTracksPopular"),
       tracksText("EmptyTopTracksLabel")},
      {"top rated", kListTopRated, [] {}, "GET", "tracks/top_rated",
       with(filters, {{"top_type", "3"}, {"player_id", kServerId}}), tracksText("CaptionTopTracksRanked"),
       tracksText("EmptyTopTracksLabel")},
      {"featured with a server id", kListFeatured, [] {}, "GET", "tracks/featured",
       with(filters, {{"top_type", "8"}, {"player_id", kServerId}}), tracksText("CaptionTopTracksFeatured"),
       tracksText("EmptyTopTracksLabel")},
      {"friends without registered friends",
       kListFriends,
       [] {},
       "",
       "",
       {},
       tracksText("CaptionTopTracksFriends"),
       "It seems your friends haven't raced on any tracks yet."},
      {"friends", kListFriends,
       [] {
         // The map's keys are what the request carries, as one friends_fbids[] per friend; the
         // facebook_id values inside are not expected. Multimap equality also compares the order
         // of entries under one key, so hA has to come before hB.
         TDPlayer::currentPlayer().facebook_friends_registered() = {{"hA", {{"facebook_id", "A"}}},
                                                                    {"hB", {{"facebook_id", "B"}}}};
       },
       "POST", "tracks/get",
       Params{{"friends_fbids[]", "hA"},
              {"friends_fbids[]", "hB"},
              {"list_type", "for_friends"},
              {"player_id", kServerId}},
       tracksText("CaptionTopTracksFriends"), "It seems your friends haven't raced on any tracks yet."},
      {"own tracks", kListPublished, [] {}, "GET", "tracks/published",
       Params{{"player_id", kServerId}, {"player_fbid", test_hashed_social_id(kUserId)}, {"fbt", kToken}},
       "Your tracks", browserText("PublishedEmptyTracks")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset, the row that goes offline would leave every later row offline too.
    shell().networkReachable = true;
    c.arrange();
    makeScreen().show();
    // A new screen already opens on the featured list, so only the other kinds have to be chosen.
    if (c.list != kListFeatured) screen->setListType(c.list);
    // Opening the screen and choosing the list may already have asked the server. Clearing here
    // makes the count below that of refresh() alone.
    server.clearRequests();
    // The list asked again: exactly one request of this screen, or none.
    screen->refresh();
    // Read before settle(), while a request is still out. A list answered without the server must
    // not start the loader even for a moment.
    EXPECT_EQ(loaderSpins(), !c.method.empty());
    settle();
    const std::vector<ReceivedRequest> sent = trackRequests();
    if (c.method.empty()) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].method, c.method);
      EXPECT_EQ(sent[0].path, c.path);
      EXPECT_EQ(sent[0].params, c.params);
    }
    EXPECT_FALSE(loaderSpins());
    EXPECT_EQ(screen->caption()->text(), text_uppercase(c.caption));
    EXPECT_NE(c.caption, "") << "the bundle's table has the caption";
    // The server was given no tracks for these paths, so a row with a request ends in its list's
    // own empty text. A row without one shows why nothing was asked: signed out, offline or no
    // registered friends.
    EXPECT_EQ(emptyText(), c.empty);
  }
  // The filters are only read.
  EXPECT_EQ(world.settings->objectForKey("kTorvandaTrackFilterOptions"),
            (Json{{"length_min", 2}, {"theme", 3}, {"unknown", 1}}));
}

TEST_F(TrackBrowserTest, AFilledFeaturedCacheShowsItsCardsAfterTheFadesWithoutARequestOrLoader) {
  // The 7 is valid JSON but no object; it must vanish without leaving a gap, so four entries give
  // three cards numbered 1 to 3.
  shell().featured = Json::array({listed(1, "Alpha"), listed(2, "Beta"), 7, listed(3, "Gamma")}).dump();
  makeScreen().show();
  EXPECT_EQ(screen->listType(), kListFeatured);
  EXPECT_EQ(screen->loader(), nullptr);
  // The list starts invisible. Its items are in place by 0.21 s, and by 0.52 s in total it has
  // faded in fully.
  EXPECT_EQ(screen->colView()->alpha(), 0.0f);
  loop.advance(0.21);
  EXPECT_EQ(screen->colView()->numberOfItemsInSection(0), 3);
  loop.advance(0.31);
  EXPECT_EQ(screen->colView()->alpha(), 1.0f);
  EXPECT_TRUE(trackRequests().empty());
  // An entry that is not a track is left out.
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(cellAt<TrackBrowserCell>(2)->numberLabel()->text(), "3");
  // A tap opens the track's detail with its info.
  tap(middleOf(*cellAt<TrackBrowserCell>(1)));
  EXPECT_EQ(shell().lastArgument("showTrackDetail").value("title", ""), "Beta");
  // The fallback is true, so a missing key fails as well: the info handed over must itself carry
  // visited as false.
  EXPECT_EQ(shell().lastArgument("showTrackDetail").value("visited", true), false);
}

TEST_F(TrackBrowserTest, HistoryAndFavouritesComeFromTheStoreFlattenedAndInTheirOrder) {
  // The access times 1000, 3000 and 2000 differ from the order of insertion, so the expected New,
  // Mid, Old can only come from sorting by last access, latest first.
  cacheTrack("11", "Old Road", "theme1", 1000);
  cacheTrack("12", "New Road", "theme2", 3000);
  cacheTrack("13", "Mid Road", "theme3", 2000);
  // This text cannot be parsed. The track must drop out of the history and, although marked as a
  // favourite below, out of that list too.
  Database::sharedDatabase().insertCachedTrackWithId("14", "{not json", "Cid", "Broken");
  Database& database = Database::sharedDatabase();
  database.insertFavouriteTrackWithId("13", "Cid", "Mid Road");
  // A favourite without a cached text has nothing to build a card from, so it is left out of the
  // list.
  database.insertFavouriteTrackWithId("99", "Cid", "Not Cached");
  database.insertFavouriteTrackWithId("11", "Cid", "Old Road");
  database.insertFavouriteTrackWithId("14", "Cid", "Broken");

  makeScreen().show();
  screen->setListType(kListHistory);
  // A local list waits for no reply, so running the loop through the fades is enough.
  loop.advance(kFades);
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"New Road", "Mid Road", "Old Road"}));
  // The stored text nests its values: city, country and length lie under metadata, theme and road
  // under track_data. The entry has them all at its top level, with the road as road_data.
  const Json& first = (*screen->filteredTracks())[0];
  EXPECT_EQ(first.value("id", ""), "12");
  EXPECT_EQ(first.value("city", ""), "Bergen");
  EXPECT_EQ(first.value("country", ""), "NO");
  EXPECT_EQ(first.value("length", 0), 1800);
  EXPECT_EQ(first.value("theme", ""), "theme2");
  EXPECT_TRUE(first.at("road_data").is_array());
  EXPECT_EQ(first.value("visited", true), false);
  EXPECT_EQ(cellAt<TrackBrowserCell>(0)->backgroundName(), "track_cell_bg_winter");

  screen->setListType(kListFavourites);
  loop.advance(kFades);
  // The history order would put Mid Road (2000) before Old Road (1000), and it was also added
  // first. The favourites therefore follow an order of their own.
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Old Road", "Mid Road"}));
  EXPECT_TRUE(trackRequests().empty());

  // Favourites 99 and 14 remain in the store, but neither can be shown, so the list still counts
  // as empty.
  for (const char* id : {"11", "13"}) database.deleteFavouriteTrackWithId(id);
  screen->refresh();
  loop.advance(kFades);
  EXPECT_EQ(emptyText(), tracksText("EmptyFavouriteTracksLabel"));
  // Even this local list gives the connection text instead of its own empty text once the network
  // is gone.
  shell().networkReachable = false;
  screen->refresh();
  loop.advance(kFades);
  EXPECT_EQ(emptyText(), kConnection);
}

TEST_F(TrackBrowserTest, BlockedTracksLeaveEveryListAndRecordsMarkCardsVisitedAtTheNextShow) {
  server.setReplyFields(
      "tracks/featured",
      {{"tracks", {listed(1, "Alpha"), listed("2", "Beta"), listed(3, "Gamma"), listed(4, "Delta")}}});
  cacheTrack("2", "Beta");
  cacheTrack("5", "Epsilon");
  TDPlayer& player = TDPlayer::currentPlayer();
  // Blocked ids are text, while the server sends ids as numbers or text. Here "2" meets a text id;
  // further down "3" has to match the number 3.
  player.blockTrackId("2");
  Database& database = Database::sharedDatabase();
  // The fourth argument is the direction. Track 3 has a record in direction 1 and loses its NEW
  // badge; track 4 has one in direction 2 only and keeps it.
  database.setRecordOnTrack("3", 5000, "", 1, false);
  database.setRecordOnTrack("4", 5000, "", 2, false);

  makeScreen().show();
  settle();
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Alpha", "Gamma", "Delta"}));
  // Blocking filters what is shown and leaves the loaded list whole, so all four tracks are still
  // there.
  ASSERT_EQ(screen->loadedTracks()->size(), 4u);
  // Cards are numbered by their place among the shown tracks: Gamma was third in the reply but
  // becomes 2 once Beta is gone.
  EXPECT_EQ(cellAt<TrackBrowserCell>(1)->numberLabel()->text(), "2");
  EXPECT_EQ(cellAt<TrackBrowserCell>(1)->titleLabel()->text(), "Gamma");
  // Only a record in the normal direction counts.
  EXPECT_TRUE(cellAt<TrackBrowserCell>(1)->newBg()->isHidden());
  EXPECT_FALSE(cellAt<TrackBrowserCell>(2)->newBg()->isHidden());
  EXPECT_FALSE(cellAt<TrackBrowserCell>(0)->newLabel()->isHidden());

  // Back from a race on Alpha and a report of Gamma: the kept list again, without a request.
  database.setRecordOnTrack("1", 4000, "", 1, false);
  player.blockTrackId("3");
  screen->hide();
  server.clearRequests();
  // Showing the screen again filters and marks the kept list afresh, which is how the new block
  // and the new record take effect without a load.
  screen->show();
  loop.advance(kFades);
  EXPECT_TRUE(trackRequests().empty());
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Alpha", "Delta"}));
  EXPECT_TRUE(cellAt<TrackBrowserCell>(0)->newBg()->isHidden());
  EXPECT_TRUE(cellAt<TrackBrowserCell>(0)->newLabel()->isHidden());

  screen->setListType(kListHistory);
  loop.advance(kFades);
  // Tracks 2 and 5 are both cached, but the block on 2 holds in the local lists as well.
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Epsilon"}));
}

// Numbers sent as text are converted: "1800.5" shows as 1.8km and "4" is kept as the number 4.
// Figures out of range, such as a rating of 50 or a length of -20, are treated as if they had not
// been sent.
TEST_F(TrackBrowserTest, FiguresAsTextAndNullsKeepTheTrackAndAbsurdFiguresReadAsAbsent) {
  server.setReplyFields(
      "tracks/featured",
      {{"tracks",
        {listed(1, "Text rating", {{"rating", "4"}, {"length", "1800.5"}}),
         listed(2, "No author", {{"author", nullptr}, {"city", nullptr}, {"rating", nullptr}}),
         listed(3, "Endless", {{"length", 1e308}}),
         listed(4, "Unrated", {{"rating", "-1"}, {"length", "far"}}),
         listed(5, "Overrated", {{"rating", 50}, {"length", -20}}), listed(6, "", {{"title", 6}})}}});
  makeScreen().show();
  settle();
  EXPECT_EQ(shownTitles(),
            (std::vector<std::string>{"Text rating", "No author", "Endless", "Unrated", "Overrated"}))
      << "only a text field of another type drops its track";
  struct Shown {
    std::string author;
    std::string length;
    Json rating;  // null: none kept
  };
  // An absurd length shows no figure: the entries have no roads to measure.
  const Shown expected[] = {{"Ann", "1.8km", 4},
                            {"", "2.5km", nullptr},
                            {"Ann", "", 3},
                            {"Ann", "", nullptr},
                            {"Ann", "", nullptr}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const Json& track = screen->filteredTracks()->at(i);
    // The cell is built here and not taken from the list, so all five entries are checked whether
    // or not their cards are in sight.
    TrackBrowserCell cell;
    cell.setTrack(track, static_cast<int>(i));
    EXPECT_EQ(cell.authorLabel()->text(), expected[i].author);
    EXPECT_EQ(cell.lengthLabel()->text(), expected[i].length);
    // An absent rating is turned into null for the comparison. The text "4" would not equal the
    // number 4, so this also proves the conversion.
    EXPECT_EQ(track.contains("rating") ? track["rating"] : Json(), expected[i].rating);
    EXPECT_FALSE(track.contains("author") && track["author"].is_null());
  }
}

TEST_F(TrackBrowserTest, EveryFailureSaysTheServerCouldNotBeReachedAndTryAgainLoadsTheListAgain) {
  server.setReplyFields("tracks/newest", {{"tracks", {listed(1, "Alpha")}}, {"message", "busy right now"}});
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string empty;
    bool retry;  // TRY AGAIN offered
  };
  // Captures the answer by value, since the returned function runs later, in the loop over the
  // cases.
  auto scripted = [this](ScriptedAnswer answer) {
    return [this, answer] { server.script("GET", "tracks/newest", answer); };
  };
  const std::string failed = "The game server could not be reached.";
  // The last two rows must stay last: one stops the server and the other turns the network off,
  // and nothing in the loop undoes either.
  const Case cases[] = {
      {"another code", scripted({ScriptedAnswer::Kind::Code, 7}), failed, true},
      {"not JSON", scripted({ScriptedAnswer::Kind::NotJson}), failed, true},
      {"a JSON array", scripted({ScriptedAnswer::Kind::JsonArray}), failed, true},
      {"tracks not an array",
       [this] {
         // Puts the path back to plain success, so the failure comes only from the reply's tracks
         // being an object where an array is needed.
         server.script("GET", "tracks/newest", {ScriptedAnswer::Kind::Code, 0});
         server.setReplyFields("tracks/newest", {{"tracks", {{"id", 1}}}});
       },
       failed, true},
      {"status 500", scripted({ScriptedAnswer::Kind::ServerError}), failed, true},
      {"dropped", scripted({ScriptedAnswer::Kind::Drop}), failed, true},
      {"time-out", scripted({ScriptedAnswer::Kind::Delay, 0, 2.0}), failed, true},
      {"refused", [this] { server.stop(); }, failed, true},
      {"offline", [this] { shell().networkReachable = false; }, kConnection, false},
  };
  HttpClientConfig config = world.client->http().config();
  // Shorter than the 2.0 s delay of the "time-out" row, so the client gives up before the answer
  // comes.
  config.timeout = 0.5;
  world.client->http().setConfig(config);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    makeScreen().show();
    screen->setListType(kListNewest);
    // This holds offline too: the newest list starts its loader before it gives the connection
    // text, unlike the friends list, which answers offline with no loader at all.
    EXPECT_TRUE(loaderSpins());
    settle();
    EXPECT_FALSE(loaderSpins());
    EXPECT_EQ(shownTitles(), std::vector<std::string>{});
    EXPECT_EQ(emptyText(), c.empty);
    // The button may not exist yet; that counts as not offered, the same as a hidden one.
    const bool offered = screen->retryButton() && !screen->retryButton()->isHidden();
    EXPECT_EQ(offered, c.retry);
  }
  // The server's own message goes to the log, while the player sees only the general text.
  EXPECT_TRUE(log.contains("busy right now"));
  EXPECT_TRUE(log.contains("track load failed"));
  // The log must not give away the server's address, the path asked or the names of the
  // parameters.
  for (const char* secret : {"127.0.0.1", "tracks/newest", "top_type"}) {
    EXPECT_FALSE(log.contains(secret)) << secret;
  }
}

TEST_F(TrackBrowserTest, TryAgainAfterAFailedListLoadsItAgainAndShowsItsCards) {
  server.setReplyFields("tracks/newest", {{"tracks", {listed(1, "Alpha")}}});
  makeScreen().show();
  server.script("GET", "tracks/newest", {ScriptedAnswer::Kind::ServerError});
  screen->setListType(kListNewest);
  settle();
  ASSERT_TRUE(screen->retryButton());
  EXPECT_FALSE(screen->retryButton()->isHidden());
  // Replaces the scripted error, so the load started by the button can succeed.
  server.script("GET", "tracks/newest", {ScriptedAnswer::Kind::Code, 0});
  server.clearRequests();
  screen->retryButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_TRUE(loaderSpins());
  settle();
  EXPECT_EQ(trackRequests().size(), 1u);
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(emptyText(), "");
  // The button is kept after a good load and only hidden, so its visibility has to be checked and
  // not its existence.
  EXPECT_TRUE(screen->retryButton()->isHidden());
}

TEST_F(TrackBrowserTest, AReachabilityChangeReloadsTheCurrentListAlsoWhileHidden) {
  makeScreen().show();
  screen->setListType(kListPopular);
  settle();
  screen->hide();
  server.clearRequests();
  world.center.postNotificationName("kServerReachabilityChangedNotification");
  settle();
  ASSERT_EQ(trackRequests().size(), 1u);
  EXPECT_EQ(trackRequests()[0].path, "tracks/popular");
  // One registration however often it is shown.
  screen->show();
  // A second registration would answer the one notification below with two requests.
  screen->show();
  server.clearRequests();
  world.center.postNotificationName("kServerReachabilityChangedNotification");
  settle();
  EXPECT_EQ(trackRequests().size(), 1u);
}

TEST_F(TrackBrowserTest, LeavingCancelsOnlyItsOwnRequestAndALateListNeverLands) {
  server.setReplyFields("tracks/featured", {{"tracks", {listed(1, "Alpha")}}});
  // Holds the reply back for 0.3 s, so hide() comes while the browser's request is still out.
  server.script("GET", "tracks/featured", {ScriptedAnswer::Kind::Delay, 0, 0.3});
  // The home screen's own featured request runs beside the browser's.
  int homeAnswers = 0;
  world.client->call(
      TorvandaClient::homeFeaturedTracks(), ServerReplyRule::CodeBelowOne,
      [&homeAnswers](const ServerReply& reply) { homeAnswers += reply.outcome == ServerOutcome::Succeeded; },
      [](const HttpError&) {});
  makeScreen().show();
  EXPECT_TRUE(loaderSpins());
  screen->hide();
  settle();
  // Cancelling everything on the shared client would leave this at 0; the screen may drop only the
  // request it started itself.
  EXPECT_EQ(homeAnswers, 1);
  EXPECT_EQ(screen->loadedTracks(), nullptr) << "the cancelled request ran no handler";

  // Shown again, the cancelled list loads anew.
  screen->show();
  EXPECT_TRUE(loaderSpins());
  settle();
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Alpha"}));

  // Another list chosen while the first is out: the first's reply never shows.
  server.setReplyFields("tracks/newest", {{"tracks", {listed(2, "Beta")}}});
  const uint64_t featuredLoad = screen->loadGeneration();
  screen->setListType(kListNewest);
  // Choosing a list starts exactly one load, and each load raises the generation by one.
  EXPECT_EQ(screen->loadGeneration(), featuredLoad + 1);
  settle();
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Beta"}));
  EXPECT_FALSE(loaderSpins());
}

TEST_F(TrackBrowserTest, TheMenuMarksTheShownListAndAChoiceSwitchesOnce) {
  makeScreen().show();
  settle();
  screen->menuDown();
  EXPECT_EQ(screen->menuButton()->tintColor(), Color::white(0.1f, 1));
  screen->menuUp();
  screen->showMenu();
  ASSERT_EQ(shell().count("addAlert"), 1);
  std::shared_ptr<TrackBrowserMenu> menu = screen->menu();
  // Lets the opening animation finish, after which the container's right edge lies on the
  // window's.
  loop.advance(0.31);
  const float w = static_cast<float>(TorvandaController::w());
  EXPECT_FLOAT_EQ(menu->container()->frame().maxX(), w);
  const auto& items = menu->menuItems();
  ASSERT_EQ(items.size(), 8u);
  // The kinds of list from top to bottom. The 8 comes first and is the featured list shown now;
  // the 3 at items[3] is the top rated list chosen further down.
  const int order[] = {8, 1, 2, 3, 6, 7, 5, 10};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].index, order[i]);
    // Only the row of the list already shown is disabled, so it cannot be chosen again.
    EXPECT_EQ(items[i].button->isEnabled(), i != 0) << i;
  }
  EXPECT_EQ(items[0].button->backgroundColor(), colorWithHex(0x2AD5FA));
  EXPECT_EQ(items[7].button->titleForState(kControlStateNormal), "YOUR TRACKS");
  EXPECT_EQ(items[1].button->titleForState(kControlStateNormal),
            text_uppercase(tracksText("TopButtonNewest")));
  // Stacked over the height with one-point gaps.
  const int height = (static_cast<int>(TorvandaController::h()) - 7) / 8;
  EXPECT_FLOAT_EQ(items[3].button->frame().origin.y, static_cast<float>(3 * (height + 1)));

  // The dimmed area closes it without a change.
  const uint64_t loads = screen->loadGeneration();
  menu->overlay()->sendActionsForControlEvents(kControlEventTouchUpInside);
  loop.advance(0.31);
  EXPECT_EQ(menu->superview(), nullptr);
  EXPECT_EQ(screen->loadGeneration(), loads);
  // Closing must report back once for the one addAlert above.
  EXPECT_EQ(shell().count("alertHidden"), 1);

  screen->showMenu();
  loop.advance(0.31);
  server.clearRequests();
  items[3].button->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(screen->listType(), kListTopRated);
  // Closing the menu by the dimmed area started no load, so the choice accounts for the single
  // step up from the remembered count.
  EXPECT_EQ(screen->loadGeneration(), loads + 1);
  settle();
  EXPECT_EQ(trackRequests().size(), 1u);
  EXPECT_EQ(menu->superview(), nullptr);
  screen->showMenu();
  // These rows belong to the menu fetched at the first opening. The checks rely on showMenu()
  // using that menu again and moving the mark to the list now shown.
  EXPECT_FALSE(items[3].button->isEnabled());
  EXPECT_TRUE(items[0].button->isEnabled());
}

}  // namespace track_browser_tests
}  // namespace
