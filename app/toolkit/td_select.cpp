/*
 * Lays out a minus button, a text and a plus button, and turns taps into increments for a
 * delegate. A tap runs from the button's action through plus or minus to tell, which passes on +1
 * or -1. The text changes only when updateText is called, so a tap without a delegate has no
 * visible result.
 */
#include "app/toolkit/td_select.h"

#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_ui_sounds.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr float kSideCap = 49;
constexpr float kLabelInset = 60;
constexpr float kRowHeight = 49;
constexpr uint32_t kCountColor = 0x2AD5FA;
constexpr float kCountMinimumScale = 0.6f;
const Rect kMinusFrame = rect_make(4, 3, 53, 42);
constexpr float kPlusFromRight = 55;

// A round button of the select; the select owns it, so it is the button's superview while it acts.
std::shared_ptr<Button> round_button(const Rect& frame, const char* image, void (TDSelect::*action)()) {
  auto button = std::make_shared<Button>(frame);
  button->setImage(TDImage::imageNamed(image), kControlStateNormal);
  // The action finds its select through the button's superview at tap time, so the button must
  // stay a direct child of the select. Under another parent the cast gives null and the tap does
  // nothing.
  button->addTarget(
      {},
      [action](Control& sender) {
        if (auto* select = dynamic_cast<TDSelect*>(sender.superview())) (select->*action)();
      },
      kControlEventTouchUpInside);
  button->addTarget(
      {}, [](Control&) { TDUiSounds::smallButtonDown(); }, kControlEventTouchDown);
  return button;
}

}  // namespace

TDSelect::TDSelect(const Rect& frame) : View(frame) {
  const float width = frame.size.width;
  bg_ = std::make_shared<ImageView>(rect_make(0, 0, width, frame.size.height));
  if (std::shared_ptr<UIImage> art = TDImage::imageNamed("options_selector_bg"))
    bg_->setImage(art->resizableImageWithCapInsets({0, kSideCap, 0, kSideCap}));
  addSubview(bg_);

  // The text fills the space between the buttons: a 300-point select gives it 180 points starting
  // at x 60.
  countLabel_ = std::make_shared<Label>(rect_make(kLabelInset, 0, width - 2 * kLabelInset, kRowHeight));
  countLabel_->setFont(UIFont::fontWithName("EtelkaMedium", 12 * TorvandaController::iphone_scale()));
  countLabel_->setTextColor(colorWithHex(kCountColor));
  countLabel_->setAdjustsFontSizeToFitWidth(true);
  // Long text may shrink to 0.6 of the font size, so 12 points can go down to 7.2.
  countLabel_->setMinimumScaleFactor(kCountMinimumScale);
  countLabel_->setBackgroundColor(Color::clear());
  countLabel_->setTextAlignment(TextAlignment::Center);
  addSubview(countLabel_);

  minusButton_ = round_button(kMinusFrame, "track_detail_round_minus", &TDSelect::minus);
  addSubview(minusButton_);
  // Copies the minus frame for its y and size and moves only x: in a 300-point select the plus
  // button starts at 245 and ends at 298.
  Rect plusFrame = kMinusFrame;
  plusFrame.origin.x = width - kPlusFromRight;
  plusButton_ = round_button(plusFrame, "track_detail_round_plus", &TDSelect::plus);
  addSubview(plusButton_);
}

void TDSelect::tell(int increment) {
  // The select holds its delegate weakly, so a delegate that is gone just makes the tap a no-op.
  if (std::shared_ptr<TDSelectDelegate> delegate = delegate_.lock())
    delegate->selectDidChangeValue(*this, increment);
}

void TDSelect::plus() { tell(1); }

void TDSelect::minus() { tell(-1); }

void TDSelect::updateText(const std::string& text) { countLabel_->setText(text); }
