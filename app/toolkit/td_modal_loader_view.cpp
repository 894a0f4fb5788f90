/*
 * Builds a dimmed view holding a panel, a spinning picture and a caption, and moves it between
 * invisible and visible by its alpha. The constructor lays out the children once; after that each
 * show only changes the text, the spin and the alpha. Adding the view to a superview is left to
 * the caller, while a counter of shows links showWithCaption with hide.
 */
#include "app/toolkit/td_modal_loader_view.h"

#include <limits>

#include "app/shell/td_image.h"
#include "app/toolkit/loader_animations.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr double kFadeIn = 0.2;
constexpr double kFadeOut = 0.3;
constexpr double kSpinCycle = 0.5;
constexpr uint32_t kCaptionColor = 0xE7FF61;

}  // namespace

TDModalLoaderView::TDModalLoaderView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::white(0, 0.3f));
  // The centre is cut to whole points: a width of 1025 gives 512, not 512.5.
  const float cx = static_cast<float>(static_cast<int>(frame.size.width) / 2);
  const float cy = static_cast<float>(static_cast<int>(frame.size.height) / 2);

  bg_ = std::make_shared<ImageView>(rect_make(0, 0, 395, 125));
  bg_->setCenter({cx, cy});
  bg_->setImage(TDImage::imageNamed("modal_loader_bg"));
  addSubview(bg_);

  wisp_ = std::make_shared<ImageView>(rect_make(0, 0, 40, 40));
  wisp_->setCenter({cx + 135, cy - 15});
  wisp_->setImage(TDImage::imageNamed("loader_wisp"));
  addSubview(wisp_);

  captionLabel_ = std::make_shared<Label>(rect_make(0, 0, 240, 30));
  captionLabel_->setCenter({cx - 15, cy - 13});
  captionLabel_->setBackgroundColor(Color::clear());
  captionLabel_->setFont(UIFont::fontWithName("EtelkaText-Bold", 15));
  captionLabel_->setTextColor(colorWithHex(kCaptionColor));
  captionLabel_->setShadowColor(Color::white(0, 0.6f));
  captionLabel_->setShadowOffset({0, -1});
  addSubview(captionLabel_);

  setAlpha(0);
}

void TDModalLoaderView::showWithCaption(const std::string& caption) {
  ++shows_;
  captionLabel_->setText(text_uppercase(caption));
  // Clears the previous spin first, since that one repeats forever and would otherwise still be
  // attached when the new one starts.
  wisp_->removeAllAnimations();
  runSpinAnimationOnView(*wisp_, kSpinCycle, 1, std::numeric_limits<float>::infinity());
  animateWithDuration(kFadeIn, 0, kAnimationBeginFromCurrentState, [this] { setAlpha(1); });
}

// Hands over the current show count, by which a later show can be told from the one being hidden.
void TDModalLoaderView::hide() { loader_fade_out(*this, *wisp_, kFadeOut, shows_); }
