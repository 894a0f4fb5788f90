/*
 * Lays out a text over a growing bar once, at construction, and from then on only moves, turns and
 * fades the whole view. show empties the bar and runs the entrance, update sets the bar's width
 * while the view is up, and hideDelayed runs the exit and hides the view when that animation ends.
 * The bar's empty and full frames are worked out with the layout and reused by the later calls.
 */
#include "app/race/restart_progress.h"

#include "app/shell/torvanda_controller.h"
#include "ui/label.h"

namespace {

constexpr double kShowTime = 0.15;
constexpr double kHideTime = 0.3;
constexpr float kTilt = -0.2617994f;  // -15 degrees
// Half the cosine and half the sine of 15 degrees.
constexpr float kHalfCos15 = 0.4829629f;
constexpr float kHalfSin15 = 0.1294095f;

}  // namespace

RestartProgress::RestartProgress() {
  const float s = TorvandaController::iphone_scale();
  label_ = std::make_shared<Label>(Rect{});
  // The size is cut to whole points: a scale of 1.5 gives 16, not 16.5.
  label_->setFont(UIFont::fontWithName("EtelkaMedium", static_cast<float>(static_cast<int>(11 * s))));
  label_->setTextColor(Color::white(1, 1));
  label_->setTextAlignment(TextAlignment::Center);
  label_->setText("HOLD TO RESTART");
  // Measured in a practically unlimited box, so the text stays on one line. The other widths
  // follow from it: at scale 1 and a text of 100 the view is 120 wide and the full bar runs from 3
  // to 117.
  const float m = label_->sizeThatFits({1e6f, 1e6f}).width;
  label_->setFrame(rect_make(10 * s, 0, m, 21 * s));
  zeroFrame_ = rect_make(0, 0, 0, 21 * s);
  fullFrame_ = rect_make(3 * s, 3 * s, m + 14 * s, 15 * s);
  setFrame(rect_make(0, 0, m + 20 * s, 21 * s));
  progressView_ = std::make_shared<View>(zeroFrame_);
  progressView_->setBackgroundColor(Color{15 / 255.0f, 189 / 255.0f, 232 / 255.0f, 1});
  addSubview(progressView_);
  setBackgroundColor(Color::white(0, 0.8f));
  // Added after the bar, so the text stays readable above it.
  addSubview(label_);
  setHidden(true);
}

void RestartProgress::show() {
  const float s = TorvandaController::iphone_scale();
  const float w = static_cast<float>(TorvandaController::w());
  const float width = bounds().size.width;
  // The starting state is set outside the animation block, so the view jumps there and only the
  // way into the corner is animated.
  setAlpha(0);
  setTransform(AffineTransform::identity());
  setCenter({(w - 162) - width / 2, 0});
  progressView_->setFrame(zeroFrame_);
  setHidden(false);
  animateWithDuration(kShowTime, [this, s, w, width] {
    // Places the centre so that the middle of the tilted right edge lands on (w - 130 s, 30 s)
    // whatever the text's width. With w 500, s 1 and width 120 the centre is about (312, 45.5),
    // and half the tilted width leads from there to (370, 30).
    setCenter({w - 130 * s - kHalfCos15 * width, kHalfSin15 * width + 30 * s});
    setTransform(AffineTransform::rotation(kTilt));
    setAlpha(1);
  });
}

void RestartProgress::update(float progress) {
  // Only the width grows, from a fixed left edge: half progress on a full width of 114 gives 57.
  // The fraction is not clamped here, so the caller keeps it within 0..1.
  progressView_->setFrame(rect_make(fullFrame_.origin.x, fullFrame_.origin.y,
                                    fullFrame_.size.width * progress, fullFrame_.size.height));
}

void RestartProgress::hideDelayed(bool delayed) {
  if (isHidden()) return;
  const float s = TorvandaController::iphone_scale();
  const float w = static_cast<float>(TorvandaController::w());
  const float width = bounds().size.width;
  // The completion can run after the last owner has let go of the view, so it locks a weak
  // pointer. Hiding waits until then because a hidden view would not show its fade.
  std::weak_ptr<View> weak = weak_from_this();
  animateWithDuration(
      kHideTime, delayed ? kHideTime : 0, kAnimationCurveLinear,
      [this, s, w, width] {
        setAlpha(0);
        setCenter({(w - 130 * s) - width / 2, 0});
        setTransform(AffineTransform::identity());
      },
      [weak](bool) {
        if (auto view = weak.lock()) view->setHidden(true);
      });
}
