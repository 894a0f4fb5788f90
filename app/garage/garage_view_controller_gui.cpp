// The garage's 2D controls over the scene and the car they show: title, badge, tag, bars, arrows,
// the race hint, the panels, and the fades of a car switch.
#include "app/garage/garage_arrow_button.h"
#include "app/garage/garage_dirt_bands.h"
#include "app/garage/garage_owned_view.h"
#include "app/garage/garage_paint_view.h"
#include "app/garage/garage_purchase_view.h"
#include "app/garage/garage_side_panel.h"
#include "app/garage/garage_upgrade_view.h"
#include "app/garage/garage_view_controller.h"
#include "app/garage/owned_car_label.h"
#include "app/player/player_json.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_car_class_icon.h"
#include "app/toolkit/td_labeled_progress_view.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/label.h"
#include "ui/scroll_view.h"

namespace {

// Minus 15 degrees (pi / 12 = 0.2617994). The title, badge and tag share it, so that the three
// stay parallel.
constexpr float kTiltRadians = -0.2617994f;
constexpr int kShadowBelow = 3;
constexpr int kBlueBar = 2;
constexpr uint32_t kRallyHintColor = 0x32D1FF;
constexpr int kRallyStage = 8;
constexpr float kOwnedPanelPhoneWidth = 350;
constexpr float kOwnedPanelTabletWidth = 660;
constexpr float kPurchasePanelWidth = 350;
constexpr uint32_t kNormalStepColor = 0x69CDF3;
constexpr uint32_t kUpgradeStepColor = 0xD8FF39;
constexpr float kStepTextGrey = 0.15f;
constexpr uint32_t kFrontValueColor = 0x32D1FF;
constexpr uint32_t kBackValueColor = 0xDDFC0E;
constexpr int kGreenBar = 3;
// Counted in the performance view's own units, before its scale: on a phone with ips 1 the scale
// of 0.5 turns 45 into 22.5 points on screen.
constexpr float kStepLabelRise = 45;

// A bar of the performance panel: its caption, and where its value, display value and text format
// are in a performance dictionary.
struct BarRow {
  const char* caption;
  const char* value;
  const char* display;
  const char* format;
};
// The rows are matched to bars_ by index, so the two must have the same length and order. Row 0
// has to stay the speed, because updateNormalLabel hangs its step labels over bars_[0].
constexpr BarRow kBarRows[4] = {
    {"Speed", "speed_max_normalized", "speed_max_human", "%.0f kph"},
    {"Accel", "power_coeficient_normalized", "power_coeficient_human", "%.1f s"},
    {"Brakes", "decel_normalized", "decel_human", "%.1f m"},
    {"Grip", "grip_normalized", "grip_human", "%.2f g"},
};

// A missing key or a value that is no number gives 0, so a gap in the data draws an empty bar
// instead of failing in get().
float float_of(const Json& dictionary, const char* key) {
  const Json* value = json_member(dictionary, key);
  return value && value->is_number() ? value->get<float>() : 0.0f;
}

// Each format in kBarRows must take exactly one double, which is why the float is widened by hand.
// An acceleration of 4.26 with "%.1f s" reads "4.3 s".
std::string bar_text(const BarRow& row, const Json& performance) {
  return utils_format_string(row.format, static_cast<double>(float_of(performance, row.display)));
}

std::string car_key_of(const Json& car) { return json_text(json_member(car, "car_key")).value_or(""); }

}  // namespace

// Builds the controls that stay for the life of the screen. updateViewState, updateCar and the
// fades use the labels, arrows and bars without a null check, so this has to run before any of
// them. The panels are not made here but on first use.
void GarageViewController::createGuiPad() {
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  const float ips = ips_;
  const float bottomHeight = (is_phone() ? 150 : 220) * ips;
  dirtBands_ = std::make_unique<GarageDirtBands>(
      TDImage::imageNamed("garage_dirt_top"), rect_make(0, 0, w, 80 * ips),
      TDImage::imageNamed("garage_dirt_bottom_left"), rect_make(0, h - bottomHeight, w, bottomHeight));

  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  const float notch = hasNotch ? 20 * ips : 0;
  const AffineTransform tilt = AffineTransform::rotation(kTiltRadians);
  carTitleLabel_ = helper.labelWithFrame(rect_make(0, 0, 180 * ips, 30 * ips), kRegularFont,
                                         static_cast<int>(25 * ips), Color::white(1, 1), kShadowBelow);
  carTitleLabel_->setCenter({110 * ips + notch, 70 * ips});
  carTitleLabel_->setTransform(tilt);
  guiView_->addSubview(carTitleLabel_);
  carClassIcon_ = std::make_shared<TDCarClassIcon>(0.5f * ips, Point{45 * ips + notch, 55 * ips}, 0);
  // The tilt is combined with the transform the icon got from its constructor; setting the tilt
  // alone would throw that one away.
  carClassIcon_->setTransform(tilt.concat(carClassIcon_->transform()));
  guiView_->addSubview(carClassIcon_);
  ownedCarLabel_ = std::make_shared<OwnedCarLabel>(rect_make(0, 0, 100 * ips, 20 * ips));
  ownedCarLabel_->setCenter({70 * ips + notch, 110 * ips});
  ownedCarLabel_->setTransform(tilt);
  // Hidden and alpha are two separate switches. updateCar sets hidden from the ownership, and
  // animateIn raises the alpha of a tag that is not hidden, so the tag first appears with a fade.
  ownedCarLabel_->setHidden(true);
  ownedCarLabel_->setAlpha(0);
  guiView_->addSubview(ownedCarLabel_);

  const float arrow = 50 * ips;
  const float inset = hasNotch ? 20 * ips : 0;
  nextButton_ =
      std::make_shared<GarageArrowButton>(rect_make(w - arrow - inset, h / 2 - 10 * ips, arrow, arrow));
  previousButton_ = std::make_shared<GarageArrowButton>(rect_make(inset, h / 2 - 10 * ips, arrow, arrow));
  // The buttons are held by this controller, so their handlers are given a weak pointer to it; a
  // strong one would make the two keep each other alive.
  std::weak_ptr<GarageViewController> weak = weakSelf();
  for (auto& [button, image, action] :
       {std::tuple{nextButton_, "home_arrow_right_iphone", &GarageViewController::nextCar},
        std::tuple{previousButton_, "home_arrow_left_iphone", &GarageViewController::previousCar}}) {
    // Insets of 10 on a 50-point button leave a 30-point square for the arrow, so the area that
    // takes the tap is larger than the picture.
    button->setContentEdgeInsets({10 * ips, 10 * ips, 10 * ips, 10 * ips});
    std::shared_ptr<UIImage> picture = TDImage::imageNamed(image);
    // Without the picture the button is still placed and still works; it just gets no image.
    if (picture)
      button->setImage(picture->imageWithRenderingMode(ImageRenderingMode::Template), kControlStateNormal);
    // The handler needs its own copy of the member pointer, because the tuple it is read from is
    // gone when the loop ends.
    button->addTarget(
        weak, [this, act = action](Control&) { (this->*act)(); }, kControlEventTouchUpInside);
    guiView_->addSubview(button);
  }

  createPerformanceView(w, h);

  // The hint exists just when the garage was opened to choose a car for a race. Otherwise
  // rallySelectLabel_ stays null, and updateViewState tests for that.
  if (raceOptions_->is_object()) {
    rallySelectLabel_ =
        helper.labelWithFrame(rect_make(0, 0, 250, 25 * ips), kBoldFont, static_cast<int>(14 * ips),
                              colorWithHex(kRallyHintColor), kShadowBelow);
    rallySelectLabel_->setTextAlignment(TextAlignment::Center);
    rallySelectLabel_->setBackgroundColor(Color::white(0, 0.6f));
    rallySelectLabel_->setText(json_int32(json_member(*raceOptions_, "race_type")) == kRallyStage
                                   ? "Select car for this rally"
                                   : "Select car for this race");
    helper.updateLabelFrame(*rallySelectLabel_, 10, 250);
    // Read after the label is fitted to its text, since the right edge is what must stay put. With
    // ips 1, a screen 568 wide and a label of 170, the centre is 568 - 85 - 5 = 478 and the label
    // ends at 563.
    const float width = rallySelectLabel_->frame().size.width;
    rallySelectLabel_->setCenter({w - width / 2 - 5 * ips, 55 * ips});
    guiView_->addSubview(rallySelectLabel_);
  }
}

// Lays the bars out in fixed units and then scales the whole view, so the positions inside it need
// no ips. On a phone the four bars start at 0, 40, 80 and 120, and the last ends at 142 of the 165
// units of height.
void GarageViewController::createPerformanceView(float /*w*/, float h) {
  const float ips = ips_;
  const bool phone = is_phone();
  const Size size = phone ? Size{450, 165} : Size{80 * ips, 120 * ips};
  const float scale = (phone ? 0.5f : 0.55f) * ips;
  performanceView_ = std::make_shared<View>(rect_make(0, 0, size.width, size.height));
  const int captionWidth = phone ? static_cast<int>(120 * ips) : 150;
  const int barWidth = phone ? static_cast<int>(90 * ips) : 220;
  for (size_t i = 0; i < bars_.size(); ++i) {
    bars_[i] = std::make_shared<TDLabeledProgressView>(kBarRows[i].caption, captionWidth, barWidth,
                                                       rect_make(0, 40.0f * static_cast<float>(i), 475, 22));
    bars_[i]->setValueColor(Color::white(1, 1));
    performanceView_->addSubview(bars_[i]);
  }
  // The pairs hold the addresses of the two fields, so the assignment below fills the fields
  // themselves. Both labels stay hidden until updateNormalLabel gives them a text.
  for (auto [label, background] :
       {std::pair{&perfNormalLabel_, kNormalStepColor}, std::pair{&perfUpgradeLabel_, kUpgradeStepColor}}) {
    *label = TDGUIHelper::sharedInstance().labelWithFrame(rect_make(0, 0, 50, 22), kBoldFont, 15,
                                                          Color::white(kStepTextGrey, 1), kNoShadow);
    (*label)->setTextAlignment(TextAlignment::Center);
    (*label)->setBackgroundColor(colorWithHex(background));
    (*label)->setHidden(true);
    performanceView_->addSubview(*label);
  }
  performanceView_->setTransform(AffineTransform::scale(scale, scale));
  // Taken after the scale is set, because the centre must come from the scaled size. A phone with
  // ips 1 gives 225 by 82.5, so with h at 320 the centre is (112.5, 278.75) and the view sits in
  // the bottom left corner.
  const Rect shown = performanceView_->frame();
  performanceView_->setCenter({shown.size.width / 2, h - shown.size.height / 2});
  guiView_->addSubview(performanceView_);
}

// Brings the controls in line with cars_[carIndex_]. It first forgets any pending confirmation and
// upgrade choice, since those belonged to the car shown before. With an empty list it stops there
// and leaves car_ as it was.
void GarageViewController::updateCar() {
  alertAction_ = kNoAlert;
  groupIndexToPurchase_ = -1;
  if (cars_.empty()) return;
  car_ = cars_[carIndex_];
  const std::string key = car_key_of(*car_);
  TDPlayer& player = TDPlayer::currentPlayer();
  // The mounted upgrades go into the figures, so the rating, class and bars describe the car as
  // the player has it now.
  const Json upgrades = player.mountedUpgradesOnCar(key, false);
  const Json perf = TDFleet::fleet().performanceOfCar(key, upgrades, true);

  carTitleLabel_->setText(json_text(json_member(*car_, "title")).value_or(""));
  carClassIcon_->setRating(json_int32(json_member(perf, "rating")),
                           json_text(json_member(perf, "car_class")).value_or(""));
  // Hidden first and shown again just in the car list and the upgrades, so in the paint view the
  // tag stays away even from an owned car.
  ownedCarLabel_->setHidden(true);
  showPerformance(perf);
  const bool owned = player.hasPurchasedCar(key);
  if (viewState_ == kCarList || viewState_ == kUpgrades) ownedCarLabel_->setHidden(!owned);
  // The rest belongs to the car list. Were it to run in the paint view, it would put the active
  // paint over the one being previewed and bring up a bottom panel beside the side panel.
  if (viewState_ != kCarList) return;
  const Json* paint = json_member((*car_)["model"]["paint"], activePaint());
  // Before the scene is built there is nothing to paint, and an active paint that this car does
  // not list leaves the present texture alone.
  if (sceneBuilt_ && paint) {
    stage_->setPaintTexture(json_text(json_member(*paint, "garage_texture")).value_or(""));
    glView()->setNeedsDisplay();
  }
  showCarPanel(owned);
}

// Shows one set of figures: the normalized value sets the length of the bar and the human one its
// text. It also puts back the single blue style and white text, which undoes the comparison drawn
// by updatePerformance.
void GarageViewController::showPerformance(const Json& performance) {
  for (size_t i = 0; i < bars_.size(); ++i) {
    const BarRow& row = kBarRows[i];
    bars_[i]->setProgressValue(float_of(performance, row.value), bar_text(row, performance));
    bars_[i]->setProgressStyle(kBlueBar);
    bars_[i]->setValueColor(Color::white(1, 1));
  }
}

// Without upgraded it shows the plain figures; with it, each bar compares the two sets, the
// present value in front in blue and the upgraded one behind in green. Calls outside the upgrade
// view are dropped, so a late one can't change the bars of the car list.
void GarageViewController::updatePerformance(const Json& performance, const Json* upgraded) {
  if (viewState_ != kUpgrades) return;
  if (!upgraded) {
    // The front and back text colours of a comparison are cleared here because showPerformance
    // does not touch them.
    for (const auto& bar : bars_) bar->setFrontValueColor(Color::white(1, 1), std::nullopt);
    showPerformance(performance);
    return;
  }
  for (size_t i = 0; i < bars_.size(); ++i) {
    const BarRow& row = kBarRows[i];
    bars_[i]->setFrontProgressStyle(kBlueBar, kGreenBar);
    bars_[i]->setFrontValueColor(colorWithHex(kFrontValueColor), colorWithHex(kBackValueColor));
    bars_[i]->setFrontProgressValue(float_of(performance, row.value), bar_text(row, performance),
                                    float_of(*upgraded, row.value), bar_text(row, *upgraded));
  }
}

// Puts the names of the present and the offered step over the two values of the speed bar. The
// places are read at the moment of the call, so the bars should be updated first; a later change
// does not move the labels. A bar without a back label has no second value to point at, and the
// upgrade label is hidden.
void GarageViewController::updateNormalLabel(const std::optional<std::string>& normal,
                                             const std::optional<std::string>& upgrade) {
  const TDLabeledProgressView& speed = *bars_[0];
  placeStepLabel(*perfNormalLabel_, normal, *speed.frontLabel());
  if (speed.backLabel()) {
    placeStepLabel(*perfUpgradeLabel_, upgrade, *speed.backLabel());
  } else {
    perfUpgradeLabel_->setHidden(true);
  }
}

void GarageViewController::placeStepLabel(Label& label, const std::optional<std::string>& text,
                                          const Label& over) {
  if (!text) {
    label.setHidden(true);
    return;
  }
  label.setText(*text);
  label.setHidden(false);
  // The label is fitted to its new text before it is centred; the other way round, the change of
  // width could shift it off the value.
  TDGUIHelper::sharedInstance().updateLabelFrame(label, 10, 50);
  // The step labels are children of performanceView_, so the centre of the value label is
  // converted to that view's coordinates. A value centred at (300, 11) puts the step label at
  // (300, -34), above the top edge of the view.
  const Point centre =
      over.convertPointToView({over.bounds().midX(), over.bounds().midY()}, performanceView_.get());
  label.setCenter({centre.x, centre.y - kStepLabelRise});
}

// Changes the scene alone and stores nothing. A paint that is merely previewed is undone on the
// return to the car list, where updateCar applies the active paint again.
void GarageViewController::previewCarPaint(const Json& paint) {
  if (viewState_ != kPaints || !sceneBuilt_) return;
  stage_->setPaintTexture(json_text(json_member(paint, "garage_texture")).value_or(""));
  glView()->setNeedsDisplay();
}

void GarageViewController::selectCarPaint(const Json& paint) {
  const std::string paintKey = json_text(json_member(paint, "paint_key")).value_or("");
  const std::string key = car_key_of(car());
  TDPlayer& player = TDPlayer::currentPlayer();
  // Unlocked before it is made active, so that the active paint is one the player has. A paint
  // unlocked earlier goes straight to the next step.
  if (!player.isPaintUnlocked(paintKey, key)) player.unlockPaint(paintKey, key);
  player.setActivePaint(paintKey, key);
}

// Swaps the two bottom panels, which exclude each other: the race panel for an owned car, the
// purchase panel for any other. Each is made on first need with its top at h, just below the
// screen, and then reused. ownedPanelShown_ records the choice for preferredFocusedView.
void GarageViewController::showCarPanel(bool owned) {
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  std::weak_ptr<GarageViewController> weak = weakSelf();
  ownedPanelShown_ = owned;
  if (owned) {
    if (purchaseView_) purchaseView_->hide();
    if (!ownedView_) {
      const float width = is_phone() ? kOwnedPanelPhoneWidth : kOwnedPanelTabletWidth;
      ownedView_ = std::make_shared<GarageOwnedView>(rect_make(w - width, h, width, kGaragePanelHeight));
      ownedView_->setParent(weak);
      guiView_->addSubview(ownedView_);
    }
    // A panel added after the bars lies above them, so the bars are raised again wherever the two
    // overlap.
    guiView_->bringSubviewToFront(*performanceView_);
    ownedView_->show();
    return;
  }
  if (!purchaseView_) {
    purchaseView_ = std::make_shared<GaragePurchaseView>(
        rect_make(w - kPurchasePanelWidth, h, kPurchasePanelWidth, kGaragePanelHeight));
    purchaseView_->setParent(weak);
    guiView_->addSubview(purchaseView_);
  }
  purchaseView_->show();
  guiView_->bringSubviewToFront(*performanceView_);
  if (ownedView_) ownedView_->hide();
}

// Gives the main button of the panel that showCarPanel chose last, or null while that panel has
// not been made yet.
std::shared_ptr<View> GarageViewController::preferredFocusedView() {
  if (ownedPanelShown_) return ownedView_ ? ownedView_->raceButton() : nullptr;
  return purchaseView_ ? purchaseView_->purchaseButton() : nullptr;
}

// Reads cars_[carIndex_] and not car_: during a switch the index has already moved on, while car_
// keeps the old car until updateCar runs after the fade.
std::string GarageViewController::activePaint() const {
  if (cars_.empty()) return "default";
  return TDPlayer::currentPlayer().getActivePaintOnCar(car_key_of(*cars_[carIndex_]));
}

void GarageViewController::nextCar() {
  if (!guiEnabled_ || cars_.empty()) return;
  // Wraps at the end: with three cars, index 2 is followed by 0. A list of one car switches to
  // itself.
  switchCar(carIndex_ + 1 == cars_.size() ? 0 : carIndex_ + 1, false);
}

void GarageViewController::previousCar() {
  if (!guiEnabled_ || cars_.empty()) return;
  // The index is unsigned, so 0 has to be caught before the subtraction. With three cars, 0 goes
  // to 2.
  switchCar(carIndex_ == 0 ? cars_.size() - 1 : carIndex_ - 1, true);
}

// Starts the new car on the stage at once, while the labels still fade out with the old car's
// data. Taps on the arrows are ignored from here on; the fades do not set guiEnabled_ back.
void GarageViewController::switchCar(size_t index, bool previous) {
  guiEnabled_ = false;
  // Must come before setCar, because activePaint() looks up the paint by this index.
  carIndex_ = index;
  stage_->setCar((*cars_[carIndex_])["model"], activePaint(), previous);
  glView()->setNeedsDisplay();
  animateOut();
}

// The texts are exchanged between the two fades, at alpha 0, so the player does not see them jump
// from one car to the next.
void GarageViewController::animateOut() {
  std::weak_ptr<GarageViewController> weak = weakSelf();
  View::animateWithDuration(
      kFadeOutSeconds,
      [this] {
        carTitleLabel_->setAlpha(0);
        carClassIcon_->setAlpha(0);
        ownedCarLabel_->setAlpha(0);
      },
      [this, weak](bool) {
        // The fade may end after the garage has gone, and the calls below use the raw this.
        if (weak.expired()) return;
        updateCar();
        animateIn();
      });
}

void GarageViewController::animateIn() {
  View::animateWithDuration(kFadeInSeconds, [this] {
    carTitleLabel_->setAlpha(1);
    carClassIcon_->setAlpha(1);
    // Ownership is settled by updateCar just before. The tag of a car not owned keeps alpha 0, so
    // it can fade in if the car is bought later.
    if (!ownedCarLabel_->isHidden()) ownedCarLabel_->setAlpha(1);
  });
}

// Returns the panel in the given slot, making it first when the slot is empty. It starts at x = w,
// just outside the right edge, and leaves the top 40 * ips free. The argument must be a field of
// this controller, because its address is kept for the hidden handler; a local variable would be
// gone by then.
template <typename Panel>
std::shared_ptr<GarageSidePanel> GarageViewController::sidePanel(std::shared_ptr<GarageSidePanel>& panel) {
  if (!panel) {
    const float w = static_cast<float>(TorvandaController::w()),
                h = static_cast<float>(TorvandaController::h());
    panel = std::make_shared<Panel>(rect_make(w, 40 * ips_, 192 * ips_, h - 40 * ips_));
    std::weak_ptr<GarageViewController> weak = weakSelf();
    panel->setParent(weak);
    std::shared_ptr<GarageSidePanel>* slot = &panel;
    panel->setHiddenHandler([weak, slot] {
      // A hidden panel is dropped, so the next call builds a new one. The lock comes first because
      // the slot lies inside the controller and is valid only as long as that lives.
      if (auto self = weak.lock()) slot->reset();
    });
    guiView_->addSubview(panel);
  }
  return panel;
}

// Applies viewState_ to the controls, so it has to be called after each change of it. The car list
// uses the bottom panels, and the other two states one side panel each; whichever group is leaving
// is hidden.
void GarageViewController::updateViewState() {
  const bool list = viewState_ == kCarList;
  if (rallySelectLabel_) rallySelectLabel_->setHidden(!list);
  nextButton_->setHidden(!list);
  previousButton_->setHidden(!list);
  performanceView_->setHidden(viewState_ == kPaints);
  if (list) {
    if (upgradeView_) upgradeView_->hide();
    if (paintView_) paintView_->hide();
    // Also picks up what changed in the side panels: the mounted upgrades in the bars and the
    // active paint on the car.
    updateCar();
    return;
  }
  if (ownedView_) ownedView_->hide();
  if (purchaseView_) purchaseView_->hide();
  if (viewState_ == kPaints) {
    sidePanel<GaragePaintView>(paintView_)->show();
  } else {
    sidePanel<GarageUpgradeView>(upgradeView_)->show();
    guiView_->bringSubviewToFront(*performanceView_);
  }
}
