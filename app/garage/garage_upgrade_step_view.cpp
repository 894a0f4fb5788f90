/*
 * Builds the controls of one upgrade page once, then shows and hides them to fit a step's JSON.
 * state_of reduces the step's flags to one state, which update uses to choose the visible parts
 * and buttonTap uses to choose the action. Because update stores the step it was given, the
 * button's title and its effect come from the same data. A tap changes nothing on the page itself:
 * it hands the list position to the weakly held GarageUpgradeView.
 */
#include "app/garage/garage_upgrade_step_view.h"

#include "app/garage/garage_column_panel.h"
#include "app/garage/garage_upgrade_view.h"
#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/dashed_circle.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/button.h"
#include "ui/color.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr uint32_t kTitleColor = 0xDFFF3B;
constexpr float kNoteGrey = 0.56f;
constexpr float kBadgeSize = 54;
constexpr float kBadgeCentreY = 35;
constexpr float kBadgeLineAlpha = 0.7f;
constexpr float kLockSize = 48;
constexpr float kLockGrey = 0.6f;

bool flag(const Json& step, const char* key) { return json_int32(json_member(step, key)) != 0; }

// What a page offers, from its step.
enum class StepState { Stock, NeedsLevel, Mounted, Owned, Available, NeedsPreviousStep };

// The order of the tests matters. Page 0 is settled first, because its step is marked purchased
// and mounted and would otherwise offer UNMOUNT. The level comes before ownership, so a purchased
// step above the player's level still shows as locked.
StepState state_of(const Json& step, int index) {
  if (index == 0) return StepState::Stock;
  if (!flag(step, "has_level")) return StepState::NeedsLevel;
  if (flag(step, "is_purchased")) return flag(step, "is_mounted") ? StepState::Mounted : StepState::Owned;
  return flag(step, "is_prev_purchased") ? StepState::Available : StepState::NeedsPreviousStep;
}

std::string price_text(const Json& step) {
  return utils_format_string("$%d", json_int32(json_member(step, "price")));
}

}  // namespace

GarageUpgradeStepView::GarageUpgradeStepView(const Json& step, int index)
    : View(rect_make(0, 0, GarageColumnPanel::kPageWidth * TorvandaController::iphone_scale(),
                     GarageColumnPanel::kPageHeight * TorvandaController::iphone_scale())),
      index_(index),
      upgrade_group_(std::make_unique<Json>()),
      ips_(TorvandaController::iphone_scale()) {
  const float ips = ips_;
  headerLabel_ = GarageColumnPanel::pageLabel(ips, 0, 60, kBoldFont, 11, Color::white(1, 1));
  addSubview(headerLabel_);

  auto badge = std::make_shared<DashedCircle>(rect_make(0, 0, kBadgeSize * ips, kBadgeSize * ips));
  badge->setDashCount(0);
  badge->setLineWidth(2 * ips);
  badge->setLineColor(Color::white(1, kBadgeLineAlpha));
  badge->setCenter({GarageColumnPanel::kPageWidth * ips / 2, kBadgeCentreY * ips});
  // The inset centres the lock in the badge: (54 - 48) / 2 leaves 3 points on each side before
  // scaling.
  auto lock = std::make_shared<ImageView>(rect_make((kBadgeSize - kLockSize) * ips / 2,
                                                    (kBadgeSize - kLockSize) * ips / 2, kLockSize * ips,
                                                    kLockSize * ips));
  // Template rendering draws the picture in the tint colour set below.
  if (std::shared_ptr<UIImage> picture = TDImage::imageNamed("event_icon_locked"))
    lock->setImage(picture->imageWithRenderingMode(ImageRenderingMode::Template));
  lock->setTintColor(Color::white(1, kLockGrey));
  badge->addSubview(lock);
  iconView_ = badge;
  addSubview(iconView_);

  captionLabel_ = GarageColumnPanel::pageLabel(ips, 65, 26, kBoldFont, 20, colorWithHex(kTitleColor));
  priceLabel_ = GarageColumnPanel::pageLabel(ips, 97, 22, kRegularFont, 16, Color::white(1, 1));
  noteLabel_ = GarageColumnPanel::pageLabel(ips, 128, 45, kBoldFont, 11, Color::white(1, kNoteGrey));
  for (const auto& label : {captionLabel_, priceLabel_, noteLabel_}) addSubview(label);

  actionButton_ = GarageColumnPanel::pageButton(ips, "");
  actionButton_->addTarget(
      {}, [this](Control&) { buttonTap(); }, kControlEventTouchUpInside);
  addSubview(actionButton_);
  // Comes last because it writes to the controls made above. The parent is set only after
  // construction, so update must not depend on it.
  update(step);
}

// Defined here, where Json is a complete type, as the unique_ptr in the header needs that to
// delete the step.
GarageUpgradeStepView::~GarageUpgradeStepView() = default;

void GarageUpgradeStepView::update(const Json& step) {
  *upgrade_group_ = step;
  captionLabel_->setText(json_text(json_member(step, "title")).value_or(""));
  // The optional parts are hidden first, so the cases below only need to show their own. A page
  // going from Available to Owned loses its price this way.
  for (View* part :
       {static_cast<View*>(actionButton_.get()), static_cast<View*>(headerLabel_.get()),
        static_cast<View*>(noteLabel_.get()), static_cast<View*>(priceLabel_.get()), iconView_.get()})
    part->setHidden(true);
  auto showLocked = [this, &step](const std::string& note) {
    iconView_->setHidden(false);
    priceLabel_->setText(price_text(step));
    priceLabel_->setHidden(false);
    noteLabel_->setText(note);
    noteLabel_->setHidden(false);
  };
  auto offer = [this](const char* header, const char* button) {
    headerLabel_->setText(header);
    headerLabel_->setHidden(false);
    actionButton_->setTitle(button, kControlStateNormal);
    actionButton_->setHidden(false);
  };
  switch (state_of(step, index_)) {
    case StepState::Stock:
      noteLabel_->setText(text_uppercase("Car base\nperformance level."));
      noteLabel_->setHidden(false);
      break;
    case StepState::NeedsLevel:
      showLocked(
          utils_format_string("REQUIRED\nPLAYER LEVEL %d ", json_int32(json_member(step, "required_level"))));
      break;
    case StepState::Mounted:
      offer("UPGRADE MOUNTED", "UNMOUNT");
      break;
    case StepState::Owned:
      offer("UPGRADE OWNED", "MOUNT");
      break;
    case StepState::Available:
      offer("UPGRADE AVAILABLE", "PURCHASE");
      priceLabel_->setText(price_text(step));
      priceLabel_->setHidden(false);
      break;
    case StepState::NeedsPreviousStep:
      // Page k holds step k, so page 3 asks for step 2. Page 1 does not get here with steps from
      // updateUpgrades, which marks the first group's predecessor as purchased.
      showLocked(utils_format_string("PURCHASE STEP %d\nFIRST", index_ - 1));
      break;
  }
}

void GarageUpgradeStepView::buttonTap() {
  std::shared_ptr<GarageUpgradeView> panel = parent();
  if (!panel) return;
  // Mounting and unmounting rebuild the panel's pages, so nothing of this page is used after the
  // call.
  switch (state_of(*upgrade_group_, index_)) {
    case StepState::Mounted:
      panel->unmountGroup(index_);
      break;
    case StepState::Owned:
      panel->mountGroup(index_);
      break;
    case StepState::Available:
      panel->purchaseGroup(index_);
      break;
    default:
      break;
  }
}
