/*
 * Lays out and fills one line of a leaderboard. The row view's constructor takes the line's kind,
 * picks a panel size and columns for a phone or a larger device, and builds the labels at fixed
 * places; setValues later changes only their texts and the flag's picture. Each of the two cell
 * classes holds one such view and turns its own source, a JSON row or a pair of scores, into the
 * same setValues call. The scales are read during construction, so a finished view does not follow
 * a later change of scale.
 */
#include "app/online/leaderboard_cells.h"

#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/country_flag.h"
#include "app/toolkit/td_alert.h"
#include "common/utils/text.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

// Where a column lies along the line: its x and width in points.
struct Column {
  float x;
  float width;
};

// columns_of fills the first four by position in a brace list, so reordering them would swap
// columns without a compile error. The other fields keep their defaults unless set there.
struct Columns {
  Column pos, name, time, diff;
  // Centre x of the flag; below 0: no flag.
  float flagX = -1;
  // Centre y of the flag on phones; below 0: centred vertically.
  float flagY = -1;
  float posHeight = 0;  // 0: the line's height
};

bool track_line(LeaderboardLine line) {
  return line == LeaderboardLine::TrackRow || line == LeaderboardLine::PlayerPosition;
}

// On a phone the last column ends at 440 * s and panelSize makes the panel 40 * s narrower than
// the screen, so the columns fit only on a screen at least 480 * s wide.
Columns columns_of(LeaderboardLine line) {
  const float s = TorvandaController::iphone_scale();
  const float d = TorvandaController::ipad_scale();
  const bool track = track_line(line);
  if (alert_layout_is_phone()) {
    Columns c{{5 * s, 80 * s},
              {(track ? 130 : 90) * s, (track ? 180 : 200) * s},
              {320 * s, 60 * s},
              {380 * s, 60 * s}};
    if (track) {
      c.flagX = 100 * s;
      c.flagY = (line == LeaderboardLine::PlayerPosition ? 20 : 15) * s;
    }
    if (line == LeaderboardLine::PlayerPosition) c.posHeight = 30 * s;
    return c;
  }
  Columns c{{10 * d, 100 * d}, {(track ? 160 : 110) * d, 300 * d}, {460 * d, 100 * d}, {560 * d, 100 * d}};
  if (line == LeaderboardLine::PlayerPosition) c.pos = {5 * s, 80 * s};
  // Half of the flag's 30 * s width is added to put its left edge at 110 * d, where the position
  // column (10 * d plus 100 * d) ends on a track row.
  if (track) c.flagX = 110 * d + 15 * s;
  return c;
}

constexpr uint32_t kBottomPanel = 0x2FCCFF;

}  // namespace

Size LeaderboardRowView::panelSize(LeaderboardLine line) {
  const float s = TorvandaController::iphone_scale();
  const bool bottom = line == LeaderboardLine::OwnScore || line == LeaderboardLine::PlayerPosition;
  const float width = alert_layout_is_phone() ? static_cast<float>(TorvandaController::w()) - 40 * s
                                              : 700 * TorvandaController::ipad_scale();
  return {width, (bottom ? 35 : 30) * s};
}

LeaderboardRowView::LeaderboardRowView(LeaderboardLine line) {
  const Size size = panelSize(line);
  setFrame(rect_make(0, 0, size.width, size.height));
  const float s = TorvandaController::iphone_scale();
  layer().cornerRadius = 4 * s;
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const bool bottom = line == LeaderboardLine::OwnScore || line == LeaderboardLine::PlayerPosition;
  if (bottom) {
    setBackgroundColor(colorWithHex(kBottomPanel));
    gui.addDropShadowToView(*this, 10 * s, 0.6f);
  } else {
    setBackgroundColor(Color::white(0.9f, track_line(line) ? 0.7f : 1.0f));
  }
  const Columns c = columns_of(line);
  const Color ink = Color::white(0.2f, 1);
  const float h = size.height;
  const float posHeight = c.posHeight > 0 ? c.posHeight : h;
  // Centres each label vertically by its own height: a 30 * s position label on a 35 * s panel
  // starts at 2.5 * s.
  auto label = [&](Column column, int font, float points, float height) {
    auto made = gui.labelWithFrame(rect_make(column.x, (h - height) / 2, column.width, height), font,
                                   static_cast<int>(points * s), ink, 0);
    addSubview(made);
    return made;
  };
  posLabel_ = label(c.pos, 3, 12, posHeight);
  posLabel_->setTextAlignment(TextAlignment::Center);
  posLabel_->setAdjustsFontSizeToFitWidth(true);
  nameLabel_ = label(c.name, 1, 12, h);
  timeLabel_ = label(c.time, 3, 10, h);
  diffLabel_ = label(c.diff, 3, 10, h);
  // Career lines leave flagX at -1, so flag_ stays null and setValues has to test it.
  if (c.flagX >= 0) {
    flag_ = std::make_shared<ImageView>(rect_make(0, 0, 30 * s, 20 * s));
    flag_->setContentMode(ContentMode::ScaleAspectFit);
    flag_->setCenter({c.flagX, c.flagY >= 0 ? c.flagY : h / 2});
    addSubview(flag_);
  }
}

void LeaderboardRowView::setValues(int position, const std::string& flagName, const std::string& name,
                                   int time, int difference) {
  posLabel_->setText(utils_format_string("%d", position));
  nameLabel_->setText(name);
  timeLabel_->setText(utils_make_time_string(time));
  // A cell can be reused for another row, so an absent difference or flag is written as an empty
  // text or a null image; skipping it would leave the previous row's value on screen.
  diffLabel_->setText(difference >= 1 ? utils_make_time_diff_string(difference) : std::string());
  if (flag_) flag_->setImage(flagName.empty() ? nullptr : TDImage::imageNamed(flagName));
}

LeaderboardCellUGC::LeaderboardCellUGC() {
  setBackgroundColor(Color::clear());
  v_ = std::make_shared<LeaderboardRowView>(LeaderboardLine::TrackRow);
  addSubview(v_);
}

void LeaderboardCellUGC::setRowData(const Json& row) {
  v_->setTransform(AffineTransform::identity());
  v_->setValues(json_int32(json_member(row, "position")),
                country_flag_name(json_text(json_member(row, "player_country")).value_or("")),
                json_text(json_member(row, "player_alias")).value_or(""),
                json_int32(json_member(row, "time")), json_int32(json_member(row, "margin")));
}

LeaderboardCellGK::LeaderboardCellGK() {
  setBackgroundColor(Color::clear());
  v_ = std::make_shared<LeaderboardRowView>(LeaderboardLine::CareerRow);
  addSubview(v_);
}

void LeaderboardCellGK::setScore(const LeaderboardScore& score, const LeaderboardScore& topScore) {
  v_->setTransform(AffineTransform::identity());
  // The subtraction comes before the clamp to int. A score of 61500 against a top of 60000 shows
  // 1500; the top score against itself gives 0, which setValues leaves blank.
  v_->setValues(static_cast<int>(score.rank), "", score.alias, saturate_int32(score.value),
                saturate_int32(score.value - topScore.value));
}
