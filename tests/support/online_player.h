#pragma once

#include <memory>
#include <string>

#include "tests/support/net_test.h"
#include "tests/support/player_world.h"
#include "tests/support/test_game_server.h"
#include "tests/support/test_tls.h"

class GameCenter;
class TDPlayer;

// The hashing format of the online tests, and what it makes of a user id.
inline constexpr const char* kTestSocialIdFormat = "dk4x%@q9z1w8";
std::string test_hashed_social_id(const std::string& userId);

// A small picture file of the given size (PNG).
std::string test_picture_bytes(int width, int height);

// Makes the world's profile afresh with `gameCenter` as its game centre, the social hashing format
// set, and the fake social service's graph on the TLS test server `graph` (its authority trusted).
void test_use_online_graph(PlayerWorld& world, const TestTls& tls, const TestGameServer& graph,
                           GameCenter& gameCenter);

// A profile whose game server is the test game server over TLS (its authority trusted through the
// settings), with the social hashing format set and the fake social service's graph on that server.
// Nobody is signed in until signIn.
class OnlinePlayerTest : public NetTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Signs the fake service in and lets the server know the player with that token.
  void signIn(const std::string& userId = "1001", const std::string& token = "tok-SECRET-1");
  // Turns the loop until the game server's client has nothing pending, then one more turn.
  void settleRequests();
  // The https address of a path of the test server.
  std::string address(const std::string& path) const { return server.baseAddress() + path; }

  TestTls tls;
  TestGameServer server{&tls};
  std::unique_ptr<PlayerWorld> world;
  TDPlayer* player = nullptr;
};
