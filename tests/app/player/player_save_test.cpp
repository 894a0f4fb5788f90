/*
 * The player's save lives as a text and a checksum in two stores, the local settings and the
 * cloud, and these tests follow it through loading, saving, reset and changes arriving from
 * elsewhere. A load checks the copies, picks one by fame and then by time, and sets rejected ones
 * aside when none is valid. Changes to the profile queue a save that runs when the loop advances,
 * so tests call settle() before looking into the stores. Building another player over the same
 * world plays the part of the next start.
 */
#include "app/player/player_save.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/player_cloud_changes.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "common/utils/digest.h"
#include "platform/base/paths.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"

namespace {

// Used wherever a test needs a server auth value, so that TearDown can search the log for this one
// text.
constexpr const char* kAuthKey = "auth-SECRET-1";

// A saved record of player "PLAYER-1" with a server identity; `alias` tells copies apart.
Json record_with(int fame, int time, const std::string& alias) {
  return {{"kGameStateLastChange", time},      {"kGameStateFame", fame},   {"kGamePlayerId", "PLAYER-1"},
          {"signedInFacebookAlias", alias},    {"signedInPlayerId", 4711}, {"signedInPlayerAuth", kAuthKey},
          {"kGameStateCareer", Json::object()}};
}

// Gives only the permission bits. A failed stat gives -1, which no expected mode equals, so an
// absent file fails the comparison.
int file_mode(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// SHA-1 over all the bytes of the text, to contrast with utils_sha1_hex, which gives another
// result for accented text.
std::string plain_sha1(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    static const char kHex[] = "0123456789abcdef";
    // The high four bits come first, so the byte 0x0a becomes "0a".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

class PlayerSaveTest : public testing::Test {
 protected:
  // Runs after each test of the fixture, so every path tried here is also checked for leaking the
  // auth key into the log.
  void TearDown() override {
    for (const auto& line : log.lines()) {
      EXPECT_EQ(line.find(kAuthKey), std::string::npos) << "the auth key was logged: " << line;
    }
  }

  // Runs the saves queued so far.
  void settle() { loop.advance(0.0); }
  // The settings entries that hold copies a load rejected.
  std::vector<std::string> rejectedEntries() {
    std::vector<std::string> keys;
    const Json all = world.settings->dictionaryRepresentation();
    for (const auto& [key, value] : all.items()) {
      // Searching backwards from position 0 can only match at the start, which makes this a prefix
      // test.
      if (key.rfind("kTorvandaRejectedSave-", 0) == 0) keys.push_back(key);
    }
    return keys;
  }

  // Declared first, so that it is in place before the world is built and still there while the
  // world is destroyed.
  LogCapture log;
  ManualClockLoop loop;
  PlayerWorld world{loop};
};

TEST_F(PlayerSaveTest, FirstStartMakesANewPlayerAndRegistersItFiveSecondsLater) {
  TDPlayer& player = world.makePlayer();
  ASSERT_TRUE(player.playerID());
  // An id has the length of a UUID in text form: 32 hex digits and 4 dashes.
  EXPECT_EQ(player.playerID()->size(), 36u);
  EXPECT_EQ(player.getCash() + player.getCoins() + player.getFame() + player.getTokens(), 0);
  EXPECT_EQ(player.career(), Json::object());
  EXPECT_EQ(player.garage(), Json::object());
  EXPECT_EQ(player.stats(), Json::object());
  EXPECT_EQ(player.alias(), "Player 1");
  EXPECT_EQ(player.country(), "xx");
  EXPECT_EQ(world.posted(), std::vector<std::string>{kGameSaveLoaded});

  // The two steps straddle the delay: at 4.9 seconds nothing has been sent, at 5.0 the one
  // registration request is waiting.
  loop.advance(4.9);
  EXPECT_EQ(world.client->http().pendingCount(), 0u);
  loop.advance(0.1);
  EXPECT_EQ(world.client->http().pendingCount(), 1u);
}

// Fame decides first, whatever the times say. Only equal fame brings in the time of the last
// change, and the cloud must then be strictly newer: 201 against 200 takes the cloud, 200 against
// 200 the local copy.
TEST_F(PlayerSaveTest, TheLoadTakesMoreFameThenTheNewerCopyAndTiesGoToTheLocalCopy) {
  struct Case {
    const char* what;
    // An empty optional leaves that store without a copy for the case.
    std::optional<Json> cloud;
    std::optional<Json> local;
    const char* taken;
  };
  const Case cases[] = {
      {"more fame in the cloud wins over a newer local copy", record_with(1200, 100, "cloud"),
       record_with(1100, 200, "local"), "cloud"},
      {"more fame locally wins over a newer cloud copy", record_with(1100, 300, "cloud"),
       record_with(1200, 200, "local"), "local"},
      {"equal fame, the cloud a second newer", record_with(1000, 201, "cloud"),
       record_with(1000, 200, "local"), "cloud"},
      {"equal fame, the local copy a second newer", record_with(1000, 200, "cloud"),
       record_with(1000, 201, "local"), "local"},
      {"a full tie", record_with(1000, 200, "cloud"), record_with(1000, 200, "local"), "local"},
      {"only a local copy", std::nullopt, record_with(1, 1, "local"), "local"},
      {"only a cloud copy", record_with(1, 1, "cloud"), std::nullopt, "cloud"},
  };
  for (const auto& c : cases) {
    // The stores are shared by all cases, so the copies of the case before must go first;
    // otherwise "only a local copy" would still find a cloud one.
    world.cloud->removeObjectForKey(kPlayerSaveTextKey);
    world.settings->removeObjectForKey(kPlayerSaveTextKey);
    if (c.cloud) world.storeRecord(*world.cloud, *c.cloud);
    if (c.local) world.storeRecord(*world.settings, *c.local);
    TDPlayer& player = world.makePlayer();
    EXPECT_EQ(player.alias(), c.taken) << c.what;
    EXPECT_EQ(player.playerID(), "PLAYER-1") << c.what;
    EXPECT_EQ(player.serverID(), "4711") << c.what;
    const Json& taken = std::string(c.taken) == "cloud" ? *c.cloud : *c.local;
    // The time is checked along with the alias, so the record must have been taken whole and not
    // mixed from both copies.
    EXPECT_EQ(player.lastChange(), taken["kGameStateLastChange"].get<double>()) << c.what;
  }
  // These lines come from different cases: the fame values from the first, the dates from the
  // third.
  EXPECT_TRUE(log.contains("icloud XP: 1200, local XP: 1100"));
  EXPECT_TRUE(log.contains("icloud date: 201, local date: 200"));
  EXPECT_TRUE(log.contains("icloud xp == local xp and iCloud date is newer, using iCloud"));
  EXPECT_TRUE(log.contains("icloud xp is lower than local, using local"));
}

TEST_F(PlayerSaveTest, AChangedCharacterFailsTheChecksumAndTheCopiesAreKeptAside) {
  world.storeRecord(*world.settings, record_with(500, 100, "Jo"));
  std::string stored = world.settings->stringForKey(kPlayerSaveTextKey);
  std::string checksum = world.settings->stringForKey(kPlayerSaveChecksumKey);
  std::string changed = stored;
  // The search finds the opening quote, so adding 1 hits the J and "Jo" becomes "Xo". The text
  // stays valid JSON of the same length, which leaves the checksum as the only thing that can
  // reject it.
  changed[changed.find("\"Jo\"") + 1] = 'X';
  world.settings->setString(changed, kPlayerSaveTextKey);

  TDPlayer& player = world.makePlayer();
  EXPECT_TRUE(log.contains("checksum not valid"));
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find(checksum), std::string::npos) << line;
    // The checksum that would fit the changed text must stay out of the log as well. The 100 is
    // the record's last change time, which goes into the sum.
    EXPECT_EQ(line.find(player_save_checksum(kTestSaveSalt, changed, 100)), std::string::npos) << line;
  }
  // Nothing of the record is taken; the profile starts afresh under a new id and is not announced.
  EXPECT_EQ(player.getFame(), 0);
  EXPECT_EQ(player.alias(), "Player 1");
  EXPECT_FALSE(player.serverID());
  ASSERT_TRUE(player.playerID());
  EXPECT_NE(player.playerID(), "PLAYER-1");
  EXPECT_EQ(world.postedCount(kGameSaveLoaded), 0);
  // Six seconds is past the five after which a first start registers, so an empty queue shows that
  // no registration was scheduled.
  loop.advance(6.0);
  EXPECT_EQ(world.client->http().pendingCount(), 0u);

  // The rejected text is kept aside, and later saves neither lose it nor the player's new progress.
  std::vector<std::string> kept = rejectedEntries();
  ASSERT_EQ(kept.size(), 1u);
  // Only "local" appears because the cloud store held no copy to reject. Text and checksum are
  // kept exactly as they were found.
  EXPECT_EQ(world.settings->objectForKey(kept[0]), (Json{{"local", {{"sgs", changed}, {"sgch", checksum}}}}));
  std::string on_disk;
  ASSERT_TRUE(path_read_file(world.settingsPath(), &on_disk));
  EXPECT_TRUE(Json::parse(on_disk, nullptr, false).contains(kept[0])) << "kept aside only in memory";
  player.saveMedal(2, 4500, "stage-1");
  player.adjustFame(30);
  settle();
  EXPECT_EQ(rejectedEntries(), kept);
  // Copied before the next player is made, so the comparison does not rely on the first profile
  // still being there.
  const std::optional<std::string> new_id = player.playerID();
  TDPlayer& again = world.makePlayer();
  // The new profile loads by its own valid copy, so the rejected entry beside it does not disturb
  // a later start.
  EXPECT_EQ(again.getFame(), 30);
  EXPECT_EQ(again.getMedalForStageKey("stage-1"), 2);
  EXPECT_EQ(again.playerID(), new_id);
}

TEST_F(PlayerSaveTest, ADamagedCopyNeverWinsOverAValidOne) {
  // With fame 9000 against 10 and time 900 against 100, this copy would win on both counts if it
  // were compared at all.
  world.storeRecord(*world.cloud, record_with(9000, 900, "damaged"));
  // Forty zeros have the length of a SHA-1 in hex, so the value is well formed and merely does not
  // match.
  world.cloud->setString(std::string(40, '0'), kPlayerSaveChecksumKey);
  world.storeRecord(*world.settings, record_with(10, 100, "valid"));
  TDPlayer& player = world.makePlayer();
  EXPECT_EQ(player.alias(), "valid");
  EXPECT_EQ(world.postedCount(kGameSaveLoaded), 1);
  // Rejected copies are set aside only when no valid one is left to load.
  EXPECT_TRUE(rejectedEntries().empty());

  // A copy that is no JSON object at all counts as damaged too, and so does one nested too deep to
  // copy safely, even with a checksum that matches.
  world.cloud->setString("[1,2]", kPlayerSaveTextKey);
  EXPECT_EQ(world.makePlayer().alias(), "valid");
  Json deep = record_with(9000, 900, "deep");
  Json* inner = &deep["kGameStateStats"];
  // Each pass adds an object under "x" and moves the pointer into it, giving 300 levels inside one
  // another. The assignment returns a reference to the new inner object, which is what the pointer
  // takes.
  for (int level = 0; level < 300; ++level) inner = &((*inner)["x"] = Json::object());
  world.storeRecord(*world.cloud, deep);
  EXPECT_EQ(world.makePlayer().alias(), "valid");
  EXPECT_TRUE(log.contains("icloud save is nested deeper than"));
}

// Cash loads only with a "gotFunds" milestone whose tag fits the player id in the record. The rest
// of the record still loads when the tag does not fit, as the player id shows.
TEST_F(PlayerSaveTest, CashNeedsTheFundsMilestoneOfTheSamePlayer) {
  TDPlayer& player = world.makePlayer();
  player.saveCareerMilestone("gotFunds");
  player.adjustCash(5000);
  settle();
  EXPECT_EQ(world.makePlayer().getCash(), 5000);

  // The same save without the milestone, or moved to another player id, loads no cash.
  Json record = world.storedRecord(*world.settings);
  Json without = record;
  without["kGameStateCareer"].erase("milestones");
  // The milestone entry stays in this record, but its tag was made for the former id and no longer
  // matches.
  Json moved = record;
  moved["kGamePlayerId"] = "SOMEONE-ELSE";
  for (const Json& changed : {without, moved}) {
    // Both stores get the changed record; otherwise the untouched copy in the other one could be
    // loaded and bring the cash back.
    world.storeRecord(*world.settings, changed);
    world.storeRecord(*world.cloud, changed);
    TDPlayer& loaded = world.makePlayer();
    EXPECT_EQ(loaded.playerID(), changed["kGamePlayerId"].get<std::string>());
    EXPECT_EQ(loaded.getCash(), 0);
  }
}

TEST_F(PlayerSaveTest, ASaveDuringARaceWritesNothingAndTheNextSaveWritesTheChanges) {
  TDPlayer& player = world.makePlayer();
  world.shell->raceInProgress = true;
  player.adjustFame(70);
  player.saveMedal(3, 6100, "stage-2");
  // The changes above have queued a save and this asks for one directly; the race holds back both.
  player.savePlayerDataAndSyncToCloud(true);
  settle();
  EXPECT_FALSE(world.settings->hasKey(kPlayerSaveTextKey));
  EXPECT_FALSE(world.cloud->hasKey(kPlayerSaveTextKey));

  world.shell->raceInProgress = false;
  // Saves write the whole profile, so the one queued by this small change also carries the fame
  // and the medal from the race.
  player.adjustCoins(2);
  settle();
  for (KeyValueStore* store :
       {static_cast<KeyValueStore*>(world.settings.get()), static_cast<KeyValueStore*>(world.cloud.get())}) {
    Json saved = world.storedRecord(*store);
    EXPECT_EQ(saved["kGameStateFame"], 70);
    EXPECT_EQ(saved["kGameStateCoins"], 2);
    EXPECT_EQ(saved["kGameStateCareer"]["records"]["stage-2"], Json::array({6100, 3}));
  }
}

// A save refused during a race is remembered, and saveSkippedPlayerData writes it without asking
// the shell whether a race is on. Otherwise a last change before quitting would be lost if nothing
// saved afterwards.
TEST_F(PlayerSaveTest, ASaveHeldBackByARaceIsWrittenWhenTheRaceEndsAndNoneIsWrittenWithoutOne) {
  TDPlayer& player = world.makePlayer();
  world.shell->raceInProgress = true;
  player.setCountry("CZ");
  player.savePlayerDataAndSyncToCloud(true);
  settle();
  ASSERT_FALSE(world.settings->hasKey(kPlayerSaveTextKey));

  // The race's end (or the game's quit) writes it, even while the shell still answers racing.
  player.saveSkippedPlayerData();
  for (KeyValueStore* store :
       {static_cast<KeyValueStore*>(world.settings.get()), static_cast<KeyValueStore*>(world.cloud.get())}) {
    EXPECT_EQ(world.storedRecord(*store)["signedInFacebookCountry"], "CZ");
  }
  // Written once: a second end, or an end with nothing held back, writes nothing.
  world.settings->removeObjectForKey(kPlayerSaveTextKey);
  player.saveSkippedPlayerData();
  EXPECT_FALSE(world.settings->hasKey(kPlayerSaveTextKey));
}

TEST_F(PlayerSaveTest, ASaveThatCannotReachTheDiskTellsThePlayerOnceUntilASaveSucceeds) {
  TDPlayer& player = world.makePlayer();
  // A non-empty folder where the settings file lies: no write can replace it, as on a full disk.
  const std::string path = world.settingsPath();
  // The file has to go first, as a folder cannot be made under the same name.
  std::filesystem::remove(path);
  std::filesystem::create_directories(path + "/in-the-way");
  // Counts the shell's calls afresh each time it is used, so the same lambda serves before and
  // after each save.
  auto alerts = [&] { return world.shell->count("showAlert"); };
  // Three failures in a row give one alert, so a full disk does not interrupt the player at each
  // save.
  for (int save = 0; save < 3; ++save) player.secureSavePlayerData();
  EXPECT_EQ(alerts(), 1);
  for (const std::string& call : world.shell->calls) {
    if (call.starts_with("showAlert(")) {
      EXPECT_NE(call.find("Your progress could not be saved"), std::string::npos);
    }
  }
  EXPECT_TRUE(log.contains("save: the settings could not be written"));

  // Room again: the save goes through and says nothing; the next failure is told again.
  std::filesystem::remove_all(path);
  // A successful save also rearms the alert, which is why the failure below brings the count to 2.
  player.secureSavePlayerData();
  EXPECT_EQ(alerts(), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  std::filesystem::remove(path);
  std::filesystem::create_directories(path + "/in-the-way");
  player.secureSavePlayerData();
  EXPECT_EQ(alerts(), 2);
}

TEST_F(PlayerSaveTest, AnAccentedAliasVerifiesUnderTheUtf16LengthRule) {
  TDPlayer& player = world.makePlayer();
  // The alias has 12 UTF-16 units but 16 bytes in UTF-8, because four of its letters take two
  // bytes each. A digest that goes by the UTF-16 length therefore differs from one over all the
  // bytes.
  player.setAlias("Zden\u011bk \u010c\u00ed\u017eek");
  player.secureSavePlayerData();
  std::string text = world.settings->stringForKey(kPlayerSaveTextKey);
  std::string checksum = world.settings->stringForKey(kPlayerSaveChecksumKey);
  // The hashed text is the salt, the saved text and the time of the change in whole seconds, in
  // that order. The fraction is cut off, so the same cut is needed here to get an equal sum.
  std::string hashed = kTestSaveSalt + text + std::to_string(static_cast<int64_t>(world.now));
  EXPECT_EQ(checksum, utils_sha1_hex(hashed));
  EXPECT_NE(checksum, plain_sha1(hashed));
  TDPlayer& loaded = world.makePlayer();
  EXPECT_EQ(loaded.alias(), "Zden\u011bk \u010c\u00ed\u017eek");
  EXPECT_FALSE(log.contains("checksum not valid"));
}

TEST_F(PlayerSaveTest, AChangeOfTheChecksumAloneDoesNotReload) {
  std::shared_ptr<int> root_controller = std::make_shared<int>(0);
  player_forward_cloud_changes(world.center, *world.cloud, root_controller);
  TDPlayer& player = world.makePlayer();
  // Written straight into the store after the player has loaded, so the profile can learn of it
  // only through the change messages posted below.
  world.storeRecord(*world.cloud, record_with(800, 50, "other device"));

  test_post_cloud_change(world.center, *world.cloud, 0, {"sgch"});
  EXPECT_EQ(player.getFame(), 0);
  // The one notice is from the first load; the shell's own gameSaveLoaded call is made for a
  // reload and not for that load, hence 0.
  EXPECT_EQ(world.postedCount(kGameSaveLoaded), 1);
  EXPECT_EQ(world.shell->count("gameSaveLoaded"), 0);

  // The server identity changed on its own is taken over, a removed one is not.
  player.setServerAuth(kAuthKey);
  // The change below names both identity keys, but only the id is set here. An absent value must
  // not clear the auth the player already has.
  world.cloud->setString("9999", "signedInPlayerId");
  test_post_cloud_change(world.center, *world.cloud, 0, {"signedInPlayerId", "signedInPlayerAuth"});
  EXPECT_EQ(player.serverID(), "9999");
  EXPECT_EQ(player.serverAuth(), kAuthKey);

  // With the save text among the changed keys the whole record is loaded, and both the notice and
  // the shell call follow.
  test_post_cloud_change(world.center, *world.cloud, 0, {"sgs", "sgch"});
  EXPECT_EQ(player.getFame(), 800);
  EXPECT_EQ(player.alias(), "other device");
  EXPECT_EQ(world.postedCount(kGameSaveLoaded), 2);
  EXPECT_EQ(world.shell->count("gameSaveLoaded"), 1);
}

// Reasons 0 and 1 set the first-sync mark in the settings; the quota, the account change and the
// unknown reason 9 leave it unset.
TEST_F(PlayerSaveTest, EveryReasonIsLoggedAndServerChangesAndFirstSyncMarkTheSettings) {
  struct Case {
    int reason;
    const char* logged;
    bool marks;
  };
  const Case cases[] = {
      {0, "Zmena na serveru", true},
      {1, "Dosud nedoslo k prvni synchronizaci", true},
      {2, "Doslo k prekroceni kvoty na uctu", false},
      {3, "Uzivatel zmenil iCloud account", false},
      {9, "...", false},
  };
  std::shared_ptr<int> root_controller = std::make_shared<int>(0);
  player_forward_cloud_changes(world.center, *world.cloud, root_controller);
  world.makePlayer();
  for (const auto& c : cases) {
    // Cleared for each case, or the mark from reason 0 would still read as true when reasons 2, 3
    // and 9 are checked.
    world.settings->removeObjectForKey(kGameCloudInitSyncKey);
    // No keys are named as changed, so the outcome depends on the reason alone.
    test_post_cloud_change(world.center, *world.cloud, c.reason, {});
    EXPECT_TRUE(log.contains(c.logged)) << c.reason;
    EXPECT_EQ(world.settings->boolForKey(kGameCloudInitSyncKey), c.marks) << c.reason;
  }
}

TEST_F(PlayerSaveTest, AnotherDevicesSaveArrivesThroughTheCloudStore) {
  std::shared_ptr<int> root_controller = std::make_shared<int>(0);
  player_forward_cloud_changes(world.center, *world.cloud, root_controller);
  TDPlayer& player = world.makePlayer();
  {
    // The second store has its own notification centre, so its notices cannot reach the player
    // directly. The change has to travel through the shared file.
    NotificationCenter elsewhere;
    CloudKeyValueStore other_device(world.cloudPath(), loop, elsewhere);
    world.storeRecord(other_device, record_with(2500, 60, "other device"));
    ASSERT_TRUE(other_device.synchronize());
  }
  // The player's own store needs loop time to notice the changed file; nothing in the test posts
  // the change by hand.
  loop.advance(1.0);
  EXPECT_EQ(player.getFame(), 2500);
  EXPECT_EQ(world.shell->count("gameSaveLoaded"), 1);
  // A change found in the file counts as a server change or first sync, since only those set the
  // mark.
  EXPECT_TRUE(world.settings->boolForKey(kGameCloudInitSyncKey));
}

TEST_F(PlayerSaveTest, ResetEmptiesTheProgressKeepsTheIdentitiesAndTellsThePlayer) {
  TDPlayer& player = world.makePlayer();
  player.setServerID("4711");
  player.setServerAuth(kAuthKey);
  player.setAlias("Jo");
  player.setCountry("CZ");
  player.setTeamID("7");
  player.setTeamName("Dust Devils");
  player.setActiveCar("car-1");
  player.adjustCash(100);
  player.adjustCoins(2);
  player.adjustFame(300);
  player.adjustTokens(4);
  player.saveStageUnlock("stage-1");
  player.garage()["car-1"] = {{"paint", 2}};
  player.stats()["car-1"] = {{"races", 9}};
  // Writes the full profile to the stores first, so the zeros found later must come from the reset
  // and not from stores that never held progress.
  settle();
  // Settings outside the save that belong to the progress. One of them carries the name of the
  // active car, so it depends on a car that the reset also clears.
  const std::vector<std::string> removed = {"paintShow-car-1",         "paintShow",
                                            "challenges_season_0",     "challenges_season_1",
                                            "challenges_season_2",     "challenges_season_3",
                                            "live_opponent_season_0",  "live_opponent_season_1",
                                            "live_opponent_season_2",  "live_opponent_season_3",
                                            "live_opponents_completed"};
  for (const auto& key : removed) world.settings->setBool(true, key);
  // An unrelated entry, to show that the reset removes chosen keys and does not empty the
  // settings.
  world.settings->setString("1.0", "kTorvandaVersion");

  player.resetGame();
  // Both stores hold the emptied profile on disk when the reset returns.
  UserDefaults settingsOnDisk(world.settingsPath(), loop);
  CloudKeyValueStore cloudOnDisk(world.cloudPath(), loop, world.center);
  for (KeyValueStore* store :
       {static_cast<KeyValueStore*>(&settingsOnDisk), static_cast<KeyValueStore*>(&cloudOnDisk)}) {
    Json saved = world.storedRecord(*store);
    for (const char* key : {"kGameStateCash", "kGameStateCoins", "kGameStateFame", "kGameStateTokens"}) {
      EXPECT_EQ(saved[key], 0) << key;
    }
    for (const char* key : {"kGameStateCareer", "kGameStateGarage", "kGameStateStats"}) {
      EXPECT_EQ(saved[key], Json::object()) << key;
    }
    // No active car means that the key is left out, not that it is stored as an empty value.
    EXPECT_FALSE(saved.contains("kGameStateActiveCar"));
    EXPECT_EQ(saved["kGamePlayerId"], *player.playerID());
    EXPECT_EQ(saved["signedInPlayerId"], "4711");
    EXPECT_EQ(saved["signedInPlayerAuth"], kAuthKey);
    EXPECT_EQ(saved["signedInFacebookAlias"], "Jo");
    EXPECT_EQ(saved["signedInFacebookCountry"], "CZ");
    EXPECT_EQ(saved["signedInPlayerTeamId"], "7");
    EXPECT_EQ(saved["signedInPlayerTeamName"], "Dust Devils");
  }
  for (const auto& key : removed) EXPECT_FALSE(settingsOnDisk.hasKey(key)) << key;
  EXPECT_EQ(settingsOnDisk.stringForKey("kTorvandaVersion"), "1.0");
  EXPECT_EQ(world.shell->count("showAlert"), 1);
  // The whole call is compared as text, so a change to any argument, the figure or the wording
  // fails here.
  EXPECT_NE(
      std::find(
          world.shell->calls.begin(), world.shell->calls.end(),
          R"(showAlert({"action":0,"cancel":"","caption":"","confirm":"","figure":1,"message":"The game was reset. Please kill the app and start again"}))"),
      world.shell->calls.end());
}

TEST_F(PlayerSaveTest, StoreFilesAndTheirFoldersAreOwnerOnly) {
  TDPlayer& player = world.makePlayer();
  player.secureSavePlayerData();
  // Both stores are told to write now, so the files exist before their modes are read.
  ASSERT_TRUE(world.settings->synchronize());
  ASSERT_TRUE(world.cloud->synchronize());
  for (const std::string& file : {world.settingsPath(), world.cloudPath()}) {
    EXPECT_EQ(file_mode(file), 0600) << file;
    // Cutting the path at its last slash gives the folder. It needs 0700 and not 0600, because
    // entering a folder takes the execute bit.
    EXPECT_EQ(file_mode(file.substr(0, file.rfind('/'))), 0700) << file;
  }
}

}  // namespace
