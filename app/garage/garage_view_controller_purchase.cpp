// The garage's car purchase, its confirmation and the welcome funds of a new player.
#include "app/garage/garage_car_list.h"
#include "app/garage/garage_car_purchase.h"
#include "app/garage/garage_side_panel.h"
#include "app/garage/garage_view_controller.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/purchase_alert.h"
#include "app/toolkit/td_status_bar.h"
#include "common/sound/sound.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/foundation/key_value_store.h"

namespace {

constexpr int kMechanicFigure = 5;
constexpr int kManagerFigure = 1;
constexpr const char* kGotFundsMilestone = "gotFunds";

std::string key_of(const Json& car) { return json_text(json_member(car, "car_key")).value_or(""); }

}  // namespace

// Worked out afresh on each call, so a discount that changes is seen at once. The figure serves
// the confirmation text; the payment itself is left to garage_purchase_car.
int GarageViewController::getCarPrice() const {
  return garage_car_price(car(), TDPlayer::currentPlayer().getCarDiscount());
}

void GarageViewController::purchaseCar() {
  // One confirmation at a time: a second tap while one is open asks nothing more.
  if (alertAction_ != kNoAlert) return;
  // The arrows ignore taps while this is off. alertConfirmed buys whatever car() is at that time,
  // so the car must not change under the open question.
  guiEnabled_ = false;
  TorvandaController* root = TorvandaController::sharedInstance();
  // With the confirmation switched off the purchase runs at once. alertAction_ is not set on this
  // path, and the controls are enabled again straight away.
  if (root && root->settings().boolForKey(kSkipPurchaseConfirmSetting)) {
    purchaseCarConfirmed();
    guiEnabled_ = true;
    return;
  }
  const std::string title = json_text(json_member(car(), "title")).value_or("");
  auto alert = std::make_shared<PurchaseAlert>(
      "Confirm car purchase",
      utils_format_string("Do you want to use $%d game credits to buy %s?", getCarPrice(), title.c_str()),
      kMechanicFigure, PurchaseAlert::kCarPurchase);
  alertAction_ = kCarConfirmation;
  if (root) root->showAlert(alert, std::weak_ptr<TDAlertDelegate>(weakSelf()));
}

// One delegate serves both questions, and alertAction_ tells which was asked. It is cleared after
// the purchase because the choice above depends on it.
void GarageViewController::alertConfirmed(TDAlert& /*alert*/) {
  if (alertAction_ == kCarConfirmation)
    purchaseCarConfirmed();
  else if (alertAction_ == kUpgradeConfirmation)
    purchaseGroupConfirmed();
  alertAction_ = kNoAlert;
  guiEnabled_ = true;
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->alertHidden();
}

// Buys nothing. The upgrade choice may stay behind, since the next purchaseGroup overwrites it.
void GarageViewController::alertDismissed(TDAlert& /*alert*/) {
  alertAction_ = kNoAlert;
  guiEnabled_ = true;
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->alertHidden();
}

// garage_purchase_car decides and pays; this method just reacts to the outcome. The status bar,
// the event and the new panel follow a real purchase alone, while too little cash leads to the
// refill offer.
void GarageViewController::purchaseCarConfirmed() {
  TorvandaController* root = TorvandaController::sharedInstance();
  switch (garage_purchase_car(TDPlayer::currentPlayer(), car())) {
    case GarageCarPurchase::kOwned:  // a second BUY CAR before the panel went
      return;
    case GarageCarPurchase::kNotEnoughCash:
      if (root) root->offerCashRefill();
      return;
    case GarageCarPurchase::kBought:
      break;
  }
  if (root && root->status_bar()) root->status_bar()->updateAnimated(true);
  shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("car_purchase"),
               Json{{"cd2", key_of(car())}});
  // updateCar replaces the purchase panel and unhides the tag, whose alpha may still be 0 from
  // when the car was not owned. animateIn then makes it visible.
  updateCar();
  animateIn();
}

// Null when the upgrade panel is closed or no step is chosen. The negative test must precede the
// cast, which would turn -1 into a huge index. The pointer leads into the panel's own list, so use
// it before that list changes.
const Json* GarageViewController::upgradeStep(int index) const {
  if (!upgradeView_ || index < 0) return nullptr;
  return json_element(upgradeView_->upgradeGroups(), static_cast<size_t>(index));
}

// index is the position in the panel's list, kept in groupIndexToPurchase_ until the answer comes.
// Disabling guiEnabled_ below holds back a second question until this one is closed.
void GarageViewController::purchaseGroup(int index) {
  groupIndexToPurchase_ = index;
  TorvandaController* root = TorvandaController::sharedInstance();
  if (root && root->settings().boolForKey(kSkipUpgradePurchaseConfirmSetting)) {
    purchaseGroupConfirmed();
    return;
  }
  const Json* step = upgradeStep(index);
  // One confirmation at a time.
  if (!guiEnabled_ || !step || !root) return;
  const std::string title = json_id_text(json_member(*step, "title")).value_or("");
  auto alert = std::make_shared<PurchaseAlert>(
      "Confirm upgrade purchase",
      utils_format_string("Do you want to use $%d game credits to buy UPGRADE %s?",
                          json_int32(json_member(*step, "price")), title.c_str()),
      kMechanicFigure, PurchaseAlert::kUpgradePurchase);
  alertAction_ = kUpgradeConfirmation;
  guiEnabled_ = false;
  root->showAlert(alert, std::weak_ptr<TDAlertDelegate>(weakSelf()));
}

void GarageViewController::purchaseGroupConfirmed() {
  const Json* step = upgradeStep(groupIndexToPurchase_);
  // Cleared before anything is paid, so a repeated call finds -1, gets no step and stops.
  groupIndexToPurchase_ = -1;
  // A step bought a moment ago (a second quick request) is not paid again.
  if (!step || json_int32(json_member(*step, "is_purchased")) != 0) return;
  const int price = json_int32(json_member(*step, "price"));
  // The step's own group number is what gets saved for the car; it need not equal the position in
  // the list.
  const int group = json_int32(json_member(*step, "index"));
  const std::string key = key_of(car());
  TDPlayer& player = TDPlayer::currentPlayer();
  TorvandaController* root = TorvandaController::sharedInstance();
  if (!player.canMakePurchase(price, 0, 0)) {
    if (root) root->offerCashRefill();
    return;
  }
  // The group is saved after the payment has gone through, so a failed payment gives no upgrade.
  if (!player.makePurchase(price, 0, 0,
                           utils_format_string("Upgrade group %d on car %s", group, key.c_str())))
    return;
  player.savePurchasedGroup(group, key);
  if (root) root->updateStatusBarAnimated();
  shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("car_upgrade"),
               Json{{"cd2", key}, {"cd7", utils_format_string("level%d", group)}});
  // The panel is known to exist here, since upgradeStep found the step in it.
  upgradeView_->upgradesPurchased();
  sound_start_effect(SOUND_UI_GARAGE_DRILL);
}

// Shows the welcome message as long as the milestone is not reached. Neither the cash nor the
// milestone is changed here: the alert goes out under its own id, not with this controller as its
// delegate.
void GarageViewController::giveFunds() {
  if (TDPlayer::currentPlayer().hasCareerMilestone(kGotFundsMilestone)) return;
  TorvandaController* root = TorvandaController::sharedInstance();
  if (!root) return;
  root->showAlert(
      std::make_shared<TDAlert>(TDAlert::Content{
          .message = "Before your first rally, you are going to need a car. I\u2019ve added some seed "
                     "cash to your account so just pick any car you like and head on to race.",
          .caption = "Welcome to the team",
          .cancelLabel = "Continue",
          .figure = kManagerFigure}),
      TorvandaController::kAlertWelcomeToTheTeam);
}
