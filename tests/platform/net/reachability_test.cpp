/*
 * Checks that HostReachability follows a server as it comes and goes, and stays unreachable when
 * its address is empty, not allowed or has no listener. Its state moves on only while the test
 * spins the loop.
 */
#include "platform/net/reachability.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/net_test.h"
#include "tests/support/test_game_server.h"

namespace {

class HostReachabilityTest : public NetTest {
 protected:
  HttpClientConfig configFor(const std::string& address) {
    HttpClientConfig config;
    config.base_address = address;
    config.timeout = 2.0;
    return config;
  }
};

TEST_F(HostReachabilityTest, ReportsTheServerComingAndGoing) {
  auto server = std::make_unique<TestGameServer>();
  HostReachability reachability(configFor(server->baseAddress()), loop, 0.05);
  std::vector<bool> changes;
  reachability.setChangeHandler([&](bool reachable) { changes.push_back(reachable); });
  // It starts as unreachable until a probe succeeds, so the first change reported is true.
  EXPECT_FALSE(reachability.reachable());

  ASSERT_TRUE(spinUntil([&] { return reachability.reachable(); }));
  server.reset();
  ASSERT_TRUE(spinUntil([&] { return !reachability.reachable(); }));
  // The handler hears of changes only; further probes with the same result add nothing.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(HostReachabilityTest, NeverReachableWithoutAnAllowedAddressOrAListener) {
  // Plain http to another machine is never probed: no request may go there.
  const std::string addresses[] = {"", "http://127.0.0.1:" + std::to_string(test_closed_port()) + "/",
                                   "http://game.example/"};
  for (const auto& address : addresses) {
    HostReachability reachability(configFor(address), loop, 0.05);
    bool changed = false;
    reachability.setChangeHandler([&](bool) { changed = true; });
    // Six times the 0.05 given to the constructor, which leaves a wrong report time to show.
    spinFor(0.3);
    EXPECT_FALSE(reachability.reachable()) << address;
    EXPECT_FALSE(changed) << address;
  }
}

}  // namespace
