// The detail screen of a published track against the test game server: the cache first, the
// download with its checks, the record it brings, every failure route, leaving mid-download, the
// theme's art, the favourite and the toolbar on each device class.
#include "app/online/track_detail_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/online/track_detail_button.h"
#include "app/online/track_download.h"
#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/toolkit/td_loader_view.h"
#include "app/toolkit/td_padded_label.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/race/replay.h"
#include "tests/app/editor/editor_browser_fixture.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace track_detail_screen_tests {

constexpr const char* kLoading = "Loading track details...";
constexpr const char* kConnection = "Please check your connection and try again.";

// The track as a browser lists it. The id and theme are Json because the cases pass both numbers
// and texts, such as 3 and "theme3" for the same outback picture. The road_data is itself a text
// holding JSON, hence the dump().
Json track_info(const Json& id, const Json& theme = 1) {
  return {{"id", id},
          {"title", "Pine Run"},
          {"author", "Ann"},
          {"city", "Oslo"},
          {"country", "NO"},
          {"length", 2400},
          {"theme", theme},
          {"rating", 3},
          {"road_data", Json::array({{{"points", {{0, 0}, {400, 0}, {400, 400}}}}}).dump()}};
}

// The "data" document of a successful reply. It carries no title or author, so the cached row has
// to get them elsewhere: the author from the reply's author_alias, the title from the listed
// track.
Json published_track(const char* theme = "theme3") {
  return {{"metadata", {{"city", "Oslo"}, {"country", "NO"}, {"length", 2400}}},
          {"track_data", {{"theme", theme}, {"area", {2, 2}}, {"road", {{{"points", {{0, 0}, {400, 0}}}}}}}}};
}

// Four samples, encoded by the game's own encoder and parsed back so that the record nests in a
// reply as JSON. Its dump() is later compared with the replay text in the database.
Json replay_record() {
  MicroVector<ReplaySample> run;
  for (int i = 0; i < 4; ++i) run.append({{10.0f + static_cast<float>(i), 20, 1}, {0, 0, 0, 1}});
  return Json::parse(replay_encode(run));
}

class TrackDetailTest : public BrowserScreenTest<TrackDetailScreen> {
 protected:
  explicit TrackDetailTest(const char* model = "iPhone8,1") : BrowserScreenTest(model) {}

  // A new screen of the track in the root controller's screen view, shown; the one before is left.
  TrackDetailScreen& open(const Json& track) {
    // The old screen is hidden and detached before the pointer is replaced, since afterwards the
    // fixture could no longer reach it.
    leave();
    screen = std::make_shared<TrackDetailScreen>(track);
    controller->screen_view()->addSubview(screen);
    screen->show();
    return *screen;
  }
  // Does nothing before the first open(). The pointer is kept, so a test can still examine the
  // screen it has left; letting go of it takes a separate reset().
  void leave() {
    if (!screen) return;
    screen->hide();
    screen->removeFromSuperview();
  }
  void cacheTrack(const std::string& id) {
    Database::sharedDatabase().insertCachedTrackWithId(id, published_track().dump(), "Cid", "Pine Run");
  }
  // Takes the messages back out of the shell's recorded calls, in order. For
  // "showErrorMessage(Gone)" the prefix has 17 characters and the call 22, so 22 - 17 - 1 = 4
  // remain: "Gone", without the closing bracket.
  std::vector<std::string> errorsShown() const {
    std::vector<std::string> shown;
    const std::string prefix = "showErrorMessage(";
    for (const std::string& call : world.shell->calls) {
      if (call.rfind(prefix, 0) == 0)
        shown.push_back(call.substr(prefix.size(), call.size() - prefix.size() - 1));
    }
    return shown;
  }
  // Turns the loop until the server has the detail's request.
  void awaitDownloadAsked() {
    // The limit is in real time because the loop's clock moves only as far as it is advanced. Each
    // round turns the loop a little and sleeps, so that the server gets time to run. After 20
    // seconds it returns without failing the test itself.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.requestsTo("track/get").empty() && std::chrono::steady_clock::now() < give_up) {
      loop.advance(0.002);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  float ips() const { return TorvandaController::iphone_scale(); }
  float h() const { return static_cast<float>(TorvandaController::h()); }
  // In and out put the bar's centre 35 scaled points above and below the bottom edge. With a
  // tolerance of half a point, a bar caught in mid-slide is neither, so "not in" does not mean
  // "out".
  bool toolbarIn() const { return std::abs(screen->toolbar()->center().y - (h() - 35 * ips())) < 0.5f; }
  bool toolbarOut() const { return std::abs(screen->toolbar()->center().y - (h() + 35 * ips())) < 0.5f; }
  // All three must hold: the panel is attached, it carries the loading caption, and its loader is
  // not fully transparent.
  bool loaderShown() const {
    if (!screen->loaderView() || !screen->loaderView()->superview()) return false;
    for (const auto& view : screen->loaderView()->subviews()) {
      auto label = std::dynamic_pointer_cast<Label>(view);
      if (label && label->text() == kLoading) return screen->loader() && screen->loader()->alpha() > 0;
    }
    return false;
  }

  BrowserThemes themes;
};

// The cases share one database and server, so each has its own track id; a repeated id could find
// the row an earlier case cached.
TEST_F(TrackDetailTest, TheTrackIsRacedFromTheCacheAndDownloadedOnceWhenMissing) {
  signIn();
  // Times count hundredths of a second: 6543 is 65.43 seconds, which the panel shows at the end as
  // 01:05.43.
  const Json record = {{"time", 6543}, {"ghost", replay_record()}};
  struct Case {
    const char* name;
    Json track;
    std::function<void()> arrange;
    std::function<void()> act;  // right after the show
    int requests;               // "track/get" requests sent
    const char* cachedAuthor;   // null: not cached
    int recordTime;             // the local record afterwards, 0 none
    bool startEnabled;
    const char* error;  // null: no error shown
    const char* background;
  };
  // The picture follows the listed theme, number or text: 1 and "theme4" give forest, 2 winter, 3
  // and "theme3" outback. The bar is winter for 2 and forest for the others, outback included.
  const Case cases[] = {
      {"cached", track_info(1), [this] { cacheTrack("1"); }, [] {}, 0, "Cid", 0, true, nullptr,
       "track_detail_bg_forest"},
      {"downloaded with the player's record", track_info(2, 3),
       [&] {
         server.setReplyFields(
             "track/get", {{"data", published_track()}, {"author_alias", "Zed"}, {"record_normal", record}});
       },
       [] {}, 1, "Zed", 6543, true, nullptr, "track_detail_bg_outback"},
      {"refused with code 1", track_info(3, "theme3"),
       [this] {
         server.script("GET", "track/get",
                       {ScriptedAnswer::Kind::Body, 0, 0, R"({"code": 1, "message": "Gone"})"});
       },
       [] {}, 1, nullptr, 0, false, "Gone", "track_detail_bg_outback"},
      {"left during the download", track_info(4, 2),
       [this] {
         server.script("GET", "track/get", {ScriptedAnswer::Kind::Delay, 0, 0.3});
       },
       [this] {
         // The answer is held back 0.3 seconds, so the download is still open when the screen
         // hides. Hiding before the server has the request could cancel it unsent, and the case
         // expects one to have arrived.
         awaitDownloadAsked();
         screen->hide();
       },
       1, nullptr, 0, false, nullptr, "track_detail_bg_winter"},
      {"a forest theme by its text", track_info(5, "theme4"), [this] { cacheTrack("5"); }, [] {}, 0, "Cid", 0,
       true, nullptr, "track_detail_bg_forest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a plain code 0 answer without extra fields, so nothing set for the
    // case before decides this one; arrange() then overrides what it needs.
    server.script("GET", "track/get", {ScriptedAnswer::Kind::Code, 0});
    server.setReplyFields("track/get", Json::object());
    c.arrange();
    server.clearRequests();
    world.shell->calls.clear();
    // The database and the request name a track by text while the listing may use a number: 2
    // becomes "2".
    const std::string id = json_id_text(&c.track["id"]).value();
    open(c.track);
    EXPECT_EQ(screen->backgroundName(), c.background);
    EXPECT_TRUE(screen->background()->image()) << "the theme's picture is in the bundle";
    EXPECT_EQ(screen->barName(),
              c.track["theme"] == 2 ? "track_detail_bar_winter" : "track_detail_bar_forest");
    // Checked before the test turns the loop again: a missing track shows the panel and holds
    // START NOW back, while a cached one can be raced at once.
    EXPECT_EQ(loaderShown(), c.requests > 0);
    EXPECT_EQ(screen->startButton()->isEnabled(), c.requests == 0);
    // A cached track's toolbar comes in at once; a download's only after its panel has left.
    EXPECT_EQ(toolbarIn(), c.requests == 0);
    c.act();
    settle();

    const std::vector<ReceivedRequest> sent = server.requestsTo("track/get");
    ASSERT_EQ(sent.size(), static_cast<size_t>(c.requests));
    if (!sent.empty()) {
      EXPECT_EQ(sent[0].value("track"), id);
      EXPECT_EQ(sent[0].value("fbt"), kToken);
      EXPECT_TRUE(sent[0].credentials_ok);
    }
    const Json row = Database::sharedDatabase().getCachedTrackForId(id);
    if (c.cachedAuthor) {
      // "Cid" comes from cacheTrack() and shows that opening left the cached row alone; "Zed" is
      // the reply's alias, which wins over the listed "Ann".
      EXPECT_EQ(row.value("author", ""), c.cachedAuthor);
      EXPECT_EQ(row.value("title", ""), "Pine Run") << "the browser's title";
      EXPECT_EQ(Json::parse(row.value("data", "null")), published_track());
    } else {
      EXPECT_TRUE(row.is_null());
    }
    EXPECT_EQ(Database::sharedDatabase().getRecordTimeOnTrack(id, 1), c.recordTime);
    EXPECT_EQ(Database::sharedDatabase().getRecordTimeOnTrack(id, 2), 0);
    EXPECT_EQ(screen->startButton()->isEnabled(), c.startEnabled);
    // Whole lists are compared, so a second message for the same failure would fail the case too.
    EXPECT_EQ(errorsShown(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    EXPECT_FALSE(loaderShown());
    EXPECT_EQ(toolbarIn(), !screen->isHidden());
    EXPECT_EQ(toolbarOut(), screen->isHidden());
    // The best-time panel reflects the record as it was when the screen opened.
    EXPECT_EQ(screen->pbView(), nullptr);
  }
  // The server's record is the local one, uploaded already, with its replay; the panel shows it on
  // the next visit.
  EXPECT_TRUE(Database::sharedDatabase().getUnsentRecords().empty());
  EXPECT_EQ(Database::sharedDatabase().getRecordOnTrack("2", 1).value("replay", ""), replay_record().dump());
  server.clearRequests();
  open(track_info(2, 3));
  ASSERT_TRUE(screen->pbView());
  EXPECT_EQ(screen->pbLabel()->text(), "01:05.43");
  settle();
  EXPECT_TRUE(server.requestsTo("track/get").empty());
  EXPECT_FALSE(log.contains("fbt"));
  EXPECT_FALSE(log.contains(kToken));
  // The log did record the download, so the two checks above do not pass merely because it is
  // empty.
  EXPECT_TRUE(log.contains("updating normal record"));
}

// The rows differ in the answer and the message but share one end state: no cached row, START NOW
// disabled, a single error, the toolbar in and the panel gone.
TEST_F(TrackDetailTest, EveryFailedOrUnsoundReplyCachesNothingAndTellsThePlayer) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* error;
  };
  // Both helpers return functions instead of scripting at once, because the whole table is built
  // before its first row runs. The reply is captured by value to last until then.
  auto body = [this](const Json& reply) {
    return [this, reply] {
      server.script("GET", "track/get", {ScriptedAnswer::Kind::Body, 0, 0, reply.dump()});
    };
  };
  auto answer = [this](ScriptedAnswer::Kind kind) {
    return [this, kind] { server.script("GET", "track/get", {kind}); };
  };
  Json unknownTheme = published_track("theme9");
  Json noRoads = published_track();
  noRoads["track_data"].erase("road");
  const Case cases[] = {
      // Successes that bring nothing to race.
      {"no data", body({{"code", 0}}), kTrackDownloadFailedMessage},
      {"data without a document", body({{"code", 0}, {"data", {{"metadata", Json::object()}}}}),
       kTrackDownloadFailedMessage},
      {"a theme the bundle lacks", body({{"code", 0}, {"data", unknownTheme}}), kTrackDownloadFailedMessage},
      {"no roads", body({{"code", 0}, {"data", noRoads}}), kTrackDownloadFailedMessage},
      // The server's failure routes; the last stops it.
      {"not JSON", answer(ScriptedAnswer::Kind::NotJson), kTrackDownloadFailedMessage},
      {"a JSON array", answer(ScriptedAnswer::Kind::JsonArray), kTrackDownloadFailedMessage},
      {"status 500", answer(ScriptedAnswer::Kind::ServerError), kConnection},
      {"a dropped connection", answer(ScriptedAnswer::Kind::Drop), kConnection},
      {"a code of 1 or more",
       [this] {
         server.script("GET", "track/get", {ScriptedAnswer::Kind::Code, 7});
       },
       "ok"},
      {"no code", body({{"message", "no code"}, {"data", published_track()}}), "no code"},
      {"a refusal without a message", body({{"code", 2}}), kTrackDownloadFailedMessage},
      {"the server gone", [this] { server.stop(); }, kConnection},
  };
  // Incremented before use, so the twelve rows open tracks 11 to 22 and none can find a row cached
  // by another.
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    world.shell->calls.clear();
    const std::string track = std::to_string(++id);
    open(track_info(track));
    settle();
    EXPECT_TRUE(Database::sharedDatabase().getCachedTrackForId(track).is_null());
    EXPECT_FALSE(screen->startButton()->isEnabled());
    EXPECT_EQ(errorsShown(), std::vector<std::string>{c.error});
    EXPECT_TRUE(toolbarIn());
    EXPECT_FALSE(loaderShown());
  }
}

// The panel's slide out must not hold it: a loop that ends before the slide would leave the panel
// and the slide holding each other.
TEST_F(TrackDetailTest, TheLoaderPanelSlidingOutDoesNotOutliveItsScreen) {
  server.script("GET", "track/get", {ScriptedAnswer::Kind::ServerError});
  open(track_info(12));
  // Only the requests are settled here: the slide has to be still under way when the screen goes.
  settleRequests();
  ASSERT_EQ(errorsShown(), std::vector<std::string>{kConnection});
  const std::weak_ptr<View> panel = screen->loaderView();
  ASSERT_FALSE(panel.expired());
  leave();
  // With the screen out of the view tree and the fixture's pointer dropped, an unfinished slide is
  // what could still hold the panel.
  screen.reset();
  EXPECT_TRUE(panel.expired());
  settle();
}

TEST_F(TrackDetailTest, ABadRecordIsDroppedAloneAndTheTrackIsCached) {
  // A zero time, a ghost that is no replay, and no ghost at all: if either half is unusable the
  // whole record is dropped, but not the track.
  const Json records[] = {{{"time", 0}, {"ghost", replay_record()}},
                          {{"time", 6543}, {"ghost", {4, 9, "AAAA"}}},
                          {{"time", 6543}}};
  int id = 30;
  for (const Json& record : records) {
    SCOPED_TRACE(record.dump());
    server.setReplyFields("track/get", {{"data", published_track()}, {"record_normal", record}});
    const std::string track = std::to_string(++id);
    open(track_info(track));
    settle();
    EXPECT_FALSE(Database::sharedDatabase().getCachedTrackForId(track).is_null());
    EXPECT_EQ(Database::sharedDatabase().getRecordTimeOnTrack(track, 1), 0);
    EXPECT_TRUE(screen->startButton()->isEnabled());
    EXPECT_TRUE(errorsShown().empty());
  }
}

TEST_F(TrackDetailTest, ALengthThatIsNoneShowsNoFigureUntilTheDownloadedRoadsMeasureIt) {
  // The published track's road runs straight for 1.5 km from its start to its finish.
  Json published = published_track();
  // The download's own length is made useless too, so the figure has to come from the road.
  published["metadata"]["length"] = 1e30;
  // The two points lie 1500 apart, and start and finish are their indexes, so one unit is a metre
  // and the label reads 1.5 km.
  published["track_data"]["road"] = {{{"pts", {{0, 0}, {1500, 0}}}, {"start", 0}, {"finish", 1}}};
  server.setReplyFields("track/get", {{"data", published}});
  // Each value fails as a length in its own way: 1e30 is beyond any built-in integer type, 1.7e308
  // beyond a float as well, then come a text, a negative number and null.
  const Json lengths[] = {1e30, 1.7e308, "NaN", -1200, Json()};
  int id = 40;
  for (const Json& length : lengths) {
    SCOPED_TRACE(length.dump());
    Json track = track_info(++id);
    track["length"] = length;
    track.erase("road_data");
    open(track);
    EXPECT_EQ(screen->detailsLabel()->text(), "") << "no roads yet";
    settle();
    ASSERT_TRUE(screen->startButton()->isEnabled());
    // Six characters cover exactly "1.5 km"; the rest is left out because the surfaces' shares can
    // follow on the next line.
    EXPECT_EQ(screen->detailsLabel()->text().substr(0, 6), "1.5 km") << "measured from the downloaded roads";
    // Cached: measured as the screen opens.
    open(track);
    EXPECT_EQ(screen->detailsLabel()->text().substr(0, 6), "1.5 km");
  }
  // Roads listed with the track are measured before any download.
  server.script("GET", "track/get", {ScriptedAnswer::Kind::Delay, 0, 0.3});
  Json listed = track_info(++id);
  listed["length"] = 1e30;
  // With the answer held back, these listed roads are the only source of a figure when the label
  // is read.
  listed["road_data"] = published["track_data"]["road"].dump();
  open(listed);
  EXPECT_EQ(screen->detailsLabel()->text(), "1.5 km");
  leave();
}

TEST_F(TrackDetailTest, LeavingCancelsOnlyThisScreensDownload) {
  server.setReplyFields("track/get", {{"data", published_track()}});
  server.script("GET", "track/get", {ScriptedAnswer::Kind::Delay, 0, 0.3});
  server.script("GET", "tracks/newest", {ScriptedAnswer::Kind::Delay, 0, 0.3});
  bool otherAnswered = false;
  // A request from elsewhere on the same client, delayed like the screen's own so that both are
  // open at the leaving. If leaving cancelled everything, this callback would not set the flag.
  world.client->http().GET(
      "tracks/newest", Json::object(), [&](const HttpResponse&) { otherAnswered = true; },
      [](const HttpError&) {});
  open(track_info(41));
  awaitDownloadAsked();
  leave();
  settle();
  EXPECT_TRUE(otherAnswered);
  EXPECT_TRUE(Database::sharedDatabase().getCachedTrackForId("41").is_null());
  EXPECT_TRUE(errorsShown().empty());
}

TEST_F(TrackDetailTest, TheHeartToggledTwiceLeavesTheFavouritesAsTheyWere) {
  Database& database = Database::sharedDatabase();
  database.insertFavouriteTrackWithId("8", "Bo", "Elsewhere");
  cacheTrack("51");
  // The order matters: the first pass ends with track 51 not a favourite, which the insert of the
  // second pass builds on.
  for (bool favourite : {false, true}) {
    SCOPED_TRACE(favourite);
    // The author and title match track_info(), because the second press stores the favourite anew
    // and the lists have to compare equal.
    if (favourite) database.insertFavouriteTrackWithId("51", "Ann", "Pine Run");
    const Json before = database.getFavouriteTracks();
    open(track_info(51));
    // Skips the button's own image view to find the heart icon added beside it; null when there is
    // none.
    auto heart = [this] {
      for (const auto& view : screen->favoriteButton()->subviews()) {
        auto icon = std::dynamic_pointer_cast<ImageView>(view);
        if (icon && icon != screen->favoriteButton()->imageView()) return icon;
      }
      return std::shared_ptr<ImageView>();
    };
    ASSERT_TRUE(heart());
    const Color firstTint = heart()->tintColor();
    EXPECT_EQ(screen->isFavorite(), favourite);
    screen->favoriteButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(screen->isFavorite(), !favourite);
    EXPECT_EQ(database.checkFavouriteTrackForId("51"), !favourite);
    EXPECT_NE(heart()->tintColor().a, firstTint.a);
    screen->favoriteButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(database.getFavouriteTracks(), before);
    EXPECT_EQ(heart()->tintColor().a, firstTint.a);
    // Opacity tells the two states apart: 1.0 for a favourite, 0.5 otherwise.
    EXPECT_EQ(firstTint.a, favourite ? 1.0f : 0.5f);
  }
}

TEST_F(TrackDetailTest, StartNowAsksTheGarageForASingleRaceOnTheDownloadedTrack) {
  cacheTrack("61");
  open(track_info(61));
  screen->startButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // The whole argument is compared, so an extra or missing option fails too. The numeric id 61 has
  // to arrive as text.
  EXPECT_EQ(world.shell->lastArgument("showGarageWithOptions"),
            (Json{{"race_options",
                   {{"track_id", "61"}, {"track_type", 2}, {"race_direction", 1}, {"race_type", 2}}}}));
}

class TrackDetailDeviceTest : public TrackDetailTest, public testing::WithParamInterface<const char*> {
 protected:
  // gtest sets the parameter before it constructs the fixture, so GetParam() can already choose
  // the device here.
  TrackDetailDeviceTest() : TrackDetailTest(GetParam()) {}
};

TEST_P(TrackDetailDeviceTest, TheSmallestPhonesNarrowTheReportAndFavouriteButtons) {
  const bool smallest = std::string(GetParam()) == "iPhone3,1";
  cacheTrack("71");
  open(track_info(71));
  const float s = ips();
  // On the smallest phone the four buttons take 60 + 40 + 125 + 80 = 305 scaled points instead of
  // 365, which leaves more room for START NOW.
  EXPECT_EQ(screen->reportButton()->frame().size.width, (smallest ? 60 : 80) * s);
  EXPECT_EQ(screen->favoriteButton()->frame().size.width, (smallest ? 40 : 80) * s);
  EXPECT_EQ(screen->ratingButton()->frame().size.width, 125 * s);
  EXPECT_EQ(screen->leaderboardButton()->frame().size.width, 80 * s);
  // Left to right from the edge, START NOW in the bottom right corner.
  EXPECT_EQ(screen->favoriteButton()->frame().origin.x, screen->reportButton()->frame().maxX());
  EXPECT_EQ(screen->leaderboardButton()->frame().origin.x, screen->ratingButton()->frame().maxX());
  const Rect start = screen->startButton()->frame();
  EXPECT_NEAR(start.maxX(), static_cast<float>(TorvandaController::w()) - 10 * s, 1);
  EXPECT_NEAR(start.maxY(), 60 * s, 1);
  if (smallest) {
    EXPECT_EQ(s, 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, TrackDetailDeviceTest,
                         testing::Values("iPhone3,1", "iPhone8,1", "iPad6,3"));

}  // namespace track_detail_screen_tests
}  // namespace
