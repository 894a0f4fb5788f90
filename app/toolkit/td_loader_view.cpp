/*
 * Stacks a fixed ring and a turning wisp, then starts itself: the constructor picks the picture
 * and calls show, so the maker need not. hide leaves the ending to loader_fade_out, handing it the
 * show count.
 */
#include "app/toolkit/td_loader_view.h"

#include <limits>

#include "app/shell/td_image.h"
#include "app/toolkit/loader_animations.h"
#include "ui/image_view.h"

namespace {

constexpr double kFade = 0.3;
constexpr double kSpinCycle = 0.5;

}  // namespace

TDLoaderView::TDLoaderView(const Rect& frame) : View(frame) {
  bg_ = std::make_shared<ImageView>(rect_make(0, 0, 60, 60));
  bg_->setImage(TDImage::imageNamed("loader_wisp_bg"));
  addSubview(bg_);
  wisp_ = std::make_shared<ImageView>(rect_make(10, 10, 40, 40));
  addSubview(wisp_);
  setAlpha(0);
  setStyle(2);
  show();
}

void TDLoaderView::setStyle(int32_t style) {
  style_ = style;
  if (style == 1) {
    wisp_->setImage(TDImage::imageNamed("loader_wisp"));
  } else if (style == 2) {
    wisp_->setImage(UIImage::imageNamed("loader_wisp_blue"));
  }
}

void TDLoaderView::show() {
  ++shows_;
  setAlpha(0);
  // The repeat count is infinite, so the spin has no end of its own and must be stopped when the
  // loader goes.
  runSpinAnimationOnView(*wisp_, kSpinCycle, 1, std::numeric_limits<float>::infinity());
  animateWithDuration(kFade, 0, kAnimationBeginFromCurrentState, [this] { setAlpha(1); });
}

void TDLoaderView::hide() {
  if (alpha() == 0) return;
  loader_fade_out(*this, *wisp_, kFade, shows_);
}
