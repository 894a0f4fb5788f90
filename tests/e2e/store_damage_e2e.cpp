// The game as a player's machine may leave its stores: a config folder it may not write, and stores
// that are no files at all. It starts, plays and keeps the progress it can, and tells the player
// once there is a screen to tell it on.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "tests/e2e/headless_game.h"
#include "tests/support/override_rights.h"
#include "tests/support/temp_dir.h"

namespace {
namespace store_damage_e2e {

namespace fs = std::filesystem;

// Long enough for the splash to run out and home to show.
constexpr const char* kToHome = "--walk-report --frame-step 0.05 --frames 160";

// The mean red of a box given in fractions of the picture's width and height.
int mean_red(const Image& image, float x0, float y0, float x1, float y1) {
  long sum = 0, count = 0;
  for (int y = static_cast<int>(y0 * static_cast<float>(image.height));
       y < static_cast<int>(y1 * static_cast<float>(image.height)); ++y) {
    for (int x = static_cast<int>(x0 * static_cast<float>(image.width));
         x < static_cast<int>(x1 * static_cast<float>(image.width)); ++x) {
      sum += image.pixels.data[(static_cast<size_t>(y) * image.width + x) * 4];
      ++count;
    }
  }
  return count ? static_cast<int>(sum / count) : 0;
}

// The save failed while the game launched, before anything was on screen to show an alert on: the
// launch ended there. Now the game plays on, tells the player once home is shown, keeps what it can
// in the other store, and saves into the folder again once it may.
TEST(StoreDamage, AConfigFolderTheGameMayNotWriteStillPlaysAndTellsThePlayerOnce) {
  TempDir home("store_damage_e2e_");
  const std::string config = home.path() + "/config/dustrek";
  fs::create_directories(config);
  fs::permissions(config, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string picture = home.path() + "/alert.png";
  const ProgramOutput run =
      run_headless_game(std::string(kToHome) + " --last-frame '" + picture + "'", home.path(), "",
                        LeakCheck::kOff, without_override_rights_command());
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  EXPECT_TRUE(printed_in_order(run.printed, {"save: the settings could not be written", "home shown",
                                             "alert shown: \"Cannot save progress\""}))
      << run.printed;
  EXPECT_EQ(count_of(run.printed, "alert shown: \"Cannot save progress\""), 1u) << run.printed;
  EXPECT_FALSE(fs::exists(config + "/settings.json"));
  // The alert over home's blurred sand: its light OK button at the bottom, and no black cover
  // blurred behind it.
  const std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value());
  EXPECT_GT(mean_red(*frame, 0.42f, 0.86f, 0.58f, 0.92f), 200) << "the OK button";
  EXPECT_GT(mean_red(*frame, 0.75f, 0.1f, 0.95f, 0.2f), 90) << "the sand, blurred";

  // Allowed again: the copy the cloud store kept comes back and is written into the settings.
  fs::permissions(config, fs::perms::owner_write, fs::perm_options::add);
  const ProgramOutput again = run_headless_game("--frames 2", home.path());
  ASSERT_EQ(again.exit_code, 0) << again.printed;
  EXPECT_EQ(count_of(again.printed, "alert shown"), 0u);
  EXPECT_TRUE(saved_profile(home.path()).is_object()) << again.printed;
}

// Every JSON store a link to /dev/zero: stat gives it a size of 0 and reading it never ends, which
// held the launch up while it took gigabytes of memory. Each is set aside as damaged, the game plays,
// and the player is told that the progress could not be read and that the sign-in kept from before
// must be made again.
TEST(StoreDamage, StoresThatAreLinksToADeviceAreSetAsideAndTheGamePlays) {
  TempDir home("store_damage_e2e_");
  const std::vector<std::string> stores = {
      home.path() + "/config/dustrek/settings.json",
      home.path() + "/data/dustrek/cloud/kvstore.json",
      home.path() + "/data/dustrek/game_center/game_center.json",
      home.path() + "/data/dustrek/social/social_account.json",
  };
  for (const std::string& store : stores) {
    fs::create_directories(fs::path(store).parent_path());
    fs::create_symlink("/dev/zero", store);
  }
  const ProgramOutput run = run_headless_game(kToHome, home.path());
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  EXPECT_NE(run.printed.find("home shown"), std::string::npos) << run.printed;
  for (const std::string& store : stores) {
    SCOPED_TRACE(store);
    EXPECT_NE(run.printed.find(store + " is damaged (not a regular file)"), std::string::npos) << run.printed;
    bool kept = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(store).parent_path())) {
      kept |=
          entry.path().filename().string().starts_with(fs::path(store).filename().string() + ".damaged-") &&
          entry.is_symlink();
    }
    EXPECT_TRUE(kept) << "the link is set aside as it is";
  }
  EXPECT_EQ(count_of(run.printed, "alert shown: \"Sign in again\""), 1u) << run.printed;
  // The settings and the cloud store each held a copy of the save that is now set aside.
  EXPECT_EQ(count_of(run.printed, "alert shown: \"Cannot read progress\""), 1u) << run.printed;
  EXPECT_TRUE(saved_profile(home.path()).is_object()) << "a fresh save in a fresh settings file";
}

}  // namespace store_damage_e2e
}  // namespace
