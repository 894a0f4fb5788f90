/*
 * Finds a rally whose rewards are still owed and shows its completed view inside an alert.
 * `offer_unpaid_rally` reads the event and place from the player's data, builds the alert and
 * hands it to the shell; `show` then fills the inner view. A tap on CONTINUE and the back action
 * take the same path, through the button's own event.
 */
#include "app/results/unpaid_rally_alert.h"

#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/results/race_rally_completed_view.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// The backdrop's darkness: the race's results show over a darkened, blurred race.
constexpr double kBackdropOpacity = 0.6;

Rect screen_frame() {
  return rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                   static_cast<float>(TorvandaController::h()));
}

// Weak, so remembering the offer does not keep it alive; a closed one simply expires.
std::weak_ptr<UnpaidRallyAlert>& shown_offer() {
  static std::weak_ptr<UnpaidRallyAlert> offer;
  return offer;
}

}  // namespace

UnpaidRallyAlert::UnpaidRallyAlert(const Json& event, int position)
    : TDAlert(screen_frame(), kBackdropOpacity),
      event_(std::make_unique<Json>(event)),
      position_(position),
      completed_(std::make_shared<RaceRallyCompletedView>(screen_frame())) {
  // The view plays its own medal sound.
  showSound_ = false;
  setAlpha(0);
  addSubview(completed_);
  // After the view's own CONTINUE, which asks for the screen it leads to.
  control_add_action(*completed_->continueButton(), static_cast<TDAlert*>(this), &TDAlert::cancel);
}

UnpaidRallyAlert::~UnpaidRallyAlert() = default;

void UnpaidRallyAlert::show() {
  TDAlert::show();
  completed_->showWithPosition(position_, *event_);
}

void UnpaidRallyAlert::back() {
  const std::shared_ptr<TDZoomingButton>& go = completed_->continueButton();
  // Back counts only once CONTINUE has practically faded in. Sending the button's event runs the
  // view's own action as well as the cancel, which a direct cancel would skip.
  if (isDisplayed() && go->alpha() >= 0.99f) go->sendActionsForControlEvents(kControlEventTouchUpInside);
}

void offer_unpaid_rally() {
  // An offer that still exists but has left the screen does not block a new one.
  if (const std::shared_ptr<UnpaidRallyAlert> offer = shown_offer().lock(); offer && offer->superview())
    return;
  TDPlayer& player = TDPlayer::currentPlayer();
  const std::optional<std::string> eventKey = player.unpaidRallyEvent();
  const Json* event = eventKey ? TDCareer::career().event(*eventKey) : nullptr;
  // Covers both no unpaid rally and a key the career does not know; below this line `eventKey` is
  // surely set.
  if (!event) return;
  const int position = json_int32(json_member(player.unclaimedRallyResult(*eventKey), "position"));
  LOG("rally %s ended unpaid: its completed view is offered", eventKey->c_str());
  auto offer = std::make_shared<UnpaidRallyAlert>(*event, position);
  shown_offer() = offer;
  shell_answer(&AppShell::showAlertView, std::static_pointer_cast<TDAlert>(offer), 0);
}
