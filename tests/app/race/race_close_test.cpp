// The race screen's close of an editor test race.
#include "app/race/race_close.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/fake_app_shell.h"

namespace {

// Runs race_close_to_editor with row id 17 and several close actions, each against a fresh fake
// shell, and checks that its return value agrees with the shell calls recorded. Action 1 returns
// true and asks for the editor once; 0, 2 and 5 return false and call nothing.
TEST(RaceClose, OnlyAnEditorTestRaceReopensTheEditorOnItsRow) {
  struct Case {
    const char* what;
    int onCloseAction;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"test race",
       1,
       {R"(showEditorWithOptions({"id":17,"on_close_action":1,"start_type":3,"test_race":true}))"}},
      {"other close action", 0, {}},
      {"the default close", 2, {}},
      {"closed by the root controller", 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto shell = std::make_shared<FakeAppShell>();
    AppShell::setSharedInstance(shell);
    EXPECT_EQ(race_close_to_editor(c.onCloseAction, 17), !c.calls.empty());
    EXPECT_EQ(shell->calls, c.calls);
  }
  // The shared shell outlives the loop, so it is cleared for later tests.
  AppShell::setSharedInstance({});
}

}  // namespace
