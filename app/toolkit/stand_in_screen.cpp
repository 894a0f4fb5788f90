/*
 * Lays out a plain screen with two centred lines of text and an optional button, and supplies
 * helpers for its frame and its detail text. The constructor fills in the name, while the detail
 * line stays without text until setDetail is called; detail reads it back from the label, which is
 * its only store.
 */
#include "app/toolkit/stand_in_screen.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "app/player/player_json.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "ui/button.h"
#include "ui/label.h"

namespace {

constexpr int kDarkGreyStyle = 2;
constexpr float kBackWidth = 150;
constexpr float kMargin = 16;

}  // namespace

std::string stand_in_describe(const Json& dictionary) {
  // The first key that yields a text wins, so {"event_key": "a", "id": 7} gives "a".
  for (const char* key : {"name", "event_key", "id"}) {
    if (std::optional<std::string> text = json_id_text(json_member(dictionary, key))) return *text;
  }
  return {};
}

Rect stand_in_full_screen() {
  return rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                   static_cast<float>(TorvandaController::h()));
}

StandInScreen::StandInScreen(const Rect& frame, const std::string& name, bool backButton)
    : TDScreen(frame), name_(name) {
  setBackgroundColor(Color::white(0.12f, 1));
  const float width = frame.size.width;
  const float middle = frame.size.height / 2;

  // Both lines are placed from the middle of the height: at 320 the name spans 120 to 170 and the
  // detail 174 to 204.
  nameLabel_ = std::make_shared<Label>(rect_make(0, middle - 40, width, 50));
  nameLabel_->setFont(UIFont::fontWithName("EtelkaText-Bold", 34));
  nameLabel_->setTextColor(Color::white(1, 1));
  nameLabel_->setTextAlignment(TextAlignment::Center);
  nameLabel_->setAdjustsFontSizeToFitWidth(true);
  // A long name may shrink from 34 to 17 points.
  nameLabel_->setMinimumScaleFactor(0.5f);
  nameLabel_->setText(name);
  addSubview(nameLabel_);

  detailLabel_ = std::make_shared<Label>(rect_make(0, middle + 14, width, 30));
  detailLabel_->setFont(UIFont::fontWithName("EtelkaText", 17));
  detailLabel_->setTextColor(Color::white(0.7f, 1));
  detailLabel_->setTextAlignment(TextAlignment::Center);
  addSubview(detailLabel_);

  // Content meant for both forms of the screen has to be added above this return.
  if (!backButton) return;
  std::shared_ptr<Button> back =
      TDGUIHelper::sharedInstance().buttonWithStyle(kDarkGreyStyle, 0.6f, kBackWidth);
  back->setTitle("BACK", kControlStateNormal);
  // The centre comes from the size the helper really gave the button, which puts its top left
  // corner at (16, 16).
  const Rect shown = back->frame();
  back->setCenter({kMargin + shown.size.width / 2, kMargin + shown.size.height / 2});
  back->addTarget(
      {},
      [](Control&) {
        // The root is looked up at the tap, so the handler holds no pointer to the screen; without
        // a root the tap does nothing.
        if (TorvandaController* root = TorvandaController::sharedInstance()) root->back();
      },
      kControlEventTouchUpInside);
  addSubview(back);
}

void StandInScreen::show() {
  TDScreen::show();
  shell_answer(&AppShell::hideTransition);
}

std::string StandInScreen::detail() const { return detailLabel_->text(); }

void StandInScreen::setDetail(const std::string& detail) { detailLabel_->setText(detail); }
