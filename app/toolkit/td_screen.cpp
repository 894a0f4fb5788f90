/*
 * Supplies what menu screens share: registering as the active screen, hiding, a default back
 * answer and a blurred, tinted backdrop.
 */
#include "app/toolkit/td_screen.h"

#include <memory>

#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "common/gfx/gfx_state.h"
#include "ui/image_view.h"
#include "ui/view_snapshot.h"

TDScreen::TDScreen(const Rect& frame) : View(frame) {}

void TDScreen::show() {
  // Needs the screen to be owned by a shared_ptr already, so show can't be called from a
  // constructor.
  shell_answer(&AppShell::setActive_screen, std::static_pointer_cast<TDScreen>(shared_from_this()));
  setHidden(false);
}

void TDScreen::hide() { setHidden(true); }

bool TDScreen::back() { return false; }

void TDScreen::addHomeBackground(float blurRadius, float tintAlpha) {
  const Rect full = rect_make(0, 0, bounds().size.width, bounds().size.height);
  auto background = std::make_shared<ImageView>(full);
  background->setContentMode(ContentMode::ScaleAspectFill);
  TorvandaController* root = TorvandaController::sharedInstance();
  std::shared_ptr<UIImage> home = root ? root->home_bg() : nullptr;
  // Blurring needs the renderer; without it (tests without GL) the picture stays sharp.
  if (home && gfx_state.context) home = image_blur_gpu(*home, blurRadius);
  // With no root controller or no home picture this sets null, and only the tint remains.
  background->setImage(home);
  // Picture and tint go above the subviews already present, so a screen calls this before adding
  // its content.
  addSubview(background);
  auto tint = std::make_shared<View>(full);
  tint->setBackgroundColor(Color::rgba(0, 0, 0, tintAlpha));
  tint->setUserInteractionEnabled(false);
  addSubview(tint);
}
