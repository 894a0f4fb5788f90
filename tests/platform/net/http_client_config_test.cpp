/*
 * Checks how an HttpClientConfig is read from a UserDefaults store, with the caller naming the key
 * of the server address. The empty store is read first, and its result later serves as the measure
 * for settings that are turned down.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/http_client.h"
#include "tests/support/temp_dir.h"

namespace {

class HttpClientConfigTest : public testing::Test {
 protected:
  // A store writes its pending changes when it goes, so it is ended here, while its folder and
  // loop still exist.
  void TearDown() override { settings.reset(); }

  TempDir temp{"http_config_"};
  // Members are built in the order declared: the store needs both this path and the loop.
  std::string folder = temp.path();
  RunLoop loop;
  std::unique_ptr<UserDefaults> settings = std::make_unique<UserDefaults>(folder + "/settings.json", loop);
};

TEST_F(HttpClientConfigTest, NothingIsBuiltInAndEverySettingIsRead) {
  HttpClientConfig defaults = http_client_config_from_settings(*settings, "kTorvandaServerAddress");
  EXPECT_EQ(defaults.base_address, "");
  EXPECT_EQ(defaults.ca_bundle, "");
  EXPECT_GT(defaults.timeout, 0.0);
  EXPECT_GT(defaults.max_reply_bytes, 0u);

  settings->setString("https://game.example.test/api/", "kTorvandaServerAddress");
  settings->setString("/etc/dustrek/ca.pem", "kTorvandaCABundle");
  settings->setDouble(7.5, "fTorvandaHttpTimeout");
  settings->setString("Dustrek/2.1", "kTorvandaHttpUserAgent");
  settings->setInteger(4096, "iTorvandaHttpReplyLimit");
  HttpClientConfig config = http_client_config_from_settings(*settings, "kTorvandaServerAddress");
  EXPECT_EQ(config.base_address, "https://game.example.test/api/");
  EXPECT_EQ(config.ca_bundle, "/etc/dustrek/ca.pem");
  EXPECT_EQ(config.timeout, 7.5);
  EXPECT_EQ(config.user_agent, "Dustrek/2.1");
  EXPECT_EQ(config.max_reply_bytes, 4096u);

  // Nonsense limits keep the defaults instead of disabling them.
  settings->setDouble(-1.0, "fTorvandaHttpTimeout");
  settings->setInteger(0, "iTorvandaHttpReplyLimit");
  config = http_client_config_from_settings(*settings, "kTorvandaServerAddress");
  // A refused limit falls back to the default, not to the 7.5 or 4096 read before it.
  EXPECT_EQ(config.timeout, defaults.timeout);
  EXPECT_EQ(config.max_reply_bytes, defaults.max_reply_bytes);
}

}  // namespace
