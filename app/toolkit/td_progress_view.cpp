/*
 * Draws a progress bar from three stacked image views: the track, then the back fill, then the
 * front fill. Styles choose the pictures and fractions choose the widths, and the two can be
 * changed independently. The setProgress overloads and the shorter setFrontProgress all end in the
 * four-argument setFrontProgress, which alone decides visibility and size.
 */
#include "app/toolkit/td_progress_view.h"

#include <algorithm>

#include "app/shell/td_image.h"
#include "ui/image_view.h"

namespace {

constexpr double kDefaultDuration = 0.3;
// The fills start 4 points in from the track's left end and end as far in from its right end.
constexpr float kFillInset = 4;
constexpr float kFillTop = 2;
constexpr float kMinimumFill = 10;

// Style 1 has no case of its own and takes the default, as do unknown numbers. Style 0 is filtered
// out by progressImageForStyle before it gets here.
const char* fill_image_name(int32_t style) {
  switch (style) {
    case 2:
      return "progress_bar_maximum_blue";
    case 3:
      return "progress_bar_maximum_green";
    case 4:
      return "progress_bar_maximum_dark_grey";
    case 5:
      return "progress_bar_maximum_red";
    default:
      return "progress_bar_maximum_grey";
  }
}

// The cap insets keep the picture's ends unstretched as the view widens. A picture that can't be
// loaded gives null, so the view simply shows nothing.
std::shared_ptr<UIImage> stretched(const char* name, const EdgeInsets& insets) {
  std::shared_ptr<UIImage> image = TDImage::imageNamed(name);
  return image ? image->resizableImageWithCapInsets(insets) : nullptr;
}

std::shared_ptr<ImageView> untouchable_image_view(const Rect& frame) {
  auto view = std::make_shared<ImageView>(frame);
  view->setUserInteractionEnabled(false);
  return view;
}

}  // namespace

TDProgressView::TDProgressView(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  const float w = frame.size.width, h = frame.size.height;
  trackImage_ = stretched("progress_bar_minimum", {11, 11, 10, 11});
  trackView_ = untouchable_image_view(rect_make(0, 0, w, h));
  trackView_->setImage(trackImage_);
  addSubview(trackView_);
  // Both fills start hidden with zero width; their height leaves 2 points free above and below, so
  // a 20-point bar has 16-point fills.
  backProgressView_ = untouchable_image_view(rect_make(kFillInset, kFillTop, 0, h - 2 * kFillTop));
  backProgressView_->setHidden(true);
  addSubview(backProgressView_);
  frontProgressView_ = untouchable_image_view(rect_make(kFillInset, kFillTop, 0, h - 2 * kFillTop));
  frontProgressView_->setHidden(true);
  addSubview(frontProgressView_);
  setFrontProgressStyle(frontStyle_, backStyle_);
}

TDProgressView::TDProgressView(int32_t style, const Rect& frame) : TDProgressView(style, 0, frame) {}

// The delegated constructor has already created the image views, which setFrontProgressStyle
// needs.
TDProgressView::TDProgressView(int32_t frontStyle, int32_t backStyle, const Rect& frame)
    : TDProgressView(frame) {
  setFrontProgressStyle(frontStyle, backStyle);
}

void TDProgressView::setProgressStyle(int32_t style) { setFrontProgressStyle(style, 0); }

// Despite its name, backProgress is a style number, not a fraction. Visibility is untouched, so a
// new style on a hidden fill appears only once its fraction rises above 0.
void TDProgressView::setFrontProgressStyle(int32_t frontStyle, int32_t backProgress) {
  frontStyle_ = frontStyle;
  backStyle_ = backProgress;
  frontProgressView_->setImage(progressImageForStyle(frontStyle_));
  backProgressView_->setImage(progressImageForStyle(backStyle_));
}

std::shared_ptr<UIImage> TDProgressView::progressImageForStyle(int32_t style) const {
  if (style == 0) return nullptr;
  return stretched(fill_image_name(style), insets_);
}

void TDProgressView::setProgress(float progress) { setProgress(progress, false); }

void TDProgressView::setProgress(float progress, bool animated) {
  setFrontProgress(progress, 0, animated, kDefaultDuration);
}

void TDProgressView::setProgress(float progress, bool animated, double duration) {
  setFrontProgress(progress, 0, animated, duration);
}

void TDProgressView::setFrontProgress(float front, float back, bool animated) {
  setFrontProgress(front, back, animated, kDefaultDuration);
}

void TDProgressView::setFrontProgress(float front, float back, bool animated, double duration) {
  // Hiding happens at once, even for an animated change. Written as a negated comparison, the test
  // also hides a fill whose fraction is not a number.
  frontProgressView_->setHidden(!(front > 0));
  backProgressView_->setHidden(!(back > 0));
  const float w = trackView_->frame().size.width;
  const auto fill_frame = [w](const ImageView& fill, float fraction) {
    // On a 200-point track, 0.5 gives 100 - 8 = 92 points and 1 gives 192, ending at x 196. A
    // fraction of 0.05 gives 2, which is raised to 10. Nothing caps the upper end, so callers keep
    // fractions at or below 1.
    const float width = std::max(w * fraction - 2 * kFillInset, kMinimumFill);
    return rect_make(kFillInset, kFillTop, width, fill.frame().size.height);
  };
  const Rect frontFrame = fill_frame(*frontProgressView_, front);
  const Rect backFrame = fill_frame(*backProgressView_, back);
  // Refers to the local frames by reference, so it has to run before this method returns.
  const auto apply = [&] {
    frontProgressView_->setFrame(frontFrame);
    backProgressView_->setFrame(backFrame);
  };
  if (animated) {
    animateWithDuration(duration, apply);
  } else {
    apply();
  }
}
