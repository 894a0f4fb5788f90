/*
 * Turns the results' ranked entries into rows of labels and a round picture, and picks the picture
 * for an entry. showWithResults clears the old rows, takes the first entry's time as the leader's
 * and builds each row at its final place before shifting it down for the entrance animation. The
 * text helpers decide per entry between time and top speed, while results_entry_picture works from
 * the entry alone and keeps no state. cells_ holds the rows on display so that hide can take them
 * out again.
 */
#include "app/results/race_post_race_table.h"

#include <cmath>

#include "app/player/player_json.h"
#include "app/prerace/rally_racer_look.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_image.h"

namespace {

constexpr float kEarlierBestAlpha = 0.6f;
constexpr double kRowSeconds = 0.3;
// Row k waits 0.15 * (k + 1) seconds: the first starts at 0.15, the fourth at 0.6 and is in place
// at 0.9.
constexpr double kRowStagger = 0.15;

const Color kPlayerText = colorWithHex(0x2DD8FD);
const Color kRecordBadge = colorWithHex(0xD9E950);

bool flag(const Json& entry, const char* key) { return json_int32(json_member(entry, key)) != 0; }

std::shared_ptr<Label> row_label(const Rect& frame, int font, float size, const Color& color) {
  // The scaled size is cut to a whole number: 12 at scale 1.2 is 14.4 and becomes 14.
  return TDGUIHelper::sharedInstance().labelWithFrame(frame, font, static_cast<int>(size), color, kNoShadow);
}

// The gap label's text, empty when the row shows none: rows of a speed challenge never do (the
// leader has the highest speed), and a gap below a hundredth is no gap.
std::string gap_text(const Json& entry, int leaderTime) {
  if (json_member(entry, "top_speed")) return "";
  const int gap = json_int32(json_member(entry, "time")) - leaderTime;
  // The leader's own gap is 0 and gives no text, and neither does a time below the leader's. With
  // a leader at 6543, an entry at 6601 has a gap of 58.
  return gap >= 1 ? utils_make_time_diff_string(gap) : "";
}

std::string result_text(const Json& entry) {
  // Tests the same key as gap_text, so a row that shows a speed has no gap beside it. The speed
  // wins if an entry carries both values.
  if (const Json* speed = json_member(entry, "top_speed"))
    return utils_format_string("%d kph", json_int32(speed));
  return utils_make_time_string(json_int32(json_member(entry, "time")));
}

}  // namespace

bool results_is_bare_file_name(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  for (const char c : name) {
    // Explicit ASCII ranges keep the answer independent of the locale. "cup_3.png" passes, while
    // "a/b", "a..b" and names with accented letters are refused.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

// The first key present decides, even if its name is refused or no image is found: the result then
// has a null image and later rules are not tried.
ResultsEntryPicture results_entry_picture(const Json& entry) {
  ResultsEntryPicture picture;
  if (const Json* portrait = json_member(entry, "picture")) {
    // A number or a name of the bundle's portraits.
    const std::string name = json_id_text(portrait).value_or("");
    if (results_is_bare_file_name(name)) {
      picture.image = TDGUIHelper::sharedInstance().scaledOpponentImage(
          name, json_int32(json_member(entry, "picture_bg")));
    }
    return picture;
  }
  if (const Json* cached = json_member(entry, "cached_image_key")) {
    const std::string key = json_text(cached).value_or("");
    if (results_is_bare_file_name(key)) picture.image = UIImage::imageFromCaches(key);
    return picture;
  }
  if (const Json* bundled = json_member(entry, "image_key")) {
    const std::string name = json_text(bundled).value_or("");
    // Bundle images are fitted whole into the circle, where photos and portraits fill it and lose
    // their edges.
    picture.aspectFill = false;
    if (results_is_bare_file_name(name)) picture.image = TDImage::imageNamed(name);
    return picture;
  }
  // "is_player" and "isPlayer" are different keys. The first fades the picture; only the second
  // makes showWithResults colour the row and consider the "PB!" badge.
  const bool earlierBest = flag(entry, "is_player");
  if (json_member(entry, "player_image") || flag(entry, "isPlayer") || earlierBest) {
    picture.image = rally_player_photo();
    if (earlierBest) picture.alpha = kEarlierBestAlpha;
  }
  return picture;
}

void RacePostRaceTable::hide() {
  for (const std::shared_ptr<View>& cell : cells_) cell->removeFromSuperview();
  cells_.clear();
}

void RacePostRaceTable::showWithResults(const Json& results, bool didBeatRecord) {
  // Clearing comes before the check, so results without a ranking leave an empty table, and a
  // repeated call does not stack rows.
  hide();
  const Json* sorted = json_member(results, "sortedResults");
  if (!sorted || !sorted->is_array()) return;
  const float s = TorvandaController::iphone_scale();
  const float rowHeight = 26 * s;
  const float rowWidth = 360 * s;
  int leaderTime = 0;
  for (size_t k = 0; k < sorted->size(); ++k) {
    const Json& entry = (*sorted)[k];
    // Relies on the best entry being first, and has to run before gap_text uses the value for this
    // row.
    if (k == 0) leaderTime = json_int32(json_member(entry, "time"));
    const bool isPlayer = flag(entry, "isPlayer");
    const Color text = isPlayer ? kPlayerText : Color::white(1, 1);

    // A pitch of 27 for rows 26 high leaves a one-point gap; at scale 1 the third row starts at
    // 54.
    auto row = std::make_shared<View>(rect_make(0, 27 * s * static_cast<float>(k), rowWidth, rowHeight));
    row->setBackgroundColor(Color::white(0, 0.4f));
    row->setAlpha(0);
    addSubview(row);

    if (isPlayer && didBeatRecord) {
      // The badge lies outside the row on either side. On the left it spans -36 to -1 at scale 1,
      // on the right it starts at 361.
      const float x = isPhoneEarly ? -36 * s : rowWidth + 1;
      auto record = row_label(rect_make(x, 0, 35 * s, rowHeight), kBoldFont, 10 * s, Color::white(0.15f, 1));
      record->setTextAlignment(TextAlignment::Center);
      record->setBackgroundColor(kRecordBadge);
      record->setText("PB!");
      row->addSubview(record);
    }

    auto place = row_label(rect_make(0, 0, rowHeight, rowHeight), kBoldFont, 20 * s, Color::white(0.15f, 1));
    place->setTextAlignment(TextAlignment::Center);
    place->setBackgroundColor(isPlayer ? text : Color::white(0.9f, 1));
    place->setText(std::to_string(k + 1));
    row->addSubview(place);

    const ResultsEntryPicture look = results_entry_picture(entry);
    auto picture = std::make_shared<ImageView>(rect_make(35 * s, 0, rowHeight, rowHeight));
    picture->setClipsToBounds(true);
    // Half the side as radius makes the square picture a circle, with clipping on to cut the image
    // to it.
    picture->layer().cornerRadius = rowHeight / 2;
    picture->setContentMode(look.aspectFill ? ContentMode::ScaleAspectFill : ContentMode::ScaleAspectFit);
    picture->setImage(look.image);
    picture->setAlpha(look.alpha);
    row->addSubview(picture);

    auto alias = row_label(rect_make(70 * s, 0, 160 * s, rowHeight), kMediumFont, 13 * s, text);
    alias->setAdjustsFontSizeToFitWidth(true);
    alias->setText(json_text(json_member(entry, "alias")).value_or(""));
    row->addSubview(alias);

    auto result = row_label(rect_make(240 * s, 0, 60 * s, rowHeight), kBoldFont, 12 * s, text);
    result->setText(result_text(entry));
    row->addSubview(result);

    if (const std::string gap = gap_text(entry, leaderTime); !gap.empty()) {
      auto gapLabel =
          row_label(rect_make(300 * s, 0, 60 * s, rowHeight), kBoldFont, 12 * s, Color::white(0.6f, 1));
      // A gap past a minute is wider than its column.
      gapLabel->setAdjustsFontSizeToFitWidth(true);
      gapLabel->setText(gap);
      row->addSubview(gapLabel);
    }

    cells_.push_back(row);
    const float drop = std::trunc(50 * s);
    // The row was laid out at its final place. It is moved down by drop and the animation takes
    // off the same amount, so at scale 1 the first row's centre goes from 13 to 63 and back.
    row->setCenter({row->center().x, row->center().y + drop});
    View::animateWithDuration(kRowSeconds, kRowStagger * static_cast<double>(k + 1),
                              kAnimationBeginFromCurrentState, [row = row.get(), drop] {
                                row->setCenter({row->center().x, row->center().y - drop});
                                row->setAlpha(1);
                              });
  }
}
