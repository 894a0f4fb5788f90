/*
 * Checks the client from both ends: what a built request looks like when it reaches a local
 * server, and how the answer is judged. Static builders turn an identity and some data into a
 * request, or into nothing when a precondition fails; the client then sends it and reports a reply
 * or a transport failure through one of two callbacks. Replies are asynchronous, so the helpers
 * spin the loop until a callback has run or nothing is pending. Analytics hits follow the same
 * path but have no callbacks, so they are judged by what the server received and by the log.
 */
#include "app/player/torvanda_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/user_defaults.h"
#include "tests/support/net_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_game_server.h"

namespace {

// The identities differ in what they can prove. The first has a social sign-in and server
// credentials, the second server credentials only, and the newcomer nothing but the vendor id.
// Many builders choose their parameters by which of these fields are empty.
const PlayerIdentity kSignedIn = {"fbhash-1", "token-SECRET-1", "4242", "auth-SECRET-1", "VENDOR-UUID-1"};
const PlayerIdentity kSignedOut = {"", "", "4242", "auth-SECRET-1", "VENDOR-UUID-1"};
const PlayerIdentity kNewcomer = {"", "", "", "", "VENDOR-UUID-1"};

// The parameters a request must arrive with: each key with its text, or a list for "key[]".
using Expected = std::map<std::string, Json>;

// Brings the expected parameters into the form of the received ones. A list becomes one entry per
// element under the same key: "friends_fbids[]" with f1 and f2 gives two pairs. Equal keys keep
// their order in a multimap, so the comparison also checks that f1 comes before f2.
std::multimap<std::string, std::string> flatten(const Expected& expected) {
  std::multimap<std::string, std::string> out;
  for (const auto& [key, value] : expected) {
    if (value.is_array()) {
      // Expected values must be written as text, even for numbers: get<std::string>() throws on a
      // JSON number.
      for (const auto& element : value) out.emplace(key, element.get<std::string>());
    } else {
      out.emplace(key, value.get<std::string>());
    }
  }
  return out;
}

// Sets up one client and one server for game requests and analytics alike, with a single player
// whom the server knows.
class TorvandaClientTest : public NetTest {
 protected:
  void SetUp() override {
    settings_ = std::make_unique<UserDefaults>(folder_.path() + "/settings.json", loop);
    // The addresses are stored before the client is built, and a test that changes one builds a
    // new client.
    settings_->setString(server_.baseAddress(), "kTorvandaServerAddress");
    settings_->setString(server_.baseAddress(), "kTorvandaAnalyticsAddress");
    settings_->setString("UA-TEST-1", "kTorvandaAnalyticsTid");
    // One second, short enough that the scripted delay of 5 seconds further down ends in a
    // time-out without holding up the run.
    settings_->setDouble(1.0, "fTorvandaHttpTimeout");
    client_ = std::make_unique<TorvandaClient>(*settings_, loop);
    // The same id, key, social hash and token as in the signed-in identity, so requests made with
    // that identity match a player on the server.
    server_.addPlayer({"4242", "auth-SECRET-1", "fbhash-1", "token-SECRET-1", "Jo", "CZ"});
    for (const char* secret : {"token-SECRET-1", "auth-SECRET-1", "issued-key-"}) addSecret(secret);
  }

  void TearDown() override {
    // The client was built from the settings and the loop, so it has to go before either of them.
    client_.reset();
    settings_.reset();
    NetTest::TearDown();
  }

  // Sends the request and returns what the server received.
  std::optional<ReceivedRequest> deliver(const ServerRequest& request) {
    // Forgets earlier requests, so that the count below speaks of this request alone.
    server_.clearRequests();
    bool done = false;
    // Either callback ends the wait. This helper looks at what was sent, so it does not matter
    // whether the server accepts it.
    client_->call(
        request, ServerReplyRule::CodeZero, [&](const ServerReply&) { done = true; },
        [&](const HttpError&) { done = true; });
    EXPECT_TRUE(spinUntil([&] { return done; })) << request.path;
    auto received = server_.requests();
    // A request that was sent twice fails here just as one that never arrived.
    if (received.size() != 1) return std::nullopt;
    return received[0];
  }

  // How the reply to `request` was read, or "transport failure".
  std::string outcome(const ServerRequest& request, ServerReplyRule rule, ServerReply* reply = nullptr) {
    // An empty text means that no answer has come yet, so each branch has to set a text that is
    // not empty or the wait would not end.
    std::string result;
    client_->call(
        request, rule,
        [&](const ServerReply& answer) {
          result = answer.outcome == ServerOutcome::Succeeded ? "succeeded"
                   : answer.outcome == ServerOutcome::Refused ? "refused " + std::to_string(answer.code)
                                                              : "ignored";
          // Handed on before the wait ends, for tests that also look at the contents.
          if (reply) *reply = answer;
        },
        [&](const HttpError&) { result = "transport failure"; });
    EXPECT_TRUE(spinUntil([&] { return !result.empty(); })) << request.path;
    return result;
  }

  TempDir folder_{"torvanda_client_"};
  TestGameServer server_;
  std::unique_ptr<UserDefaults> settings_;
  std::unique_ptr<TorvandaClient> client_;
};

TEST_F(TorvandaClientTest, EveryRequestArrivesWithItsMethodPathAndExactParameters) {
  RegistrationForm form{"Jo", "CZ", "", true, "cs", ""};
  RegistrationForm returning{"Jo", "CZ", "devtok", false, "en", "gchash"};
  // The third key is not a filter the server knows. It must be missing from the requests, and the
  // comparison of whole maps would show it.
  Json filters = {{"length_min", 2}, {"theme", 3}, {"unrelated", 1}};
  TrackPublication track{"Hill", "CZ", "Brno", 49.5, 16.25, 2, 1, 6543, 2400.5, 4, "{\"track_data\":{}}"};
  // A run on a career stage has a stage key and no track id, the next one the reverse. This
  // decides which key is sent and whether "official" is 1 or 0.
  RecordUpload stage_run{"s1_e2_3", "", 5321, "{\"time\":5321}", 2, "rally_a", 73.5};
  // The rating is a floating-point number, so 60 arrives as "60.0".
  RecordUpload track_run{"", "99", 4000, "{}", 1, "rally_b", 60};

  // The request is optional because some builders may return nothing. The others convert to it
  // without a cast.
  struct Case {
    const char* name;
    std::optional<ServerRequest> request;
    const char* method;
    const char* path;
    Expected params;
  };
  // Rows to mind when changing a builder: the server key travels as "server_auth" for the player
  // check and problem reports but as "auth_key" for registration, ratings and rewards. List types
  // 1 to 4 and 8 have paths of their own, 7 and 10 have their own parameters too, and 5 falls back
  // to "tracks/get". A missing record of 0 is left out of the leaderboard, sent as 0 to the live
  // opponents, and replaced by 999999 in the race times.
  const std::vector<Case> cases = {
      // player and identity
      {"add player", TorvandaClient::addPlayer(), "POST", "player/add_player", {}},
      {"register, signed out",
       TorvandaClient::registerPlayer(kNewcomer, form),
       "POST",
       "player/register",
       {{"vendor_id", "VENDOR-UUID-1"},
        {"alias", "Jo"},
        {"country", "CZ"},
        {"device_token", ""},
        {"notifications_enabled", "1"},
        {"prefered_locale", "cs"},
        {"player_fbid", "unsigned"}}},
      {"register, signed in with Game Center and server credentials",
       TorvandaClient::registerPlayer(kSignedIn, returning),
       "POST",
       "player/register",
       {{"vendor_id", "VENDOR-UUID-1"},
        {"alias", "Jo"},
        {"country", "CZ"},
        {"device_token", "devtok"},
        {"notifications_enabled", "0"},
        {"prefered_locale", "en"},
        {"player_fbid", "fbhash-1"},
        {"fbt", "token-SECRET-1"},
        {"gc_id", "gchash"},
        {"player_id", "4242"},
        {"auth_key", "auth-SECRET-1"}}},
      {"check player",
       TorvandaClient::checkPlayer(kSignedIn),
       "GET",
       "player/check_player",
       {{"player_fbid", "fbhash-1"},
        {"fbt", "token-SECRET-1"},
        {"player_id", "4242"},
        {"server_auth", "auth-SECRET-1"}}},
      {"stats and rewards, signed in",
       TorvandaClient::checkStatsAndRewards(kSignedIn),
       "GET",
       "player/check_stats_and_rewards",
       {{"player_fbid", "fbhash-1"}, {"fbt", "token-SECRET-1"}, {"player_id", "4242"}}},
      {"stats and rewards, server credentials only",
       TorvandaClient::checkStatsAndRewards(kSignedOut),
       "GET",
       "player/check_stats_and_rewards",
       {{"player_id", "4242"}, {"auth_key", "auth-SECRET-1"}, {"tv", "1"}}},
      {"friends",
       TorvandaClient::friends(kSignedIn),
       "GET",
       "player/friends",
       {{"player_fbid", "fbhash-1"}, {"fbt", "token-SECRET-1"}}},
      {"mark game",
       TorvandaClient::markGame(kSignedIn, "Jo", "99"),
       "POST",
       "player/mark_game",
       {{"player_fbid", "fbhash-1"}, {"player_alias", "Jo"}, {"track_id", "99"}}},
      // track lists: the filter keys only for the top lists
      {"newest with filters",
       TorvandaClient::trackList(1, kSignedIn, filters, {}),
       "GET",
       "tracks/newest",
       {{"list_type", "top"}, {"top_type", "1"}, {"player_id", "4242"}, {"length_min", "2"}, {"theme", "3"}}},
      {"popular",
       TorvandaClient::trackList(2, kNewcomer, Json(), {}),
       "GET",
       "tracks/popular",
       {{"list_type", "top"}, {"top_type", "2"}}},
      {"top rated",
       TorvandaClient::trackList(3, kNewcomer, Json(), {}),
       "GET",
       "tracks/top_rated",
       {{"list_type", "top"}, {"top_type", "3"}}},
      {"nearest",
       TorvandaClient::trackList(4, kNewcomer, Json(), {}),
       "GET",
       "tracks/nearest",
       {{"list_type", "top"}, {"top_type", "4"}}},
      {"featured list",
       TorvandaClient::trackList(8, kNewcomer, Json(), {}),
       "GET",
       "tracks/featured",
       {{"list_type", "top"}, {"top_type", "8"}}},
      {"other list type",
       TorvandaClient::trackList(5, kSignedIn, filters, {}),
       "GET",
       "tracks/get",
       {{"list_type", "top"}, {"top_type", "5"}, {"player_id", "4242"}, {"length_min", "2"}, {"theme", "3"}}},
      {"published",
       TorvandaClient::trackList(10, kSignedIn, filters, {}),
       "GET",
       "tracks/published",
       {{"player_id", "4242"}, {"player_fbid", "fbhash-1"}, {"fbt", "token-SECRET-1"}}},
      {"friends' tracks: no filter keys",
       TorvandaClient::trackList(7, kSignedIn, filters, {"f1", "f2"}),
       "POST",
       "tracks/get",
       {{"friends_fbids[]", {"f1", "f2"}}, {"list_type", "for_friends"}, {"player_id", "4242"}}},
      {"friends' tracks before the server knows the player",
       TorvandaClient::trackList(7, {.hashedSocialId = "fbhash-1", .socialToken = "token-SECRET-1"}, filters,
                                 {"f1"}),
       "POST",
       "tracks/get",
       {{"friends_fbids[]", {"f1"}}, {"list_type", "for_friends"}}},
      {"published before the server knows the player",
       TorvandaClient::trackList(10, {.hashedSocialId = "fbhash-1", .socialToken = "token-SECRET-1"}, filters,
                                 {}),
       "GET",
       "tracks/published",
       {{"player_fbid", "fbhash-1"}, {"fbt", "token-SECRET-1"}}},
      {"home featured", TorvandaClient::homeFeaturedTracks(), "GET", "tracks/featured", {}},
      // tracks
      {"track, signed out",
       TorvandaClient::trackGet(kSignedOut, "99"),
       "GET",
       "track/get",
       {{"track", "99"}}},
      {"track, signed in",
       TorvandaClient::trackGet(kSignedIn, "99"),
       "GET",
       "track/get",
       {{"track", "99"}, {"player_fbid", "fbhash-1"}, {"fbt", "token-SECRET-1"}}},
      {"publish",
       TorvandaClient::trackPublish(kSignedIn, track),
       "POST",
       "track/publish",
       {{"title", "Hill"},
        {"country", "CZ"},
        {"city", "Brno"},
        {"latitude", "49.5"},
        {"longitude", "16.25"},
        {"difficulty", "2"},
        {"type", "1"},
        {"author_record", "6543"},
        {"length", "2400.5"},
        {"theme", "4"},
        {"data", "{\"track_data\":{}}"},
        {"player_fbid", "fbhash-1"},
        {"fbt", "token-SECRET-1"},
        {"player_id", "4242"}}},
      {"stage leaderboard",
       TorvandaClient::trackLeaderboard("s1_e2_3", "", 5321),
       "GET",
       "track/leaderboard",
       {{"stage_key", "s1_e2_3"}, {"official", "1"}, {"player_record", "5321"}, {"reversed", "0"}}},
      {"track leaderboard without a record",
       TorvandaClient::trackLeaderboard("", "99", 0),
       "GET",
       "track/leaderboard",
       {{"track_id", "99"}, {"reversed", "0"}}},
      {"rating, signed in",
       TorvandaClient::rating(kSignedIn, "99", 4),
       "POST",
       "rating",
       {{"track_id", "99"},
        {"rating", "4"},
        {"player_fbid", "fbhash-1"},
        {"fbt", "token-SECRET-1"},
        {"player_id", "4242"}}},
      {"rating, signed out",
       TorvandaClient::rating(kSignedOut, "99", 4),
       "POST",
       "rating",
       {{"track_id", "99"}, {"rating", "4"}, {"player_id", "4242"}, {"auth_key", "auth-SECRET-1"}}},
      {"problem",
       TorvandaClient::problem(kSignedOut, "99", 3),
       "POST",
       "problem",
       {{"track_id", "99"}, {"problem_type", "3"}, {"player_id", "4242"}, {"server_auth", "auth-SECRET-1"}}},
      // records and times
      {"career-stage record",
       TorvandaClient::record(kSignedIn, stage_run),
       "POST",
       "record",
       {{"player_fbid", "fbhash-1"},
        {"player_id", "4242"},
        {"stage_key", "s1_e2_3"},
        {"time", "5321"},
        {"ghost", "{\"time\":5321}"},
        {"direction", "2"},
        {"car", "rally_a"},
        {"car_rating", "73.5"},
        {"fbt", "token-SECRET-1"},
        {"official", "1"}}},
      {"downloaded-track record",
       TorvandaClient::record(kSignedIn, track_run),
       "POST",
       "record",
       {{"player_fbid", "fbhash-1"},
        {"player_id", "4242"},
        {"track_id", "99"},
        {"time", "4000"},
        {"ghost", "{}"},
        {"direction", "1"},
        {"car", "rally_b"},
        {"car_rating", "60.0"},
        {"fbt", "token-SECRET-1"},
        {"official", "0"}}},
      {"live opponent times",
       TorvandaClient::liveOpponentTimes("17", 5321, "4242"),
       "GET",
       "track/get_live_times",
       {{"track_id", "17"},
        {"limit", "3"},
        {"time", "5321"},
        {"server_id", "4242"},
        {"return_ghosts", "1"},
        {"return_fbids", "1"},
        {"return_record_ids", "1"},
        {"allow_slower", "1"}}},
      {"live opponent times for a stage without a server id, no server id yet",
       TorvandaClient::liveOpponentTimes(std::nullopt, 0, std::nullopt),
       "GET",
       "track/get_live_times",
       {{"limit", "3"},
        {"time", "0"},
        {"return_ghosts", "1"},
        {"return_fbids", "1"},
        {"return_record_ids", "1"},
        {"allow_slower", "1"}}},
      {"race live times without a record",
       TorvandaClient::raceLiveTimes(kSignedIn, "17", 0),
       "GET",
       "track/get_live_times",
       {{"track_id", "17"},
        {"limit", "5"},
        {"time", "999999"},
        {"player_fbid", "fbhash-1"},
        {"return_ghosts", "1"},
        {"return_fbids", "1"},
        {"return_record_ids", "1"},
        {"allow_slower", "1"}}},
      {"friends' times",
       TorvandaClient::friendsTimes({"f1", "f2"}, "17"),
       "POST",
       "track/get_friends_times",
       {{"friends_fbids[]", {"f1", "f2"}},
        {"track_ids[]", {"17"}},
        {"limit", "5"},
        {"return_fbids", "1"},
        {"return_record_ids", "1"},
        {"return_ghosts", "1"},
        {"allow_slower", "1"}}},
  };
  for (const auto& c : cases) {
    // Stops the whole table, since the next line reads the optional and there would be nothing to
    // send.
    ASSERT_TRUE(c.request.has_value()) << c.name;
    auto received = deliver(*c.request);
    ASSERT_TRUE(received.has_value()) << c.name;
    EXPECT_EQ(received->method, c.method) << c.name;
    EXPECT_EQ(received->path, c.path) << c.name;
    // Compares the complete sets, so a parameter too many fails as well as one that is missing or
    // different.
    EXPECT_EQ(received->params, flatten(c.params)) << c.name;
    EXPECT_TRUE(received->credentials_ok) << c.name;
  }
}

TEST_F(TorvandaClientTest, RequestsThatMustNotBeSentAreNotBuilt) {
  RegistrationForm form{"Jo", "", "", true, "cs", ""};
  RecordUpload run{"s1_e2_3", "", 5321, "{}", 1, "rally_a", 70};
  TrackPublication track;
  struct Case {
    const char* name;
    std::optional<ServerRequest> request;
  };
  // Uses a signed-in identity and an otherwise complete form, so the country is the one thing that
  // can stop the request.
  auto with_country = [&](const char* country) {
    RegistrationForm copy = form;
    copy.country = country;
    return TorvandaClient::registerPlayer(kSignedIn, copy);
  };
  // In the rows after the countries the identity lacks what the request needs. One row differs:
  // there the player is signed in, but the list of friends is empty. The rewards need the newcomer
  // here, because server credentials alone are enough for them.
  const Case cases[] = {
      // the country code must have exactly two characters
      {"country of one letter", with_country("C")},
      {"country of three letters", with_country("CZE")},
      {"empty country", with_country("")},
      // requests that need the social sign-in or server credentials
      {"stats without any id", TorvandaClient::checkStatsAndRewards(kNewcomer)},
      {"mark game signed out", TorvandaClient::markGame(kSignedOut, "Jo", "99")},
      {"published list signed out", TorvandaClient::trackList(10, kSignedOut, Json(), {})},
      {"friends' tracks signed out", TorvandaClient::trackList(7, kSignedOut, Json(), {"f1"})},
      {"friends' tracks without friends", TorvandaClient::trackList(7, kSignedIn, Json(), {})},
      {"publish signed out", TorvandaClient::trackPublish(kSignedOut, track)},
      {"record signed out", TorvandaClient::record(kSignedOut, run)},
  };
  // Nothing is sent in this test. Refusing happens while building, before the client is involved.
  for (const auto& c : cases) EXPECT_FALSE(c.request.has_value()) << c.name;
  // Two characters but three bytes in UTF-8, so the length has to be counted in characters.
  EXPECT_TRUE(with_country("ČR").has_value());
}

TEST_F(TorvandaClientTest, SignedOutPlayersSendUnsignedAndNoToken) {
  // The elements must share one type, so the optional registration is unwrapped. That works
  // because its country has two characters.
  for (const auto& request :
       {TorvandaClient::checkPlayer(kSignedOut), TorvandaClient::friends(kSignedOut),
        TorvandaClient::raceLiveTimes(kSignedOut, "17", 10),
        *TorvandaClient::registerPlayer(kSignedOut, {"Jo", "CZ", "", true, "cs", ""})}) {
    auto received = deliver(request);
    ASSERT_TRUE(received.has_value()) << request.path;
    // The key is still sent, with a fixed word in place of the hash, while the token is left out
    // altogether. The server credentials of this identity do not count as a sign-in.
    EXPECT_EQ(received->value("player_fbid"), "unsigned") << request.path;
    EXPECT_FALSE(received->has("fbt")) << request.path;
  }
}

TEST_F(TorvandaClientTest, RepliesAreReadByTheirRule) {
  // Gives the list reply some contents, so that the end of the test can tell whether they reach
  // the callback.
  server_.setReplyFields("tracks/newest", {{"tracks", {{{"id", 1}}}}});
  // The two requests go to different paths, so each can be given its own scripted answer without
  // disturbing the other.
  ServerRequest list = *TorvandaClient::trackList(1, kSignedIn, Json(), {});
  ServerRequest registration = *TorvandaClient::registerPlayer(kSignedIn, {"Jo", "CZ", "", true, "cs", ""});
  auto script = [&](const ServerRequest& request, ScriptedAnswer answer) {
    server_.script(http_method_name(request.method), request.path, answer);
  };
  using Kind = ScriptedAnswer::Kind;
  struct Case {
    const char* name;
    ScriptedAnswer answer;
    const char* list;          // under the rule of the lists and "track/get"
    const char* registration;  // under the rule "code 0 only"
  };
  // Code -1 is the row where the rules part: below one is a success for lists, but registration
  // takes nothing but 0. "ignored" stands for a body that arrived but is no JSON object, and
  // "transport failure" for a bad status, a time-out or a broken connection, where no reply is
  // read at all.
  const Case cases[] = {
      {"code 0", {Kind::Code, 0}, "succeeded", "succeeded"},
      {"code -1", {Kind::Code, -1}, "succeeded", "refused -1"},
      {"code 108", {Kind::Code, 108}, "refused 108", "refused 108"},
      {"not JSON", {Kind::NotJson}, "ignored", "ignored"},
      {"JSON array", {Kind::JsonArray}, "ignored", "ignored"},
      {"status 500", {Kind::ServerError}, "transport failure", "transport failure"},
      {"time-out", {Kind::Delay, 0, 5.0}, "transport failure", "transport failure"},
      {"dropped connection", {Kind::Drop}, "transport failure", "transport failure"},
  };
  for (const auto& c : cases) {
    // Scripted anew for every row, before either request goes out.
    script(list, c.answer);
    script(registration, c.answer);
    EXPECT_EQ(outcome(list, ServerReplyRule::CodeBelowOne), c.list) << c.name;
    EXPECT_EQ(outcome(registration, ServerReplyRule::CodeZero), c.registration) << c.name;
  }

  // A successful reply hands its keys on.
  script(list, {Kind::Code, 0});
  ServerReply reply;
  EXPECT_EQ(outcome(list, ServerReplyRule::CodeBelowOne, &reply), "succeeded");
  // The contents are looked at only after this check, since the next line dereferences them.
  ASSERT_TRUE(reply.object);
  EXPECT_EQ((*reply.object)["tracks"][0]["id"], 1);
}

TEST_F(TorvandaClientTest, ARefusedConnectionIsATransportFailure) {
  // A port on which nobody listens, so the connection is refused at once and no time-out is
  // needed.
  settings_->setString("http://127.0.0.1:" + std::to_string(test_closed_port()) + "/",
                       "kTorvandaServerAddress");
  client_ = std::make_unique<TorvandaClient>(*settings_, loop);
  EXPECT_EQ(outcome(TorvandaClient::addPlayer(), ServerReplyRule::CodeZero), "transport failure");
  // With no address stored at all the caller still gets its failure callback and is not left
  // waiting.
  settings_->removeObjectForKey("kTorvandaServerAddress");
  client_ = std::make_unique<TorvandaClient>(*settings_, loop);
  EXPECT_EQ(outcome(TorvandaClient::addPlayer(), ServerReplyRule::CodeZero), "transport failure");
}

// A refusal is not a failure of the connection: the reply arrives as valid JSON with code 103, and
// the success callback receives it with that code.
TEST_F(TorvandaClientTest, UnknownCredentialsAreRefusedByTheServer) {
  PlayerIdentity forged = kSignedIn;
  forged.socialToken = "token-SECRET-forged";
  forged.serverAuth = "auth-SECRET-forged";
  addSecret("SECRET-forged");
  // Covers wrong credentials and missing ones. The newcomer's rating is built and sent without any
  // id, so it is left to the server to turn it down.
  for (const auto& request : {TorvandaClient::checkPlayer(forged), TorvandaClient::rating(kNewcomer, "9", 1),
                              TorvandaClient::problem(forged, "9", 1)}) {
    EXPECT_EQ(outcome(request, ServerReplyRule::CodeZero), "refused 103") << request.path;
  }
}

TEST_F(TorvandaClientTest, ACancelledRequestChangesNothingAndAFreshOneWorks) {
  ServerRequest track = TorvandaClient::trackGet(kSignedIn, "99");
  // Holds the answer back for 0.3 seconds, which leaves time to cancel while the request is still
  // open.
  server_.script("GET", "track/get", {ScriptedAnswer::Kind::Delay, 0, 0.3});
  // Set by both callbacks, because a cancelled request must report neither a reply nor a failure.
  bool called = false;
  const HttpRequestHandle handle = client_->call(
      track, ServerReplyRule::CodeBelowOne, [&](const ServerReply&) { called = true; },
      [&](const HttpError&) { called = true; });
  // Waits until the server has the request. Cancelling earlier might only remove something that
  // was never sent.
  ASSERT_TRUE(spinUntil([&] { return !server_.requestsTo("track/get").empty(); }));
  client_->http().cancel(handle);
  // Twice the scripted delay, so a reply that slipped through would have arrived by now.
  spinFor(0.6);
  EXPECT_FALSE(called);

  server_.script("GET", "track/get", {ScriptedAnswer::Kind::Code, 0});
  EXPECT_EQ(outcome(track, ServerReplyRule::CodeBelowOne), "succeeded");
  // Checked once more, because the second request spun the loop again and could have brought up
  // the cancelled callback.
  EXPECT_FALSE(called);
}

// A record that wrongly counts as stored would be taken for safe on the server, so anything
// unclear has to read as not stored.
TEST_F(TorvandaClientTest, ARecordCountsAsStoredOnlyForAnObjectWithCodeZeroOrBelow) {
  struct Case {
    const char* body;
    bool stored;
  };
  // Negative codes count as success under this rule, and a code given as text is read as a number.
  // A missing code is not taken for 0. 0.5 lies below one but is no whole number, so it fails, and
  // an array fails even when it holds a 0.
  const Case cases[] = {
      {R"({"code":0})", true},
      {R"({"code":-2,"message":"older"})", true},
      {R"({"code":"0"})", true},
      {R"({"code":1,"message":"refused"})", false},
      {R"({"message":"no code"})", false},
      {"", false},
      {"<html>", false},
      {"[0]", false},
      {R"({"code":0.5})", false},
  };
  for (const auto& c : cases) {
    // Calls the reader directly, without client or server, so bodies of any shape can be tried.
    const ServerReply reply = server_reply_read(c.body, ServerReplyRule::CodeBelowOne);
    // Only success is told apart here. Refused and ignored both count as not stored.
    EXPECT_EQ(reply.outcome == ServerOutcome::Succeeded, c.stored) << c.body;
  }
}

// Adds the analytics side to the same fixture. Both addresses point to the one server, so hits are
// picked out by their path.
class AnalyticsHitTest : public TorvandaClientTest {
 protected:
  // Made anew on each call with consent given, so a test can take a copy and spoil one field. The
  // tracking id comes from the client, which must exist by then.
  AnalyticsContext context() { return {true, "VENDOR-UUID-1", "2.1", client_->analyticsTid()}; }

  // Sends the hit and returns what the collection service received (nothing when none was sent).
  std::optional<ReceivedRequest> collect(const std::optional<ServerRequest>& hit) {
    server_.clearRequests();
    // An absent hit is never handed to the client, so the result is empty without any waiting.
    if (!hit) return std::nullopt;
    client_->sendHit(hit);
    // Hits report to no callback, so the end is read from the pending count of the analytics
    // connection, which is separate from that of the game requests.
    EXPECT_TRUE(spinUntil([&] { return client_->analytics().pendingCount() == 0; }));
    auto received = server_.requestsTo("collect");
    if (received.size() != 1) return std::nullopt;
    return received[0];
  }
};

TEST_F(AnalyticsHitTest, HitsCarryTheirParameters) {
  // The first key is also one that the builder fills in, the second is new. So one must be
  // replaced and the other added.
  Json metrics = {{"cm2", 99}, {"cd4", "garage"}};
  struct Case {
    const char* name;
    std::optional<ServerRequest> hit;
    const char* method;
    Expected params;
  };
  // The plain event is posted, the other kinds use GET. An empty label and a null value leave out
  // "el" and "ev" instead of sending them empty. In the last row 3, 12 and 4 go to cm1, cm2 and
  // cm3, and the metrics then turn the 12 into 99.
  const Case cases[] = {
      {"event",
       TorvandaClient::eventHit(context(), "launch"),
       "POST",
       {{"v", "1"},
        {"cid", "VENDOR-UUID-1"},
        {"an", "DK"},
        {"t", "event"},
        {"cd", "game"},
        {"av", "2.1"},
        {"tid", "UA-TEST-1"},
        {"ec", "launch"}}},
      {"event with action, label and value",
       TorvandaClient::eventActionHit(context(), "shop", "buy", "car_a", 1500),
       "GET",
       {{"v", "1"},
        {"cid", "VENDOR-UUID-1"},
        {"an", "DK"},
        {"t", "event"},
        {"cd", "game"},
        {"av", "2.1"},
        {"tid", "UA-TEST-1"},
        {"ec", "shop"},
        {"ea", "buy"},
        {"el", "car_a"},
        {"ev", "1500"}}},
      {"event with action only",
       TorvandaClient::eventActionHit(context(), "shop", "open", "", Json()),
       "GET",
       {{"v", "1"},
        {"cid", "VENDOR-UUID-1"},
        {"an", "DK"},
        {"t", "event"},
        {"cd", "game"},
        {"av", "2.1"},
        {"tid", "UA-TEST-1"},
        {"ec", "shop"},
        {"ea", "open"}}},
      {"category with metrics replacing keys",
       TorvandaClient::categoryHit(context(), "gameplay", "levelup", 3, 12, 4, metrics),
       "GET",
       {{"v", "1"},
        {"cid", "VENDOR-UUID-1"},
        {"an", "Dustrek"},
        {"cd", "Dustrek"},
        {"t", "event"},
        {"av", "2.1"},
        {"tid", "UA-TEST-1"},
        {"ec", "gameplay"},
        {"ea", "levelup"},
        {"cm1", "3"},
        {"cm2", "99"},
        {"cm3", "4"},
        {"cd4", "garage"}}},
  };
  for (const auto& c : cases) {
    auto received = collect(c.hit);
    ASSERT_TRUE(received.has_value()) << c.name;
    EXPECT_EQ(received->method, c.method) << c.name;
    // Compares the whole set again, so a label sent empty where none was given would fail.
    EXPECT_EQ(received->params, flatten(c.params)) << c.name;
  }
}

TEST_F(AnalyticsHitTest, NothingIsSentWithoutConsentPlayerIdOrAction) {
  // Two contexts with exactly one thing wrong in each, so that a row shows which check stopped the
  // hit.
  AnalyticsContext no_consent = context();
  no_consent.allowed = false;
  AnalyticsContext no_player = context();
  no_player.playerID.clear();
  using Build = std::function<std::optional<ServerRequest>()>;
  // The hit is kept as a function and built inside the loop. Built in the table, the rows would
  // have written their log lines before the counting starts.
  struct Case {
    const char* name;
    Build build;
    const char* logged;  // the line that says why, or empty
  };
  // Without consent the builders return nothing and stay silent. A missing player id or action is
  // logged, each with its own text.
  const Case cases[] = {
      {"event without consent", [&] { return TorvandaClient::eventHit(no_consent, "launch"); }, ""},
      {"action hit without consent",
       [&] { return TorvandaClient::eventActionHit(no_consent, "shop", "buy", "", Json()); }, ""},
      {"category without consent",
       [&] { return TorvandaClient::categoryHit(no_consent, "g", "a", 0, 0, 0, Json()); }, ""},
      {"action hit without player id",
       [&] { return TorvandaClient::eventActionHit(no_player, "shop", "buy", "", Json()); },
       "player id is nil, cannot register event"},
      {"category without player id",
       [&] { return TorvandaClient::categoryHit(no_player, "g", "a", 0, 0, 0, Json()); },
       "player id is nil, cannot register event"},
      {"action hit without action",
       [&] { return TorvandaClient::eventActionHit(context(), "shop", "", "", Json()); },
       "event must have action!!!"},
  };
  for (const auto& c : cases) {
    // Counted before building, because the builder itself writes the line.
    size_t lines = log.lines().size();
    std::optional<ServerRequest> hit = c.build();
    EXPECT_FALSE(hit.has_value()) << c.name;
    EXPECT_FALSE(collect(hit).has_value()) << c.name;
    // True when the text is not empty. Exactly one new line is then expected, and otherwise none
    // at all.
    if (*c.logged) {
      ASSERT_EQ(log.lines().size(), lines + 1) << c.name;
      EXPECT_NE(log.lines().back().find(c.logged), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(log.lines().size(), lines) << c.name;
    }
  }
  EXPECT_TRUE(server_.requestsTo("collect").empty());
}

TEST_F(AnalyticsHitTest, AFailedHitIsLoggedWithoutItsAddress) {
  // Scripted for GET, the method of the action hit sent below. A plain event would be posted and
  // miss this answer.
  server_.script("GET", "collect", {ScriptedAnswer::Kind::ServerError});
  // The returned request is of no interest here. The call is made for its wait, after which the
  // failure has been handled and the log can be read.
  collect(TorvandaClient::eventActionHit(context(), "shop", "buy", "", Json()));
  EXPECT_TRUE(log.contains("analytics hit failed"));
}

}  // namespace
