// The own-track browser: the New panel, the tracks under construction, the list menu and the
// tutorial's hold on it, and the published list asked of the test game server.
#include "app/editor/editor_browser_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/editor/editor_browser_cell.h"
#include "app/editor/editor_browser_menu.h"
#include "app/editor/editor_tutorial.h"
#include "app/online/track_browser_cell.h"
#include "app/player/torvanda_client.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/toolkit/preview_view.h"
#include "app/toolkit/td_loader_view.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/editor/editor_browser_fixture.h"
#include "tests/support/override_rights.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

// Reads what a chooser shows through its count label, so the tests compare the words on screen and
// not an index behind them.
std::string selectText(const TDSelect& select) { return select.countLabel()->text(); }

// Walks the New panel from its first show to CREATE. Both choosers start on their first entry, so
// one step back has to land on the last one, and one step forward from there has to return.
TEST_F(EditorBrowserTest, TheFirstShowIsTheNewPanelAndTheChoosersWrapBothWays) {
  makeScreen().show();
  loop.advance(kFades);
  EXPECT_EQ(screen->listType(), kOwnTrackListNew);
  EXPECT_EQ(screen->caption()->text(), text_uppercase(browserText("CaptionNew")));
  EXPECT_FALSE(browserText("CaptionNew").empty());
  EXPECT_EQ(screen->newContainer()->alpha(), 1.0f);
  EXPECT_EQ(screen->colView()->alpha(), 0.0f);
  EXPECT_EQ(shell().count("showStatusBarBack"), 1);

  EXPECT_EQ(selectText(*screen->themeSelect()), "Forest");
  // Forest is the first theme, so minus wraps round to Outback, the last; the plus after it
  // crosses the same seam the other way.
  screen->themeSelect()->minus();
  EXPECT_EQ(selectText(*screen->themeSelect()), "Outback");
  screen->themeSelect()->plus();
  EXPECT_EQ(selectText(*screen->themeSelect()), "Forest");

  const std::string metres = browserText("NewTrackAreaUnitMeters");
  EXPECT_EQ(selectText(*screen->areaSelect()), "400 x 400 " + metres);
  screen->areaSelect()->minus();
  EXPECT_EQ(selectText(*screen->areaSelect()), "1600 x 1200 " + metres);
  // The first plus wraps from 1600 x 1200 back to 400 x 400, the second moves on to 800 x 1200.
  // That leaves an area with unequal sides selected, so a swap of width and height would show in
  // the arguments checked below.
  screen->areaSelect()->plus();
  screen->areaSelect()->plus();
  EXPECT_EQ(selectText(*screen->areaSelect()), "800 x 1200 " + metres);
  EXPECT_EQ(screen->areaInfo()->text(), "");

  // CREATE opens the editor on the chosen area (in cells) and theme.
  screen->themeSelect()->plus();
  // The 800 x 1200 metres chosen above go out as 2 and 3, so one cell is 400 metres a side. One
  // step on from Forest gives theme2.
  screen->buildTrack();
  EXPECT_EQ(shell().lastArgument("editorBrowserStartEditorWithAreaWidth"), (Json{2, 3, "theme2"}));
}

TEST_F(EditorBrowserTabletTest, ATabletShowsTheAreaInMetresWithTheUnitBeside) {
  makeScreen().show();
  // Here the chooser's own text carries no unit. The word for metres stands in the area info
  // label, which stays empty in the phone test above.
  EXPECT_EQ(selectText(*screen->areaSelect()), "400 x 400");
  screen->changeArea(1);
  EXPECT_EQ(selectText(*screen->areaSelect()), "800 x 1200");
  EXPECT_EQ(screen->areaInfo()->text(), browserText("NewTrackAreaUnitMeters"));
}

TEST_F(EditorBrowserTest, OwnTracksAreListedNewestFirstInTheirThemesLookAndReadAgainAtEachShow) {
  makeScreen().show();
  // No track has been added yet, so this read finds an empty list and the empty message must show.
  // It is also the stale list that the later check relies on.
  screen->setListType(kOwnTrackListConstruction);
  loop.advance(kFades);
  EXPECT_EQ(emptyText(), browserText("ConstructionEmptyTracks"));
  EXPECT_EQ(screen->caption()->text(), text_uppercase(browserText("CaptionConstruction")));

  // The tracks go in with the newest first, the oldest second and the middle one last. The
  // expected order of Pine Run, Red Dust, Frost Bend therefore matches neither the order of
  // insertion nor its reverse, and only sorting by time can produce it.
  addOwnTrack("Pine Run", "theme1", 1700000300);
  addOwnTrack("Frost Bend", "theme2", 1700000100);
  // This theme is given as the number 3 where the other two are strings. The card must still find
  // the Outback background, and its preview must ask for "theme3".
  addOwnTrack("Red Dust", 3, 1700000200);
  // Still the list read before; the next show reads it again.
  EXPECT_TRUE(screen->constructionTracks().empty());
  // The list is read on show, so the screen has to be hidden and shown again before the three
  // tracks appear.
  screen->hide();
  screen->show();
  loop.advance(kFades);
  ASSERT_EQ(screen->constructionTracks().size(), 3u);
  EXPECT_EQ(emptyText(), "");

  const char* titles[] = {"Pine Run", "Red Dust", "Frost Bend"};
  const char* backgrounds[] = {"track_cell_bg_forest", "track_cell_bg_outback", "track_cell_bg_winter"};
  const char* previewThemes[] = {"theme1", "theme3", "theme2"};
  for (int i = 0; i < 3; ++i) {
    std::shared_ptr<EditorBrowserCell> cell = cellAt<EditorBrowserCell>(i);
    ASSERT_TRUE(cell) << i;
    EXPECT_EQ(cell->numberLabel()->text(), std::to_string(i + 1));
    EXPECT_EQ(cell->titleLabel()->text(), titles[i]);
    EXPECT_EQ(cell->bg()->image(), TDImage::imageNamed(backgrounds[i], "jpg")) << backgrounds[i];
    // Two null images would compare equal in the line above, so this makes sure that the
    // background was really found.
    EXPECT_TRUE(cell->bg()->image()) << backgrounds[i];
    EXPECT_FALSE(cell->previewView()->isHidden());
    EXPECT_EQ(cell->previewView()->reqTheme(), previewThemes[i]);
  }
  // Frost Bend, the oldest track, is the third card and has theme2, so its title is checked
  // against the colours of theme 2.
  const ThemeColors& winter = TDGUIHelper::sharedInstance().colorsForTheme(2);
  EXPECT_EQ(cellAt<EditorBrowserCell>(2)->titleLabel()->textColor(), winter.titleTextColor);
  EXPECT_EQ(cellAt<EditorBrowserCell>(2)->titleLabel()->backgroundColor(), winter.titleBgColor);

  // A tap on a card opens its detail with the entry.
  screen->colView()->selectItemAtIndexPath({0, 1});
  cellAt<EditorBrowserCell>(1);
  tap(middleOf(*cellAt<EditorBrowserCell>(1)));
  // Index 1 of the sorted list is Red Dust, while the second track inserted was Frost Bend. The
  // title shows that the tap hands over the entry of the card on screen.
  EXPECT_EQ(shell().lastArgument("showEditorDetail").value("title", ""), "Red Dust");
}

// Own tracks the game cannot read (the file's permissions) are no empty list: the player is told they
// could not be read, and they are still there, untouched, once the file reads again.
TEST_F(EditorBrowserTest, OwnTracksThatCannotBeReadAreToldAndKept) {
  addOwnTrack("Pine Run", "theme1", 1700000300);
  const std::string file = path_data_dir() + "/db.sqlite3";
  std::string before;
  // The bytes are taken while the file can still be read, to be compared at the end with what is
  // left after the failed read and the failed insert.
  ASSERT_TRUE(path_read_file(file, &before));
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  {
    // A privileged user can open a file whatever its permission bits say, so mode 0 alone might
    // not make the read fail. The rights are set aside for this block only.
    ScopedWithoutOverrideRights player_rights;
    // Permissions are checked when a file is opened, and a connection opened earlier could go on
    // reading. The reset makes the next use open the file again under mode 0.
    Database::resetSharedDatabase(world.settings.get());
    makeScreen().show();
    screen->setListType(kOwnTrackListConstruction);
    loop.advance(kFades);
    EXPECT_TRUE(screen->constructionTracks().empty());
    // The player must not be told that there are no tracks when the file merely failed to open, so
    // the ordinary empty message is ruled out before the wording of the real one is checked.
    EXPECT_NE(emptyText(), browserText("ConstructionEmptyTracks"));
    EXPECT_NE(emptyText().find("could not be read"), std::string::npos) << emptyText();
    // An insert must fail with -1 here. If it started a fresh database instead, the tracks already
    // in the file would be lost.
    EXPECT_EQ(Database::sharedDatabase().insertConstructionTrack({{"title", "New"}, {"data", "{}"}}), -1);
    // Drops the instance that could not open its file, so that the show after the mode is restored
    // opens the database anew.
    Database::resetSharedDatabase(world.settings.get());
  }
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  std::string after;
  ASSERT_TRUE(path_read_file(file, &after));
  // Comparing inside EXPECT_TRUE keeps the bytes of the database out of the failure message, which
  // EXPECT_EQ would print.
  EXPECT_TRUE(after == before) << "nothing written over the file";
  screen->hide();
  screen->show();
  loop.advance(kFades);
  ASSERT_EQ(screen->constructionTracks().size(), 1u);
  EXPECT_EQ(emptyText(), "");
}

// Follows the menu through its two ways out: an entry that switches the list, and the overlay,
// which leaves the list as it was.
TEST_F(EditorBrowserTest, TheMenuDisablesTheCurrentListAndAnotherEntrySwitchesAndSlidesOut) {
  makeScreen().show();
  loop.advance(kFades);
  tap(middleOf(*screen->menuButton()));
  ASSERT_EQ(shell().count("addAlert"), 1);
  std::shared_ptr<EditorBrowserMenu> menu = screen->menu();
  loop.advance(0.31);
  const float w = static_cast<float>(TorvandaController::w());
  // Once slid in, the container's right edge lies on the right edge of the screen. Once slid out,
  // its left edge lies there, which puts the whole container beyond the screen.
  EXPECT_FLOAT_EQ(menu->container()->frame().maxX(), w);
  const auto& items = menu->menuItems();
  ASSERT_EQ(items.size(), 3u);
  // The New panel is the current list and the first entry, so that button alone is disabled. After
  // the switch below the second one takes its place.
  EXPECT_FALSE(items[0].button->isEnabled());
  EXPECT_TRUE(items[1].button->isEnabled());
  EXPECT_TRUE(items[2].button->isEnabled());

  tap(middleOf(*items[1].button));
  // The list changes with the tap itself, before the clock moves. Only the menu's removal waits
  // for the slide to end.
  EXPECT_EQ(screen->listType(), kOwnTrackListConstruction);
  loop.advance(0.31);
  EXPECT_EQ(menu->superview(), nullptr);
  EXPECT_FLOAT_EQ(menu->container()->frame().minX(), w);
  EXPECT_EQ(shell().count("alertHidden"), 1);

  // The overlay closes it without a change.
  screen->showMenu();
  loop.advance(0.31);
  EXPECT_TRUE(items[0].button->isEnabled());
  EXPECT_FALSE(items[1].button->isEnabled());
  // The container sits at the right edge of the screen, so a point near the top left corner lands
  // on the overlay beside it.
  tap({10, 10});
  loop.advance(0.31);
  EXPECT_EQ(menu->superview(), nullptr);
  EXPECT_EQ(screen->listType(), kOwnTrackListConstruction);
}

TEST_F(EditorBrowserTest, TheTutorialGlowsCreateRefusesWinterAndHoldsTheList) {
  auto tutorial = std::make_shared<TorvandaEditorTutorial>();
  // The tutorial is a shared instance that outlives the test object, so it is installed before the
  // screen is made and cleared in the last line. Otherwise later tests would run with this one
  // still set.
  EditorTutorial::setSharedInstance(tutorial);
  makeScreen().show();
  loop.advance(kFades);
  tap(middleOf(*screen->tutorialButton()));
  EXPECT_EQ(tutorial->getStep(), 1);
  EXPECT_EQ(TDGUIHelper::sharedInstance().highlightedView(), screen->startButton());
  EXPECT_TRUE(screen->tutorialButton()->isHidden());
  EXPECT_TRUE(screen->builder()->isHidden());

  // Winter is refused while the tutorial runs, by the theme's name.
  screen->changeTheme(1);
  screen->buildTrack();
  EXPECT_EQ(shell().count("editorBrowserStartEditorWithAreaWidth"), 0);
  const Json alert = shell().lastArgument("showAlert");
  EXPECT_EQ(alert.value("caption", ""), "WINTER NOT IN TUTORIAL");
  EXPECT_EQ(alert.value("message", ""), "Please choose any theme except from Winter theme for tutorial.");

  // A list change asks to quit and keeps the list; the reachability observer leaves it alone.
  const int asked = shell().count("showAlert");
  screen->setListType(kOwnTrackListConstruction);
  EXPECT_EQ(screen->listType(), kOwnTrackListNew);
  EXPECT_EQ(shell().count("showAlert"), asked + 1);
  // The fallback 0 means that an alert without an action fails here just like one with the wrong
  // action.
  EXPECT_EQ(shell().lastArgument("showAlert").value("action", 0), 972);
  world.center.postNotificationName("kServerReachabilityChangedNotification");
  EXPECT_EQ(shell().count("showAlert"), asked + 1);

  // YES of 972: the root controller ends the tutorial and refreshes; the New panel comes back.
  tutorial->endTutorial();
  // The test plays the root controller's part: the tutorial has to end first, since the refresh is
  // what brings the tutorial button back according to the state it finds.
  screen->refresh();
  EXPECT_FALSE(screen->tutorialButton()->isHidden());
  // Steps back from Winter to Forest. The area was never touched, so 400 x 400 metres goes out as
  // one cell by one.
  screen->changeTheme(-1);
  screen->buildTrack();
  EXPECT_EQ(shell().lastArgument("editorBrowserStartEditorWithAreaWidth"), (Json{1, 1, "theme1"}));
  EditorTutorial::setSharedInstance(nullptr);
}

// One published entry of the server's list with every key the cards read.
Json publishedEntry(int id, const std::string& title) {
  // The theme is a number here, and the road data is a string that holds JSON, not a nested array.
  return {{"id", id},         {"title", title}, {"author", "Ann"},   {"city", "Oslo"}, {"country", "NO"},
          {"length", 2300.5}, {"theme", 2},     {"road_data", "[]"}, {"rating", 4}};
}

// Each row arranges the sign-in, the network and the server's answer, then opens the published
// list and checks three things: whether a request went out at all, which titles are listed
// afterwards, and which empty message shows. The first four rows must stop before any request. The
// others differ in how the reply is judged: a usable list, a refusal by code, or a failed load.
TEST_F(EditorBrowserTest, ThePublishedListAnswersEveryReplyAsTheTableSays) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool sent;
    std::vector<std::string> titles;  // the list after the answer
    std::string empty;                // the empty message, "" when hidden
  };
  const std::string failed = "Your published tracks could not be loaded. Please try again later.";
  const Json two = Json::array({publishedEntry(5, "Alpha"), publishedEntry(6, "Beta")});
  auto signedIn = [this] { signIn(); };
  // Returns a function instead of scripting the server at once, because each row first resets the
  // server and would wipe anything set earlier. The answer and the fields are copied into it,
  // since they are parameters that are gone by the time it runs. Without fields, the empty reply
  // set by the loop stays in force.
  auto reply = [&](ScriptedAnswer answer, Json fields = nullptr) {
    return [this, answer, fields] {
      signIn();
      if (!fields.is_null()) server.setReplyFields("tracks/published", fields);
      server.script("GET", "tracks/published", answer);
    };
  };
  // Adds an array in place of an object, an entry whose title is a number and one without an id.
  // All three must be dropped, and the two good entries in front of them must stay.
  Json malformed = two;
  malformed.push_back(Json::array({1, 2}));
  malformed.push_back({{"id", 9}, {"title", 12}});
  malformed.push_back({{"title", "No id"}});
  const Case cases[] = {
      {"signed out", [] {}, false, {}, browserText("PublishedLoginRequired")},
      {"no server id", [this] { signIn(""); }, false, {}, browserText("PublishedLoginRequired")},
      {"offline",
       [this] {
         signIn();
         shell().networkReachable = false;
       },
       false,
       {},
       "Please check your connection and try again."},
      {"no token",
       [this] {
         signIn();
         world.social.signOut();
       },
       false,
       {},
       browserText("PublishedLoginRequired")},
      {"code 0 with tracks",
       reply({ScriptedAnswer::Kind::Code, 0}, {{"tracks", two}}),
       true,
       {"Alpha", "Beta"},
       ""},
      {"no tracks", signedIn, true, {}, browserText("PublishedEmptyTracks")},
      {"a malformed entry",
       reply({ScriptedAnswer::Kind::Code, 0}, {{"tracks", malformed}}),
       true,
       {"Alpha", "Beta"},
       ""},
      {"tracks not an array",
       reply({ScriptedAnswer::Kind::Code, 0}, {{"tracks", "Alpha"}}),
       true,
       {},
       failed},
      {"code 3", reply({ScriptedAnswer::Kind::Code, 3}, {{"tracks", two}}), true, {}, ""},
      {"not JSON", reply({ScriptedAnswer::Kind::NotJson}), true, {}, failed},
      {"status 500", reply({ScriptedAnswer::Kind::ServerError}), true, {}, failed},
      {"time-out", reply({ScriptedAnswer::Kind::Delay, 0, 2.0}), true, {}, failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows run inside one fixture object, which GoogleTest tears down only once, after the
    // test. Calling it by hand cleans up between rows.
    TearDown();
    world.social.signOut();
    TDPlayer::currentPlayer().setIsFacebookSignedIn(false);
    // From here every row starts signed out, with the network up and the server answering code 0
    // without fields. A row's arrange then changes only what its case needs, which is why "no
    // tracks" does no more than sign in.
    shell().networkReachable = true;
    server.clearRequests();
    server.setReplyFields("tracks/published", Json::object());
    server.script("GET", "tracks/published", {ScriptedAnswer::Kind::Code, 0});
    HttpClientConfig config = world.client->http().config();
    // Shorter than the 2.0 seconds of the time-out row, so that the request gives up before its
    // answer arrives.
    config.timeout = 0.5;
    world.client->http().setConfig(config);
    c.arrange();
    makeScreen().show();
    // A list shown before the answer: a refusal keeps it.
    screen->setListType(kOwnTrackListPublished);
    if (c.sent) {
      // Checked before settle lets the answer in, while the request is still under way.
      EXPECT_TRUE(screen->loader() && screen->loader()->superview()) << "the loader spins";
    }
    settle();
    EXPECT_EQ(server.requestsTo("tracks/published").size(), c.sent ? 1u : 0u);
    std::vector<std::string> titles;
    for (const Json& track : screen->loadedTracks()) titles.push_back(track.value("title", ""));
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(emptyText(), c.empty);
    if (c.sent) {
      // The social id must travel in its hashed form, never as the plain id that the player signed
      // in with.
      const ReceivedRequest sent = server.requestsTo("tracks/published").at(0);
      EXPECT_EQ(sent.value("player_id"), kServerId);
      EXPECT_EQ(sent.value("player_fbid"), test_hashed_social_id(kUserId));
      EXPECT_EQ(sent.value("fbt"), kToken);
    }
    if (!c.titles.empty()) {
      // The second card is Beta in both rows that list titles. In the malformed row this also
      // shows that dropped entries leave no gap in the numbering.
      std::shared_ptr<TrackBrowserCell> cell = cellAt<TrackBrowserCell>(1);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->numberLabel()->text(), "2");
      EXPECT_EQ(cell->titleLabel()->text(), "Beta");
      EXPECT_EQ(cell->authorLabel()->text(), "Ann");
    }
  }
  // The log gathers over all the rows, so these two lines can come from any of them: the first
  // from the malformed entries, the second from the failed loads.
  EXPECT_TRUE(log.contains("track list: an entry that is not a track was dropped"));
  EXPECT_TRUE(log.contains("tracks load failed"));
  // The screen's log lines name the error only.
  for (const char* secret : {kToken, "127.0.0.1", "tracks/published?"}) {
    EXPECT_FALSE(log.contains(secret)) << secret;
  }
}

TEST_F(EditorBrowserTest, AReachabilityChangeRefreshesThePublishedListOnly) {
  signIn();
  makeScreen().show();
  screen->setListType(kOwnTrackListConstruction);
  world.center.postNotificationName("kServerReachabilityChangedNotification");
  settle();
  // The Construction list is showing, so the notification must not reach the server at all.
  EXPECT_TRUE(server.requestsTo("tracks/published").empty());
  screen->setListType(kOwnTrackListPublished);
  settle();
  world.center.postNotificationName("kServerReachabilityChangedNotification");
  settle();
  // One request comes from opening the published list and one from the notification. The count
  // must still be 2 after the hidden screen's notification below.
  EXPECT_EQ(server.requestsTo("tracks/published").size(), 2u);
  // A hidden screen no longer listens.
  screen->hide();
  world.center.postNotificationName("kServerReachabilityChangedNotification");
  settle();
  EXPECT_EQ(server.requestsTo("tracks/published").size(), 2u);
}

TEST_F(EditorBrowserTest, ARefusalIsLoggedAndKeepsTheListShown) {
  signIn();
  // The inner braces make an array of one entry, because nlohmann builds an object only when every
  // element is a pair that starts with a string.
  server.setReplyFields("tracks/published",
                        {{"tracks", {publishedEntry(5, "Alpha")}}, {"message", "busy now"}});
  makeScreen().show();
  screen->setListType(kOwnTrackListPublished);
  settle();
  ASSERT_EQ(screen->loadedTracks().size(), 1u);
  // Only the code changes. The reply fields set above stay in place, so the refusal carries the
  // message "busy now", which has to reach the log while the empty message stays hidden.
  server.script("GET", "tracks/published", {ScriptedAnswer::Kind::Code, 3});
  screen->refresh();
  settle();
  EXPECT_EQ(server.requestsTo("tracks/published").size(), 2u);
  EXPECT_EQ(screen->loadedTracks().size(), 1u);
  EXPECT_TRUE(log.contains("busy now"));
  EXPECT_EQ(emptyText(), "");
  EXPECT_EQ(cellAt<TrackBrowserCell>(0)->titleLabel()->text(), "Alpha");
}

TEST_F(EditorBrowserTest, HideCancelsOnlyItsOwnRequestAndALateAnswerChangesNothing) {
  signIn();
  server.setReplyFields("tracks/published", {{"tracks", {publishedEntry(5, "Alpha")}}});
  // The answer takes 0.3 seconds, so hiding the screen after 0.01 seconds catches its request
  // still in flight.
  server.script("GET", "tracks/published", {ScriptedAnswer::Kind::Delay, 0, 0.3});
  // Another screen's request of the same path.
  bool otherAnswered = false;
  const std::optional<ServerRequest> other =
      TorvandaClient::trackList(10, TDPlayer::currentPlayer().serverIdentity(), nullptr, {});
  ASSERT_TRUE(other);
  // Both requests go through the same client to the same path. If hide cancelled by path or
  // cleared the client, this callback would never run and otherAnswered would stay false.
  world.client->call(
      *other, ServerReplyRule::CodeBelowOne, [&](const ServerReply&) { otherAnswered = true; }, nullptr);

  makeScreen().show();
  screen->setListType(kOwnTrackListPublished);
  loop.advance(0.01);
  screen->hide();
  // Lets the delayed answers run out while otherAnswered is still in scope, since the callback
  // holds it by reference. The hidden screen must keep an empty list and show no message.
  settle();
  EXPECT_TRUE(otherAnswered);
  EXPECT_TRUE(screen->loadedTracks().empty());
  EXPECT_EQ(emptyText(), "");
}

}  // namespace
