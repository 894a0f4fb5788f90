/*
 * Lays out one row of the standings table and turns a standings row into its texts. The two static
 * text functions depend only on the row passed in, so the wording can be had without a cell. The
 * constructor fixes the four columns from rowHeight, which the table must use as well for the
 * vertical centring to hold, and setRowData only fills in texts.
 */
#include "app/career/championships_alert_cell.h"

#include "app/player/catalogue_values.h"
#include "app/results/place_ordinal.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr float kTitleWidth = 125;
constexpr float kPlaceWidth = 100;
constexpr float kPointsWidth = 80;
// The table's width in phone points; the points column ends at its right edge.
constexpr float kRowWidth = 280;

bool is_tablet() { return isIPadEarly || isIPad3 || isIPad4 || isIPadLate; }

}  // namespace

float ChampionshipsAlertCell::rowHeight() {
  return is_tablet() ? 40 * TorvandaController::ipad_scale() : 28 * TorvandaController::iphone_scale();
}

// For a rally the presence of "position" decides, not its value: with it the row shows the place,
// without it the unlock state.
std::string ChampionshipsAlertCell::placeText(const Json& row) {
  const std::string type = catalogue_text(row, "type");
  if (type == "R") {
    if (row.contains("position")) return place_text(catalogue_int(row, "position"));
    return text_uppercase(catalogue_int(row, "unlocked") ? "New" : "Not qualified");
  }
  if (type == "D") return catalogue_int(row, "completed") ? "COMPLETED" : "DNF";
  return {};
}

std::string ChampionshipsAlertCell::pointsText(const Json& row) {
  if (catalogue_text(row, "type") != "R" || !row.contains("position")) return {};
  return utils_format_string("%d POINTS", catalogue_int(row, "points"));
}

ChampionshipsAlertCell::ChampionshipsAlertCell() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = TorvandaController::iphone_scale();
  const float height = rowHeight();
  const Color light = Color::white(0.8f, 1);
  setBackgroundColor(Color::clear());

  const bool tablet = is_tablet();
  // The tablet badge follows the row height, the phone badge is a fixed 20 points in a row of 28;
  // the title column starts 8 points after it.
  const float badge = tablet ? height - 2 * s : 20 * s;
  indexLabel_ =
      gui.labelWithFrame(rect_make(0, 0, badge, badge), kBoldFont, static_cast<int>((tablet ? 15 : 13) * s),
                         Color::white(0.2f, 1), kNoShadow);
  indexLabel_->setBackgroundColor(light);
  indexLabel_->setTextAlignment(TextAlignment::Center);
  // Half the side makes the square label a disc, and clipping is needed for the background to
  // follow the rounding.
  indexLabel_->layer().cornerRadius = badge / 2;
  indexLabel_->setClipsToBounds(true);
  indexLabel_->setCenter({badge / 2, height / 2});
  addSubview(indexLabel_);

  const int textSize = static_cast<int>(9 * s);
  const float titleX = badge + 8 * s;
  titleLabel_ = gui.labelWithFrame(rect_make(titleX, 0, kTitleWidth * s, height), kBoldFont, textSize, light,
                                   kNoShadow);
  titleLabel_->setAdjustsFontSizeToFitWidth(true);
  titleLabel_->setMinimumScaleFactor(0.7f);
  addSubview(titleLabel_);
  // On a phone with a scale of 1 this column runs from 157 to 257 and the points from 200 to 280.
  // They share that space because the points are right aligned and the long "NOT QUALIFIED" comes
  // with an empty points text.
  posLabel_ = gui.labelWithFrame(rect_make(titleX + (kTitleWidth + 4) * s, 0, kPlaceWidth * s, height),
                                 kRegularFont, textSize, light, kNoShadow);
  addSubview(posLabel_);
  pointsLabel_ = gui.labelWithFrame(rect_make((kRowWidth - kPointsWidth) * s, 0, kPointsWidth * s, height),
                                    kRegularFont, textSize, light, kNoShadow);
  pointsLabel_->setTextAlignment(TextAlignment::Right);
  addSubview(pointsLabel_);
}

// Sets all four labels, empty texts included, so nothing of a reused cell's former row remains.
// "index" starts at 0 and is shown from 1.
void ChampionshipsAlertCell::setRowData(const Json& row) {
  indexLabel_->setText(std::to_string(catalogue_int(row, "index") + 1));
  titleLabel_->setText(text_uppercase(catalogue_text(row, "title")));
  posLabel_->setText(placeText(row));
  pointsLabel_->setText(pointsText(row));
}
