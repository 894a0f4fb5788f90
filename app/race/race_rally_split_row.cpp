/*
 * Draws one line of the standings as three labels side by side and recolours them on each update.
 * The rows are reused from split to split, so an update sets all texts and colours afresh and
 * leaves nothing of the previous entry.
 */
#include "app/race/race_rally_split_row.h"

#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/color.h"
#include "ui/label.h"

namespace {

constexpr uint32_t kPlayerColour = 0x25D0F5;

}  // namespace

RaceRallySplitRow::RaceRallySplitRow(const Rect& frame) : View(frame) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const Color white = Color::white(1, 1);
  posLabel_ = gui.labelWithFrame(rect_make(0, 0, 25, 25), 3, 18, white, 0);
  posLabel_->setTextAlignment(TextAlignment::Center);
  nameLabel_ = gui.labelWithFrame(rect_make(27, 0, 100, 25), 2, 12, white, 0);
  nameLabel_->setAdjustsFontSizeToFitWidth(true);
  timeLabel_ = gui.labelWithFrame(rect_make(130, 0, 70, 25), 3, 12, white, 0);
  for (const auto& label : {posLabel_, nameLabel_, timeLabel_}) addSubview(label);
  setAlpha(0.9f);
}

void RaceRallySplitRow::updateWithTimeData(const Json& data) {
  // The overlay hides a row that has no entry, so filling it must show it again.
  setHidden(false);
  // A missing "player" key counts as an opponent; split_rows sets it on the player's row alone.
  const bool player = json_member(data, "player") && data["player"] == true;
  const Color text = player ? Color::white(0.2f, 0.9f) : Color::white(1, 0.8f);
  const Color background = player ? colorWithHex(kPlayerColour) : Color::white(0, 0.65f);
  for (const auto& label : {posLabel_, nameLabel_, timeLabel_}) {
    label->setTextColor(text);
    label->setBackgroundColor(background);
  }
  posLabel_->setText(std::to_string(json_int32(json_member(data, "pos"))));
  nameLabel_->setText(" " + json_text(json_member(data, "name")).value_or(""));
  // A gap of 0 shows the entry's own time instead: the leader's row has diff 0, and so does an
  // opponent level with the leader.
  const int diff = json_int32(json_member(data, "diff"));
  timeLabel_->setText(" " + (diff != 0 ? utils_make_time_diff_string(diff)
                                       : utils_make_time_string(json_int32(json_member(data, "time")))));
}
