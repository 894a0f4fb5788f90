/*
 * Slides a column in and out across the right edge of the screen, fading whatever backdrop a
 * subclass supplies along with it.
 */
#include "app/garage/garage_side_panel.h"

#include "app/garage/garage_panel_parent.h"
#include "app/garage/garage_panel_slide.h"
#include "app/shell/torvanda_controller.h"
#include "platform/base/json.h"

GarageSidePanel::GarageSidePanel(const Rect& frame) : View(frame) {}

const Json& GarageSidePanel::upgradeGroups() const {
  // Static because a reference to it is returned and must outlive the call.
  static const Json none = Json::array();
  return none;
}

void GarageSidePanel::show() {
  const float right = static_cast<float>(TorvandaController::w());
  // The column ends one point past the right edge.
  garage_panel_slide(std::nullopt, [this, right] {
    // On a screen 480 wide, a column of 130 is centred at 416 and spans 351 to 481.
    setCenter({right + 1 - bounds().size.width / 2, center().y});
    if (View* picture = backdrop()) picture->setAlpha(1);
  });
}

void GarageSidePanel::hide() {
  if (auto owner = parent()) owner->updateNormalLabel(std::nullopt, std::nullopt);
  const float right = static_cast<float>(TorvandaController::w());
  garage_panel_slide_out(
      *this, std::nullopt,
      [this, right] {
        setCenter({right + bounds().size.width / 2, center().y});
        if (View* picture = backdrop()) picture->setAlpha(0);
      },
      [this] {
        // Runs after the column has left its superview, and only if the slide finished.
        if (hiddenHandler_) hiddenHandler_();
      });
}
