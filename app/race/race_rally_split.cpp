/*
 * Lays out three standings rows in a tilted overlay and runs their timed display. A split is
 * looked up in the shared table by split_rows, written into the rows, faded in, and then handed to
 * hide(), which waits before fading out.
 */
#include "app/race/race_rally_split.h"

#include "app/race/race_rally_split_iphone.h"
#include "app/race/race_rally_split_row.h"
#include "app/race/race_split_table.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/device.h"
#include "platform/base/json.h"

namespace {

constexpr float kTilt = 0.05235988f;  // 3 degrees
constexpr double kHold = 2.6;
constexpr double kFadeOut = 0.4;
constexpr double kCutAfter = 2.7;

}  // namespace

RaceRallySplit::RaceRallySplit() {
  setFrame(rect_make(0, 0, 200, 77));
  setCenter({static_cast<float>(static_cast<int>(static_cast<float>(TorvandaController::w()) - 110)), 160});
  // Rows 25 high at a pitch of 26 start at 0, 26 and 52, so the last one ends at 77, the height of
  // the frame.
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i] = std::make_shared<RaceRallySplitRow>(rect_make(0, 26.0f * static_cast<float>(i), 200, 25));
    addSubview(rows_[i]);
  }
  setTransform(AffineTransform::rotation(kTilt));
  setAlpha(0);
}

void RaceRallySplit::showWithTime(int time, int index, int /*of*/) {
  const std::shared_ptr<const SplitTable> table = table_.lock();
  const std::optional<std::array<Json, 3>> data =
      table ? split_rows(*table, time, index, alias_) : std::nullopt;
  // An expired table or a checkpoint without a column ends here, before a row or the running fade
  // is touched.
  if (!data) return;
  for (size_t i = 0; i < rows_.size(); ++i) {
    // With fewer than two opponents some rows come back null; updateWithTimeData shows a hidden
    // row again at a later split.
    if ((*data)[i].is_null()) {
      rows_[i]->setHidden(true);
    } else {
      rows_[i]->updateWithTimeData((*data)[i]);
    }
  }
  // The fade may finish after the race has dropped this view, so its completion holds only a weak
  // reference.
  const std::weak_ptr<View> weak = weak_from_this();
  race_split_fade_in(*this, [weak] {
    if (auto self = std::static_pointer_cast<RaceRallySplit>(weak.lock())) self->hide();
  });
}

void RaceRallySplit::hide() {
  View* view = this;
  if (isIPad3) {
    // A newer split that replaced the cut stays shown.
    const std::weak_ptr<View> weak = weak_from_this();
    View::animateWithDuration(
        0, kCutAfter, 0, [view] { view->setAlpha(0); },
        [weak](bool finished) {
          if (auto self = weak.lock(); self && finished) self->setAlpha(0);
        });
    return;
  }
  View::animateWithDuration(kFadeOut, kHold, kAnimationBeginFromCurrentState, [view] { view->setAlpha(0); });
}
