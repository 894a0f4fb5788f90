/*
 * Swaps a tappable button and a caption of the same size to show the unselected and selected
 * states of a menu entry. A tap selects the entry first and then reports its index to the
 * delegate. Calling setSelected directly reports nothing, so a delegate can deselect other entries
 * from its callback without causing further callbacks.
 */
#include "app/toolkit/td_side_button.h"

#include "app/toolkit/td_ui_sounds.h"
#include "ui/button.h"
#include "ui/color.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr float kSideButtonX = 780;
constexpr float kSideButtonWidth = 190;
constexpr float kSideButtonHeight = 50;
constexpr uint32_t kSelectedCaptionColor = 0xC9FF62;

}  // namespace

TDSideButton::TDSideButton(const std::string& title, int position, int index)
    : View(rect_make(kSideButtonX, static_cast<float>(position), kSideButtonWidth, kSideButtonHeight)),
      index_(index) {
  const Rect area = rect_make(0, 0, kSideButtonWidth, kSideButtonHeight);
  const std::string caption = text_uppercase(title);

  button_ = std::make_shared<Button>(area);
  button_->setTitleFont(UIFont::fontWithName("EtelkaText", 13));
  button_->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
  button_->setTitleColor(Color::white(0.8f, 1), kControlStateNormal);
  button_->setTitleColor(Color::white(1, 1), kControlStateHighlighted);
  button_->setTitleColor(Color::white(0.4f, 1), kControlStateDisabled);
  button_->setTitle(caption, kControlStateNormal);
  // The side button owns its button, so the button's superview is the side button while it acts.
  button_->addTarget(
      {},
      [](Control& sender) {
        if (auto* side = dynamic_cast<TDSideButton*>(sender.superview())) side->buttonTap();
      },
      kControlEventTouchUpInside);
  button_->addTarget(
      {}, [](Control&) { TDUiSounds::smallButtonDown(); }, kControlEventTouchDown);
  addSubview(button_);

  // Covers the same area as the button and starts hidden, so a new entry is unselected.
  disabledLabel_ = std::make_shared<Label>(area);
  disabledLabel_->setBackgroundColor(Color::clear());
  disabledLabel_->setFont(UIFont::fontWithName("EtelkaText-Bold", 25));
  disabledLabel_->setTextColor(colorWithHex(kSelectedCaptionColor));
  disabledLabel_->setAdjustsFontSizeToFitWidth(true);
  // A long caption can shrink from 25 points to 15 before it is cut.
  disabledLabel_->setMinimumScaleFactor(0.6f);
  disabledLabel_->setText(caption);
  disabledLabel_->setHidden(true);
  addSubview(disabledLabel_);
}

void TDSideButton::setSelected(bool selected) {
  button_->setHidden(selected);
  disabledLabel_->setHidden(!selected);
}

// The button's hidden flag is the only record of the selection; hiding the button for another
// reason would make the entry count as selected.
bool TDSideButton::isSelected() const { return button_->isHidden(); }

void TDSideButton::buttonTap() {
  // buttonTap is public, so it can be called while the button is hidden; the delegate is then not
  // told again.
  if (button_->isHidden()) return;
  // Selects before telling the delegate, which therefore sees this entry as selected and must
  // leave it out when it deselects the others.
  setSelected(true);
  if (auto delegate = delegate_.lock()) delegate->buttonTap(*this, index_);
}
