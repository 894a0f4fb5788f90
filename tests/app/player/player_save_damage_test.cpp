// The save's two copies, the settings store's and the cloud store's, when one or both are damaged:
// a copy that still reads is written back over the other at once, and when none reads the player is
// told, once, that the damaged copies are kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/player/player_save.h"
#include "app/player/td_player.h"
#include "platform/base/paths.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"
#include "tests/support/temp_dir.h"

namespace {
namespace player_save_damage {

// What a store file holds at the start of a case.
enum class StoreState { kMissing, kCutShort, kNoCopy, kValid, kWrongChecksum };

Json saved_record(int fame) {
  return {{"kGameStateLastChange", 1000 + fame},
          {"kGameStateFame", fame},
          {"kGamePlayerId", "PLAYER-1"},
          {"signedInPlayerId", 4711},
          {"signedInPlayerAuth", "auth"}};
}

class PlayerSaveDamageTest : public testing::Test {
 protected:
  std::string settingsPath() const { return root.path() + "/config/dustrek/settings.json"; }
  std::string cloudPath() const { return root.path() + "/data/dustrek/cloud/kvstore.json"; }

  // Leaves the store file at `path` as `state` says, a valid copy holding `fame`.
  void put(const std::string& path, StoreState state, int fame) {
    if (state == StoreState::kMissing) return;
    ASSERT_TRUE(path_make_dirs(path.substr(0, path.rfind('/'))));
    std::string text = R"({"sgs": "{\"kGameStateFame)";
    if (state == StoreState::kNoCopy) text = R"({"kTorvandaVersion": "1"})";
    if (state == StoreState::kValid || state == StoreState::kWrongChecksum) {
      PlayerSaveCopy copy = player_save_copy_make(saved_record(fame), kTestSaveSalt);
      if (state == StoreState::kWrongChecksum) copy.checksum = std::string(40, '0');
      text = Json{{kPlayerSaveTextKey, copy.text}, {kPlayerSaveChecksumKey, copy.checksum}}.dump();
    }
    ASSERT_TRUE(path_write_file_atomic(path, text));
  }

  // The world over the store files as the case left them, and its profile loaded from them.
  TDPlayer& launch(StoreState settings, StoreState cloud) {
    put(settingsPath(), settings, 500);
    put(cloudPath(), cloud, 600);
    world.emplace(loop, "", root.path());
    return world->makePlayer();
  }

  // Ends a case: the world goes, and its store files with it.
  void closeWorld() {
    world.reset();
    std::filesystem::remove_all(root.path() + "/config");
    std::filesystem::remove_all(root.path() + "/data");
  }

  int alertsCaptioned(const std::string& caption) const {
    int count = 0;
    for (const std::string& call : world->shell->calls) {
      count +=
          call.starts_with("showAlert(") && call.find("\"caption\":\"" + caption + "\"") != std::string::npos;
    }
    return count;
  }

  // The copy the store file holds on disk now.
  static Json copyOnDisk(const std::string& path) {
    std::string text;
    if (!path_read_file(path, &text)) return Json();
    const Json stored = Json::parse(text, nullptr, false);
    if (!stored.is_object()) return Json();
    return {{"sgs", stored.value(kPlayerSaveTextKey, "")},
            {"sgch", stored.value(kPlayerSaveChecksumKey, "")}};
  }

  static Json validCopy(int fame) {
    const PlayerSaveCopy copy = player_save_copy_make(saved_record(fame), kTestSaveSalt);
    return {{"sgs", copy.text}, {"sgch", copy.checksum}};
  }

  LogCapture log;
  ManualClockLoop loop;
  TempDir root{"save_damage_"};
  std::optional<PlayerWorld> world;
};

struct TwoStores {
  const char* name;
  StoreState settings;
  StoreState cloud;
};

TEST_F(PlayerSaveDamageTest, WhenNoCopyReadsThePlayerIsToldOnceThatTheDamagedCopiesAreKept) {
  const TwoStores cases[] = {
      {"both files cut short", StoreState::kCutShort, StoreState::kCutShort},
      {"both checksums wrong", StoreState::kWrongChecksum, StoreState::kWrongChecksum},
      {"a file cut short, the other's checksum wrong", StoreState::kCutShort, StoreState::kWrongChecksum},
      {"the settings cut short, no cloud copy", StoreState::kCutShort, StoreState::kMissing},
      {"no settings copy, the cloud file cut short", StoreState::kNoCopy, StoreState::kCutShort},
  };
  for (const TwoStores& c : cases) {
    SCOPED_TRACE(c.name);
    TDPlayer& player = launch(c.settings, c.cloud);
    EXPECT_EQ(player.getFame(), 0);
    // Told after the load's task, which runs while the root controller is made.
    EXPECT_EQ(alertsCaptioned("Cannot read progress"), 0);
    loop.advance(0.0);
    ASSERT_EQ(alertsCaptioned("Cannot read progress"), 1);
    EXPECT_NE(world->shell->lastArgument("showAlert").value("message", "").find("kept"), std::string::npos);
    player.secureLoadPlayerData();
    loop.advance(0.0);
    EXPECT_EQ(alertsCaptioned("Cannot read progress"), 1) << "told once";
    closeWorld();
  }
}

TEST_F(PlayerSaveDamageTest, AFirstStartOrACopyThatReadsTellsNothing) {
  const TwoStores cases[] = {
      {"a first start", StoreState::kMissing, StoreState::kMissing},
      {"the settings cut short, the cloud copy valid", StoreState::kCutShort, StoreState::kValid},
      {"the settings valid, the cloud checksum wrong", StoreState::kValid, StoreState::kWrongChecksum},
  };
  for (const TwoStores& c : cases) {
    SCOPED_TRACE(c.name);
    launch(c.settings, c.cloud);
    loop.advance(0.0);
    EXPECT_EQ(world->shell->count("showAlert"), 0);
    closeWorld();
  }
}

// Left as it was, the damaged or missing copy stayed so until the next save; a cloud store lost
// before it would have started the player over with a new id.
TEST_F(PlayerSaveDamageTest, ACopyRestoredFromTheOtherIsWrittenBackAtOnce) {
  struct Case {
    const char* name;
    StoreState settings;
    StoreState cloud;
    int restoredFame;
  };
  const Case cases[] = {
      {"the settings cut short", StoreState::kCutShort, StoreState::kValid, 600},
      {"no settings copy", StoreState::kNoCopy, StoreState::kValid, 600},
      {"no settings file", StoreState::kMissing, StoreState::kValid, 600},
      {"the cloud file cut short", StoreState::kValid, StoreState::kCutShort, 500},
      {"the cloud checksum wrong", StoreState::kValid, StoreState::kWrongChecksum, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDPlayer& player = launch(c.settings, c.cloud);
    EXPECT_EQ(player.getFame(), c.restoredFame);
    // On disk before anything else runs.
    EXPECT_EQ(copyOnDisk(settingsPath()), validCopy(c.restoredFame));
    EXPECT_EQ(copyOnDisk(cloudPath()), validCopy(c.restoredFame));
    closeWorld();
  }
}

}  // namespace player_save_damage
}  // namespace
