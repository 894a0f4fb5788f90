/*
 * Builds the phone's split box from four labels and times its appearance. showWithTime gets the
 * texts from split_box, fills the labels and starts the fade in; when that completes undisturbed,
 * hide() queues the delayed fade out. The fade in is a free function because the tablet's overlay
 * uses it too.
 */
#include "app/race/race_rally_split_iphone.h"

#include "app/race/race_split_table.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "ui/color.h"
#include "ui/label.h"

namespace {

constexpr double kFadeIn = 0.2;
constexpr double kSplitHold = 2.6;
constexpr double kSplitFadeOut = 0.4;
constexpr uint32_t kLeadColour = 0x9CC50F;
constexpr uint32_t kBehindColour = 0xD1440D;

}  // namespace

// The overlay is captured as a plain pointer for the animation, while `hide` runs later from the
// completion. A caller should therefore capture its view weakly in `hide`, as both overlays do.
void race_split_fade_in(View& overlay, std::function<void()> hide) {
  View* view = &overlay;
  View::animateWithDuration(
      kFadeIn, 0, kAnimationBeginFromCurrentState, [view] { view->setAlpha(1); },
      [hide = std::move(hide)](bool finished) {
        // A newer split took the fade over and ends in its own hide.
        if (finished) hide();
      });
}

RaceRallySplitIphone::RaceRallySplitIphone(float left) {
  const float s = TorvandaController::iphone_scale();
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const Color white = Color::white(1, 1);
  // The three bands stack to the full height: 13 for the split, 38 for the place and 19 for the
  // gap make 70, all times the scale.
  setFrame(rect_make(left, 0, 60 * s, 70 * s));
  splitLabel_ = gui.labelWithFrame(rect_make(0, 0, 60 * s, 13 * s), 3, static_cast<int>(10 * s), white, 0);
  splitLabel_->setBackgroundColor(Color::white(0, 0.7f));
  splitLabel_->setTextAlignment(TextAlignment::Center);
  posLabel_ = gui.labelWithFrame(rect_make(0, 13 * s, 60 * s, 38 * s), 3, static_cast<int>(25 * s), white, 0);
  posLabel_->setBackgroundColor(Color::white(0.15f, 0.8f));
  posLabel_->setTextAlignment(TextAlignment::Center);
  // The suffix lies within the place band, at its right: 22 to 37 down, inside the band's 13 to
  // 51. It is added after posLabel_ so that the place's background does not cover it.
  posTLabel_ =
      gui.labelWithFrame(rect_make(40 * s, 22 * s, 20 * s, 15 * s), 2, static_cast<int>(10 * s), white, 0);
  posTLabel_->setTextAlignment(TextAlignment::Left);
  diffLabel_ =
      gui.labelWithFrame(rect_make(0, 51 * s, 60 * s, 19 * s), 3, static_cast<int>(10 * s), white, 0);
  diffLabel_->setTextAlignment(TextAlignment::Center);
  for (const auto& label : {splitLabel_, posLabel_, posTLabel_, diffLabel_}) addSubview(label);
  setAlpha(0);
}

void RaceRallySplitIphone::showWithTime(int time, int index, int /*of*/) {
  const std::shared_ptr<const SplitTable> table = table_.lock();
  const std::optional<SplitBox> box = table ? split_box(*table, time, index) : std::nullopt;
  // Without a table or a column the box keeps its old texts and any fade under way.
  if (!box) return;
  splitLabel_->setText(box->split);
  posLabel_->setText(box->position);
  posTLabel_->setText(box->suffix);
  diffLabel_->setText(box->diff);
  diffLabel_->setBackgroundColor(
      colorByChangingAlphaTo(0.9f, colorWithHex(box->leading ? kLeadColour : kBehindColour)));
  const std::weak_ptr<View> weak = weak_from_this();
  race_split_fade_in(*this, [weak] {
    if (auto self = std::static_pointer_cast<RaceRallySplitIphone>(weak.lock())) self->hide();
  });
}

void RaceRallySplitIphone::hide() {
  View* view = this;
  // The hold is the animation's delay, so the box stays fully visible for 2.6 s before the alpha
  // starts to fall.
  View::animateWithDuration(kSplitFadeOut, kSplitHold, kAnimationBeginFromCurrentState,
                            [view] { view->setAlpha(0); });
}
