#pragma once

#include <memory>
#include <string>

#include "ui/control.h"
#include "ui/geometry.h"
#include "ui/view.h"

class Label;
class TDBlurredButton;
class TDIconButton;
class View;

// What the hot-seat dialogs share: the dirt picture over their frosted backdrop, the title, the
// scheme and rule buttons, and taps that reach the dialog a control belongs to.

// The dimmed dirt picture over the whole screen.
void hot_seat_dialog_add_backdrop(View& dialog);
// The title in white capitals, 400 by 40 points, centred on `center`.
std::shared_ptr<Label> hot_seat_dialog_title(const std::string& text, Point center, float scale);
// A frosted menu button of `size` centred on `center`, with rounded corners and a white title.
std::shared_ptr<TDBlurredButton> hot_seat_dialog_button(Size size, Point center, float scale);

// The white close cross in the top right corner of a dialog `width` points wide.
std::shared_ptr<TDIconButton> hot_seat_dialog_close_button(float width, float scale);

// Calls `action(dialog, sender)` with the nearest `Dialog` above the control when it is tapped.
template <class Dialog, class Action>
void hot_seat_dialog_on_tap(Control& control, Action action) {
  control.addTarget(
      {},
      [action](Control& sender) {
        for (View* up = sender.superview(); up; up = up->superview()) {
          if (auto* dialog = dynamic_cast<Dialog*>(up)) {
            action(*dialog, sender);
            return;
          }
        }
      },
      kControlEventTouchUpInside);
}
