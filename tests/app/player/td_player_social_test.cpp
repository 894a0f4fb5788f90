/*
 * Checks the player's social side: the hashed id, sign on and sign out, registered friends and the
 * download of pictures into the cache. Requests go to a local test server that records them, and
 * the results are read from the settings, the cache files, the log and the shell calls. A friends
 * reply is merged into the stored friends and then feeds the picture queue, which loads one
 * picture after another from its end. Replies arrive later, so tests settle requests or pictures
 * before they compare.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/picture_download.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "platform/base/paths.h"
#include "tests/support/online_player.h"

namespace {

// Adds the friends and pictures part to the online fixture: it builds friend entries, serves their
// pictures and watches which were asked for.
class TDPlayerSocialTest : public OnlinePlayerTest {
 protected:
  // A registered friend entry as the server sends it.
  Json friendEntry(const std::string& id, const std::string& picturePath) {
    return {{"facebook_id", id}, {"picture", {{"data", {{"url", address(picturePath)}}}}}};
  }
  // Serves a picture for each friend and registers them on the server.
  void serveFriends(const std::vector<std::string>& ids) {
    Json friends = Json::object();
    for (const auto& id : ids) {
      server.servePicture("pictures/" + id, test_picture_bytes(8, 8));
      // The key stands for the friend's hashed id, under which the entry is merged, while the
      // entry itself carries the plain id that names the picture file.
      friends["hash-" + id] = friendEntry(id, "pictures/" + id);
    }
    server.setFriends(friends);
  }
  // The picture paths requested so far, in order.
  std::vector<std::string> pictureRequests() const {
    std::vector<std::string> paths;
    for (const auto& request : server.requests()) {
      // Keeps just the part after "pictures/", which has 9 characters, so the own picture fetched
      // from "graph/" does not appear here.
      if (request.path.rfind("pictures/", 0) == 0) paths.push_back(request.path.substr(9));
    }
    return paths;
  }
  // Dereferences the result, so pass an id for which picture_cache_file gives a path; the refused
  // "../outside" is checked below through a path joined by hand.
  bool pictureFileExists(const std::string& id) const { return path_exists(*picture_cache_file(id)); }
  // Waits until `count` pictures were asked for and the last answer was handled.
  void settlePictures(size_t count) {
    // The count covers everything since the last clearRequests, not since the last call. A test
    // that does not clear must pass the running total.
    EXPECT_TRUE(spinUntil([&] { return pictureRequests().size() >= count; }));
    // The server sees a request before the player has handled the answer, so the file may not be
    // written yet. The pause also lets an unwanted further request show up in the list.
    spinFor(0.2);
  }
  Json storedPictures() const {
    return world->settings->dictionaryForKey("kPlayerRegisteredFriendsPictures");
  }
};

TEST_F(TDPlayerSocialTest, WithoutATokenOrAFormatThePlayerIsUnsigned) {
  EXPECT_EQ(player->getHashedFacebookID(), "unsigned");
  // Remembered so that the call can be shown to add exactly one line, its refusal, and to send
  // nothing.
  const size_t lines = log.lines().size();
  player->loadPlayerPicture();
  spinFor(0.1);
  ASSERT_EQ(log.lines().size(), lines + 1);
  EXPECT_NE(log.lines().back().find("load player picture"), std::string::npos);
  EXPECT_TRUE(server.requests().empty());

  signIn("1001");
  EXPECT_EQ(player->getHashedFacebookID(), test_hashed_social_id("1001"));
  EXPECT_EQ(player->getHashedFacebookID("77"), test_hashed_social_id("77"));
  EXPECT_TRUE(player->serverIdentity().signedIn());
  // A missing or misshapen format signs the player out.
  for (const char* format : {"", "dk4x%@q9z1w", "dk4%@xq9z1w8", "dk4x%@q9%1w8", "dk4x%sq9z1w8"}) {
    // The player is not signed in again between the rounds, so the changed setting must take
    // effect by itself. The own id then reads "unsigned", while the hash of a given id is empty.
    world->settings->setString(format, kSocialIdFormatKey);
    EXPECT_EQ(player->getHashedFacebookID(), "unsigned") << format;
    EXPECT_EQ(player->getHashedFacebookID("77"), "") << format;
    EXPECT_FALSE(player->serverIdentity().signedIn()) << format;
  }
}

TEST_F(TDPlayerSocialTest, ConfirmationWritesTheIdentityAndSignOutRemovesAllButThePlayerId) {
  signIn("1001");
  player->setAlias("Ann");
  player->setCountry(std::nullopt);
  player->setServerID("5001");
  // Put there after setCountry, so only the confirmation can remove it: a country that is not
  // known must delete the old value instead of leaving it.
  world->settings->setString("gone", "signedInFacebookCountry");
  player->playerDidSignOnServer();
  EXPECT_EQ(world->postedCount(kFacebookSessionStateChanged), 1);
  EXPECT_EQ(world->settings->stringForKey("signedInFacebookId"), test_hashed_social_id("1001"));
  EXPECT_EQ(world->settings->stringForKey("signedInFacebookAlias"), "Ann");
  EXPECT_FALSE(world->settings->hasKey("signedInFacebookCountry"));
  EXPECT_EQ(world->settings->stringForKey("signedInPlayerId"), "5001");
  EXPECT_EQ(world->shell->calls.back(),
            R"(logNamedEvent(["Facebook Connect","Player Level","0",)"
            R"({"rallies_completed":0,"total_sessions":0,"ugc_tracks_played":0}]))");
  // The confirmation also asks for friends and rewards by itself; no test code calls for either.
  settleRequests();
  EXPECT_EQ(server.requestsTo("player/friends").size(), 1u);
  EXPECT_EQ(server.requestsTo("player/check_stats_and_rewards").size(), 1u);

  // Gives the sign out a friends entry to remove, whatever the friends request left behind.
  world->settings->setObject(Json{{"x", 1}}, "kPlayerRegisteredFriends");
  player->playerDidSignOut();
  EXPECT_EQ(world->postedCount(kFacebookSessionStateChanged), 2);
  for (const char* key : {"signedInFacebookId", "signedInFacebookAlias", "kPlayerRegisteredFriends"}) {
    EXPECT_FALSE(world->settings->hasKey(key)) << key;
  }
  // The player id stays in the settings, and the player object keeps its server id and alias too.
  EXPECT_EQ(world->settings->stringForKey("signedInPlayerId"), "5001");
  EXPECT_EQ(player->serverID(), "5001");
  EXPECT_EQ(player->alias(), "Ann");
}

// The stored signedInFacebookId decides. While it is missing, the shell is asked to check the
// player and no request goes out; once it equals the current hash, friends and rewards are fetched
// instead.
TEST_F(TDPlayerSocialTest, ANewSocialUserIsCheckedOnTheServerAndAKnownOneOnlyRefreshes) {
  signIn("1001");
  player->setServerID("5001");
  player->checkNewFacebookUser();
  settleRequests();
  EXPECT_EQ(world->shell->count("checkPlayerOnServer"), 1);
  EXPECT_TRUE(server.requests().empty());

  world->settings->setString(test_hashed_social_id("1001"), "signedInFacebookId");
  player->checkNewFacebookUser();
  settleRequests();
  EXPECT_TRUE(log.contains("tento facebook account je aktualne zapsan"));
  EXPECT_EQ(world->shell->count("checkPlayerOnServer"), 1)
      << "known here: no second check, no second welcome";
  EXPECT_EQ(server.requestsTo("player/friends").size(), 1u);
  EXPECT_EQ(server.requestsTo("player/check_stats_and_rewards").size(), 1u);
}

// Friends are merged by their outer key: a reply adds or updates entries but does not remove one
// it leaves out.
TEST_F(TDPlayerSocialTest, RegisteredFriendsMergeAndFailuresChangeNothing) {
  signIn("1001");
  server.setFriends({{"hA", {{"facebook_id", "A"}, {"n", 1}}}, {"hB", {{"facebook_id", "B"}, {"n", 1}}}});
  player->checkRegisteredFriends();
  settleRequests();
  const ReceivedRequest sent = server.requestsTo("player/friends").at(0);
  EXPECT_EQ(sent.method, "GET");
  // The player is named to the server by the hash and not by the plain id "1001".
  EXPECT_EQ(sent.value("player_fbid"), test_hashed_social_id("1001"));
  EXPECT_EQ(sent.value("fbt"), "tok-SECRET-1");
  EXPECT_EQ(world->settings->dictionaryForKey("kPlayerRegisteredFriends").size(), 2u);

  // B changes, A is missing from the reply and stays.
  server.setFriends({{"hB", {{"facebook_id", "B"}, {"n", 2}}}});
  player->checkRegisteredFriends();
  settleRequests();
  Json expected = {{"hA", {{"facebook_id", "A"}, {"n", 1}}}, {"hB", {{"facebook_id", "B"}, {"n", 2}}}};
  EXPECT_EQ(world->settings->dictionaryForKey("kPlayerRegisteredFriends"), expected);
  EXPECT_EQ(player->facebook_friends_registered(), expected);
  // These are the outer keys of the merged object, not the facebook_id values "A" and "B".
  EXPECT_EQ(player->registeredFriendIds(), (std::vector<std::string>{"hA", "hB"}));

  // A refusal, a reply that is no JSON and a transport failure keep what is known.
  server.setFriends({{"hC", {{"facebook_id", "C"}}}});
  for (ScriptedAnswer answer :
       {ScriptedAnswer{ScriptedAnswer::Kind::Code, 7}, ScriptedAnswer{ScriptedAnswer::Kind::NotJson},
        ScriptedAnswer{ScriptedAnswer::Kind::ServerError}}) {
    server.script("GET", "player/friends", answer);
    player->checkRegisteredFriends();
    settleRequests();
    EXPECT_EQ(world->settings->dictionaryForKey("kPlayerRegisteredFriends"), expected);
  }
}

// The friends are queued in key order, hash-A to hash-C, and taken from the back, which gives C,
// B, A.
TEST_F(TDPlayerSocialTest, FriendPicturesDownloadLastFirstAndOnlyWhenNewOrChanged) {
  signIn("1001");
  serveFriends({"A", "B", "C"});
  player->checkRegisteredFriends();
  settleRequests();
  settlePictures(3);
  EXPECT_EQ(pictureRequests(), (std::vector<std::string>{"C", "B", "A"}));
  for (const char* id : {"A", "B", "C"}) {
    ASSERT_TRUE(pictureFileExists(id)) << id;
    std::string jpeg;
    ASSERT_TRUE(path_read_file(*picture_cache_file(id), &jpeg));
    // Each JPEG file begins with the bytes FF D8, so this shows that the cache holds JPEG data.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  }
  // The address is stored beside the id so that the next round can tell a changed picture from a
  // known one.
  EXPECT_EQ(storedPictures()["B"], (Json{{"id", "B"}, {"url", address("pictures/B")}}));

  // Unchanged addresses with their files are not fetched again; a changed one is; a friend whose
  // file went missing is left alone.
  server.clearRequests();
  Json friends = world->settings->dictionaryForKey("kPlayerRegisteredFriends");
  server.servePicture("pictures/B2", test_picture_bytes(4, 4));
  friends["hash-B"] = friendEntry("B", "pictures/B2");
  std::remove(picture_cache_file("C")->c_str());
  player->parseRegisteredFriends(friends);
  settlePictures(1);
  EXPECT_EQ(pictureRequests(), (std::vector<std::string>{"B2"}));
  EXPECT_EQ(storedPictures()["B"]["url"], address("pictures/B2"));
}

TEST_F(TDPlayerSocialTest, AFailedPictureStopsTheQueueUntilTheNextCall) {
  signIn("1001");
  serveFriends({"A", "B", "C"});
  server.script("GET", "pictures/C", {ScriptedAnswer::Kind::ServerError});
  player->checkRegisteredFriends();
  settleRequests();
  settlePictures(1);
  EXPECT_EQ(pictureRequests(), (std::vector<std::string>{"C"}));
  EXPECT_TRUE(log.contains("picture download failed"));
  // The failed C has left the queue, and B and A wait in it untouched.
  EXPECT_EQ(player->pictures_to_load().size(), 2u);

  server.script("GET", "pictures/C", {ScriptedAnswer::Kind::Code, 0});
  // C is asked for first again, so the call queues the failed picture anew rather than go on with
  // the two left over. The 4 awaited below are the first try and these three.
  player->loadFriendsPictures();
  settlePictures(4);
  EXPECT_EQ(pictureRequests(), (std::vector<std::string>{"C", "C", "B", "A"}));
}

// Five of the six entries are refused before any request: an id that climbs out of the folder, one
// with a slash, one of 65 characters, an empty one, and a plain http address.
TEST_F(TDPlayerSocialTest, OnlySafeIdsAndHttpsAddressesOfAcceptedSizeBecomeFiles) {
  signIn("1001");
  server.servePicture("pictures/ok", test_picture_bytes(8, 8));
  server.servePicture("pictures/wide", test_picture_bytes(kPictureMaxSide + 1, 1));
  server.servePicture("pictures/heavy", std::string(kPictureMaxBytes + 1, 'x'));
  server.servePicture("pictures/text", "not a picture");
  // Points at the same server and an existing picture, so the scheme is the one thing that can get
  // it refused.
  std::string http_address = "http://127.0.0.1:" + std::to_string(server.port()) + "/pictures/ok";
  Json friends = {
      {"h1", friendEntry("../outside", "pictures/ok")},
      {"h2", friendEntry("a/b", "pictures/ok")},
      {"h3", friendEntry(std::string(65, 'a'), "pictures/ok")},
      {"h4", friendEntry("", "pictures/ok")},
      {"h5", {{"facebook_id", "plain"}, {"picture", {{"data", {{"url", http_address}}}}}}},
      {"h6", friendEntry("ok_id-1", "pictures/ok")},
  };
  player->parseRegisteredFriends(friends);
  settlePictures(1);
  // The refused ids share the path of the accepted one, so a single "ok" shows that none of them
  // was fetched.
  EXPECT_EQ(pictureRequests(), (std::vector<std::string>{"ok"}));
  EXPECT_TRUE(pictureFileExists("ok_id-1"));
  EXPECT_FALSE(path_exists(path_join(path_cache_dir(), "../outside.jpg")));
  EXPECT_FALSE(pictureFileExists("plain"));

  // Too wide, too heavy and no picture: each fails and writes nothing.
  for (const char* kind : {"wide", "heavy", "text"}) {
    // Needed in each round, since the request of the round before would otherwise end the wait
    // before the new picture was tried.
    server.clearRequests();
    player->parseRegisteredFriends({{"h7", friendEntry(kind, std::string("pictures/") + kind)}});
    settlePictures(1);
    EXPECT_FALSE(pictureFileExists(kind)) << kind;
  }
}

// The address uses the plain id 1001, but the file is stored under the hashed one.
TEST_F(TDPlayerSocialTest, TheOwnPictureIsTheGraphsLargePictureAndIsAlwaysFetched) {
  signIn("1001");
  server.servePicture("graph/1001/picture", test_picture_bytes(16, 16));
  const std::string own = test_hashed_social_id("1001");
  player->loadPlayerPicture();
  EXPECT_TRUE(spinUntil([&] { return log.contains("player picture cached"); }));
  EXPECT_TRUE(pictureFileExists(own));
  ASSERT_EQ(server.requestsTo("graph/1001/picture").size(), 1u);
  EXPECT_EQ(server.requestsTo("graph/1001/picture")[0].value("type"), "large");

  // A cached file is noted in the log but does not stop the request, so a changed picture is
  // picked up.
  player->loadPlayerPicture();
  EXPECT_TRUE(log.contains("photo already in cache"));
  EXPECT_TRUE(spinUntil([&] { return server.requestsTo("graph/1001/picture").size() == 2; }));

  // A profile reply's picture is queued under the player's own id.
  server.servePicture("pictures/profile", test_picture_bytes(4, 4));
  // Removes the file from the earlier download, so that the check at the end does not simply find
  // it again.
  std::remove(picture_cache_file(own)->c_str());
  player->playerPictureRequestCompleted({{"picture", {{"data", {{"url", address("pictures/profile")}}}}}});
  settlePictures(1);
  EXPECT_TRUE(pictureFileExists(own));
}

TEST_F(TDPlayerSocialTest, AFriendIsFoundByTheHashOfItsSocialId) {
  signIn("1001");
  // One id is text and the other a number; the number is hashed as its text, so the hash of "22"
  // finds the friend stored with 22.
  player->facebook_friends() = Json::array({{{"id", "11"}, {"name", "x"}}, {{"id", 22}, {"name", "y"}}});
  EXPECT_EQ(player->friendForHashedFacebookID(test_hashed_social_id("22"))["name"], "y");
  EXPECT_TRUE(player->friendForHashedFacebookID(test_hashed_social_id("33")).is_null());
  // Without the format no id can be hashed, and the search must then match nobody rather than the
  // first friend in the list.
  world->settings->removeObjectForKey(kSocialIdFormatKey);
  EXPECT_TRUE(player->friendForHashedFacebookID("").is_null());
}

}  // namespace
