#include "app/garage/garage_side_panel.h"

#include "app/shell/torvanda_controller.h"
#include "common/sound/sound.h"

namespace {

constexpr double kSlideSeconds = 0.3;
constexpr float kBackingAlpha = 0.6f;

}  // namespace

GarageSidePanel::GarageSidePanel(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::white(0, kBackingAlpha));
}

void GarageSidePanel::show() {
  sound_start_effect(SOUND_UI_SLIDE_SMALL);
  const float right = static_cast<float>(TorvandaController::w());
  View::animateWithDuration(kSlideSeconds, [this, right] {
    setCenter({right - bounds().size.width / 2, center().y});
  });
}

void GarageSidePanel::hide() {
  sound_start_effect(SOUND_UI_SLIDE_SMALL);
  const float right = static_cast<float>(TorvandaController::w());
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kSlideSeconds,
      [this, right] {
        setCenter({right + bounds().size.width / 2, center().y});
      },
      [this, weak](bool finished) {
        if (!finished || weak.expired()) return;
        std::shared_ptr<View> keep = weak.lock();
        removeFromSuperview();
        if (hiddenHandler_) hiddenHandler_();
      });
}
