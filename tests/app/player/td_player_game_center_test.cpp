// Game centre sign-in: the alias, the event leaderboards, the friends, and what a failure keeps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/td_player.h"
#include "tests/support/log_capture.h"
#include "tests/support/rally_world.h"

TEST(GameCenterSignIn, TheStandInNeverSignsIn) {
  RallyWorld rally([](Json&) {}, "", false);
  TDPlayer& player = rally.player;
  LogCapture log;
  player.initGameCenter();
  EXPECT_TRUE(log.contains("game center disabled"));
  EXPECT_EQ(player.gameCenterAlias(), std::nullopt);
  EXPECT_EQ(player.playerAlias(), "Player 1");
  EXPECT_TRUE(player.getPlayerFriends().empty());
  // No sign-in has filled the leaderboard map, and the check accepts either form of an empty one:
  // null or an object without entries.
  EXPECT_TRUE(player.leaderboard_setup().is_null() || player.leaderboard_setup().empty());
}

TEST(GameCenterSignIn, TheDefaultNameTakesTheGameCentreAlias) {
  // The alias is replaced only while it still holds the default name: "Player 1" becomes "Ace",
  // but a name the player chose stays. The game centre alias is kept apart from it, so it reads
  // "Ace" in both rows.
  const struct {
    std::optional<std::string> stored;
    std::string after;
  } cases[] = {{"Player 1", "Ace"}, {"Rallyist", "Rallyist"}};
  for (const auto& row : cases) {
    RallyWorld rally;
    rally.player.setAlias(row.stored);
    rally.player.initGameCenter();
    rally.gameCenter.signIn("Ace");
    EXPECT_EQ(rally.player.alias(), row.after);
    EXPECT_EQ(rally.player.gameCenterAlias(), "Ace");
  }
}

// Up to 24 characters pass whole, while a longer alias is cut to 23, so 25 letters end up shorter
// than 24 do. The accented row shows that characters are counted, not bytes; a cut by bytes would
// stop earlier and could split a letter.
TEST(GameCenterSignIn, WithoutAStoredAliasALongGameCentreAliasIsCut) {
  const struct {
    std::string alias;
    std::string shown;
  } cases[] = {
      {std::string(30, 'a'), std::string(23, 'a')},
      {std::string(25, 'b'), std::string(23, 'b')},
      {std::string(24, 'c'), std::string(24, 'c')},
      {"Žluťoučký kůň úpěl ďábelské", "Žluťoučký kůň úpěl ďábe"},  // 27 characters, more bytes
  };
  for (const auto& row : cases) {
    RallyWorld rally;
    rally.player.setAlias("Rallyist");
    rally.player.initGameCenter();
    rally.gameCenter.signIn(row.alias);
    // Clearing the stored name after the sign-in makes playerAlias() fall back to the game centre
    // alias, which is where the cut shows.
    rally.player.setAlias(std::nullopt);
    EXPECT_EQ(rally.player.playerAlias(), row.shown) << row.alias;
  }
}

TEST(GameCenterSignIn, LeaderboardsMapToEventsByTheirLastComponent) {
  RallyWorld rally;
  // The text after the last dot is the event key, and a name without a dot is a key as a whole.
  // "board." has an empty key and is dropped, as is E77. Two boards claim E4, and the later one
  // wins.
  rally.gameCenter.leaderboards = {"board.E1", "E2", "board.", "board.E77", "old.E4", "new.E4"};
  rally.player.initGameCenter();
  rally.gameCenter.signIn("Ace");
  EXPECT_EQ(rally.player.leaderboard_setup(), Json({{"E1", "board.E1"}, {"E2", "E2"}, {"E4", "new.E4"}}));
}

TEST(GameCenterSignIn, AFailedSignInKeepsWhatTheLastOneLoaded) {
  RallyWorld rally;
  rally.gameCenter.leaderboards = {"board.E1"};
  rally.gameCenter.friends = {{"g1", "Bo"}, {"g2", "Cy"}};
  rally.player.initGameCenter();
  rally.gameCenter.signIn("Ace");
  ASSERT_EQ(rally.player.getPlayerFriends().size(), 2u);
  // This marks the achievement as completed, so the check after the failure can tell a kept map
  // from a cleared or reloaded one.
  rally.player.player_achievements()["a"].percentComplete = 100;

  LogCapture log;
  rally.gameCenter.failSignIn("network down");
  EXPECT_TRUE(log.contains("network down"));
  EXPECT_TRUE(log.contains("game center disabled"));
  EXPECT_EQ(rally.player.getPlayerFriends().size(), 2u);
  EXPECT_EQ(rally.player.leaderboard_setup(), Json({{"E1", "board.E1"}}));
  EXPECT_TRUE(rally.player.player_achievements()["a"].completed());
}

TEST(GameCenterSignIn, AnotherPlayerStartsOverAndFailedListsKeepTheFriends) {
  RallyWorld rally;
  rally.gameCenter.friends = {{"g1", "Bo"}};
  rally.player.initGameCenter();
  rally.player.initGameCenter();  // asked again by the home screen
  rally.gameCenter.signIn("Ace");
  // Achievements and images belong to one player. These two entries must be gone once "Bee" signs
  // in, whereas a failed sign-in leaves them alone.
  rally.player.player_achievements()["a"].percentComplete = 100;
  rally.player.achievement_images()["a"] = "picture";

  rally.gameCenter.friends = {{"g2", "Cy"}, {"g3", "Di"}};
  rally.gameCenter.signIn("Bee");  // a change: the handler and the change notification
  EXPECT_EQ(rally.player.getPlayerFriends().size(), 2u);
  EXPECT_TRUE(rally.player.player_achievements().empty());
  EXPECT_TRUE(rally.player.achievement_images().empty());

  rally.gameCenter.failRequests = true;
  LogCapture log;
  rally.player.loadFriendsForLocalPlayer();
  EXPECT_TRUE(log.contains("request failed"));
  // The failed request must not empty the list: "Cy" is still first from the last load that
  // worked.
  EXPECT_EQ(rally.player.getPlayerFriends()[0].alias, "Cy");
}

TEST(GameCenterSignIn, ASocialTokenAtSignInAsksForTheSocialLogin) {
  for (bool token : {false, true}) {
    RallyWorld rally;
    // The flag starts as the opposite of the expected result, so the sign-in has to change it in
    // both rounds.
    rally.player.setIsFacebookSignedIn(!token);
    if (token) rally.social.signIn("fb1", "secret");
    rally.player.initGameCenter();
    rally.gameCenter.signIn("Ace");
    EXPECT_EQ(rally.player.isFacebookSignedIn(), token);
    // The handler runs for the sign-in and again for the announced change.
    EXPECT_EQ(rally.world.shell->count("facebookLogin") > 0, token);
  }
}
