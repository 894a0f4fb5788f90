/*
 * Lays out and fills one list card, scaling sizes by `unit_` and choosing between a phone and a
 * tablet layout by `phone_`. The constructor builds each view once; setTrack then overwrites their
 * contents for whichever track the reused cell shows next. It hands the roads to the preview,
 * which reports the surface shares back through previewViewAddMaterials, and takes the driven
 * length from it. Touch and reuse are passed to `look_`, which scales the container `v_`.
 */
#include "app/online/track_browser_cell.h"

#include <cmath>

#include "app/online/track_card_look.h"
#include "app/options/country_names.h"
#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/theme_colors.h"
#include "app/shell/torvanda_controller.h"
#include "common/track_document/track_document.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr float kBadgeAngle = 0.5236f;

// A missing member, or one that json_text cannot give as text, becomes an empty string, so callers
// need only test for empty.
std::string text_of(const TrackInfo& track, const char* key) {
  return json_text(json_member(track, key)).value_or(std::string());
}

// "City, COUNTRY" of the parts the track has, upper-cased.
std::string location_text(const TrackInfo& track) {
  const std::string city = text_of(track, "city");
  const std::string country = text_of(track, "country");
  // With both parts "Oslo" and "Norway" the card reads "OSLO, NORWAY". With one part missing the
  // plain sum leaves just the other, without a stray comma, and with neither it is empty.
  const std::string joined = city.empty() || country.empty() ? city + country : city + ", " + country;
  return text_uppercase(joined);
}

}  // namespace

// `phone_` and `unit_` are read out of `look_`, so `look_` must stay declared before them in the
// class. The subviews go into `v_` rather than the cell, so they scale together with the card.
TrackBrowserCell::TrackBrowserCell()
    : look_(TrackCardLook::current()), phone_(look_.phone), unit_(look_.unit) {
  setBackgroundColor(Color::clear());
  // makeContainer also creates the picture view and stores it in `bg_`, so `bg_` is set only from
  // here on.
  v_ = look_.makeContainer(bg_);
  addSubview(v_);
  buildLabels();
  const float u = unit_;
  previewView_ = look_.makePreview(
      phone_ ? rect_make(10 * u, 100 * u, 150 * u, 85 * u) : rect_make(20 * u, 210 * u, 380 * u, 270 * u),
      phone_ ? 2 : 4);
  previewView_->setDelegate(this);
  v_->addSubview(previewView_);
  // Five stars whose last stays clear of the NEW ribbon across the corner.
  rating_ =
      std::make_shared<View>(phone_ ? rect_make(78 * u, 10 * u, 0, 0) : rect_make(200 * u, 20 * u, 0, 0));
  rating_->setUserInteractionEnabled(false);
  v_->addSubview(rating_);
  buildBadge();
}

void TrackBrowserCell::buildLabels() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float u = unit_;
  const Color white = Color::white(1, 1);
  // Picks the frame and font size for the device. The size is already multiplied by the unit and
  // loses its fraction in the cast: 9 at a unit of 1.5 is 13.5 and becomes 13.
  auto label = [&](const Rect& phone, const Rect& tablet, int font, float phoneSize, float tabletSize) {
    return gui.labelWithFrame(phone_ ? phone : tablet, font,
                              static_cast<int>(phone_ ? phoneSize : tabletSize), white, 0);
  };
  numberLabel_ = label(rect_make(10 * u, 5 * u, 64 * u, 18 * u), rect_make(30 * u, 20 * u, 100 * u, 40 * u),
                       3, 16 * u, 30 * u);
  titleLabel_ = label(rect_make(10 * u, 25 * u, 150 * u, 20 * u), rect_make(30 * u, 80 * u, 350 * u, 50 * u),
                      3, 12 * u, 35 * u);
  authorLabel_ = label(rect_make(10 * u, 46 * u, 150 * u, 15 * u),
                       rect_make(30 * u, 131 * u, 350 * u, 30 * u), 3, 10 * u, 20 * u);
  for (const auto& fitted : {numberLabel_, titleLabel_, authorLabel_}) {
    fitted->setAdjustsFontSizeToFitWidth(true);
    v_->addSubview(fitted);
  }
  titleLabel_->setMinimumScaleFactor(0.7f);

  location_ = std::make_shared<View>(phone_ ? rect_make(10 * u, 65 * u, 150 * u, 18 * u)
                                            : rect_make(30 * u, 170 * u, 250 * u, 30 * u));
  flag_ = std::make_shared<ImageView>(phone_ ? rect_make(5 * u, 3 * u, 18 * u, 12 * u)
                                             : rect_make(10 * u, 3 * u, 36 * u, 24 * u));
  flag_->setContentMode(ContentMode::ScaleAspectFit);
  location_->addSubview(flag_);
  const float labelX = phone_ ? 25 * u : 50 * u;
  // The label takes what the flag leaves of the row: 150 - 25 = 125 units on a phone, 250 - 50 =
  // 200 on a tablet.
  locationLabel_ = gui.labelWithFrame(
      rect_make(labelX, 0, location_->bounds().size.width - labelX, location_->bounds().size.height), 2,
      static_cast<int>(phone_ ? 9 * u : 13 * u), white, 0);
  location_->addSubview(locationLabel_);
  v_->addSubview(location_);

  lengthLabel_ = label(rect_make(10 * u, 90 * u, 150 * u, 12 * u),
                       rect_make(30 * u, 210 * u, 350 * u, 20 * u), 2, 9 * u, 13 * u);
  detailsLabel_ = label(rect_make(10 * u, 190 * u, 150 * u, 20 * u),
                        rect_make(30 * u, 465 * u, 380 * u, 20 * u), 2, 9 * u, 13 * u);
  detailsLabel_->setAdjustsFontSizeToFitWidth(true);
  detailsLabel_->setMinimumScaleFactor(0.6f);
  v_->addSubview(lengthLabel_);
  v_->addSubview(detailsLabel_);
}

// Has to run after `v_` has its size, because the badge is placed from the container's right edge.
// On a phone that edge is at 170 units, so the picture starts at 122 and ends at 171, one unit
// past it.
void TrackBrowserCell::buildBadge() {
  // The badge is measured in the phone scale on every device.
  const float s = TorvandaController::iphone_scale();
  const float width = v_->bounds().size.width;
  newBg_ = std::make_shared<ImageView>(rect_make(width - 48 * s, -2 * s, 49 * s, 31 * s));
  newBg_->setImage(TDImage::imageNamed("career_screen_new_bg"));
  // Mirrors the picture left to right.
  newBg_->setTransform(AffineTransform::scale(-1, 1));
  v_->addSubview(newBg_);
  newLabel_ = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(0, 0, 29 * s, 10 * s), 3, static_cast<int>(9 * s), Color::white(0.15f, 1), 0);
  newLabel_->setTextAlignment(TextAlignment::Center);
  newLabel_->setText("NEW");
  // Placed by its centre, the point that stays put when the label is turned.
  newLabel_->setCenter({width - 14 * s, 9 * s});
  newLabel_->setTransform(AffineTransform::rotation(kBadgeAngle));
  v_->addSubview(newLabel_);
  // Hidden until setTrack knows whether the track has been visited.
  newBg_->setHidden(true);
  newLabel_->setHidden(true);
}

// The order matters in two places: the details text is cleared before the preview gets its road,
// and the length is read after it.
void TrackBrowserCell::setTrack(const TrackInfo& track, int index) {
  const int theme = track_info_theme_number(json_member(track, "theme"));
  const ThemeColors& colors = TDGUIHelper::sharedInstance().colorsForTheme(theme);
  backgroundName_ = track_card_background(theme);
  bg_->setImage(TDImage::imageNamed(backgroundName_, "jpg"));
  numberLabel_->setText(utils_format_string("%d", index + 1));
  titleLabel_->setText(text_of(track, "title"));
  authorLabel_->setText(text_of(track, "author"));
  // Both texts are set by now, so the tabs are fitted to this track's words and not to those of
  // the last one.
  look_.fitTab(*titleLabel_, 50, 80, colors);
  look_.fitTab(*authorLabel_, 30, 40, colors);
  TDGUIHelper::sharedInstance().addStrokeToView(*bg_, phone_ ? 4 : 10, colors.titleBgColor);
  for (const auto& label : {lengthLabel_, numberLabel_, locationLabel_})
    label->setTextColor(track_card_ink(theme));
  detailsLabel_->setTextColor(track_card_foot_ink(theme));
  locationLabel_->setText(location_text(track));
  flag_->setImage(country_flag_image(text_of(track, "country")));
  // Cleared before fillPreview, so that shares reported while the preview takes its road are not
  // wiped again. A track without roads keeps the empty text.
  detailsLabel_->setText("");
  fillPreview(track);
  // Metres to kilometres in single precision; no figure until there is a length to show.
  const std::optional<float> metres = track_info_metres(track, previewView_->drivenLength());
  // For example 1234 metres give 1.234 and show as "1.2km".
  lengthLabel_->setText(metres ? utils_format_string("%.1fkm", static_cast<double>(*metres * 0.001f)) : "");
  fillStars(json_int32(json_member(track, "rating")), theme);
  const Json* visited = json_member(track, "visited");
  // Only a boolean true counts as visited. A missing member or one of another type leaves the
  // badge showing.
  const bool seen = visited && visited->is_boolean() && visited->get<bool>();
  newBg_->setHidden(seen);
  newLabel_->setHidden(seen);
}

// Must run before the length is read, as drivenLength belongs to the road last given to the
// preview.
void TrackBrowserCell::fillPreview(const TrackInfo& track) {
  const Json* theme = json_member(track, "theme");
  const std::optional<Json> roads = track_info_roads(json_member(track, "road_data"));
  if (!roads) {
    previewView_->setHidden(true);
    // Hiding alone would leave the previous track's road in the reused preview, where setTrack
    // would then ask for its length.
    previewView_->updateRoad(Json::array(), track_listing_theme_name(theme));
    return;
  }
  previewView_->setHidden(false);
  previewView_->updateRoad(*roads, track_listing_theme_name(theme));
}

// Rebuilds the row from nothing, since a reused cell still holds the stars of its last track. A
// rating of 0 or less leaves the row empty instead of showing five unlit stars.
void TrackBrowserCell::fillStars(int rating, int theme) {
  while (!rating_->subviews().empty()) rating_->subviews().back()->removeFromSuperview();
  if (rating <= 0) return;
  std::shared_ptr<UIImage> star = TDImage::imageNamed("icon_star");
  // A template image is drawn in the view's tint, so one picture serves for lit and unlit stars.
  if (star) star = star->imageWithRenderingMode(ImageRenderingMode::Template);
  const float u = unit_;
  // The step is larger than the star, which leaves a gap of 2 units on a phone and 4 on a tablet.
  const float step = phone_ ? 12 * u : 34 * u;
  const float size = phone_ ? 10 * u : 30 * u;
  for (int i = 0; i < kStarCount; ++i) {
    auto view = std::make_shared<ImageView>(rect_make(step * static_cast<float>(i), 0, size, size));
    view->setImage(star);
    // A rating of 3 lights stars 0, 1 and 2 and leaves 3 and 4 unlit. A rating above 5 lights all
    // five.
    view->setTintColor(i < rating ? track_card_ink(theme) : track_card_unlit_star(theme));
    rating_->addSubview(view);
  }
}

void TrackBrowserCell::previewViewAddMaterials(const std::vector<std::string>& materials) {
  std::string text;
  // Shares "60% A" and "40% B" become "60% A / 40% B". The separator is added only once there is
  // text before it, and an empty list clears the label.
  for (const std::string& share : materials) text = text.empty() ? share : text + " / " + share;
  detailsLabel_->setText(text);
}

// A cell taken back while touched would otherwise start its next track at the grown size.
void TrackBrowserCell::prepareForReuse() { look_.rest(*v_, *bg_); }

void TrackBrowserCell::setHighlighted(bool highlighted) {
  ListCell::setHighlighted(highlighted);
  look_.highlight(*v_, highlighted);
}
