/*
 * Sets up a player profile that talks to the local TLS test server, for online tests. Settings
 * come first, then the client, then the profile, so each is made with its settings in place.
 * Signing in touches both sides: the fake social service gets the plain user id, while the server
 * knows the player by the hashed one.
 */
#include "tests/support/online_player.h"

#include <vector>

#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "common/texture/image_file.h"
#include "common/utils/digest.h"

std::string test_hashed_social_id(const std::string& userId) {
  std::string text = kTestSocialIdFormat;
  // The two characters at index 4, the %@ placeholder, give way to the id; if the format changes,
  // this offset must follow.
  return utils_md5_hex(text.replace(4, 2, userId));
}

std::string test_picture_bytes(int width, int height) {
  // Widening before the multiplication keeps the size from overflowing int.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0x80);
  ByteBuffer png = image_encode_png(rgba.data(), width, height);
  std::string bytes(reinterpret_cast<const char*>(png.data), static_cast<size_t>(png.length));
  return bytes;
}

void test_use_online_graph(PlayerWorld& world, const TestTls& tls, const TestGameServer& graph,
                           GameCenter& gameCenter) {
  world.settings->setString(tls.caFile(), "kTorvandaCABundle");
  world.settings->setString(kTestSocialIdFormat, kSocialIdFormatKey);
  world.social.setGraphAddress(graph.baseAddress() + "graph");
  PlayerServices services = world.services();
  services.gameCenter = &gameCenter;
  TDPlayer::installCurrentPlayerForTesting(services);
}

void OnlinePlayerTest::SetUp() {
  world = std::make_unique<PlayerWorld>(loop, server.baseAddress());
  world->settings->setString(tls.caFile(), "kTorvandaCABundle");
  world->settings->setString(kTestSocialIdFormat, kSocialIdFormatKey);
  world->client = std::make_unique<TorvandaClient>(*world->settings, loop);
  world->social.setGraphAddress(address("graph"));
  player = &world->makePlayer();
  addSecret(kTestSocialIdFormat);
}

void OnlinePlayerTest::TearDown() {
  // The profile belongs to the world, so the pointer is cleared first. The log check runs last and
  // so also covers lines written while the world is destroyed.
  player = nullptr;
  world.reset();
  NetTest::TearDown();
}

void OnlinePlayerTest::signIn(const std::string& userId, const std::string& token) {
  world->social.signIn(userId, token);
  server.addPlayer({"", "", test_hashed_social_id(userId), token, "", ""});
  addSecret(token);
}

void OnlinePlayerTest::settleRequests() {
  EXPECT_TRUE(spinUntil([&] { return world->client->http().pendingCount() == 0; }));
  loop.runOnce(0.0);
}
