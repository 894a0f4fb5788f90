// Home's offers as a player meets them: the track of the day from the game server's featured list
// (asked once per run while it answers, again after a failure, never from a list it cannot show), the
// day's pick, and the left panel that continues the rally in progress or starts the career, each
// leading through the garage into its stage's race.
#include "app/home/home_offers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/home/home_screen.h"
#include "app/player/database.h"
#include "app/player/td_career.h"
#include "app/player/torvanda_client.h"
#include "app/toolkit/home_special_button.h"
#include "app/toolkit/td_blurred_button.h"
#include "platform/foundation/date.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_gl_screen.h"
#include "tests/support/scoped_device.h"
#include "tests/support/test_game_server.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace home_offers {

TEST(FeaturedTrackOfTheDay, TheDaysWeekPicksTheEntryAndTheLastEntryIsNeverShown) {
  const struct {
    size_t count;
    int firstDay, lastDay;
    size_t index;
  } rows[] = {
      {1, 1, 31, 0},  {2, 1, 31, 0},  {3, 1, 7, 1},   {3, 8, 31, 0},  {7, 1, 7, 1},   {7, 8, 14, 2},
      {7, 15, 21, 3}, {7, 22, 28, 4}, {7, 29, 31, 5}, {5, 22, 31, 0}, {5, 15, 21, 3}, {0, 1, 31, 0},
  };
  for (const auto& row : rows) {
    for (int day = row.firstDay; day <= row.lastDay; ++day) {
      EXPECT_EQ(featured_track_index(row.count, day), row.index) << row.count << " tracks, day " << day;
    }
  }
}

TEST(FeaturedTrackOfTheDay, OnlyAListOfTracksWithTitleAuthorAndIdIsShown) {
  const Json track = {{"title", "Ridge Run"}, {"author", "mara"}, {"id", 4711}, {"rating", 4}};
  const struct {
    const char* what;
    Json tracks;
    bool usable;
  } rows[] = {
      {"tracks with a numeric id", Json::array({track, track}), true},
      {"a text id", Json::array({Json{{"title", "A"}, {"author", "b"}, {"id", "77"}}}), true},
      {"an empty list", Json::array(), true},
      {"a dictionary", Json{{"0", track}}, false},
      {"text", "tracks", false},
      {"null", nullptr, false},
      {"an entry that is no dictionary", Json::array({track, 5}), false},
      {"no author", Json::array({Json{{"title", "A"}, {"id", 1}}}), false},
      {"a numeric title", Json::array({Json{{"title", 3}, {"author", "b"}, {"id", 1}}}), false},
      {"a fractional id", Json::array({Json{{"title", "A"}, {"author", "b"}, {"id", 1.5}}}), false},
      {"no id", Json::array({Json{{"title", "A"}, {"author", "b"}}}), false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(featured_tracks_usable(row.tracks), row.usable) << row.what;
  }
  EXPECT_EQ(featured_track_id(track), "4711");
}

// Featured tracks as the test server lists them.
Json featured_list(int count) {
  Json tracks = Json::array();
  for (int i = 0; i < count; ++i) {
    tracks.push_back({{"id", 9000 + i},
                      {"title", "Featured " + std::to_string(i)},
                      {"author", "maker" + std::to_string(i)}});
  }
  return tracks;
}

// The day's pick of the list, by the calendar of the machine running the test.
size_t todays_index(size_t count) {
  const auto now = static_cast<time_t>(date_now());
  tm local{};
  localtime_r(&now, &local);
  return featured_track_index(count, local.tm_mday);
}

// The labels of a panel's content, in the order added.
std::vector<std::string> texts_of(const HomeSpecialButton& panel) {
  std::vector<std::string> texts;
  for (const std::shared_ptr<View>& view : panel.contentView()->subviews()) {
    if (auto label = std::dynamic_pointer_cast<Label>(view)) texts.push_back(label->text());
  }
  return texts;
}

bool has_new_badge(const HomeSpecialButton& panel) {
  for (const std::shared_ptr<View>& view : panel.contentView()->subviews()) {
    if (std::dynamic_pointer_cast<ImageView>(view)) return true;
  }
  return false;
}

// Home with the root controller's client talking to a test game server.
class HomeOffersTest : public RootControllerTest {
 protected:
  HomeOffersTest() {
    HttpClientConfig config = world.client->http().config();
    config.base_address = server.baseAddress();
    world.client->http().setConfig(config);
    server.setReplyFields("tracks/featured", {{"tracks", featured_list(7)}});
    TorvandaController::GLScreenMakers makers;
    makers.garage = [this](const Json& options) {
      garageRequests.push_back(options);
      return std::make_shared<RecordingGLScreen>("garageDealloc");
    };
    controller->setGLScreenMakers(makers);
  }

  // Taps the panel: the garage it asks for comes, then it is closed back to home.
  void tapThroughGarage(const View& panel) {
    tap(middleOf(panel));
    finishSwitch();
    ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenGarage);
    controller->closeGarage();
    finishSwitch();
    loop.advance(0.4);
    ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
  }

  // Turns the loop until the client has nothing pending (a few milliseconds of the clock at a time).
  void settleRequests() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (world.client->http().pendingCount() > 0 && std::chrono::steady_clock::now() < give_up) {
      loop.advance(0.002);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(world.client->http().pendingCount(), 0u) << "the server did not answer";
    loop.advance(0.4);  // the panels' fade-in
  }
  std::shared_ptr<HomeScreen> home() const { return active<HomeScreen>(); }
  size_t requestsForFeatured() const { return server.requestsTo("tracks/featured").size(); }
  // The offer panels on home's left (all but the track of the day's).
  int leftPanelsShown() const {
    int panels = 0;
    for (const std::shared_ptr<View>& view : home()->subviews()) {
      if (std::dynamic_pointer_cast<HomeSpecialButton>(view) && view != home()->todView()) ++panels;
    }
    return panels;
  }

  LogCapture log;
  TestGameServer server;
  // The options of every garage made.
  std::vector<Json> garageRequests;
};

TEST_F(HomeOffersTest, TheFeaturedListIsAskedForOncePerRunAndTheDaysTrackIsRefilledOnEachShow) {
  reachHome();
  settleRequests();
  ASSERT_EQ(requestsForFeatured(), 1u);
  EXPECT_TRUE(server.requestsTo("tracks/featured")[0].params.empty());
  std::shared_ptr<HomeSpecialButton> panel = home()->todView();
  ASSERT_TRUE(panel);
  EXPECT_FLOAT_EQ(panel->presentation().alpha, 1);
  const size_t pick = todays_index(7);
  ASSERT_TRUE(home()->tod());
  EXPECT_EQ(*home()->tod(), featured_list(7)[pick]);
  const std::string title = "Featured " + std::to_string(pick);
  const std::string author = "by maker" + std::to_string(pick);
  const std::vector<std::string> expected = {"TRACK OF THE DAY", title, "Tap for detail", author, "NEW"};
  EXPECT_EQ(texts_of(*panel), expected);
  EXPECT_EQ(controller->featuredTracks(), featured_list(7));

  // Later shows use the list of the run and refill the same panel.
  showHomeAgain();
  settleRequests();
  EXPECT_EQ(requestsForFeatured(), 1u);
  EXPECT_EQ(home()->todView(), panel);
  EXPECT_EQ(texts_of(*panel), expected);
  EXPECT_EQ(panel->alpha(), 1);

  // Its tap opens the track's detail screen.
  tap(middleOf(*panel));
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenTrackDetail);
}

TEST_F(HomeOffersTest, ATrackRacedOnThisDeviceCarriesNoNewBadge) {
  const std::string id = std::to_string(9000 + todays_index(7));
  ASSERT_GT(Database::sharedDatabase().setRecordOnTrack(id, {{"time", 4321}}, 1, true), 0);
  reachHome();
  settleRequests();
  ASSERT_TRUE(home()->todView());
  EXPECT_FALSE(has_new_badge(*home()->todView()));
  EXPECT_EQ(texts_of(*home()->todView()).size(), 4u);
}

TEST_F(HomeOffersTest, ABlockedTrackIsNeverTheTrackOfTheDayAndWithAllBlockedThereIsNone) {
  // The day's pick blocked: the pick is made among the six others.
  TDPlayer& player = TDPlayer::currentPlayer();
  const size_t pick = todays_index(7);
  player.blockTrackId(std::to_string(9000 + pick));
  Json open = featured_list(7);
  open.erase(open.begin() + static_cast<std::ptrdiff_t>(pick));
  reachHome();
  settleRequests();
  ASSERT_TRUE(home()->tod());
  EXPECT_EQ(*home()->tod(), open[todays_index(6)]);

  // Blocked while the run goes on (its detail's problem report): gone at home's next show.
  player.blockTrackId(featured_track_id(*home()->tod()));
  showHomeAgain();
  settleRequests();
  ASSERT_TRUE(home()->tod());
  EXPECT_FALSE(player.isTrackBlocked(featured_track_id(*home()->tod())));

  // Every one blocked: no panel to race from.
  for (int i = 0; i < 7; ++i) player.blockTrackId(std::to_string(9000 + i));
  showHomeAgain();
  settleRequests();
  EXPECT_FALSE(home()->tod());
  EXPECT_TRUE(!home()->todView() || home()->todView()->isHidden());
}

TEST_F(HomeOffersTest, AFailedOrRefusedListShowsNothingAndIsAskedForAgainAtTheNextShow) {
  const struct {
    const char* what;
    ScriptedAnswer answer;
    const char* logged;
  } rows[] = {
      {"server error", {ScriptedAnswer::Kind::ServerError}, "tracks load failed"},
      {"refusal",
       {ScriptedAnswer::Kind::Body, 0, 0, R"({"code":3,"message":"featured list closed"})"},
       "featured list closed"},
      {"tracks without authors",
       {ScriptedAnswer::Kind::Body, 0, 0, R"({"code":0,"tracks":[{"title":"A","id":1}]})"},
       "featured tracks ignored"},
      {"tracks as a dictionary",
       {ScriptedAnswer::Kind::Body, 0, 0, R"({"code":0,"tracks":{"title":"A"}})"},
       "featured tracks ignored"},
  };
  size_t asked = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    server.script("GET", "tracks/featured", row.answer);
    if (asked == 0) {
      reachHome();
    } else {
      showHomeAgain();
    }
    settleRequests();
    EXPECT_EQ(requestsForFeatured(), ++asked);
    EXPECT_TRUE(log.contains(row.logged));
    EXPECT_TRUE(controller->featuredTracks().empty());
    EXPECT_FALSE(home()->todView());
  }
  // A list that can be shown, at last: the panel comes.
  server.script("GET", "tracks/featured", {ScriptedAnswer::Kind::Code, 0});
  showHomeAgain();
  settleRequests();
  EXPECT_EQ(requestsForFeatured(), asked + 1);
  EXPECT_TRUE(home()->todView());
  EXPECT_FALSE(log.contains("server.baseAddress"));
}

// The stage's race options as home hands them to the garage.
Json garage_request_for(const std::string& eventKey, const std::string& stageKey) {
  const Json& stage = (*TDCareer::career().event(eventKey))["stages"][stageKey];
  return {{"race_options",
           {{"data_file", stage["file"]},
            {"career_stage", stage},
            {"track_id", std::to_string(stage["server_id"].get<int64_t>())},
            {"race_type", 8},
            {"track_type", 1},
            {"race_direction", 1}}}};
}

TEST_F(HomeOffersTest, ANewPlayerIsOfferedTheCareersStartWhichLeadsToTheFirstStageThroughTheGarage) {
  reachHome();
  loop.advance(0.4);
  std::shared_ptr<HomeSpecialButton> panel = home()->ripView();
  ASSERT_TRUE(panel);
  EXPECT_FLOAT_EQ(panel->presentation().alpha, 1);
  const std::vector<std::string> expected = {"WELCOME TO DUSTREK!", "START RALLY CAREER", "NEW",
                                             "Tap to start"};
  EXPECT_EQ(texts_of(*panel), expected);
  EXPECT_TRUE(has_new_badge(*panel));

  const Json request = garage_request_for("E1", "E1S1");
  EXPECT_EQ(request["race_options"]["track_id"], "7100101");
  EXPECT_EQ(request["race_options"]["data_file"], "stage_e1s1.json");
  tapThroughGarage(*panel);
  ASSERT_EQ(garageRequests.size(), 1u);
  EXPECT_EQ(garageRequests[0], request);
}

TEST_F(HomeOffersTest, ARallyInProgressIsContinuedAtItsStageOrElseAtItsFirstStage) {
  TDPlayer& player = TDPlayer::currentPlayer();
  player.startRallyEvent("E1");
  const struct {
    const char* stageInProgress;
    const char* continued;
  } rows[] = {{"E1S2", "E1S2"}, {"E1S1", "E1S1"}, {"E7S3", "E1S1"}};
  reachHome();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stageInProgress);
    player.startRallyStage(row.stageInProgress);
    showHomeAgain();
    loop.advance(0.4);
    std::shared_ptr<HomeSpecialButton> panel = home()->ripView();
    ASSERT_TRUE(panel);
    const std::vector<std::string> expected = {"RALLY IN PROGRESS", "PINEWOOD SPRINT", "Tap to continue"};
    EXPECT_EQ(texts_of(*panel), expected);
    // E1 was never finished, yet the rally comes first: one left panel.
    EXPECT_EQ(leftPanelsShown(), 1);
    garageRequests.clear();
    tapThroughGarage(*panel);
    ASSERT_EQ(garageRequests.size(), 1u);
    EXPECT_EQ(garageRequests[0], garage_request_for("E1", row.continued));
  }
}

TEST_F(HomeOffersTest, APlayerWhoFinishedTheFirstEventAndDrivesNoRallySeesNoLeftPanel) {
  reachHome();
  ASSERT_TRUE(home()->ripView());
  TDPlayer& player = TDPlayer::currentPlayer();
  player.startRallyEvent("E1");
  player.finishRallyInProgressPosition(2, true);
  ASSERT_FALSE(player.getRallyEventInProgress());
  ASSERT_FALSE(player.getRallyHistory("E1").is_null());
  showHomeAgain();
  EXPECT_FALSE(home()->ripView());
  EXPECT_EQ(leftPanelsShown(), 0);
}

TEST_F(HomeOffersTest, ShowingHomeAgainLeavesOneLeftPanel) {
  reachHome();
  std::shared_ptr<HomeSpecialButton> first = home()->ripView();
  ASSERT_TRUE(first);
  home()->show();
  showHomeAgain();
  EXPECT_EQ(leftPanelsShown(), 1);
  EXPECT_NE(home()->ripView(), first);
  EXPECT_EQ(first->superview(), nullptr);
}

// The panels' frames on each profile: above the menu row, the track of the day on the right half.
class HomeOfferLayoutTest : public UiScreenTest {
 protected:
  HomeOfferLayoutTest() { world.makePlayer(); }
  PlayerWorld world{loop};
  RecordingSettings settings{loop};
};

TEST_F(HomeOfferLayoutTest, ThePanelsStandAboveTheRowAndKeepClearOfTheNotch) {
  const struct {
    const char* model;
    Rect tod, rally, kickstart;
  } rows[] = {
      // s = 375 / 320; the row at 313.
      {"iPhone8,1", rect_make(333, 207.53125f, 321.28125f, 99.609375f),
       rect_make(11.71875f, 207.53125f, 315.421875f, 99.609375f),
       rect_make(11.71875f, 207.53125f, 315.421875f, 99.609375f)},
      // The notch's phone: both panels move in from its side; the career start stays.
      {"iPhone10,3", rect_make(411.859375f, 201.03125f, 359.125f, 99.609375f),
       rect_make(35.15625f, 201.03125f, 364.984375f, 99.609375f),
       rect_make(11.71875f, 201.03125f, 388.421875f, 99.609375f)},
      // s = 1.45 on a tablet; the row at 694.
      {"iPad4,1", rect_make(512, 563.5f, 497.5f, 123.25f), rect_make(14.5f, 563.5f, 490.25f, 123.25f),
       rect_make(14.5f, 563.5f, 490.25f, 123.25f)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.model);
    ScopedDevice device(row.model);
    std::shared_ptr<TorvandaController> root = TorvandaController::create(world.shellServices(settings));
    root->setFeaturedTracks(featured_list(3));
    auto home = std::make_shared<HomeScreen>(root->screen_view()->frame());
    home->showTOD();
    EXPECT_EQ(home->todView()->frame(), row.tod);
    TDPlayer::currentPlayer().startRallyEvent("E2");
    home->showRIP();
    EXPECT_EQ(home->ripView()->frame(), row.rally);
    TDPlayer::currentPlayer().quitRallyInProgress();
    home->showKickstart();
    EXPECT_EQ(home->ripView()->frame(), row.kickstart);
    // Every text of the panels lies inside its panel.
    for (const HomeSpecialButton* panel : {home->todView().get(), home->ripView().get()}) {
      for (const std::shared_ptr<View>& view : panel->contentView()->subviews()) {
        auto label = std::dynamic_pointer_cast<Label>(view);
        // The badge's NEW overhangs the corner, as the badge does.
        if (!label || label->text() == "NEW") continue;
        SCOPED_TRACE(label->text());
        const Rect frame = label->frame();
        EXPECT_GE(frame.minX(), 0);
        EXPECT_LE(frame.maxX(), panel->bounds().size.width + 0.01f);
        EXPECT_GE(frame.minY(), 0);
        EXPECT_LE(frame.maxY(), panel->bounds().size.height + 0.01f);
      }
    }
  }
}

}  // namespace home_offers
}  // namespace
