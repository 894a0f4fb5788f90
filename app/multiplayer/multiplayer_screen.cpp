/*
 * Shows the multiplayer background and hosts the hot-seat lobby as a page on top of it. Showing
 * the screen selects that page, which is created on first use and then kept. The index of the
 * displayed page decides whether a selection does anything and whether the lobby has to be hidden.
 */
#include "app/multiplayer/multiplayer_screen.h"

#include "app/multiplayer/hot_seat_view.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "common/gfx/gfx_state.h"
#include "common/sound/sound.h"
#include "platform/base/log.h"
#include "ui/image_view.h"
#include "ui/view_snapshot.h"

namespace {

constexpr int kMenuMusicCue = 1;

}  // namespace

MultiplayerScreen::MultiplayerScreen(const Rect& frame) : TDScreen(frame) {
  setScreenId(kScreenId);
  const Rect full = rect_make(0, 0, frame.size.width, frame.size.height);
  bg_ = std::make_shared<ImageView>(full);
  bg_->setContentMode(ContentMode::ScaleAspectFill);
  std::shared_ptr<UIImage> picture = TDImage::imageNamed("home_bg_outback", "jpg");
  // Blurring needs the renderer; without it (tests without GL) the picture stays sharp.
  if (picture && gfx_state.context)
    picture = image_blur_gpu(*picture, 10 * TorvandaController::iphone_scale());
  bg_->setImage(picture);
  addSubview(bg_);
  auto tint = std::make_shared<View>(full);
  tint->setBackgroundColor(Color::white(0, 0.2f));
  addSubview(tint);
}

MultiplayerScreen::~MultiplayerScreen() { LOG("duel browser dealloc"); }

void MultiplayerScreen::show() {
  TDScreen::show();
  shell_answer(&AppShell::hideTransition);
  shell_answer(&AppShell::showStatusBarAnimated, true);
  // Without this reset, a second show would find the hot-seat page still recorded, and the call
  // below would return without reloading the lobby.
  displayedBrowser_ = 0;
  topMenuSelectedMenuIndex(kHotSeatPage);
  sound_begin_music_cue(kMenuMusicCue);
}

void MultiplayerScreen::topMenuSelectedMenuIndex(int index) {
  if (index == displayedBrowser_) return;
  // Runs before the index changes, because it needs to know which page is being left.
  if (displayedBrowser_ == kHotSeatPage && hotseatView_) hotseatView_->hide();
  if (index == kHotSeatPage) {
    // Later visits reuse the same lobby, along with the stage list it took when it was made.
    if (!hotseatView_) {
      hotseatView_ = std::make_shared<HotSeatView>(rect_make(
          0, 0, static_cast<float>(TorvandaController::w()), static_cast<float>(TorvandaController::h())));
      addSubview(hotseatView_);
    }
    hotseatView_->show();
  }
  displayedBrowser_ = index;
}
