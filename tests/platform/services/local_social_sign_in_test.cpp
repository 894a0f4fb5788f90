/*
 * Checks a LocalSocialSignIn that keeps one account and its session in a file under a temporary
 * folder. Each make() gives a service with nothing in memory, so whatever it knows about an
 * earlier sign-in was read from that folder. The tests follow the account from the first sign-in
 * through log-out and restart, look at file modes and log lines, and ask the small graph about the
 * player. The last ones begin with a damaged file or none at all and check what the service tells
 * the player.
 */
#include "platform/services/local_social_sign_in.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {
namespace local_social_sign_in_test {

// Returns the nine permission bits, or 0 when the file cannot be examined, so a missing file fails
// the comparison with 0600 or 0700.
unsigned mode_of(const std::string& path) {
  // The word struct is needed here, because stat is also the name of the function called below.
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

class LocalSocialSignInTest : public testing::Test {
 protected:
  std::string folder() const { return home.path() + "/social"; }
  LocalSocialSignIn make() const {
    return LocalSocialSignIn(folder(), [] { return std::string("Ann Example"); });
  }
  static SocialLoginResult logIn(SocialSignIn& service) {
    // The result starts as cancelled, so a log-in whose handler does not run cannot look like a
    // success.
    SocialLoginResult result{.cancelled = true};
    service.logIn({"public_profile", "user_friends"}, [&](const SocialLoginResult& done) { result = done; });
    return result;
  }

  TempDir home{"local_social"};
};

// The account is made at the first sign-in and kept for good: signing out and in again, and a new
// run, find the same id and token, and the session survives the restart as the kit's does.
TEST_F(LocalSocialSignInTest, TheAccountIsMadeOnceAndItsSessionSurvivesARestart) {
  LocalSocialSignIn service = make();
  EXPECT_FALSE(service.currentAccessToken()) << "signed out until the player signs in";
  const SocialLoginResult result = logIn(service);
  EXPECT_FALSE(result.cancelled);
  EXPECT_FALSE(result.error);
  const std::optional<SocialAccessToken> token = service.currentAccessToken();
  ASSERT_TRUE(token);
  EXPECT_EQ(token->userID.size(), 15u);
  EXPECT_EQ(token->userID.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(token->tokenString.size(), 64u);

  // No logIn() follows on this service, so the token it shows can only come from the folder.
  LocalSocialSignIn restarted = make();
  restarted.applicationDidFinishLaunching();
  ASSERT_TRUE(restarted.currentAccessToken()) << "still signed in after a restart";
  EXPECT_EQ(restarted.currentAccessToken()->tokenString, token->tokenString);

  int loggedOut = 0;
  // The count tells the two ways of losing a token apart: logOut() raises it to 1, and
  // clearCurrentAccessToken() leaves it there.
  restarted.setLoggedOutHandler([&] { ++loggedOut; });
  restarted.logOut();
  EXPECT_EQ(loggedOut, 1);
  EXPECT_FALSE(restarted.currentAccessToken());
  EXPECT_FALSE(make().currentAccessToken()) << "the sign-out is kept";
  logIn(restarted);
  EXPECT_EQ(restarted.currentAccessToken()->userID, token->userID);
  EXPECT_EQ(restarted.currentAccessToken()->tokenString, token->tokenString)
      << "one account per installation";

  restarted.clearCurrentAccessToken();
  EXPECT_FALSE(restarted.currentAccessToken());
  EXPECT_EQ(loggedOut, 1) << "clearing the token is no log-out";
}

// The token is a secret: its file is the owner's alone, and no line of the log carries it.
TEST_F(LocalSocialSignInTest, TheTokenIsKeptPrivateAndNeverLogged) {
  // The capture starts before the service exists, so the lines written while the account is made
  // are checked too, as are those of the graph request, the log-out and a fresh start.
  LogCapture log;
  LocalSocialSignIn service = make();
  logIn(service);
  const std::string token = service.currentAccessToken()->tokenString;
  service.graphRequest("me", Json::object(), [](const Json&, const std::optional<std::string>&) {});
  service.logOut();
  make().currentAccessToken();
  EXPECT_EQ(mode_of(folder()), 0700u);
  EXPECT_EQ(mode_of(folder() + "/social_account.json"), 0600u);
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(LocalSocialSignInTest, TheGraphKnowsThePlayersNameAndNoFriends) {
  LocalSocialSignIn service = make();
  std::optional<std::string> error;
  service.graphRequest("me", Json::object(),
                       [&](const Json&, const std::optional<std::string>& e) { error = e; });
  EXPECT_TRUE(error) << "nothing while signed out";
  logIn(service);
  Json me;
  // The refused request left an error behind. The success has to overwrite it with nothing, so the
  // check below also shows that this answer arrived.
  service.graphRequest("me", {{"fields", "friends"}},
                       [&](const Json& result, const std::optional<std::string>& e) {
                         me = result;
                         error = e;
                       });
  EXPECT_FALSE(error);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // The empty list under "data" is the player's friends.
  EXPECT_EQ(
      me,
      (Json{{"id", service.currentAccessToken()->userID}, {"name", "Ann Example"}, {"data", Json::array()}}));
  service.graphRequest("me/picture", Json::object(),
                       [&](const Json&, const std::optional<std::string>& e) { error = e; });
  EXPECT_TRUE(error);
  EXPECT_EQ(service.graphAddress(), "") << "no pictures to fetch";
}

// The account file holds the player's identity on the game server: one that does not read, whatever
// the damage, is set aside and kept as it was, the player is told to sign in again, and the next
// sign-in makes a new account beside it.
TEST_F(LocalSocialSignInTest, ADamagedAccountFileIsSetAsideAndTheNextSignInMakesANewAccount) {
  // The text has no outer braces, so that a case can wrap it and add a "signed_in" of the wrong
  // type.
  const std::string account = R"("user_id": "123456789012345", "token": "t0k3n")";
  struct Case {
    const char* name;
    std::string text;
  };
  // The first text is not JSON at all. The others parse, but have a value of the wrong type, lack
  // the token or are a list, so reading the syntax alone would not find them.
  const Case cases[] = {
      {"cut short", "{\"user_id\": 5"},
      {"signed in as a number", "{" + account + R"(, "signed_in": 1})"},
      {"signed in as a text", "{" + account + R"(, "signed_in": "yes"})"},
      {"a user id as a number", R"({"user_id": 123456789012345, "token": "t0k3n", "signed_in": true})"},
      {"a token as a list", R"({"user_id": "123456789012345", "token": ["t0k3n"], "signed_in": true})"},
      {"no token", R"({"user_id": "123456789012345", "signed_in": true})"},
      {"not a dictionary", R"(["123456789012345", "t0k3n"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder: a file set aside by the case before would make the count of
    // names below 2 instead of 1.
    std::filesystem::remove_all(folder());
    ASSERT_TRUE(path_make_dirs(folder(), 0700));
    const std::string file = folder() + "/social_account.json";
    ASSERT_TRUE(path_write_file_atomic(file, c.text));

    LogCapture log;
    LocalSocialSignIn service = make();
    service.applicationDidFinishLaunching();
    EXPECT_FALSE(service.currentAccessToken());
    EXPECT_TRUE(service.signInLost());
    EXPECT_TRUE(log.contains("social account file " + file + " is damaged"));
    // The names are taken before the next sign-in, while the renamed file is the only one; logIn()
    // then writes a new account file beside it.
    std::vector<std::string> names = test_names_in(folder());
    ASSERT_EQ(names.size(), 1u);
    const std::string aside = folder() + "/" + names[0];
    EXPECT_EQ(names[0].rfind("social_account.json.damaged-", 0), 0u);

    EXPECT_FALSE(logIn(service).error);
    ASSERT_TRUE(service.currentAccessToken());
    // The new account takes nothing over from the damaged text, even where the old id could still
    // be read.
    EXPECT_NE(service.currentAccessToken()->userID, "123456789012345");
    EXPECT_EQ(mode_of(file), 0600u);
    std::string kept;
    ASSERT_TRUE(path_read_file(aside, &kept));
    EXPECT_EQ(kept, c.text) << "the damaged account is kept as it was";
    EXPECT_FALSE(make().signInLost()) << "the new account reads";
  }
}

// A first run has no account to lose.
TEST_F(LocalSocialSignInTest, NoAccountFileIsNoLostSignIn) {
  LocalSocialSignIn service = make();
  service.applicationDidFinishLaunching();
  EXPECT_FALSE(service.signInLost());
  EXPECT_FALSE(service.currentAccessToken());
}

}  // namespace local_social_sign_in_test
}  // namespace
