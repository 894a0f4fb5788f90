/*
 * Sends requests to a GameServer over a GameStore in a temporary SQLite file and checks the JSON
 * replies. The helpers build on one another: ask() sends one request, registered() makes a player
 * with it, signedIn() adds that player's credentials, and publish() and upload() use them to store
 * tracks and records. Each test starts with an empty store, but inside a test the order of calls
 * matters, because lists, title checks and rankings depend on what was stored before. Where a
 * reply cannot show what was kept, the test opens the same database file itself.
 */
#include "server/game/game_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/track_document/published_track_check.h"
#include "server/game/default_tracks.h"
#include "server/game/game_store.h"
#include "server/protocol/reply_codes.h"
#include "tests/support/bundle_files.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace {
namespace game_server_test {

using Params = std::vector<std::pair<std::string, std::string>>;

// A published track as the editor's publish sends it (the editor's forest track), with the author's
// run when `time` is set.
Json published_track(const std::string& title, int64_t time) {
  // A time of 0 stands for a track without its author's run: the record is still written, with
  // time 0 and an empty ghost.
  Json ghost = time > 0
                   ? Json{{"checkpoints", {1000}}, {"replay", {{0, 0}}}, {"car_data", {{"model", "T1C2"}}}}
                   : Json::object();
  // The track comes from the bundle because the server refuses one the game cannot read. The alias
  // inside the text belongs to no player, so a test can tell whether a reply shows it or the
  // registered name.
  return Json{{"track_data", test_read_bundle_json("track1.json")["track_data"]},
              {"metadata", {{"title", title}, {"author_alias", "sent alias"}}},
              {"author_record", {{"time", time}, {"ghost", ghost}}},
              {"build_version", 1}};
}

std::string published_text(const std::string& title, int64_t time) {
  return published_track(title, time).dump();
}

// A player as the game signs one in: the id and key handed out, a social account and its token.
struct Player {
  std::string id;
  std::string key;
  std::string socialId;
  std::string token;
};

// The server over a store in a temporary file, asked as the game asks it.
class GameServerTest : public testing::Test {
 protected:
  Json ask(const std::string& method, const std::string& path, const Params& params) {
    ReceivedRequest request{.method = method, .path = path};
    for (const auto& [key, value] : params) request.params.emplace(key, value);
    // The reply is empty for a request outside the protocol. That fails the test here, and a null
    // document is returned so that the test can go on to its other checks.
    std::optional<Json> reply = server.reply(request);
    EXPECT_TRUE(reply.has_value()) << path;
    return reply.value_or(Json());
  }

  // A player added, then registered with a social account under `alias` from `country`.
  Player registered(const std::string& alias, const std::string& country = "CZ") {
    const Json added = ask("POST", "player/add_player", {});
    // The server hands the id out as a number, while requests carry text, so it is converted once
    // here. The social id and token are made from the alias, so two players in one test need
    // different names.
    Player player{std::to_string(added["server_id"].get<int64_t>()), added["auth_key"], "hash-" + alias,
                  "token-" + alias};
    const Json reply = ask("POST", "player/register",
                           {{"alias", alias},
                            {"country", country},
                            {"player_fbid", player.socialId},
                            {"fbt", player.token},
                            {"player_id", player.id},
                            {"auth_key", player.key}});
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // a player.
    EXPECT_EQ(reply["code"], kReplyOk) << reply.dump();
    return player;
  }

  // The list is taken by value, so the caller's own stays as it was. The player's key is not among
  // the credentials: the social id and its token take its place.
  Params signedIn(const Player& player, Params params) const {
    params.insert(params.end(),
                  {{"player_fbid", player.socialId}, {"fbt", player.token}, {"player_id", player.id}});
    return params;
  }

  Json publish(const Player& author, const std::string& title, int64_t time = 0,
               const std::string& country = "NO") {
    // The reply comes back unchecked, so that tests can look at refusals too. The author's time is
    // sent twice, as a parameter and inside the track's text.
    return ask("POST", "track/publish",
               signedIn(author, {{"title", title},
                                 {"city", "Oslo"},
                                 {"country", country},
                                 {"length", "2400"},
                                 {"theme", "1"},
                                 {"author_record", std::to_string(time)},
                                 {"data", published_text(title, time)}}));
  }

  // For tests that need the track stored: a refusal fails the test here and gives an empty id.
  std::string publishedId(const Player& author, const std::string& title, int64_t time = 0,
                          const std::string& country = "NO") {
    const Json reply = publish(author, title, time, country);
    EXPECT_EQ(reply["code"], kReplyOk) << reply.dump();
    return reply.contains("result") ? std::to_string(reply["result"]["track_id"].get<int64_t>()) : "";
  }

  Json upload(const Player& player, const std::string& trackId, int64_t time) {
    // The ghost travels as JSON text inside a parameter and repeats the time, which lets the live
    // times test recognise the run it gets back.
    return ask("POST", "record",
               signedIn(player, {{"track_id", trackId},
                                 {"time", std::to_string(time)},
                                 {"ghost", Json{{"time", time}, {"replay", Json::array()}}.dump()},
                                 {"direction", "1"},
                                 {"car", "T1C2"},
                                 {"official", "0"}}));
  }

  std::vector<std::string> titles(const Json& reply) {
    std::vector<std::string> out;
    // A reply without "tracks" gives an empty list, just like one that lists nothing.
    for (const Json& track : reply.value("tracks", Json::array())) out.push_back(track["title"]);
    return out;
  }

  // Members are built in this order and destroyed in reverse. The store needs the folder's path,
  // and the server needs the store and the config, so the order must stay.
  TempDir folder{"game_server"};
  GameStore store{folder.path() + "/server.sqlite3"};
  // Tests lean on these entries: "theme9" and stage "E99S1" are unknown because they are not
  // listed, and stage E1S1 is also asked for by its number 7100101.
  GameServerConfig config{.gameName = "Dustrek",
                          .themeServerIds = {{"theme1", 1}, {"theme2", 2}, {"theme3", 3}},
                          .stageServerIds = {{"E1S1", 7100101}}};
  GameServer server{store, config};
};

// A player registers with a social account; a new device signed in to that account gets the whole
// identity back, and nobody else can take the account or show another token for it.
TEST_F(GameServerTest, RegistrationTiesTheSocialAccountToThePlayerAndGivesItBackToItsToken) {
  // The country is sent in small letters and expected back as "NO" below.
  const Player ann = registered("Ann", "no");
  const Json check = ask("GET", "player/check_player", {{"player_fbid", ann.socialId}, {"fbt", ann.token}});
  ASSERT_EQ(check["code"], kReplyOk) << check.dump();
  EXPECT_EQ(check["result"], (Json{{"fb_id", ann.socialId},
                                   {"alias", "Ann"},
                                   {"country", "NO"},
                                   {"server_id", ann.id},
                                   {"auth_key", ann.key}}));

  struct Row {
    const char* what;
    Params params;
    int code;
  };
  // This player has a valid id and key but no account yet, so the refusal at the end can only be
  // about the account.
  const Json second = ask("POST", "player/add_player", {});
  const std::string secondId = std::to_string(second["server_id"].get<int64_t>());
  const std::string secondKey = second["auth_key"];
  // An unseen account is told to register, while a wrong secret is refused. In the last row the
  // account is unseen too, but the wrong key for Ann's id decides the answer.
  for (const Row& row : std::vector<Row>{
           {"an account never seen",
            {{"player_fbid", "hash-new"}, {"fbt", "token-new"}},
            kReplyNotRegistered},
           {"the account with another token",
            {{"player_fbid", ann.socialId}, {"fbt", "stolen"}},
            kReplyUnknownCredentials},
           {"the player's id with a wrong key",
            {{"player_fbid", "hash-new"},
             {"fbt", "token-new"},
             {"player_id", ann.id},
             {"server_auth", "guess"}},
            kReplyUnknownCredentials},
       }) {
    EXPECT_EQ(ask("GET", "player/check_player", row.params)["code"], row.code) << row.what;
  }
  // Even the right token does not help here, because the account already belongs to another player
  // id.
  const Json taken = ask("POST", "player/register",
                         {{"alias", "Bob"},
                          {"country", "SE"},
                          {"player_fbid", ann.socialId},
                          {"fbt", ann.token},
                          {"player_id", secondId},
                          {"auth_key", secondKey}});
  EXPECT_EQ(taken["code"], kReplyAlreadyRegistered) << "the account is Ann's";
}

// The rows mark the edges: two characters are too few, since "Bob" passes elsewhere, and 25 are
// too many. A control character is refused, letters beyond ASCII are taken, and a country must be
// two letters.
TEST_F(GameServerTest, RegistrationRefusesNamesAndCountriesItCannotList) {
  struct Row {
    const char* alias;
    const char* country;
    int code;
  };
  for (const Row& row :
       {Row{"Al", "CZ", kReplyInvalid}, Row{"Twenty-five characters!!!", "CZ", kReplyInvalid},
        Row{"Tab\tName", "CZ", kReplyInvalid}, Row{"Zoë Dvořák", "CZ", kReplyOk},
        Row{"Carl", "CZE", kReplyInvalid}, Row{"Carl", "1Z", kReplyInvalid}}) {
    // Neither an id nor a social account is sent, and the good row still succeeds, so a name and a
    // country are enough to register.
    const Json reply = ask("POST", "player/register", {{"alias", row.alias}, {"country", row.country}});
    EXPECT_EQ(reply["code"], row.code) << row.alias << " " << row.country;
  }
}

// A published track heads NEWEST, lists among its author's tracks and downloads whole; its author's
// run is its first record. Titles a player already used, and publishing for another player, are
// refused.
TEST_F(GameServerTest, APublishedTrackIsListedDownloadedAndRecordedUnderItsAuthor) {
  const Player ann = registered("Ann");
  const Player bo = registered("Bob");
  // Bob's track goes in first, so the expected order, with Ann's on top, is the reverse of the
  // order of storing.
  const std::string older = publishedId(bo, "Old Road");
  const std::string id = publishedId(ann, "Quarry Loop", 3120);

  EXPECT_EQ(titles(ask("GET", "tracks/newest", {{"list_type", "top"}, {"top_type", "1"}})),
            (std::vector<std::string>{"Quarry Loop", "Old Road"}));
  EXPECT_EQ(titles(ask("GET", "tracks/published", signedIn(ann, {}))),
            std::vector<std::string>{"Quarry Loop"});
  const Json listed = ask("GET", "tracks/newest", {})["tracks"][0];
  EXPECT_EQ(listed["author"], "Ann") << "the registered name, not the one the text claims";
  // The listing carries the road as text, so it is compared with a dump of the published road. The
  // title "x" plays no part, as only the track's data is looked at.
  EXPECT_EQ(listed["road_data"], Json::parse(published_text("x", 0))["track_data"]["road"].dump());

  const Json download = ask("GET", "track/get", {{"track", id}});
  // The text comes back whole, including the alias it claimed; the registered name stands beside
  // it in the reply.
  EXPECT_EQ(download["data"], Json::parse(published_text("Quarry Loop", 3120)));
  EXPECT_EQ(download["author_alias"], "Ann");
  EXPECT_FALSE(download.contains("record_normal")) << "asked by nobody signed in";
  // The social id and token are enough to get the record with the track; no player id is sent.
  const Json own =
      ask("GET", "track/get", {{"track", id}, {"player_fbid", ann.socialId}, {"fbt", ann.token}});
  ASSERT_TRUE(own.contains("record_normal")) << own.dump();
  EXPECT_EQ(own["record_normal"]["time"], 3120);
  EXPECT_EQ(own["record_normal"]["ghost"]["car_data"]["model"], "T1C2");
  EXPECT_EQ(ask("GET", "track/get", {{"track", "999"}})["code"], kReplyNotFound);

  // The title differs from Ann's stored one only in its capitals and still counts as taken.
  EXPECT_EQ(publish(ann, "quarry loop")["code"], kReplyTitleTaken);
  EXPECT_EQ(publish(ann, "  ")["code"], kReplyInvalid);
  Params forBo = signedIn(ann, {{"title", "Bob's Road"}, {"data", published_text("x", 0)}});
  // Swaps only the player id for Bob's. The social account and token stay Ann's, so the
  // credentials name two different players.
  for (auto& [key, value] : forBo) value = key == "player_id" ? bo.id : value;
  EXPECT_EQ(ask("POST", "track/publish", forBo)["code"], kReplyUnknownCredentials)
      << "Ann cannot publish as Bob";
  EXPECT_EQ(ask("POST", "track/publish", {{"title", "Nobody's"}, {"data", published_text("x", 0)}})["code"],
            kReplyUnknownCredentials);
  // None of the refused publications above left a track behind: only the first two are listed.
  EXPECT_EQ(titles(ask("GET", "tracks/newest", {})).size(), 2u) << older;
}

// Each player's best time counts once on the leaderboard, fastest first; a slower upload keeps the
// record; the position of a time is the count of better players plus one.
TEST_F(GameServerTest, TheLeaderboardRanksEachPlayersBestTime) {
  const Player ann = registered("Ann", "NO");
  const Player bo = registered("Bob", "SE");
  const Player cy = registered("Cyd", "FI");
  const std::string id = publishedId(ann, "Quarry Loop", 3120);
  // Bob's two uploads go from 3377 to a slower 3500. Both are answered OK, but the board below
  // still shows 3377.
  EXPECT_EQ(upload(bo, id, 3377)["code"], kReplyOk);
  EXPECT_EQ(upload(bo, id, 3500)["code"], kReplyOk);
  EXPECT_EQ(upload(cy, id, 2990)["code"], kReplyOk);

  // The asked time of 3200 has two better players, at 2990 and 3120, which makes it position 3. It
  // need not be a stored record.
  const Json board =
      ask("GET", "track/leaderboard", {{"track_id", id}, {"player_record", "3200"}, {"reversed", "0"}});
  EXPECT_EQ(board["track_leaderboard"],
            (Json{{{"time", 2990}, {"player_alias", "Cyd"}, {"player_country", "FI"}},
                  {{"time", 3120}, {"player_alias", "Ann"}, {"player_country", "NO"}},
                  {{"time", 3377}, {"player_alias", "Bob"}, {"player_country", "SE"}}}));
  EXPECT_EQ(board["player_position"], (Json{{"position", 3}, {"time", 3200}}));

  // A career stage's records are kept by its key, and its live times by its server id.
  EXPECT_EQ(ask("POST", "record",
                signedIn(bo, {{"stage_key", "E1S1"}, {"time", "4000"}, {"official", "1"}}))["code"],
            kReplyOk);
  EXPECT_EQ(
      ask("GET", "track/leaderboard", {{"stage_key", "E1S1"}, {"official", "1"}})["track_leaderboard"].size(),
      1u);
  // The config maps this number to E1S1, so the time stored under the stage's key is found. At
  // 4000 it is faster than the asked 5000 and needs no permission for slower ones.
  EXPECT_EQ(ask("GET", "track/get_live_times",
                {{"track_id", "7100101"}, {"limit", "3"}, {"time", "5000"}})["times"][0]["time"],
            4000);
  EXPECT_EQ(ask("POST", "record", signedIn(bo, {{"stage_key", "E99S1"}, {"time", "4000"}}))["code"],
            kReplyNotFound);
  // A time of 0 is refused as invalid even with good credentials.
  EXPECT_EQ(upload(bo, id, 0)["code"], kReplyInvalid);
  EXPECT_EQ(ask("POST", "record", {{"track_id", id}, {"time", "100"}, {"player_id", bo.id}})["code"],
            kReplyUnknownCredentials)
      << "a record needs the player's social sign-in";
}

// Live times are the other players' times nearest below the player's, then (when slower ones are
// allowed) the nearest above, with what the request asked to get back. The run the author published
// with the track is no live time (the track brings it along), the author's later ones are.
TEST_F(GameServerTest, LiveTimesAreTheOtherPlayersTimesAroundThePlayersOwn) {
  const Player ann = registered("Ann");
  const std::string id = publishedId(ann, "Quarry Loop", 3000);
  std::vector<Player> others;
  for (const char* name : {"Bea", "Cal", "Dan", "Eve"}) others.push_back(registered(name));
  // Paired with the names by index: Bea 2800, Cal 2900, Dan 3100, Eve 3200. With the author's 3000
  // this puts two runs below the asked 2950 and three above.
  const int64_t uploaded[] = {2800, 2900, 3100, 3200};
  for (size_t i = 0; i < others.size(); ++i) EXPECT_EQ(upload(others[i], id, uploaded[i])["code"], kReplyOk);

  // Keeps the order of the reply, so the comparisons check the sorting as well as the choice.
  auto times = [&](Params params) {
    std::vector<int64_t> out;
    const Json reply = ask("GET", "track/get_live_times", params);
    for (const Json& entry : reply["times"]) out.push_back(entry["time"]);
    return out;
  };
  const Params base = {{"track_id", id}, {"limit", "3"}, {"time", "2950"}};
  // The limit is 3, but only two runs are faster, and the gap is not filled unless slower ones are
  // allowed.
  EXPECT_EQ(times(base), (std::vector<int64_t>{2800, 2900}));
  Params slower = base;
  slower.push_back({"allow_slower", "1"});
  // One place is left after 2800 and 2900. The published 3000 would be nearest but is skipped, so
  // 3100 takes it and the limit cuts off 3200.
  EXPECT_EQ(times(slower), (std::vector<int64_t>{2800, 2900, 3100})) << "the author's published run left out";
  // Four uploads and the author's published run make five.
  EXPECT_EQ(ask("GET", "track/leaderboard", {{"track_id", id}})["track_leaderboard"].size(), 5u)
      << "yet it is on the leaderboard";

  // 2950 beats Ann's published 3000, so her best is now an uploaded run and may appear. It equals
  // the asked time and still counts, pushing 3100 out of the third place.
  EXPECT_EQ(upload(ann, id, 2950)["code"], kReplyOk);
  EXPECT_EQ(times(slower), (std::vector<int64_t>{2800, 2900, 2950}));
  Params asAnn = slower;
  // Naming the asking player removes her 2950, so 3100 is back in the third place.
  asAnn.push_back({"server_id", ann.id});
  EXPECT_EQ(times(asAnn), (std::vector<int64_t>{2800, 2900, 3100}))
      << "the asking player's own time left out";
  Params asAnnBySocialId = slower;
  // The social id alone, without a token, is enough to recognise the asking player here.
  asAnnBySocialId.push_back({"player_fbid", ann.socialId});
  EXPECT_EQ(times(asAnnBySocialId), times(asAnn));

  // With room for one, the nearest time below 3000 is Ann's 2950, not Cal's 2900.
  const Params nearest = {{"track_id", id}, {"limit", "1"}, {"time", "3000"}};
  Params withGhosts = nearest;
  withGhosts.insert(withGhosts.end(),
                    {{"return_ghosts", "1"}, {"return_record_ids", "1"}, {"return_fbids", "1"}});
  const Json entry = ask("GET", "track/get_live_times", withGhosts)["times"][0];
  EXPECT_EQ(entry["alias"], "Ann");
  // The ghost comes back as the text that upload() sent, so it has to be parsed before its time
  // can be read.
  EXPECT_EQ(Json::parse(entry["ghost"].get<std::string>())["time"], 2950);
  EXPECT_EQ(entry["fb_id"], ann.socialId);
  EXPECT_TRUE(entry.contains("record_id"));
  EXPECT_FALSE(ask("GET", "track/get_live_times", nearest)["times"][0].contains("ghost"));

  // The times are grouped by track id, written as text. Only Eve's account is named, so hers is
  // the single entry although four others have records.
  const Json friends = ask("POST", "track/get_friends_times",
                           {{"friends_fbids[]", others[3].socialId}, {"track_ids[]", id}, {"limit", "5"}});
  ASSERT_EQ(friends["times"][id].size(), 1u) << friends.dump();
  EXPECT_EQ(friends["times"][id][0]["time"], 3200);
}

// Ratings replace the player's earlier one and order TOP RATED; problem reports need the player's
// key; NEAREST puts the player's own country first.
TEST_F(GameServerTest, RatingsReportsAndTheListOrders) {
  const Player ann = registered("Ann", "NO");
  const Player bo = registered("Bob", "SE");
  // The two tracks differ in country, Norway for this one by the helper's default and Sweden for
  // the next, which is what NEAREST sorts by.
  const std::string plain = publishedId(ann, "Plain");
  const std::string liked = publishedId(bo, "Liked", 0, "SE");
  EXPECT_EQ(ask("POST", "rating", signedIn(ann, {{"track_id", liked}, {"rating", "2"}}))["code"], kReplyOk);
  // The second rating has to replace the first: the track shows 5.0 below, where an average of 2
  // and 5 would be 3.5.
  EXPECT_EQ(ask("POST", "rating", signedIn(ann, {{"track_id", liked}, {"rating", "5"}}))["code"], kReplyOk);
  // Bob rates with his player id and key instead of his social account, and that is accepted as
  // well.
  EXPECT_EQ(ask("POST", "rating",
                {{"track_id", plain}, {"rating", "3"}, {"player_id", bo.id}, {"auth_key", bo.key}})["code"],
            kReplyOk);
  // 5 was taken above and 6 is refused, so the scale ends at 5.
  EXPECT_EQ(ask("POST", "rating", signedIn(ann, {{"track_id", plain}, {"rating", "6"}}))["code"],
            kReplyInvalid);
  const Json rated = ask("GET", "tracks/top_rated", {});
  EXPECT_EQ(titles(rated), (std::vector<std::string>{"Liked", "Plain"}));
  EXPECT_EQ(rated["tracks"][0]["rating"], 5.0);

  // Ann gets her country's track first although the other one is newer; Bob gets the reverse.
  EXPECT_EQ(titles(ask("GET", "tracks/nearest", {{"player_id", ann.id}})),
            (std::vector<std::string>{"Plain", "Liked"}));
  EXPECT_EQ(titles(ask("GET", "tracks/nearest", {{"player_id", bo.id}})),
            (std::vector<std::string>{"Liked", "Plain"}));
  // publish() sends a length of 2400, below the asked 3000, so both tracks drop out.
  EXPECT_EQ(titles(ask("GET", "tracks/newest", {{"length_min", "3000"}})), std::vector<std::string>{});

  // The player's key goes under "server_auth" here, while the rating above sent it as "auth_key".
  const Params report = {
      {"track_id", plain}, {"problem_type", "2"}, {"player_id", bo.id}, {"server_auth", bo.key}};
  EXPECT_EQ(ask("POST", "problem", report)["code"], kReplyOk);
  EXPECT_EQ(ask("POST", "problem", {{"track_id", plain}, {"problem_type", "2"}})["code"],
            kReplyUnknownCredentials);
  SqliteFile file(folder.path() + "/server.sqlite3");
  // Exactly one row, so the report without a key was refused and not stored either.
  EXPECT_EQ(file.rows("SELECT track_id, player_id, problem_type FROM problems"),
            (std::vector<std::vector<std::string>>{{plain, bo.id, "2"}}));
}

// Values reach the database only as bound parameters: text that would end a statement is kept as
// it is, and every table stays.
TEST_F(GameServerTest, TextThatLooksLikeSqlIsKeptAsText) {
  const std::string title = "Robert'); DROP TABLE tracks;--";
  // The alias carries quotes and a comment mark too, and registered() builds the social id and
  // token from it, so those values take the same test.
  const Player ann = registered("O'Brien\"; --");
  const std::string id = publishedId(ann, title);
  const Json listed = ask("GET", "tracks/newest", {{"type", "0 OR 1=1"}});
  EXPECT_EQ(titles(listed), std::vector<std::string>{title}) << "a filter that is no number is no filter";
  EXPECT_EQ(titles(ask("GET", "tracks/newest", {})), std::vector<std::string>{title});
  EXPECT_EQ(ask("GET", "tracks/newest", {})["tracks"][0]["author"], "O'Brien\"; --");
  // As one plain value this id matches no account, so the list is empty. Read as part of the
  // statement, it would have listed the stored track.
  EXPECT_EQ(ask("POST", "tracks/get",
                {{"list_type", "for_friends"}, {"friends_fbids[]", "x') OR ('1'='1"}})["tracks"],
            Json::array());
  SqliteFile file(folder.path() + "/server.sqlite3");
  EXPECT_EQ(file.value("SELECT COUNT(*) FROM tracks"), "1") << id;
}

// Friends are named by their social ids, not their player ids. Ann asks, and her own track is left
// out because only Bob's account is in the list.
TEST_F(GameServerTest, AFriendsTrackListShowsTheTracksOfTheFriendsAccounts) {
  const Player ann = registered("Ann");
  const Player bo = registered("Bob");
  publishedId(ann, "Ann's");
  publishedId(bo, "Bob's");
  const Json reply =
      ask("POST", "tracks/get",
          {{"list_type", "for_friends"}, {"friends_fbids[]", bo.socialId}, {"player_id", ann.id}});
  EXPECT_EQ(titles(reply), std::vector<std::string>{"Bob's"});
  // Having no friends is an empty dictionary here, not an empty list.
  EXPECT_EQ(ask("GET", "player/friends", {{"player_fbid", ann.socialId}, {"fbt", ann.token}})["friends"],
            Json::object())
      << "no social network stands behind the accounts";
}

// Only a track the game can read is listed for everyone: any other publication is refused with a
// message for the player and leaves nothing behind.
TEST_F(GameServerTest, APublicationTheGameCannotReadIsRefusedAndNothingIsStored) {
  const Player ann = registered("Ann");
  struct Case {
    const char* what;
    std::string data;
  };
  // Each copy starts as a track that would be accepted and is spoilt in one place, so the refusal
  // can only come from that.
  Json unknownTheme = published_track("x", 3120);
  unknownTheme["track_data"]["theme"] = "theme9";
  Json noArea = published_track("x", 3120);
  noArea["track_data"].erase("area");
  Json noRoads = published_track("x", 3120);
  noRoads["track_data"]["road"] = "none";
  Json tooLarge = published_track("x", 3120);
  // The padding alone is as long as the cap, so the text around it takes the total over, whatever
  // its own size.
  tooLarge["metadata"]["pad"] = std::string(kPublishedTrackMaxBytes, 'x');
  const Case cases[] = {
      {"an empty document", R"({"track_data":{}})"},
      {"no document", R"({"metadata":{}})"},
      {"no JSON", "track"},
      {"a theme the game lacks", unknownTheme.dump()},
      {"no area", noArea.dump()},
      {"roads that are no list", noRoads.dump()},
      {"a text over the game's cap", tooLarge.dump()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same title is sent each time. If a refused publication kept it, the last check of the
    // test could not succeed.
    const Json reply = ask("POST", "track/publish",
                           signedIn(ann, {{"title", "Quarry Loop"},
                                          {"length", "2400"},
                                          {"theme", "1"},
                                          {"author_record", "3120"},
                                          {"data", c.data}}));
    EXPECT_EQ(reply["code"], kReplyTrackUnreadable) << reply.dump();
    EXPECT_NE(reply.value("message", "").find("the game cannot read it"), std::string::npos) << reply.dump();
  }
  SqliteFile file(folder.path() + "/server.sqlite3");
  EXPECT_EQ(file.value("SELECT COUNT(*) FROM tracks"), "0");
  // Records are counted as well, because an author's time was sent with each publication and would
  // have been stored with its track.
  EXPECT_EQ(file.value("SELECT COUNT(*) FROM records"), "0");
  EXPECT_EQ(publish(ann, "Quarry Loop", 3120)["code"], kReplyOk) << "the title is still free";
}

// A path the protocol lacks, or a method it does not take there, is no reply.
TEST_F(GameServerTest, RequestsOutsideTheProtocolAnswer404) {
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "collect"}, {"GET", "player/add_player"}, {"POST", "../etc/passwd"}, {"GET", ""}}) {
    // The server's full answer is asked for here, since ask() treats a missing reply as a failure.
    // "player/add_player" exists for POST, so with GET it shows that the method counts too.
    const ServerAnswer answer = server.answer({.method = method, .path = path});
    EXPECT_EQ(answer.status, 404) << method << " " << path;
  }
}

// The bundle's default tracks are published once, under the game's name, as the featured list, and
// without an author's run: nobody drove them, so no opponent of time 0 races on them.
TEST_F(GameServerTest, TheDefaultTracksArePublishedOnceAsTheFeaturedList) {
  ASSERT_TRUE(publish_default_tracks(store, DUSTREK_TEST_BUNDLE_DIR, config));
  // The second call must succeed as well and add nothing; the list of exactly four titles below
  // would show doubles.
  ASSERT_TRUE(publish_default_tracks(store, DUSTREK_TEST_BUNDLE_DIR, config));
  const Json featured = ask("GET", "tracks/featured", {});
  EXPECT_EQ(titles(featured),
            (std::vector<std::string>{"Dustrek Ring", "Pine Valley", "Frost Hollow", "Red Dust Run"}));
  for (const Json& track : featured["tracks"]) {
    EXPECT_EQ(track["author"], "Dustrek");
    EXPECT_GT(track["length"].get<double>(), 100.0) << track["title"];
    const std::string id = std::to_string(track["id"].get<int64_t>());
    const Json download = ask("GET", "track/get", {{"track", id}});
    EXPECT_TRUE(download["data"]["track_data"].contains("road")) << track["title"];
    // A track from publish() keeps an author's record in its text even at time 0, but the default
    // tracks have none at all.
    EXPECT_FALSE(download["data"].contains("author_record")) << track["title"];
    EXPECT_EQ(ask("GET", "track/leaderboard", {{"track_id", id}})["track_leaderboard"], Json::array());
  }
  // The third track is "Frost Hollow"; its theme is given as the number 2, which the config
  // assigns to "theme2".
  EXPECT_EQ(featured["tracks"][2]["theme"], 2);
  // The folder does not exist, yet the call succeeds, because the stored tracks are found before
  // the bundle is needed.
  EXPECT_EQ(publish_default_tracks(store, "/no/bundle", config), true)
      << "published already: nothing to read";
}

}  // namespace game_server_test
}  // namespace
