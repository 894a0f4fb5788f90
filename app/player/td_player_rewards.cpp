/*
 * Asks the server for pending rewards and applies its answer to the profile. checkRewardsOnServer
 * sends the request and passes only an accepted reply on to rewardsOnServerLoaded. That reads all
 * the amounts first, then handles fame and level-up, cash and coins, team membership and the
 * refund in turn, each with its own alert. The callbacks hold a weak reference to alive_, because
 * an answer can arrive after the player object is gone.
 */
#include "app/player/player_json.h"
#include "app/player/server_reply.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/app_shell.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"

namespace {

// The alerts of the reward answer: caption, one "OK" button, figure 4.
constexpr int kRewardFigure = 4;
// The status bar follows the credited balances after this long.
constexpr double kStatusBarDelay = 0.5;

// An amount the server credits: a number (its integer part). A value of another kind reads as
// absent; a negative one is refused with a log line, so a reply can never take anything away.
int credited_amount(const Json& reply, const char* key) {
  const Json* value = json_member(reply, key);
  if (!value || !value->is_number()) return 0;
  const int amount = json_int32(value);
  if (amount >= 0) return amount;
  LOG("check rewards: negative %s %d refused", key, amount);
  return 0;
}

void show_reward_alert(const std::string& message, const char* caption) {
  shell_answer(&AppShell::showAlert, ShellAlert{message, caption, "OK", "", kRewardFigure, 0});
}

}  // namespace

void TDPlayer::checkRewardsOnServer() {
  std::optional<ServerRequest> request = TorvandaClient::checkStatsAndRewards(serverIdentity());
  if (!request) return;
  std::weak_ptr<int> alive = alive_;
  services_.client->call(
      *request, ServerReplyRule::CodeZero,
      [this, alive](const ServerReply& reply) {
        // Has to come before any use of the captured this, which the lambda does not keep alive.
        // An ignored reply ends here without a message.
        if (alive.expired() || reply.outcome == ServerOutcome::Ignored) return;
        if (reply.outcome == ServerOutcome::Refused) {
          LOG("check rewards error: %s", reply.message.c_str());
          shell_answer(&AppShell::showErrorMessage, reply.message);
          return;
        }
        // The reply's object is dereferenced only once the ignored and refused outcomes have
        // returned.
        rewardsOnServerLoaded(*reply.object);
      },
      [alive](const HttpError& error) {
        if (!alive.expired()) LOG("check rewards: %s", error.reason.c_str());
      });
}

void TDPlayer::rewardsOnServerLoaded(const Json& reply) {
  const int cash = credited_amount(reply, "cash");
  const int xp = credited_amount(reply, "xp");
  const int coins = credited_amount(reply, "coins");
  const int refund = credited_amount(reply, "refund_cash");

  if (xp > 0) {
    // Fame is added before the award for it is worked out, the same order as in
    // claimRewardsForFinishedRally.
    adjustFame(xp);
    awardLevelupForFame(xp);
  }
  if (xp > 0 || cash > 0) creditServerRewards(cash, xp, coins);
  takeServerTeam(reply);
  if (refund > 0) {
    adjustCash(refund, true);
    shell_answer(&AppShell::showStatusBarAnimated, true);
    show_reward_alert(
        utils_format_string("You have received %d credits as refund from DUSTREK support.", refund),
        "REFUND");
  }
}

void TDPlayer::awardLevelupForFame(int fame, bool saveState) {
  const Json award = awardTokensWithAwardedFame(fame, saveState);
  const int before = json_int32(json_member(award, "levelBefore"));
  const int after = json_int32(json_member(award, "levelAfter"));
  // Without a new level there is nothing to announce: going from level 4 to 4 ends here, with no
  // upgrade marked and no alert.
  if (after <= before) return;
  // Marks the upgrades of the level reached on every owned car; the count is shown in the alert.
  const int upgrades = markNewUpgradesForAllCarsWithLevel(after);
  const Json* rewards = json_member(award, "rewards");
  // An award without "rewards" shows zeros instead of failing.
  auto reward = [rewards](const char* key) { return rewards ? json_int32(json_member(*rewards, key)) : 0; };
  shell_answer(&AppShell::showLevelupAlertWithTokens, reward("tokens"), reward("coins"), reward("energy"),
               before, after, upgrades);
}

void TDPlayer::creditServerRewards(int cash, int xp, int coins) {
  shell_answer(&AppShell::showStatusBarAnimated, true);
  adjustCash(cash);
  adjustCoins(coins);
  // The coin text is used only when there is no cash and at least one coin: cash 0 with 5 coins
  // picks it, cash 100 with 5 coins picks the other. Both balances are already credited by then.
  if (cash != 0 || coins < 1) {
    show_reward_alert(
        utils_format_string("You have received $%d and %d XP for your success in duels and track creation.",
                            cash, xp),
        "REWARDS");
  } else {
    show_reward_alert(
        utils_format_string("You have received %d COINS and %d XP for your success in online rallies.", coins,
                            xp),
        "REWARDS");
  }
  savePlayerDataAndSyncToCloud(true);
  services_.loop->after(kStatusBarDelay, alive_, [] { shell_answer(&AppShell::updateStatusBar); });
}

// Compares the reply's team with the stored one and ends early unless it changed. A missing or
// null "team_id" means no team, so a reply without the field ends an existing membership.
void TDPlayer::takeServerTeam(const Json& reply) {
  const Json* team = json_member(reply, "team_id");
  std::optional<std::string> teamId = team && !team->is_null() ? json_id_text(team) : std::nullopt;
  if (teamId) {
    // The same team again gives no alert and no save, and the stored team name is not refreshed.
    if (teamID_ && !teamID_->empty() && *teamID_ == *teamId) return;
    teamID_ = teamId;
    teamName_ = json_text(json_member(reply, "team_name"));
    show_reward_alert("Your team membership has changed. Please check TEAMS to verify your new team.",
                      "TEAM CHANGED");
  } else if (team && !team->is_null()) {
    // A "team_id" that is neither a number nor a text is no answer about the team.
    return;
  } else if (teamID_ && !teamID_->empty()) {
    teamID_.reset();
    teamName_.reset();
    show_reward_alert("Your team membership has changed. You are no longer member of a team.",
                      "TEAM CHANGED");
  } else {
    // No team before and none now, so nothing is announced.
    return;
  }
  // Reached only after the team was changed or cleared, so listeners that read it find the new
  // state.
  services_.center->postNotificationName(kGameTeamChangedNotification);
  savePlayerDataAndSyncToCloud(true);
}
