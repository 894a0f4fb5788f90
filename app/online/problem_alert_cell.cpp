/*
 * Draws one reason of the report dialog as a rounded strip with a title and a tag. Two states
 * decide its look: setProblem records whether the row is chosen, and setHighlighted grows and
 * tints the strip during a press, then returns it to the colour that choice calls for.
 */
#include "app/online/problem_alert_cell.h"

#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "common/sound/sound.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

const Color kRestColor = Color::white(1, 0.5f);

}  // namespace

ProblemAlertCell::ProblemAlertCell() {
  const float s = TorvandaController::iphone_scale();
  setBackgroundColor(Color::clear());
  v_ = std::make_shared<View>(rect_make(0, 0, 480 * s, 40 * s));
  v_->setBackgroundColor(kRestColor);
  v_->layer().cornerRadius = 4 * s;
  v_->setClipsToBounds(true);
  v_->setTransform(AffineTransform::scale(kRestScale, kRestScale));
  addSubview(v_);

  title_ = TDGUIHelper::sharedInstance().labelWithFrame(rect_make(20 * s, 0, 420 * s, 40 * s), kMediumFont,
                                                        static_cast<int>(13 * s), Color::white(0.2f, 1),
                                                        kNoShadow);
  v_->addSubview(title_);

  tag_ = std::make_shared<ImageView>(rect_make(0, 0, 16 * s, 16 * s));
  tag_->setImage(TDImage::imageNamed("tag"));
  // The tag covers 452 to 468 * s, clear of the title, which ends at 440 * s.
  tag_->setCenter({460 * s, 20 * s});
  tag_->setHidden(true);
  v_->addSubview(tag_);
}

void ProblemAlertCell::setProblem(const std::string& text, bool chosen) {
  title_->setText(text);
  chosen_ = chosen;
  tag_->setHidden(!chosen);
  // Plays on each call for a chosen row, so a table reload that rebinds it sounds again.
  if (chosen) sound_start_effect(SOUND_UI_SMALL_BUTTON_UP);
  // A pressed strip keeps its colour here; setHighlighted reads chosen_ when the press ends.
  if (!isHighlighted()) v_->setBackgroundColor(chosen ? colorWithHex(kAccentColor) : kRestColor);
}

void ProblemAlertCell::setHighlighted(bool highlighted) {
  ListCell::setHighlighted(highlighted);
  const Color rest = chosen_ ? colorWithHex(kAccentColor) : kRestColor;
  View::animateWithDuration(kHighlightSeconds, [this, highlighted, rest] {
    v_->setTransform(highlighted ? AffineTransform::identity()
                                 : AffineTransform::scale(kRestScale, kRestScale));
    v_->setBackgroundColor(highlighted ? colorWithHex(kAccentColor) : rest);
  });
}
