#include "app/player/online_services.h"

#include <gtest/gtest.h>

#include "app/player/td_player.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/recording_settings.h"

namespace {
namespace online_services_test {

// The local account's hashing format is made once, in the shape the profile takes (12 characters,
// the placeholder at the fifth), and a format the settings hold already stays.
TEST(OnlineServices, TheSocialHashingFormatIsMadeOnceForThisInstallation) {
  RunLoop loop;
  RecordingSettings settings(loop);
  social_id_format_make_once(settings);
  const std::string made = settings.stringForKey(kSocialIdFormatKey);
  ASSERT_EQ(made.size(), 12u);
  EXPECT_EQ(made.find("%@"), 4u);
  EXPECT_EQ(made.find('%', 5), std::string::npos);
  social_id_format_make_once(settings);
  EXPECT_EQ(settings.stringForKey(kSocialIdFormatKey), made);

  RecordingSettings other(loop);
  social_id_format_make_once(other);
  EXPECT_NE(other.stringForKey(kSocialIdFormatKey), made) << "each installation its own";
  other.seed({{kSocialIdFormatKey, "abcd%@efghij"}});
  social_id_format_make_once(other);
  EXPECT_EQ(other.stringForKey(kSocialIdFormatKey), "abcd%@efghij");
}

}  // namespace online_services_test
}  // namespace
