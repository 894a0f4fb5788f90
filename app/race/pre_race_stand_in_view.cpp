/*
 * Lays out a name, a detail line and a START button around the middle of the frame, and stays
 * hidden until show(). A press takes the view off its parent before it runs the start callback, so
 * show() alone does not bring it back: it must be added to a parent again.
 */
#include "app/race/pre_race_stand_in_view.h"

#include "ui/button.h"
#include "ui/label.h"

namespace {

constexpr float kButtonWidth = 220;
constexpr float kButtonHeight = 56;

// Long text shrinks to as little as half the given size instead of being cut at once: 34 may go
// down to 17.
std::shared_ptr<Label> centred_label(const Rect& frame, const char* font, float size, float grey) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(UIFont::fontWithName(font, size));
  label->setTextColor(Color::white(grey, 1));
  label->setTextAlignment(TextAlignment::Center);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.5f);
  return label;
}

}  // namespace

PreRaceStandInView::PreRaceStandInView(const Rect& frame, const std::string& name, const std::string& detail,
                                       std::function<void()> start)
    : View(frame), name_(name), start_(std::move(start)) {
  // In a frame 480 wide and 800 high, middle is 400: the name spans 310 to 360, the detail 364 to
  // 394, and the button 420 to 476 from x = 130.
  const float width = frame.size.width;
  const float middle = frame.size.height / 2;
  auto nameLabel = centred_label(rect_make(0, middle - 90, width, 50), "EtelkaText-Bold", 34, 1);
  nameLabel->setText(name);
  addSubview(nameLabel);
  detailLabel_ = centred_label(rect_make(0, middle - 36, width, 30), "EtelkaText", 18, 0.8f);
  detailLabel_->setText(detail);
  addSubview(detailLabel_);

  startButton_ = std::make_shared<Button>(
      rect_make((width - kButtonWidth) / 2, middle + 20, kButtonWidth, kButtonHeight));
  startButton_->setBackgroundColor(Color{0.16f, 0.62f, 0.2f, 1});
  startButton_->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", 24));
  startButton_->setTitle("START", kControlStateNormal);
  startButton_->setTitleColor(Color::white(1, 1), kControlStateNormal);
  startButton_->addTarget(
      {},
      [this](Control&) {
        // The race's start may drop this view: keep it alive until the call returns.
        const std::shared_ptr<View> keep = shared_from_this();
        setHidden(true);
        removeFromSuperview();
        if (start_) start_();
      },
      kControlEventTouchUpInside);
  addSubview(startButton_);
  setHidden(true);
}

void PreRaceStandInView::show() { setHidden(false); }

std::string PreRaceStandInView::detail() const { return detailLabel_->text(); }
