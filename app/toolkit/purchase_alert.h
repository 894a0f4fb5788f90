#pragma once

#include <string>

#include "app/toolkit/td_alert.h"

// The garage's confirmation of a purchase with in-game currency: a figure, the caption on a blue
// band, the message, and "PURCHASE" and "CANCEL". It has no container: it only fades in. The garage
// shows it with a delegate of its own and may skip it by the settings that confirmForever sets.
class PurchaseAlert : public TDAlert {
 public:
  // The purchase kinds.
  static constexpr int kUpgradePurchase = 965;
  static constexpr int kCarPurchase = 966;

  PurchaseAlert(const std::string& caption, const std::string& message, int figure, int action);

  int action() const { return action_; }
  // Confirms and, for an upgrade or a car, stores that such purchases need no confirmation any
  // more ("kSkipUpgradePurchaseConfirm", "kSkipPurchaseConfirm"); other kinds store nothing.
  void confirmForever();

 private:
  int action_;
};
