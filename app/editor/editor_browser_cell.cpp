/*
 * Builds the card for a track under construction and fills it from the track's JSON. The
 * constructor creates the views once, with one set of frames for phones and another for larger
 * screens, both scaled by the unit of the card look. setTrack can then run again and again on the
 * same cell as the list recycles it, and therefore sets every label, the background and the
 * preview's visibility each time.
 */
#include "app/editor/editor_browser_cell.h"

#include <cmath>

#include "app/online/track_card_look.h"
#include "app/online/track_info.h"
#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/theme_colors.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/preview_view.h"
#include "common/track_document/track_document.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

// A missing or non-string value gives an empty text, which clears what a recycled cell showed
// before.
std::string text_of(const Json& track, const char* key) {
  const Json* value = json_member(track, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

// phone_ and unit_ are read from look_, so look_ must stay declared before them in the class.
EditorBrowserCell::EditorBrowserCell()
    : look_(TrackCardLook::current()), phone_(look_.phone), unit_(look_.unit) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float u = unit_;
  setBackgroundColor(Color::clear());
  // bg_ is handed over to be filled: nothing else in the class assigns it, and setTrack uses it
  // without a check.
  v_ = look_.makeContainer(bg_);
  addSubview(v_);

  numberLabel_ = gui.labelWithFrame(
      phone_ ? rect_make(10 * u, 5 * u, 90 * u, 18 * u) : rect_make(30 * u, 20 * u, 100 * u, 40 * u), 3,
      static_cast<int>((phone_ ? 16 : 30) * u), Color::white(1, 1), 0);
  numberLabel_->setAdjustsFontSizeToFitWidth(true);
  titleLabel_ = gui.labelWithFrame(
      phone_ ? rect_make(10 * u, 25 * u, 150 * u, 20 * u) : rect_make(40 * u, 90 * u, 350 * u, 40 * u), 3,
      static_cast<int>((phone_ ? 12 : 30) * u), Color::white(1, 1), 0);
  titleLabel_->setAdjustsFontSizeToFitWidth(true);
  titleLabel_->setMinimumScaleFactor(0.7f);
  dateLabel_ = gui.labelWithFrame(
      phone_ ? rect_make(10 * u, 46 * u, 150 * u, 15 * u) : rect_make(40 * u, 131 * u, 350 * u, 25 * u), 3,
      static_cast<int>((phone_ ? 10 : 20) * u), Color::white(1, 1), 0);
  dateLabel_->setAdjustsFontSizeToFitWidth(true);
  for (const auto& label : {numberLabel_, titleLabel_, dateLabel_}) v_->addSubview(label);

  previewView_ = look_.makePreview(
      phone_ ? rect_make(10 * u, 100 * u, 150 * u, 85 * u) : rect_make(20 * u, 200 * u, 380 * u, 200 * u),
      phone_ ? 2 * u : 5 * u);
  v_->addSubview(previewView_);
}

void EditorBrowserCell::setTrack(const Json& track, int index) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const Json* theme = json_member(track, "theme");
  const int number = track_info_theme_number(theme);
  const ThemeColors& colors = gui.colorsForTheme(number);
  dateLabel_->setText(text_of(track, "localizedDateString"));
  // The index counts from 0 and the card from 1.
  numberLabel_->setText(utils_format_string("%d", index + 1));
  titleLabel_->setText(text_of(track, "title"));
  bg_->setImage(TDImage::imageNamed(track_card_background(number), "jpg"));

  look_.fitTab(*titleLabel_, 50, 80, colors);
  look_.fitTab(*dateLabel_, 50, 40, colors);
  numberLabel_->setTextColor(track_card_ink(number));

  const std::optional<Json> roads = track_info_roads(json_member(track, "road_data"));
  // Hiding matters for a recycled cell, which would otherwise keep the outline of its previous
  // track.
  previewView_->setHidden(!roads);
  if (roads) previewView_->updateRoad(*roads, track_listing_theme_name(theme));
  // The stroke scales with the unit on phones and is a fixed 10 elsewhere.
  gui.addStrokeToView(*bg_, phone_ ? 4 * unit_ : 10, colors.titleBgColor);
}

// The old track's content is left in place; the next setTrack replaces it.
void EditorBrowserCell::prepareForReuse() { look_.rest(*v_, *bg_); }

void EditorBrowserCell::setHighlighted(bool highlighted) {
  ListCell::setHighlighted(highlighted);
  look_.highlight(*v_, highlighted);
}
