/*
 * Makes the button from the helper's style, with both its scale and its width multiplied by `s`:
 * 280 wide at s = 2.
 */
#include "app/toolkit/retry_button.h"

#include "app/shell/td_gui_helper.h"
#include "app/toolkit/td_zooming_button.h"

namespace {

constexpr int kRetryStyle = 1;

}  // namespace

std::shared_ptr<TDZoomingButton> make_retry_button(float s) {
  std::shared_ptr<TDZoomingButton> button =
      TDGUIHelper::sharedInstance().buttonWithStyle(kRetryStyle, 0.6f * s, 140 * s);
  button->setTitle("TRY AGAIN", kControlStateNormal);
  return button;
}
