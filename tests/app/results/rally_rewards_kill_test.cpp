// A finished rally's rewards survive the game being killed at any moment from END RALLY to CONTINUE:
// child processes run the rally's end over a saved profile and are killed (SIGKILL) right after the
// rally is recorded, after each crediting step, after the claim before its save, and at random
// instants. Every restart finds the rewards either pending with nothing credited or credited and
// claimed, and the figures at the end equal those of one clean run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "app/career/career_screen.h"
#include "app/home/home_screen.h"
#include "app/player/td_player.h"
#include "app/results/race_rally_completed_view.h"
#include "app/results/race_rally_post_race_view.h"
#include "app/results/unpaid_rally_alert.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/foundation/notification_center.h"
#include "tests/support/child_process.h"
#include "tests/support/rally_results_world.h"
#include "tests/support/scoped_device.h"
#include "tests/support/temp_dir.h"

namespace {
namespace rally_rewards_kill {

constexpr const char* kEvent = "E1";
constexpr const char* kLastStage = "E1S2";
// The steps a kill may follow, counted in the profile's announcements: the rally recorded, then the
// coins, the cash, the experience and (after the level-up's tokens) the level-up's coins credited.
const std::vector<std::string> kSteps = {kGameRallyFinishedNotification, kGameCoinsAdjustNotification,
                                         kGameCashAdjustNotification, kGameXPAdjustNotification};
// Past the last announced step: the claim made, its save not yet run.
constexpr int kAfterClaim = 6;

struct Figures {
  int cash = 0, coins = 0, fame = 0, tokens = 0;
  bool inProgress = false;
  bool pending = false;
  size_t results = 0;
};

Figures figures_of(TDPlayer& player) {
  const Json history = player.getRallyHistory(kEvent);
  return {player.getCash(),
          player.getCoins(),
          player.getFame(),
          player.getTokens(),
          player.getRallyEventInProgress().has_value(),
          !player.rewardsForFinishedRally(kEvent).is_null(),
          history.is_array() ? history.size() : 0};
}

void write_figures(const std::string& path, const Figures& f) {
  std::ofstream(path) << Json{f.cash, f.coins, f.fame, f.tokens, f.inProgress, f.pending, f.results}.dump();
}

Figures read_figures(const std::string& path) {
  std::ifstream file(path);
  const Json j = Json::parse(file, nullptr, false);
  if (!j.is_array() || j.size() != 7) return {};
  return {j[0], j[1], j[2], j[3], j[4], j[5], j[6].get<size_t>()};
}

bool same_currencies(const Figures& a, const Figures& b) {
  return a.cash == b.cash && a.coins == b.coins && a.fame == b.fame && a.tokens == b.tokens;
}

// A shell fake that kills the process when the completed view updates the status bar's counters:
// right after the claim, before the loop runs its save.
class KillAfterClaimShell : public FakeAppShell {
 public:
  void updateStatusBarAnimated() override {
    TDPlayer& player = TDPlayer::currentPlayer();
    if (!player.getRallyEventInProgress() && player.rewardsForFinishedRally(kEvent).is_null()) raise(SIGKILL);
  }
};

// The rally's end as the player goes through it, from the last stage's results (or the completed view
// a pending reward opens) to CONTINUE. With `realTime` the clock goes in small steps with pauses, so
// a kill from outside can land anywhere.
void end_rally(RallyResultsWorld& results, bool realTime) {
  const auto advance = [&](double seconds) {
    if (!realTime) return results.advance(seconds);
    for (double t = 0; t < seconds; t += 0.05) {
      results.advance(0.05);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  TDPlayer& player = results.rally.player;
  if (!player.getRallyEventInProgress() && player.rewardsForFinishedRally(kEvent).is_null()) return;
  auto view = results.showStage(kEvent, kLastStage, 0, 100);
  if (!view->completedView()) {
    advance(4.0);
    view->nextButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  }
  advance(2.8);
  ASSERT_TRUE(view->completedView());
  view->completedView()->continueButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  results.rally.settle();
}

enum class ChildEnd { Passed, Failed, Killed };

// Runs `body` in a child process, killed with SIGKILL after `killAfter` when given (or by itself).
ChildEnd run_child(const std::function<void()>& body,
                   std::optional<std::chrono::microseconds> killAfter = {}) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    std::_Exit(testing::Test::HasFailure() ? 1 : 0);
  }
  if (killAfter) {
    std::this_thread::sleep_for(*killAfter);
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ChildEnd::Killed;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Passed : ChildEnd::Failed;
}

class RallyRewardsKillTest : public testing::Test {
 protected:
  void SetUp() override {
    // A profile with the first rally driven to its last stage, just under a level whose level-up pays tokens.
    ASSERT_TRUE(run_in_child([&] {
      ScopedDevice phone("iPhone8,1");
      RallyResultsWorld results([](Json&) {}, saved.path());
      TDPlayer& player = results.rally.player;
      player.adjustFame(TDPlayer::requiredXpForLevel(4) - 1, false);
      // The welcome funds' mark, without which a loaded profile's cash counts as 0.
      player.saveCareerMilestone("gotFunds");
      results.driveAll(kEvent, {100, 100, 100, 100});
      write_figures(saved.path() + "/start.json", figures_of(player));
    }));
    start = read_figures(saved.path() + "/start.json");
    ASSERT_TRUE(start.inProgress);
    // One clean run from the saved profile.
    const std::string clean = copy("clean");
    ASSERT_TRUE(run_in_child([&] { resume(clean); }));
    final = read_figures(clean + "/end.json");
    ASSERT_FALSE(final.pending);
    ASSERT_EQ(final.results, 1u);
    ASSERT_GT(final.cash, start.cash);
    ASSERT_GT(final.tokens, start.tokens)
        << "the level-up's tokens are among the rewards; fame " << start.fame << " to " << final.fame
        << ", cash " << start.cash << " to " << final.cash;
  }

  std::string copy(const std::string& name) {
    const std::string to = folder.path() + "/" + name;
    std::filesystem::copy(saved.path(), to, std::filesystem::copy_options::recursive);
    return to;
  }

  // The profile as a restart finds it: pending with nothing credited, or claimed with everything.
  void expectWhole(const Figures& now) {
    if (now.inProgress || now.pending) {
      EXPECT_TRUE(same_currencies(now, start)) << "credited, yet still pending";
      EXPECT_LE(now.results, 1u);
    } else {
      EXPECT_TRUE(same_currencies(now, final))
          << "claimed without all its rewards: cash " << now.cash << "/" << final.cash << " coins "
          << now.coins << "/" << final.coins << " fame " << now.fame << "/" << final.fame << " tokens "
          << now.tokens << "/" << final.tokens;
      EXPECT_EQ(now.results, 1u);
    }
  }

  // A restart: checks what it finds, ends the rally and keeps the figures.
  void resume(const std::string& root, bool realTime = false) {
    ScopedDevice phone("iPhone8,1");
    RallyResultsWorld results([](Json&) {}, root);
    expectWhole(figures_of(results.rally.player));
    end_rally(results, realTime);
    write_figures(root + "/end.json", figures_of(results.rally.player));
  }

  // A run killed after the step-th announced step (kAfterClaim: after the claim).
  void runKilledAfter(const std::string& root, int step) {
    ScopedDevice phone("iPhone8,1");
    RallyResultsWorld results([](Json&) {}, root);
    std::shared_ptr<FakeAppShell> killer;
    if (step == kAfterClaim) {
      killer = std::make_shared<KillAfterClaimShell>();
      AppShell::setSharedInstance(killer);
    }
    auto count = std::make_shared<int>(0);
    for (const std::string& name : kSteps) {
      results.rally.world.center.addObserver(count, name, nullptr, [count, step](const Notification&) {
        if (++*count == step) raise(SIGKILL);
      });
    }
    end_rally(results, false);
  }

  // A restart that shows home or the career: the rally's completed view is offered over it when its
  // rewards are still pending, pays once, and CONTINUE closes it; the screen shown again offers nothing.
  void showScreenAfterRestart(const std::string& root, const std::string& screen, bool pending) {
    ScopedDevice phone("iPhone8,1");
    RallyResultsWorld results([](Json&) {}, root);
    FakeAppShell& shell = results.shell();
    shell.root = results.root->view();
    ASSERT_EQ(figures_of(results.rally.player).pending, pending);
    ASSERT_FALSE(figures_of(results.rally.player).inProgress);
    std::shared_ptr<TDScreen> shown;
    if (screen == "home") {
      shown = std::make_shared<HomeScreen>(results.root->screen_view()->frame());
    } else {
      shown = std::make_shared<CareerScreen>(results.root->screen_view()->frame(), results.settings,
                                             results.rally.world.center);
    }
    results.root->screen_view()->addSubview(shown);
    const auto offers = [&shell] {
      return std::count_if(shell.alertViews.begin(), shell.alertViews.end(), [](const auto& alert) {
        return std::dynamic_pointer_cast<UnpaidRallyAlert>(alert) != nullptr;
      });
    };
    shown->show();
    results.advance(0.5);
    ASSERT_EQ(offers(), pending ? 1 : 0);
    if (pending) {
      auto offer = std::static_pointer_cast<UnpaidRallyAlert>(shell.alertViews.back());
      EXPECT_TRUE(figures_of(results.rally.player).pending) << "paid before its view showed it";
      EXPECT_EQ(offer->completedView()->eventCaption()->text(), "EVENT E1");
      results.advance(4.0);
      EXPECT_FALSE(figures_of(results.rally.player).pending);
      offer->completedView()->continueButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
      results.advance(1.0);
      EXPECT_FALSE(offer->superview()) << "CONTINUE closes it";
      EXPECT_EQ(shell.count("showChampionshipsScreen") + shell.count("showCareer"), 1);
      shown->show();
      results.advance(0.5);
      EXPECT_EQ(offers(), 1) << "offered once";
    }
    results.rally.settle();
    write_figures(root + "/end.json", figures_of(results.rally.player));
  }

  TempDir saved{"rally_kill_saved_"};
  TempDir folder{"rally_kill_runs_"};
  Figures start;
  Figures final;
};

TEST_F(RallyRewardsKillTest, KilledAfterEachStepTheRewardsAreCreditedOnceAtTheNextStart) {
  for (int step = 1; step <= kAfterClaim; ++step) {
    SCOPED_TRACE(step);
    const std::string root = copy("step" + std::to_string(step));
    ASSERT_EQ(run_child([&] { runKilledAfter(root, step); }), ChildEnd::Killed) << "the run was not killed";
    ASSERT_TRUE(run_in_child([&] { resume(root); }));
    const Figures end = read_figures(root + "/end.json");
    EXPECT_TRUE(same_currencies(end, final));
    EXPECT_FALSE(end.pending);
    EXPECT_FALSE(end.inProgress);
    EXPECT_EQ(end.results, 1u) << "the rally recorded once";
  }
}

// Killed after END RALLY recorded and saved the rally, as its completed view began to pay: the next
// launch's home, or career, offers that view, which pays the rewards once; the launch after offers
// nothing.
TEST_F(RallyRewardsKillTest, KilledBeforeTheCompletedViewPaidHomeOrTheCareerOffersItAndPaysOnce) {
  for (const std::string screen : {"home", "career"}) {
    SCOPED_TRACE(screen);
    const std::string root = copy("offer_" + screen);
    ASSERT_EQ(run_child([&] { runKilledAfter(root, 2); }), ChildEnd::Killed) << "the run was not killed";
    for (int launch = 0; launch < 2; ++launch) {
      SCOPED_TRACE(launch);
      ASSERT_TRUE(run_in_child([&] { showScreenAfterRestart(root, screen, launch == 0); }));
      const Figures end = read_figures(root + "/end.json");
      EXPECT_TRUE(same_currencies(end, final));
      EXPECT_FALSE(end.pending);
      EXPECT_FALSE(end.inProgress);
      EXPECT_EQ(end.results, 1u);
    }
  }
}

TEST_F(RallyRewardsKillTest, KilledAtRandomInstantsManyTimesTheRewardsAreCreditedOnce) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> delay(0, 900000);
  for (int trial = 0; trial < 6; ++trial) {
    SCOPED_TRACE(trial);
    const std::string root = copy("random" + std::to_string(trial));
    for (int kill = 0; kill < 4; ++kill) {
      EXPECT_NE(run_child([&] { resume(root, true); }, std::chrono::microseconds(delay(random))),
                ChildEnd::Failed)
          << "a restart found the rewards half credited";
    }
    ASSERT_TRUE(run_in_child([&] { resume(root); }));
    const Figures end = read_figures(root + "/end.json");
    EXPECT_TRUE(same_currencies(end, final));
    EXPECT_FALSE(end.pending);
    EXPECT_EQ(end.results, 1u);
  }
}

}  // namespace rally_rewards_kill
}  // namespace
