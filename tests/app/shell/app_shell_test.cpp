/*
 * Checks how calls reach the app shell through a shared registration, and how network changes are
 * passed on to it. Callers name a shell method and shell_answer runs it on the registered shell,
 * or gives an empty answer when there is none. Neither the registration nor the reachability
 * object keeps the shell alive, so both must cope with its end.
 */
#include "app/shell/app_shell.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/shell/shell_reachability.h"
#include "tests/support/fake_app_shell.h"
#include "tests/support/fake_reachability.h"

namespace {

class AppShellTest : public testing::Test {
 protected:
  // The registration is global; clearing it keeps one test's shell out of the next.
  void TearDown() override { AppShell::setSharedInstance({}); }
};

TEST_F(AppShellTest, TheRegisteredShellAnswersUntilItIsGone) {
  auto shell = std::make_shared<FakeAppShell>();
  shell->analyticsAllowed = true;
  shell->trackingId = "UA-test";
  shell->width = 1024;
  AppShell::setSharedInstance(shell);

  EXPECT_TRUE(shell_answer(&AppShell::canUseAnalytics));
  EXPECT_EQ(shell_answer(&AppShell::getAnalyticsTid), "UA-test");
  EXPECT_EQ(shell_answer(&AppShell::w), 1024);
  shell_answer(&AppShell::showModalLoaderWithCaption, "Checking");
  shell_answer(&AppShell::showAlert,
               ShellAlert{"We have been getting worried...", "WELCOME BACK", "OK", "", 0, 0});
  // Arguments are forwarded as given, and the calls arrive in the order they were made.
  EXPECT_EQ(
      shell->calls,
      (std::vector<std::string>{
          "canUseAnalytics()",
          "getAnalyticsTid()",
          "w()",
          "showModalLoaderWithCaption(Checking)",
          R"(showAlert({"action":0,"cancel":"OK","caption":"WELCOME BACK","confirm":"","figure":0,"message":"We have been getting worried..."}))",
      }));

  // Drops the last owning pointer. The registration still stands but leads to nothing.
  shell.reset();
  // A shell that is gone answers zero and does nothing.
  EXPECT_FALSE(shell_answer(&AppShell::canUseAnalytics));
  // The fallback is the empty value of the method's return type: false, an empty string, 0 or a
  // null Json.
  EXPECT_EQ(shell_answer(&AppShell::getAnalyticsTid), "");
  EXPECT_EQ(shell_answer(&AppShell::w), 0);
  EXPECT_TRUE(shell_answer(&AppShell::featuredTracks).is_null());
  shell_answer(&AppShell::hideModalLoader);
}

TEST_F(AppShellTest, EveryReachabilityChangeReachesTheShell) {
  auto shell = std::make_shared<FakeAppShell>();
  auto fake = std::make_unique<FakeReachability>();
  // The monitor is about to be moved into the reachability object, so this plain pointer stays
  // valid only as long as that object lives.
  FakeReachability* monitor = fake.get();
  ShellReachability reachability(std::move(fake), shell);
  EXPECT_FALSE(reachability.getNetworkReachable());

  // Starting from false, these six steps make four calls: 1, 0, 1, 0. The repeated true and the
  // repeated false are silent.
  const bool steps[] = {true, true, false, true, false, false};
  std::vector<std::string> expected;
  bool last = false;
  for (bool step : steps) {
    monitor->set(step);
    EXPECT_EQ(reachability.getNetworkReachable(), step);
    if (step != last) expected.push_back(step ? "reachabilityChanged(1)" : "reachabilityChanged(0)");
    last = step;
  }
  EXPECT_EQ(shell->calls, expected);

  // Once the shell is gone the monitor still answers, and tells no one.
  shell.reset();
  // The last step left the state false, so this is a real change with no shell to hear it.
  monitor->set(true);
  EXPECT_TRUE(reachability.getNetworkReachable());
}

}  // namespace
