#include "app/editor/editor_browser_cell.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/theme_colors.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/preview_view.h"
#include "common/sound/sound.h"
#include "common/track_document/track_document.h"
#include "common/utils/device.h"
#include "common/utils/json.h"
#include "common/utils/text.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr double kGrowTime = 0.3;

const char* background_of(int theme) {
  if (theme == 3) return "track_cell_bg_outback";
  if (theme == 2) return "track_cell_bg_winter";
  return "track_cell_bg_forest";
}

std::string text_of(const Json& track, const char* key) {
  const Json* value = json_member(track, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

int editor_browser_theme_number(const Json* theme) {
  if (theme && theme->is_string()) {
    const std::string& name = theme->get_ref<const std::string&>();
    return name == "theme2" ? 2 : name == "theme3" ? 3 : 1;
  }
  return json_int32(theme);
}

EditorBrowserCell::EditorBrowserCell() : phone_(isPhoneEarly || isPhoneMid || isPhoneLate) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = TorvandaController::iphone_scale();
  const float p = TorvandaController::ipad_scale();
  unit_ = phone_ ? s : p;
  const float u = unit_;
  restScale_ = phone_ ? 0.95f : 0.885f;
  restShadow_ = phone_ ? 8 : 16;
  setBackgroundColor(Color::clear());

  v_ = std::make_shared<View>(phone_ ? rect_make(-2.5f * s, -3.75f * s, 170 * s, 215 * s)
                                     : rect_make(-25 * p, -30 * p, 420 * p, 500 * p));
  v_->layer().cornerRadius = phone_ ? 10 : 20 * p;
  addSubview(v_);
  bg_ = std::make_shared<ImageView>(rect_make(0, 0, v_->bounds().size.width, v_->bounds().size.height));
  bg_->setContentMode(ContentMode::ScaleAspectFill);
  bg_->setClipsToBounds(true);
  bg_->layer().cornerRadius = phone_ ? 10 : 20;
  v_->addSubview(bg_);

  numberLabel_ = gui.labelWithFrame(
      phone_ ? rect_make(10 * s, 5 * s, 90 * s, 18 * s) : rect_make(30 * p, 20 * p, 100 * p, 40 * p), 3,
      static_cast<int>((phone_ ? 16 : 30) * u), Color::white(1, 1), 0);
  numberLabel_->setAdjustsFontSizeToFitWidth(true);
  titleLabel_ = gui.labelWithFrame(
      phone_ ? rect_make(10 * s, 25 * s, 150 * s, 20 * s) : rect_make(40 * p, 90 * p, 350 * p, 40 * p), 3,
      static_cast<int>((phone_ ? 12 : 30) * u), Color::white(1, 1), 0);
  titleLabel_->setAdjustsFontSizeToFitWidth(true);
  titleLabel_->setMinimumScaleFactor(0.7f);
  dateLabel_ = gui.labelWithFrame(
      phone_ ? rect_make(10 * s, 46 * s, 150 * s, 15 * s) : rect_make(40 * p, 131 * p, 350 * p, 25 * p), 3,
      static_cast<int>((phone_ ? 10 : 20) * u), Color::white(1, 1), 0);
  dateLabel_->setAdjustsFontSizeToFitWidth(true);
  for (const auto& label : {numberLabel_, titleLabel_, dateLabel_}) v_->addSubview(label);

  previewView_ = std::make_shared<PreviewView>(phone_ ? rect_make(10 * s, 100 * s, 150 * s, 85 * s)
                                                      : rect_make(20 * p, 200 * p, 380 * p, 200 * p));
  previewView_->setStyle(1);
  previewView_->setRenderCheckpoints(false);
  previewView_->setLineWidth(phone_ ? 2 * s : 5 * p);
  previewView_->setIconsScale(phone_ ? 0.6f * s : 1);
  previewView_->setPadding(phone_ ? 5 : 10);
  v_->addSubview(previewView_);

  gui.addDropShadowToView(*v_, restShadow_, 0.5f);
  v_->setTransform(AffineTransform::scale(restScale_, restScale_));
}

void EditorBrowserCell::setTrack(const Json& track, int index) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const Json* theme = json_member(track, "theme");
  const int number = editor_browser_theme_number(theme);
  const ThemeColors& colors = gui.colorsForTheme(number);
  dateLabel_->setText(text_of(track, "localizedDateString"));
  numberLabel_->setText(utils_format_string("%d", index + 1));
  titleLabel_->setText(text_of(track, "title"));
  bg_->setImage(TDImage::imageNamed(background_of(number), "jpg"));

  const float u = unit_;
  const float left = phone_ ? 10 * u : 30 * u;
  const int padding = static_cast<int>(phone_ ? 5 * u : 15 * u);
  const int maxWidth = static_cast<int>(phone_ ? 150 * u : 350 * u);
  const int titleMin = static_cast<int>(phone_ ? 50 * u : 80 * u);
  const int dateMin = static_cast<int>(phone_ ? 50 * u : 40 * u);
  for (const auto& [label, minWidth] : {std::pair{titleLabel_, titleMin}, std::pair{dateLabel_, dateMin}}) {
    label->setTextColor(colors.titleTextColor);
    label->setBackgroundColor(colors.titleBgColor);
    gui.updateLabelFrame(*label, padding, minWidth, maxWidth);
    Rect frame = label->frame();
    frame.origin.x = left;
    label->setFrame(frame);
  }
  numberLabel_->setTextColor(colors.titleBgColor);

  const Json* road = json_member(track, "road_data");
  if (!road || road->is_null()) {
    previewView_->setHidden(true);
  } else if (road->is_array() || road->is_object()) {
    previewView_->setHidden(false);
    previewView_->updateRoad(*road, track_listing_theme_name(theme));
  } else if (road->is_string()) {
    previewView_->setHidden(false);
    const std::optional<Json> parsed = utils_json_from_string(road->get<std::string>());
    previewView_->updateRoad(parsed ? *parsed : Json(), track_listing_theme_name(theme));
  } else {
    previewView_->setHidden(true);
  }
  gui.addStrokeToView(*bg_, phone_ ? 4 * u : 10, colors.titleBgColor);
}

void EditorBrowserCell::prepareForReuse() {
  v_->setTransform(AffineTransform::scale(restScale_, restScale_));
  bg_->setTransform(AffineTransform::identity());
}

void EditorBrowserCell::setHighlighted(bool highlighted) {
  ListCell::setHighlighted(highlighted);
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  float target = restScale_;
  if (highlighted) {
    sound_start_effect(SOUND_UI_SMALL_BUTTON_UP);
    gui.addDropShadowToView(*v_, 10, 1.0f);
    target = 1.05f;
  } else {
    gui.removeDropShadowFromView(*v_);
    gui.addDropShadowToView(*v_, restShadow_, 0.5f);
  }
  View::animateWithDuration(kGrowTime,
                            [this, target] { v_->setTransform(AffineTransform::scale(target, target)); });
}
