/*
 * Lays out a caption, a bar and a front value in one row and passes fractions and styles on to the
 * bar. The constructors all end in the private one, which places the views from the two widths;
 * these are kept because createBackLabel computes its position from them later. The back label is
 * made when a back text or a back colour first arrives.
 */
#include "app/toolkit/td_labeled_progress_view.h"

#include "app/toolkit/td_progress_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr float kRowHeight = 30;
constexpr float kValueWidth = 150;

// The value labels' look: bold white text with a dark shadow below.
std::shared_ptr<Label> value_label(const Rect& frame, const char* font) {
  auto label = std::make_shared<Label>(frame);
  label->setBackgroundColor(Color::clear());
  label->setFont(UIFont::fontWithName(font, 25));
  label->setTextColor(Color::white(0.8f, 1));
  label->setShadowColor(Color::white(0, 0.7f));
  label->setShadowOffset({0, 1});
  return label;
}

}  // namespace

TDLabeledProgressView::TDLabeledProgressView(const std::string& caption, int32_t captionWidth,
                                             int32_t progressWidth, const Rect& frame)
    : TDLabeledProgressView(captionWidth, progressWidth, frame) {
  // Set once the delegated constructor has made the label. Capitals are applied here alone;
  // setCaption does not convert its text.
  captionLabel_->setText(text_uppercase(caption));
}

TDLabeledProgressView::TDLabeledProgressView(const Rect& frame) : TDLabeledProgressView(0, 0, frame) {}

TDLabeledProgressView::TDLabeledProgressView(int32_t captionWidth, int32_t progressWidth, const Rect& frame)
    : View(frame), progressWidth_(progressWidth), captionWidth_(captionWidth) {
  const auto cw = static_cast<float>(captionWidth_), pw = static_cast<float>(progressWidth_);
  captionLabel_ = value_label(rect_make(0, 0, cw, kRowHeight), "EtelkaMedium");
  captionLabel_->setTextAlignment(TextAlignment::Right);
  addSubview(captionLabel_);
  // With widths 100 and 200 the caption fills 0 to 100, the bar 110 to 310 and the front value 320
  // to 470.
  progressView_ = std::make_shared<TDProgressView>(0, rect_make(cw + 10, 5, pw, 22));
  progressView_->setProgress(0, false);
  addSubview(progressView_);
  frontLabel_ = value_label(rect_make(cw + pw + 20, 0, kValueWidth, kRowHeight), "EtelkaText-Bold");
  addSubview(frontLabel_);
}

void TDLabeledProgressView::createBackLabel() {
  if (backLabel_) return;
  const auto cw = static_cast<float>(captionWidth_), pw = static_cast<float>(progressWidth_);
  // For widths 100 and 200 this spans 455 to 605, so the frame shares 15 points with the front
  // label's, which ends at 470.
  backLabel_ = value_label(rect_make(cw + pw + 155, 0, kValueWidth, kRowHeight), "EtelkaText-Bold");
  addSubview(backLabel_);
}

void TDLabeledProgressView::setCaption(const std::string& text) { captionLabel_->setText(text); }

void TDLabeledProgressView::setProgressStyle(int32_t style) { progressView_->setProgressStyle(style); }

void TDLabeledProgressView::setFrontProgressStyle(int32_t frontStyle, int32_t backProgress) {
  progressView_->setFrontProgressStyle(frontStyle, backProgress);
}

void TDLabeledProgressView::setFrontProgressValue(float front, const std::string& frontText, float back,
                                                  const std::optional<std::string>& backText) {
  // Without a back text, an existing back label keeps its old one.
  if (backText) {
    createBackLabel();
    backLabel_->setText(*backText);
  }
  progressView_->setFrontProgress(front, back, false);
  frontLabel_->setText(frontText);
}

void TDLabeledProgressView::setProgressValue(float value, const std::string& text) {
  // std::string() is a present value, not nullopt, so the back label is made if needed and its
  // earlier text replaced.
  setFrontProgressValue(value, text, 0, std::string());
}

void TDLabeledProgressView::setFrontValueColor(const Color& front, const std::optional<Color>& back) {
  if (back) {
    createBackLabel();
    backLabel_->setTextColor(*back);
    backLabel_->setHidden(false);
  } else if (backLabel_) {
    // Later back texts still reach the hidden label, but it shows again only when a back colour is
    // given here.
    backLabel_->setHidden(true);
  }
  frontLabel_->setTextColor(front);
}

void TDLabeledProgressView::setValueColor(const Color& color) { setFrontValueColor(color, std::nullopt); }
