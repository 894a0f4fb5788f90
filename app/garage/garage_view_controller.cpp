/*
 * Runs the garage screen from set-up to leaving. viewDidLoad builds the views, picks the first
 * car, starts the stage and calls updateCar, which profile notifications call again later. From
 * then on update turns the movement of the scroll view into a camera angle, and drawInRect passes
 * that angle to the stage. viewState_ says whether the car list or a side panel is open: methods
 * set it and then call updateViewState. back closes a panel before it leaves the screen, and
 * selectCar leaves with the shown car activated; both do nothing during a transition.
 */
#include "app/garage/garage_view_controller.h"

#include <cmath>

#include "app/garage/garage_car_list.h"
#include "app/garage/garage_dirt_bands.h"
#include "app/garage/garage_side_panel.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "common/gfx/gfx_state.h"
#include "common/sound/sound.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "ui/gl_view.h"
#include "ui/scroll_view.h"
#include "ui/tap_gesture_recognizer.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr int kEditorTestRace = 1;
constexpr int kBackToEditor = 1;
constexpr int kEditorSavedTrack = 3;
constexpr int kGarageMusicCue = 7;
// The pan surface: a content 500 screens wide whose offset starts far from both ends, so a drag
// turns the car without end in practice.
constexpr float kPanContentScreens = 499.99997f;
// On a screen 1024 points wide the content is 511999 points wide, which puts this start close to
// its middle.
constexpr float kPanStartOffset = 256345.5f;

const char* const kRefreshingNotifications[] = {
    "kGameUpgradePurchasedNotification", "kGameUpgradeDeliveredNotification", "kGameCarPurchasedNotification",
    "kGameCarChangedNotification"};

// A static object, so car() can return a reference even before a car is set.
const Json& empty_car() {
  static const Json empty = Json::object();
  return empty;
}

}  // namespace

GarageViewController::GarageViewController(const Json& options, std::unique_ptr<GarageStage> stage)
    : ips_(TorvandaController::iphone_scale()),
      raceOptions_(std::make_unique<Json>()),
      stage_(std::move(stage)) {
  // Without a race object the options stay at their default value, and selectCar then leads to the
  // career.
  if (const Json* race = json_member(options, "race_options"); race && race->is_object())
    *raceOptions_ = *race;
}

GarageViewController::~GarageViewController() {
  TDPlayer::currentPlayer().notificationCenter().removeObserver(weak_from_this());
  LOG("garage dealloc");
  // Pairs with stage_->init, which is skipped when there is no car.
  if (sceneBuilt_) stage_->free();
  NotificationCenter::defaultCenter().postNotificationName("garageDealloc");
}

std::weak_ptr<GarageViewController> GarageViewController::weakSelf() {
  return std::static_pointer_cast<GarageViewController>(shared_from_this());
}

const Json& GarageViewController::raceOptions() const { return *raceOptions_; }

const Json& GarageViewController::car() const { return car_ ? *car_ : empty_car(); }

void GarageViewController::viewDidLoad() {
  GLViewController::viewDidLoad();
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  glView()->setDrawableMultisample(true);
  // Where views draw the screen's pixels (a software rasteriser) the scene takes its share of them.
  glView()->setShowsScene(true);
  // A fractional scale is rounded down here, such as 2.6 to 2.
  if (!GLView::drawsScreenPixelsAsked())
    glView()->setContentScaleFactor(std::floor(glView()->contentScaleFactor()));
  // Frames at half the display's rate.
  const double refresh = ui_run_loop().refreshPeriod();
  // A period of 1/60 s gives 30 frames a second and 1/120 s gives 60; very long periods still give
  // 1.
  setPreferredFramesPerSecond(std::max(1, static_cast<int>(std::lround(0.5 / refresh))));

  scrollView_ = std::make_shared<ScrollView>(rect_make(0, 0, w, h));
  scrollView_->setContentSize({static_cast<float>(static_cast<int>(w * kPanContentScreens)), h});
  scrollView_->setContentOffset({kPanStartOffset, 0});
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setDecelerationRate(ScrollView::kDecelerationRateNormal);
  scrollView_->setScrollEnabled(true);
  auto tapRecognizer = std::make_shared<TapGestureRecognizer>();
  std::weak_ptr<GarageViewController> weak = weakSelf();
  tapRecognizer->addTarget(weak, [this](GestureRecognizer&) { tap(); });
  scrollView_->addGestureRecognizer(tapRecognizer);
  guiView_ = std::make_shared<View>(rect_make(0, 0, w, h));
  guiView_->setBackgroundColor(Color::clear());
  guiView_->addSubview(scrollView_);
  view()->addSubview(guiView_);

  cars_ = garage_cars_for_race(*raceOptions_);
  carIndex_ = 0;
  createGuiPad();
  KeyValueStore* settings =
      TorvandaController::sharedInstance() ? &TorvandaController::sharedInstance()->settings() : nullptr;
  std::optional<std::string> lastUsed;
  // Only a stored string counts, so a missing setting leaves lastUsed without a value rather than
  // with an empty key.
  if (settings && settings->objectForKey(kLastUsedCarSetting).is_string())
    lastUsed = settings->stringForKey(kLastUsedCarSetting);
  carIndex_ = garage_first_car_index(cars_, *raceOptions_, lastUsed);

  // With no cars the stage is not initialised and sceneBuilt_ stays false, which keeps drawInRect
  // from drawing.
  if (!cars_.empty()) {
    const Json& first = *cars_[carIndex_];
    const std::string key = json_text(json_member(first, "car_key")).value_or("");
    stage_->init(weak, first["model"], TDPlayer::currentPlayer().getActivePaintOnCar(key));
    sceneBuilt_ = true;
  }
  updateCar();
  observeProfile();
  ui_run_loop().after(kWelcomeDelay, weak, [this] { giveFunds(); });
}

void GarageViewController::observeProfile() {
  NotificationCenter& center = TDPlayer::currentPlayer().notificationCenter();
  std::weak_ptr<GarageViewController> weak = weakSelf();
  for (const char* name : kRefreshingNotifications)
    center.addObserver(weak, name, nullptr, [this](const Notification&) { updateCar(); });
}

void GarageViewController::viewWillAppear(bool animated) {
  GLViewController::viewWillAppear(animated);
  animateOut();
  guiEnabled_ = true;
  shell_answer(&AppShell::hideTransition);
  shell_answer(&AppShell::showStatusBarAnimated, true);
  // The sound bank is touched only once it has started. Music prompts are stopped before the
  // garage's own begins, or it would be silenced with them.
  if (sound_bank.started) sound_check_result(sound_bank.effects[SOUND_UI_PASSES].stop());
  sound_stop_music_prompts();
  if (sound_bank.started) sound_check_result(sound_bank.music_prompts[kGarageMusicCue].begin());
}

void GarageViewController::update() {
  // The scene is still unless the camera turns (or the car or its paint changes, which ask for
  // their frame themselves).
  const float x = scrollView_->contentOffset().x;
  if (x == previousPanOffset_) return;
  // Only the change since the last frame counts: a drag of 50 points turns the camera by 0.1
  // radians. The offset is stored afterwards so that the same movement is not added again.
  orbitAngle_ += (x - previousPanOffset_) * kRadiansPerPoint;
  previousPanOffset_ = x;
  glView()->setNeedsDisplay();
}

void GarageViewController::drawInRect(GLView& view, const Rect& /*rect*/) {
  if (!sceneBuilt_) return;
  stage_->draw(view.pixelWidth(), view.pixelHeight(), view.contentScaleFactor(), orbitAngle_);
  // Without a renderer (tests of the screen alone) nothing is bound to draw into.
  if (dirtBands_ && gfx_state.context) dirtBands_->draw(view.bounds().size);
}

void GarageViewController::activate() { setPaused(false); }

void GarageViewController::deactivate() { setPaused(true); }

void GarageViewController::cleanup() {
  // Ends the profile's calls to updateCar while the controller may still be held elsewhere.
  TDPlayer::currentPlayer().notificationCenter().removeObserver(weak_from_this());
}

void GarageViewController::paintCar() {
  viewState_ = kPaints;
  updateViewState();
}

void GarageViewController::upgradeCar() {
  viewState_ = kUpgrades;
  updateViewState();
}

void GarageViewController::tap() {
  // In the car list back would leave the garage, so a tap there is ignored.
  if (viewState_ == kPaints || viewState_ == kUpgrades) back();
}

void GarageViewController::back() {
  TorvandaController* root = TorvandaController::sharedInstance();
  if (root && root->transitionActive()) return;
  if (viewState_ != kCarList) {
    viewState_ = kCarList;
    updateViewState();
    return;
  }
  // A test race goes back to the editor with its track id only when both values match; otherwise
  // the garage just closes.
  if (json_int32(json_member(*raceOptions_, "race_type")) == kEditorTestRace &&
      json_int32(json_member(*raceOptions_, "on_close_action")) == kBackToEditor) {
    shell_answer(&AppShell::showEditorWithOptions, Json{{"start_type", kEditorSavedTrack},
                                                        {"id", json_int32(json_member(*raceOptions_, "id"))},
                                                        {"test_race_cancelled", true}});
    return;
  }
  shell_answer(&AppShell::closeGarage);
}

void GarageViewController::selectCar() {
  TorvandaController* root = TorvandaController::sharedInstance();
  if (root && root->transitionActive()) return;
  sound_start_effect(SOUND_UI_CAR_REV);
  const std::string key = json_text(json_member(car(), "car_key")).value_or("");
  // The car is activated before the next screen opens, since the race options are passed on as
  // they came, without the choice made here.
  TDPlayer::currentPlayer().activateCar(key);
  if (!raceOptions_->is_object()) {
    if (root) root->showCareer();
    return;
  }
  // viewDidLoad hands this setting to garage_first_car_index on a later visit. Other races leave
  // the stored key as it is.
  if (garage_is_downloaded_single_race(*raceOptions_) && root)
    root->settings().setString(key, kLastUsedCarSetting);
  shell_answer(&AppShell::showRaceWithOptions, *raceOptions_);
}
