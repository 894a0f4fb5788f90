// The largest legal track online on one machine, through the game's own paths for each step and the
// game server program: one profile publishes it with its author's run as PUBLISH sends it; another
// downloads it as the track's detail does, races it for over three minutes (the reference driver at
// the wheel, headless, nothing drawn) and uploads that record with its ghost as the finish does.
// After a restart of the server both times stand on the track's leaderboard, and the track text and
// the ghost come back byte for byte. The screens of these steps are walked by the online walk.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/own_track_publication.h"
#include "app/online/track_download.h"
#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/race/race_record_upload.h"
#include "app/race_harness/race_harness.h"
#include "common/road/road.h"
#include "common/road/road_json.h"
#include "platform/base/log.h"
#include "platform/net/http_form.h"
#include "tests/support/editor_large_track.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/online_player.h"
#include "tests/support/player_world.h"
#include "tests/support/server_program.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace {
namespace online_largest_track_e2e {

// Where the race ends on the 8,192-point road: a little over three minutes of the reference driver.
constexpr int kFinishPoint = 560;
constexpr int32_t kThreeMinutes = 18000;
// The author test-drives one car and the racer another, so that their times differ.
constexpr const char* kAuthorCar = "T1C2";
constexpr const char* kRacerCar = "T1C1";
constexpr const char* kTitle = "Long Haul";
// A transfer of megabytes through TLS under the sanitizers on a loaded machine.
constexpr double kHttpTimeout = 120.0;

// The race road's length between its gates, as the listing gives it.
double race_length(const Json& document) {
  Road road;
  const bool loaded = road_load_main_json(document["road"][0], &road);
  const double length = loaded ? std::fabs(road.t2arcval(road.finish) - road.t2arcval(road.start)) : 0.0;
  road_destroy(&road);
  return length;
}

// A finished run of the reference driver in the car on the document as the race screen stores it:
// {"time", "checkpoints", "replay", "car_data"}; null when the race did not finish.
Json drive(const Json& document, const std::string& car) {
  std::string error;
  const std::optional<RaceScript> script = race_script_parse(
      R"({"max_frames": 30000, "race_type": 2, "car": ")" + car + R"(", "driver": "reference"})", error);
  if (!script) return nullptr;
  const RaceHarnessResult run = race_harness_run(std::make_shared<const Json>(document), *script);
  if (!run.reported || run.finish_time <= 0) return nullptr;
  return {{"time", run.finish_time},
          {"checkpoints", run.checkpoint_times},
          {"replay", run.replay_record},
          {"car_data", {{"model", car}, {"paint", "default"}}}};
}

// A profile of the game in its own folders against the server program, whose authority it trusts,
// signed in to the social service and registered on the server under `alias`.
class Profile {
 public:
  Profile(RunLoop& loop, const ServerProgram& server, const std::string& root, const std::string& alias,
          const std::string& userId)
      : loop_(loop), world_(loop, server.baseAddress(), root) {
    world_.settings->setString(server.authorityFile(), "kTorvandaCABundle");
    world_.settings->setString(kTestSocialIdFormat, kSocialIdFormatKey);
    world_.settings->setDouble(kHttpTimeout, "fTorvandaHttpTimeout");
    world_.client = std::make_unique<TorvandaClient>(*world_.settings, loop);
    player_ = &world_.makePlayer();
    world_.social.signIn(userId, "token-" + userId);
    player_->setIsFacebookSignedIn(true);
    player_->setAlias(alias);
    const ServerReply registered =
        ask(*TorvandaClient::registerPlayer(player_->serverIdentity(), {.alias = alias, .country = "NO"}),
            ServerReplyRule::CodeZero);
    EXPECT_EQ(registered.outcome, ServerOutcome::Succeeded) << registered.message;
    if (registered.object) player_->setServerID(json_id_text_of(*registered.object, "server_id"));
  }

  TorvandaClient& client() { return *world_.client; }
  TDPlayer& player() { return *player_; }

  // Sends the request and turns the loop until it is answered: the reply, Ignored on a failure.
  ServerReply ask(const ServerRequest& request, ServerReplyRule rule) {
    std::optional<ServerReply> reply;
    client().call(
        request, rule, [&](const ServerReply& answer) { reply = answer; },
        [&](const HttpError& error) {
          ADD_FAILURE() << request.path << ": " << error.reason;
          reply = ServerReply{};
        });
    settle([&] { return reply.has_value(); });
    return reply.value_or(ServerReply{});
  }
  // Turns the loop until `done` answers true; the test fails when it does not in time.
  void settle(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHttpTimeout + 10);
    while (!done() && std::chrono::steady_clock::now() < giveUp) loop_.runOnce(0.005);
    EXPECT_TRUE(done());
  }

 private:
  RunLoop& loop_;
  PlayerWorld world_;
  TDPlayer* player_ = nullptr;
};

class OnlineLargestTrack : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  RunLoop loop;
  TempDir root{"online_largest_track"};
};

TEST_F(OnlineLargestTrack, IsPublishedWithItsAuthorsRunRacedForThreeMinutesAndRankedAfterARestart) {
  const Json document = test_editor_largest_raced_track_document(kFinishPoint);
  ASSERT_TRUE(document.is_object());
  const std::string data = root.path() + "/server";
  std::optional<ServerProgram> server(std::in_place, data, 0);
  ASSERT_TRUE(server->started()) << server->output();
  const int port = server->port();

  // The author: the track built, test-driven (the best run kept on its row as the test race keeps
  // it) and published through PUBLISH's own path.
  std::string trackId, sentText;
  int32_t authorTime = 0;
  {
    Profile author(loop, *server, root.path() + "/author", "Ann", "2001");
    const Json run = drive(document, kAuthorCar);
    ASSERT_TRUE(run.is_object()) << "the author's test drive did not finish";
    authorTime = run["time"];
    Database& database = Database::sharedDatabase();
    const int32_t row =
        static_cast<int32_t>(database.insertConstructionTrack({{"title", kTitle},
                                                               {"data", document.dump()},
                                                               {"city", "Tromsø"},
                                                               {"country", "NO"},
                                                               {"latitude", 69.65},
                                                               {"longitude", 18.96},
                                                               {"type", 1},
                                                               {"difficulty", 3},
                                                               {"length", race_length(document)}}));
    const Json ghost = {
        {"checkpoints", run["checkpoints"]}, {"replay", run["replay"]}, {"car_data", run["car_data"]}};
    ASSERT_TRUE(database.updateConstructionTrackWithId(row, {{"time", authorTime}, {"ghost", ghost.dump()}}));
    const std::optional<TrackPublication> publication =
        own_track_publication(database.getConstructionTrackForId(row), "Ann", 1);
    ASSERT_TRUE(publication);
    sentText = publication->data;
    const std::optional<ServerRequest> request =
        TorvandaClient::trackPublish(author.player().serverIdentity(), *publication);
    ASSERT_TRUE(request);
    const size_t body = http_form_encode(*request->params).size();
    LOG("the published track text: %zu bytes, its form body %zu bytes", sentText.size(), body);
    EXPECT_GT(body, 8192u) << "past the HTTP library's own limit for forms";
    const ServerReply published = author.ask(*request, ServerReplyRule::CodeZero);
    ASSERT_EQ(published.outcome, ServerOutcome::Succeeded) << published.message << "\n" << server->output();
    trackId = (*published.object)["result"]["track_id"].dump();
  }

  // The racer: the track downloaded and cached as its detail does, raced, the record kept and sent.
  std::string sentGhost;
  int32_t racerTime = 0;
  {
    Profile racer(loop, *server, root.path() + "/racer", "Bob", "2002");
    const TrackDownload download = track_download_read(racer.ask(
        TorvandaClient::trackGet(racer.player().serverIdentity(), trackId), ServerReplyRule::CodeBelowOne));
    ASSERT_TRUE(download.accepted) << download.message;
    EXPECT_EQ(Json::parse(download.data), Json::parse(sentText));
    EXPECT_EQ(download.author, "Ann");
    Database& database = Database::sharedDatabase();
    ASSERT_GE(database.insertCachedTrackWithId(trackId, download.data, download.author, kTitle), 0);

    const Json run = drive(Json::parse(download.data)["track_data"], kRacerCar);
    ASSERT_TRUE(run.is_object()) << "the race did not finish";
    racerTime = run["time"];
    EXPECT_GE(racerTime, kThreeMinutes) << "a race of three minutes or more";
    const int64_t row = database.setRecordOnTrack(trackId, run, 1, false);
    ASSERT_GE(row, 0);
    // As the finish uploads a new record.
    sentGhost = race_ghost_text(run, run["car_data"]);
    const RecordUpload upload{.trackId = trackId, .time = racerTime, .ghost = sentGhost, .car = kRacerCar};
    LOG("the ghost of a run of %d hundredths: %zu bytes, the record's form body %zu bytes", racerTime,
        sentGhost.size(),
        http_form_encode(*TorvandaClient::record(racer.player().serverIdentity(), upload)->params).size());
    race_upload_record(racer.client(), database, upload, row);
    racer.settle([&] { return racer.client().http().pendingCount() == 0; });
    EXPECT_TRUE(database.getUnsentRecords().empty()) << "the server took the record";
  }

  // The server again, on its folder and port.
  ASSERT_EQ(server->stop(), 0) << server->output();
  server.emplace(data, port);
  ASSERT_TRUE(server->started()) << server->output();
  {
    Profile reader(loop, *server, root.path() + "/reader", "Cyd", "2003");
    const ServerReply board =
        reader.ask(TorvandaClient::trackLeaderboard("", trackId, racerTime), ServerReplyRule::CodeBelowOne);
    ASSERT_TRUE(board.object) << server->output();
    ASSERT_NE(authorTime, racerTime);
    Json expected = {{{"time", authorTime}, {"player_alias", "Ann"}, {"player_country", "NO"}},
                     {{"time", racerTime}, {"player_alias", "Bob"}, {"player_country", "NO"}}};
    if (racerTime < authorTime) std::swap(expected[0], expected[1]);
    EXPECT_EQ((*board.object)["track_leaderboard"], expected) << "fastest first";

    const ServerReply live = reader.ask(TorvandaClient::liveOpponentTimes(trackId, 999999, std::nullopt),
                                        ServerReplyRule::CodeBelowOne);
    ASSERT_TRUE(live.object);
    const Json& times = (*live.object)["times"];
    ASSERT_EQ(times.size(), 1u) << "the racer's run; the author's comes with the track";
    EXPECT_TRUE(times[0]["ghost"].get<std::string>() == sentGhost) << "the ghost read back byte for byte";
  }
  ASSERT_EQ(server->stop(), 0) << server->output();
  SqliteFile stored(data + "/game_server.sqlite3");
  EXPECT_TRUE(stored.value("SELECT data FROM tracks WHERE id = " + trackId) == sentText)
      << "the track text stored byte for byte";
  EXPECT_EQ(
      stored.rows("SELECT p.alias, r.time, r.author_run FROM records r JOIN players p ON p.id = r.player_id "
                  "WHERE r.track_id = " +
                  trackId + " ORDER BY r.author_run DESC"),
      (std::vector<std::vector<std::string>>{{"Ann", std::to_string(authorTime), "1"},
                                             {"Bob", std::to_string(racerTime), "0"}}));
}

}  // namespace online_largest_track_e2e
}  // namespace
