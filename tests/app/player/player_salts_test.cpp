/*
 * Two salts are read from the settings, each with a required length; one that is absent or of the
 * wrong length is replaced from the bundle's integrity resource and stored in the settings. If the
 * bundle has no valid value either, the program stops. Each test starts with empty settings in its
 * own temporary folder.
 */
#include "app/player/player_salts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/temp_dir.h"

namespace {

class PlayerSaltsTest : public testing::Test {
 protected:
  TempDir folder{"salts_"};
  RunLoop loop;
  std::unique_ptr<UserDefaults> settings =
      std::make_unique<UserDefaults>(folder.path() + "/settings.json", loop);
};

// The bundle is left empty, so falling back to it would end the program. The tag is 10 bytes in
// UTF-8 but 9 characters, which shows that characters are counted.
TEST_F(PlayerSaltsTest, SettingsOfTheRightLengthAreUsed) {
  TempBundle bundle;
  settings->setString("abcd", kPlayerSaveSaltKey);
  settings->setString("\u00e9bcdefghi", kPlayerTagSaltKey);
  PlayerSalts salts = player_salts_from_settings(*settings, Bundle(bundle.dir()));
  EXPECT_EQ(salts.save, "abcd");
  EXPECT_EQ(salts.tag, "\u00e9bcdefghi");
}

// One salt is 7 characters instead of 4 and the other is absent; both cases end in the same
// replacement.
TEST_F(PlayerSaltsTest, MissingOrMisshapenSaltsTakeTheShippedValuesForGood) {
  TempBundle bundle;
  bundle.write(kPlayerIntegrityResource, R"({"kTorvandaSaveSalt": "SHIP", "kTorvandaTagSalt": "shipped09"})");
  settings->setString("toolong", kPlayerSaveSaltKey);
  LogCapture log;
  PlayerSalts salts = player_salts_from_settings(*settings, Bundle(bundle.dir()));
  EXPECT_EQ(salts.save, "SHIP");
  EXPECT_EQ(salts.tag, "shipped09");
  EXPECT_TRUE(log.contains("kTorvandaSaveSalt is not a text of 4 characters"));
  EXPECT_EQ(settings->stringForKey(kPlayerSaveSaltKey), "SHIP");
  EXPECT_EQ(settings->stringForKey(kPlayerTagSaltKey), "shipped09");
}

TEST_F(PlayerSaltsTest, TheProgramsBundleShipsBothSalts) {
  PlayerSalts salts = player_salts_from_settings(*settings, Bundle(DUSTREK_TEST_BUNDLE_DIR));
  EXPECT_EQ(salts.save.size(), 4u);
  EXPECT_EQ(salts.tag.size(), 9u);
}

TEST_F(PlayerSaltsTest, ABundleWithoutAValidSaltStopsTheProgram) {
  TempBundle bundle;
  bundle.write(kPlayerIntegrityResource, R"({"kTorvandaSaveSalt": "SHIP", "kTorvandaTagSalt": "short"})");
  // The death check runs the call in a child process, so the test itself goes on to the second
  // bundle.
  EXPECT_DEATH(player_salts_from_settings(*settings, Bundle(bundle.dir())),
               "integrity.json: kTorvandaTagSalt must be a text of 9 characters");
  TempBundle empty;
  EXPECT_DEATH(player_salts_from_settings(*settings, Bundle(empty.dir())), "can't open file integrity.json");
}

}  // namespace
