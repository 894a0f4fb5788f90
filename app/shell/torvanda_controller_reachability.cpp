// The game server's reachability as the root controller watches it, and the send of the records
// that have not reached the server yet.

#include "app/player/td_player.h"
#include "app/player/unsent_records.h"
#include "app/shell/app_shell.h"
#include "app/shell/shell_reachability.h"
#include "app/shell/torvanda_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/reachability.h"

// Builds the reachability watch and the sender of unsent records, then reacts when the server
// comes or goes. The state read at set-up is stored without a notification, so reachabilityChanged
// acts on later differences alone. A regained connection first resends the records and then
// registers the player on the server. Until initReachability has run, the server counts as
// unreachable and checkUnsentRecords does nothing.
void TorvandaController::initReachability() {
  std::unique_ptr<Reachability> monitor =
      services_.reachability ? services_.reachability() : std::make_unique<Reachability>();
  reach_ = std::make_unique<ShellReachability>(std::move(monitor), AppShell::sharedInstance());
  isNetworkReachable_ = reach_->getNetworkReachable();
  UnsentRecordsServices records = UnsentRecordsServices::standard();
  records.client = &client();
  unsentRecords_ = std::make_unique<UnsentRecords>(std::move(records));
}

bool TorvandaController::getNetworkReachable() const { return reach_ && reach_->getNetworkReachable(); }

void TorvandaController::reachabilityChanged() {
  const bool reachable = getNetworkReachable();
  // Repeated reports of the same state stop here, so observers are told of real changes and
  // records are not resent for each report.
  if (reachable == isNetworkReachable_) return;
  isNetworkReachable_ = reachable;
  services_.center->postNotificationName("kServerReachabilityChangedNotification");
  if (!reachable) return;
  checkUnsentRecords();
  TDPlayer::currentPlayer().addPlayerOnServer();
}

void TorvandaController::checkUnsentRecords() {
  if (getNetworkReachable() && unsentRecords_) unsentRecords_->resendUnsentRecords();
}
