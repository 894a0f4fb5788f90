/*
 * Drives the loop against the wall clock, and at teardown searches the whole captured log for
 * fixed markers and the secrets added by the test. A fixture that overrides TearDown must call
 * this one to keep that check.
 */
#include "tests/support/net_test.h"

#include <chrono>

namespace {

constexpr double kWallGuardSeconds = 20.0;

double wall_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void NetTest::TearDown() {
  // Addresses, query strings and the parameters that carry credentials.
  std::vector<std::string> forbidden = {"://", "fbt=", "auth_key=", "server_auth=", "player_fbid="};
  forbidden.insert(forbidden.end(), secrets_.begin(), secrets_.end());
  for (const auto& line : log.lines()) {
    for (const auto& text : forbidden) {
      EXPECT_EQ(line.find(text), std::string::npos) << "log line holds \"" << text << "\": " << line;
    }
  }
}

bool NetTest::spinUntil(const std::function<bool()>& done) {
  // The condition is tested before the deadline, so one already met succeeds without turning the
  // loop.
  double give_up = wall_seconds() + kWallGuardSeconds;
  while (!done()) {
    if (wall_seconds() > give_up) return false;
    loop.runOnce(0.005);
  }
  return true;
}

void NetTest::spinFor(double seconds) {
  double end = wall_seconds() + seconds;
  while (wall_seconds() < end) loop.runOnce(0.005);
}
