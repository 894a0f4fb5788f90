/*
 * Shows the party's two multiplayer rules as groups of buttons, where a tap takes effect at once.
 * buttonTap writes the chosen rule to the shared PartyPlay, and update then reads both rules back
 * to mark the matching buttons, so the dialog keeps no choice of its own. The confirm button
 * therefore has nothing to save and just closes the dialog.
 */
#include "app/multiplayer/hot_seat_rules_alert.h"

#include <cmath>
#include <string>

#include "app/multiplayer/hot_seat_dialog_look.h"
#include "app/multiplayer/party_play.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "ui/label.h"

namespace {

constexpr double kRulesBackdropOpacity = 0.4;
constexpr int kRulesConfirmStyle = 3;

// A group's heading over its column.
std::shared_ptr<Label> heading(const char* text, float x, float y, float s) {
  // Here x and y give the label's top left corner, not its centre.
  std::shared_ptr<Label> label =
      TDGUIHelper::sharedInstance().labelWithFrame(rect_make(x, y, 220 * s, 30 * s), kRegularFont,
                                                   static_cast<int>(16 * s), Color::white(1, 1), kNoShadow);
  label->setTextAlignment(TextAlignment::Center);
  label->setText(text);
  return label;
}

}  // namespace

HotSeatRulesAlert::HotSeatRulesAlert(const Rect& frame) : TDAlert(frame, kRulesBackdropOpacity) {
  showSound_ = false;
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  const float s = ips_;
  const float middle = std::trunc(w / 2);
  hot_seat_dialog_add_backdrop(*this);
  const float titleY = 35 * s;
  addSubview(hot_seat_dialog_title("Multiplayer rules", {middle, titleY}, s));

  // Each group: its heading, then its buttons 40 points below the heading's centre and 44 apart.
  const auto group =
      [&](const char* title, float x,
          std::initializer_list<std::pair<std::shared_ptr<TDBlurredButton>*, const char*>> buttons) {
        // At scale 1 the title's centre is at 35, so the heading's top is at 75 and its centre at
        // 90, with the buttons centred at 130, 174 and 218.
        std::shared_ptr<Label> label = heading(title, x, titleY + 40 * s, s);
        addSubview(label);
        float y = label->center().y + 40 * s;
        // Each entry points to the member that receives the new button; buttonTap and update rely
        // on those members being set.
        for (const auto& [button, text] : buttons) {
          *button = hot_seat_dialog_button({190 * s, 40 * s}, {label->center().x, y}, s);
          (*button)->setTitle(text, kControlStateNormal);
          hot_seat_dialog_on_tap<HotSeatRulesAlert>(
              **button, [](HotSeatRulesAlert& dialog, Control& sender) { dialog.buttonTap(sender); });
          addSubview(*button);
          y += 44 * s;
        }
      };
  // The two columns meet at the middle. A heading is 220 points wide, so with the middle at 480
  // and a scale of 1 they span 260 to 480 and 480 to 700.
  group("Order of play", middle - 220 * s,
        {{&orderBestFirstButton_, "BEST PLAYER GOES FIRST"},
         {&orderWorstFirstButton_, "BEST PLAYER GOES LAST"}});
  group("Allow race restarts", middle,
        {{&restStartButton_, "BACK TO START"},
         {&restCheckButton_, "BACK TO CHECKPOINT"},
         {&restForbiddenButton_, "RESTARTS FORBIDDEN"}});

  confirmRulesButton_ = TDGUIHelper::sharedInstance().buttonWithStyle(kRulesConfirmStyle, 0.6f * s, 200);
  confirmRulesButton_->setTitle("CONFIRM", kControlStateNormal);
  confirmRulesButton_->setCenter(
      {middle, std::trunc(h - confirmRulesButton_->frame().size.height / 2 - 10 * s)});
  hot_seat_dialog_on_tap<HotSeatRulesAlert>(*confirmRulesButton_,
                                            [](HotSeatRulesAlert& dialog, Control&) { dialog.close(); });
  addSubview(confirmRulesButton_);
  setAlpha(0);
  // Marks the rules already in force. It uses the buttons of both groups, so it has to follow
  // their creation.
  update();
}

// Buttons are told apart by identity, and the last branch takes whatever sender was not matched
// before it, so a further button needs its own branch above that one.
void HotSeatRulesAlert::buttonTap(Control& sender) {
  PartyPlay& party = PartyPlay::sharedInstance();
  if (&sender == orderBestFirstButton_.get()) {
    party.setPlayOrderRule(PartyPlay::kBestPlayerFirst);
  } else if (&sender == orderWorstFirstButton_.get()) {
    party.setPlayOrderRule(PartyPlay::kBestPlayerLast);
  } else if (&sender == restStartButton_.get()) {
    party.setRestartRule(PartyPlay::kRestartToStart);
  } else if (&sender == restCheckButton_.get()) {
    party.setRestartRule(PartyPlay::kRestartToCheckpoint);
  } else {
    party.setRestartRule(PartyPlay::kRestartsForbidden);
  }
  update();
}

// Sets the state of all five buttons, not just the tapped one, so that the earlier choice in a
// group is cleared.
void HotSeatRulesAlert::update() {
  const PartyPlay& party = PartyPlay::sharedInstance();
  orderBestFirstButton_->setSelected(party.getPlayOrderRule() == PartyPlay::kBestPlayerFirst);
  orderWorstFirstButton_->setSelected(party.getPlayOrderRule() == PartyPlay::kBestPlayerLast);
  restStartButton_->setSelected(party.getRestartRule() == PartyPlay::kRestartToStart);
  restCheckButton_->setSelected(party.getRestartRule() == PartyPlay::kRestartToCheckpoint);
  restForbiddenButton_->setSelected(party.getRestartRule() == PartyPlay::kRestartsForbidden);
}

// Escape acts as the confirm button, so the rules tapped so far stay in force.
std::shared_ptr<Control> HotSeatRulesAlert::escapeButton() const { return confirmRulesButton_; }
