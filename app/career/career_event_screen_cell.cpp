/*
 * Builds the views of a stage panel once and refills them for each stage it is handed. The
 * constructor makes the labels, the road preview and the focus layer, and layoutForSize places
 * those whose frames depend on the panel's size. setStage then writes the texts, hands the road to
 * the preview and reads the lock state. The preview answers through previewViewAddMaterials, which
 * extends the length text that setStage stored. Focus changes arrive at setHighlighted, which
 * drives the shadow, brightness and size.
 */
#include "app/career/career_event_screen_cell.h"

#include "app/career/career_card_focus.h"
#include "app/career/career_card_look.h"
#include "app/player/catalogue_values.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "common/sound/sound.h"
#include "common/utils/json.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr double kHighlightTime = 0.3;
constexpr float kHighlightScale = 1.1f;
constexpr const char* kLockedText = "Complete the rally to enable single race";

Color dark_grey(float alpha) { return Color::white(0.2f, alpha); }

// The stage's roads as the preview takes them: a dictionary or an array; an empty list for anything
// else, so a reused panel never keeps the outline of the stage before.
Json stage_roads(const Json& stage) {
  // The road is JSON held as text inside the stage's own JSON, hence this second parse. Text that
  // parses to a bare number or string is turned away too.
  const std::optional<Json> roads = utils_json_from_string(career_text(stage, "road_data"));
  if (roads && (roads->is_object() || roads->is_array())) return *roads;
  return Json::array();
}

}  // namespace

// With an iphone_scale of 1.2 a phone panel is 312 x 150.
Size CareerEventScreenCell::itemSize() {
  if (career_phone_layout()) {
    const float s = TorvandaController::iphone_scale();
    return {260 * s, 125 * s};
  }
  const float d = TorvandaController::ipad_scale();
  return {580 * d, 340 * d};
}

// itemSize() is static, so it can size the base class before phone_ and unit_ are set. Both rest
// on the same phone test and scales, which keeps the inner measures in step with the panel.
CareerEventScreenCell::CareerEventScreenCell()
    : ListCell(rect_make(0, 0, itemSize().width, itemSize().height)),
      phone_(career_phone_layout()),
      stage_(std::make_unique<Json>()) {
  unit_ = phone_ ? TorvandaController::iphone_scale() : TorvandaController::ipad_scale();
  const float u = unit_;
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  setBackgroundColor(Color::clear());

  v_ = std::make_shared<View>(bounds());
  v_->setBackgroundColor(Color::white(1, 0.3f));
  gui.addRoudedCornersToView(*v_, phone_ ? 7 * u : 15);
  v_->setUserInteractionEnabled(false);
  addSubview(v_);

  numberLabel_ = gui.labelWithFrame(
      phone_ ? rect_make(5 * u, 4 * u, 30 * u, 30 * u) : rect_make(15 * u, 15 * u, 80 * u, 80 * u), 3,
      static_cast<int>(phone_ ? 24 * u : 64 * u), Color::white(1, 1), 0);
  numberLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_ = gui.labelWithFrame(
      phone_ ? rect_make(40 * u, 5 * u, 200 * u, 18 * u) : rect_make(100 * u, 20 * u, 450 * u, 45 * u), 3,
      static_cast<int>(phone_ ? 15 * u : 36 * u), dark_grey(1), 0);
  titleLabel_->setAdjustsFontSizeToFitWidth(true);
  titleLabel_->setMinimumScaleFactor(0.7f);
  infoLabel_ = gui.labelWithFrame(
      phone_ ? rect_make(40 * u, 24 * u, 150 * u, 13 * u) : rect_make(100 * u, 72 * u, 300 * u, 30 * u), 2,
      static_cast<int>(phone_ ? 8 * u : 18 * u), Color::white(1, 0.7f), 0);
  infoLabel_->setBackgroundColor(dark_grey(0.8f));
  infoLabel_->setTextAlignment(TextAlignment::Center);

  previewView_ = std::make_shared<PreviewView>();
  previewView_->setBackgroundColor(Color::clear());
  previewView_->setLineWidth(phone_ ? 3 : 5 * u);
  previewView_->setLineColor(dark_grey(1));
  previewView_->setLineColorAlpha(0.6f);
  previewView_->setRenderCheckpoints(false);
  previewView_->setStyle(1);
  previewView_->setIconsScale(phone_ ? 0.6f : 1.0f);
  previewView_->setDelegate(this);

  // The empty frame is only a start: layoutForSize, called at the end of the constructor, places
  // this label and the preview.
  lockedLabel_ = gui.labelWithFrame(rect_make(0, 0, 0, 0), 2, phone_ ? 10 : 12, dark_grey(1), 0);
  lockedLabel_->setTextAlignment(TextAlignment::Center);
  lockedLabel_->setText(kLockedText);

  for (const auto& part : std::initializer_list<std::shared_ptr<View>>{numberLabel_, titleLabel_, infoLabel_,
                                                                       previewView_, lockedLabel_})
    v_->addSubview(part);

  // The focus layer is added to the cell beside v_, not inside it, so the scaling of v_ leaves it
  // alone.
  focus_ = std::make_shared<CareerCardFocus>(bounds());
  focus_->setOnFocusChange([this](bool focused) { setHighlighted(focused); });
  addSubview(focus_);
  layoutForSize(bounds().size);
}

// On a phone 125 points high the preview spans 40 to 120 and the note 110 to 125. They overlap,
// and the note, added later, lies on top.
void CareerEventScreenCell::layoutForSize(Size size) {
  const float u = unit_;
  if (phone_) {
    titleLabel_->setFrame(rect_make(40 * u, 5 * u, size.width - 40 * u - 10 * u, 18 * u));
    previewView_->setFrame(rect_make(10, 40, size.width - 20, size.height - 45));
    lockedLabel_->setFrame(rect_make(10, size.height - 15, size.width - 20, 15));
    return;
  }
  titleLabel_->setFrame(rect_make(100 * u, 20 * u, size.width - 120 * u, 45 * u));
  previewView_->setFrame(rect_make(60 * u, 125 * u, size.width - 120 * u, size.height - 150 * u));
  lockedLabel_->setFrame(rect_make(10, size.height - 25, size.width - 20, 25));
}

void CareerEventScreenCell::setOnPress(std::function<void()> action) {
  focus_->setOnPress(std::move(action));
}

void CareerEventScreenCell::setStage(const Json& stage) {
  *stage_ = stage;
  colors_ = &TDGUIHelper::sharedInstance().colorsForThemeKey(career_text(stage, "theme"));
  titleLabel_->setText(text_uppercase(career_text(stage, "title")));
  // The career data gives stage lengths in kilometres.
  lengthText_ = utils_format_string("%.1f KM", static_cast<double>(catalogue_float(stage, "length")));
  infoLabel_->setText(lengthText_);
  TDGUIHelper::sharedInstance().updateLabelFrame(*infoLabel_, 10, 150);
  // The index counts from zero, so the stage with index 0 shows "1".
  numberLabel_->setText(utils_format_string("%d", json_int32(json_member(stage, "index")) + 1));
  numberLabel_->setTextColor(colors_->welcomeTextColor);
  for (const auto& part : {numberLabel_, titleLabel_, infoLabel_}) part->setHidden(false);
  previewView_->setHidden(false);
  // lengthText_ must be set before this call, so that shares the preview reports are joined to
  // this stage's length and not the last one's.
  previewView_->updateRoad(stage_roads(stage), career_text(stage, "theme"));
  lockedLabel_->setHidden(TDPlayer::currentPlayer().isStageUnlocked(career_text(stage, "stage_key")));
  // Calling the base class directly clears the state without the override's animation; the shadow
  // and background are then reset at once.
  ListCell::setHighlighted(false);
  TDGUIHelper::sharedInstance().removeDropShadowFromView(*v_);
  v_->setBackgroundColor(Color::white(1, 0.3f));
}

// Starts from lengthText_ and not from the label, so a repeated report replaces the shares instead
// of piling them up. "5.2 KM" with shares A and B gives "5.2 KM / A / B"; an empty list leaves the
// length alone.
void CareerEventScreenCell::previewViewAddMaterials(const std::vector<std::string>& materials) {
  std::string text = lengthText_;
  for (const std::string& share : materials)
    text = utils_format_string("%s / %s", text.c_str(), share.c_str());
  infoLabel_->setText(text);
  TDGUIHelper::sharedInstance().updateLabelFrame(*infoLabel_, 10, 150);
}

void CareerEventScreenCell::setHighlighted(bool highlighted) {
  ListCell::setHighlighted(highlighted);
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  // The sound belongs to gaining the highlight only; losing it is silent.
  if (highlighted) {
    sound_start_effect(SOUND_UI_SMALL_BUTTON_UP);
    gui.addDropShadowToView(*v_, 15, 1);
  } else {
    gui.removeDropShadowFromView(*v_);
  }
  View* panel = v_.get();
  View::animateWithDuration(kHighlightTime, [panel, highlighted] {
    panel->setBackgroundColor(Color::white(1, highlighted ? 0.9f : 0.3f));
    // Growth is a transform, so the labels and preview scale along without a new layout: 260
    // points are drawn as 286.
    panel->setTransform(highlighted ? AffineTransform::scale(kHighlightScale, kHighlightScale)
                                    : AffineTransform::identity());
  });
}
