#include "app/garage/garage_side_panel.h"

#include <nlohmann/json.hpp>

#include "app/garage/garage_panel_slide.h"
#include "app/shell/torvanda_controller.h"

namespace {

constexpr float kBackingAlpha = 0.6f;

}  // namespace

GarageSidePanel::GarageSidePanel(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::white(0, kBackingAlpha));
}

const Json& GarageSidePanel::upgradeGroups() const {
  static const Json none = Json::array();
  return none;
}

void GarageSidePanel::show() {
  const float right = static_cast<float>(TorvandaController::w());
  garage_panel_slide(SOUND_UI_SLIDE_SMALL, [this, right] {
    setCenter({right - bounds().size.width / 2, center().y});
  });
}

void GarageSidePanel::hide() {
  const float right = static_cast<float>(TorvandaController::w());
  garage_panel_slide_out(
      *this, SOUND_UI_SLIDE_SMALL,
      [this, right] {
        setCenter({right + bounds().size.width / 2, center().y});
      },
      [this] {
        if (hiddenHandler_) hiddenHandler_();
      });
}
