/*
 * Builds the pieces that stage dialogs put together: the full-screen frame, a faint dirt picture,
 * a group alpha setter, the road outline and two kinds of button. The functions keep no state
 * here; they work on the view they are given, or return a view that the caller must place and add
 * itself. Both button builders bind the action to an owner handle, since such actions usually
 * reach back into the dialog.
 */
#include "app/multiplayer/stage_dialog_look.h"

#include "app/multiplayer/hot_seat_dialog_look.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/preview_view.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "ui/image_view.h"

Rect stage_dialog_screen_frame() {
  return rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                   static_cast<float>(TorvandaController::h()));
}

void stage_dialog_add_dirt(View& dialog) {
  auto dirt = std::make_shared<ImageView>(stage_dialog_screen_frame());
  dirt->setImage(TDImage::imageNamed("race_dirt_aus3"));
  dirt->setAlpha(0.25f);
  dialog.addSubview(dirt);
}

void stage_dialog_set_alpha(const std::vector<View*>& views, float alpha) {
  for (View* view : views) view->setAlpha(alpha);
}

void stage_dialog_show_road(PreviewView& preview, const Json& stage) {
  const std::string road = json_text(json_member(stage, "road_data")).value_or("");
  // The road is JSON stored as text inside the stage's JSON, so it needs a second parse. Absent,
  // empty and unparsable text end the same way: the preview gets an empty array.
  std::optional<Json> parsed = road.empty() ? std::nullopt : utils_json_from_string(road);
  std::optional<std::string> theme = json_text(json_member(stage, "theme"));
  // Stages of the career file leave the theme to their event.
  if (!theme) {
    // An unknown event key gives null here; the theme then stays unset and reaches the preview as
    // an empty string.
    const Json* event = TDCareer::career().event(json_text(json_member(stage, "event_key")).value_or(""));
    theme = event ? json_text(json_member(*event, "theme")) : std::nullopt;
  }
  preview.updateRoad(parsed ? *parsed : Json::array(), theme.value_or(""));
}

std::shared_ptr<TDZoomingButton> stage_dialog_button(int style, float width, const char* title,
                                                     WeakOwner owner, std::function<void()> action) {
  std::shared_ptr<TDZoomingButton> button =
      TDGUIHelper::sharedInstance().buttonWithStyle(style, 0.6f * TorvandaController::iphone_scale(), width);
  button->setTitle(title, kControlStateNormal);
  // The wrapper drops the Control argument, so callers can pass a plain closure.
  button->addTarget(
      std::move(owner), [action = std::move(action)](Control&) { action(); }, kControlEventTouchUpInside);
  return button;
}

std::shared_ptr<TDIconButton> stage_dialog_close_button(WeakOwner owner, std::function<void()> action) {
  std::shared_ptr<TDIconButton> button = hot_seat_dialog_close_button(
      static_cast<float>(TorvandaController::w()), TorvandaController::iphone_scale());
  button->addTarget(
      std::move(owner), [action = std::move(action)](Control&) { action(); }, kControlEventTouchUpInside);
  return button;
}
