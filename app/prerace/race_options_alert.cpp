#include "app/prerace/race_options_alert.h"

#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/race/race_cars.h"
#include "common/race/race_state.h"
#include "common/race/race_track_load.h"
#include "common/resources/daytime.h"
#include "platform/base/json.h"
#include "platform/foundation/notification_center.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr const char* kBuiltNotification = "kGameBuiltPhysicsAndGeometryNotification";
constexpr double kCoverSeconds = 0.2;

}  // namespace

RaceOptionsAlert::RaceOptionsAlert(const Rect& frame) : TDAlert(frame) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  showSound_ = false;
  const float i = ips_;
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  setAlpha(0);
  init_daytime_ = daytime_ = current_daytime;
  init_weather_ = weather_type_ = current_weather;

  TorvandaController* root = TorvandaController::sharedInstance();
  auto blur = std::make_shared<View>(rect_make(0, 0, w, h));
  blur->setUserInteractionEnabled(false);
  gui.addDarkBlurToView(*blur, root ? root->view().get() : nullptr, 0.4f);
  addSubview(blur);
  auto dirt = std::make_shared<ImageView>(rect_make(0, 0, w, h));
  dirt->setImage(TDImage::imageNamed("race_dirt_aus1", "jpg"));
  dirt->setAlpha(0.4f);
  addSubview(dirt);

  auto title = gui.labelWithFrame(rect_make(0, 0, 400 * i, 40 * i), 3, static_cast<int>(25 * i),
                                  Color::white(1, 1), 0);
  title->setTextAlignment(TextAlignment::Center);
  title->setText("ENVIRONMENT SETUP");
  title->setCenter({w / 2, 35 * i});
  addSubview(title);

  const float labelTop = title->center().y + 40 * i;
  const auto column = [&](const char* caption, float left) {
    auto label = gui.labelWithFrame(rect_make(left, labelTop, 220 * i, 30 * i), 1, static_cast<int>(16 * i),
                                    Color::white(1, 1), 0);
    label->setTextAlignment(TextAlignment::Center);
    label->setText(caption);
    addSubview(label);
    return label->center();
  };
  const Point daytimeCaption = column("Daytime", w / 2 - 220 * i);
  dayButton_ = choiceButton("DAY", daytimeCaption.x, daytimeCaption.y + 40 * i);
  duskButton_ = choiceButton("DUSK", daytimeCaption.x, daytimeCaption.y + 84 * i);
  nightButton_ = choiceButton("NIGHT", daytimeCaption.x, daytimeCaption.y + 128 * i);
  const Point weatherCaption = column("Weather", w / 2);
  clearButton_ = choiceButton("CLEAR SKY", weatherCaption.x, weatherCaption.y + 40 * i);
  fogButton_ = choiceButton("FOG", weatherCaption.x, weatherCaption.y + 84 * i);
  rainButton_ = choiceButton("RAIN/SNOW", weatherCaption.x, weatherCaption.y + 128 * i);

  confirmButton_ = gui.buttonWithStyle(3, 0.6f * i, 200);
  confirmButton_->setTitle("CONFIRM", kControlStateNormal);
  confirmButton_->setCenter({w / 2, h - confirmButton_->frame().size.height / 2 - 10 * i});
  confirmButton_->addTarget(
      {}, [this](Control&) { close(); }, kControlEventTouchUpInside);
  addSubview(confirmButton_);

  // It takes every touch while shown.
  modal_ = std::make_shared<View>(rect_make(0, 0, w, h));
  modal_->setBackgroundColor(Color::white(0, 0.8f));
  modal_->setAlpha(0);
  auto wait = gui.labelWithFrame(rect_make(0, 0, 200 * i, 40 * i), 2, static_cast<int>(15 * i),
                                 Color::white(0.2f, 1), 0);
  wait->setBackgroundColor(Color::white(0.7f, 1));
  gui.addRoudedCornersToView(*wait, 20 * i);
  wait->setTextAlignment(TextAlignment::Center);
  wait->setText("Please wait...");
  wait->setCenter({w / 2, h / 2});
  modal_->addSubview(wait);
  addSubview(modal_);

  update();
}

RaceOptionsAlert::~RaceOptionsAlert() {
  NotificationCenter::defaultCenter().removeObserver(weak_from_this());
}

std::shared_ptr<TDBlurredButton> RaceOptionsAlert::choiceButton(const char* title, float centreX,
                                                                float centreY) {
  const float i = ips_;
  auto button = std::make_shared<TDBlurredButton>(rect_make(0, 0, 190 * i, 40 * i));
  button->setHighlighted(false);
  if (button->bgView()) TDGUIHelper::sharedInstance().addRoudedCornersToView(*button->bgView(), 5 * i);
  button->setTitle(title, kControlStateNormal);
  button->setCenter({centreX, centreY});
  button->addTarget(
      {}, [this](Control& control) { buttonTap(static_cast<Button&>(control)); }, kControlEventTouchUpInside);
  addSubview(button);
  return button;
}

void RaceOptionsAlert::buttonTap(Button& button) {
  if (&button == dayButton_.get()) daytime_ = 1;
  if (&button == duskButton_.get()) daytime_ = 2;
  if (&button == nightButton_.get()) daytime_ = 3;
  if (&button == clearButton_.get()) weather_type_ = 1;
  if (&button == fogButton_.get()) weather_type_ = 3;
  if (&button == rainButton_.get()) weather_type_ = 2;
  update();
}

void RaceOptionsAlert::update() {
  dayButton_->setSelected(daytime_ == 1);
  duskButton_->setSelected(daytime_ == 2);
  nightButton_->setSelected(daytime_ == 3);
  clearButton_->setSelected(weather_type_ == 1);
  fogButton_->setSelected(weather_type_ == 3);
  rainButton_->setSelected(weather_type_ == 2);
}

void RaceOptionsAlert::close() {
  if (rebuilding_) return;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  const bool daytimeChanged = daytime_ != init_daytime_;
  const bool weatherChanged = weather_type_ != init_weather_;
  if (daytimeChanged) {
    current_daytime = daytime_;
    center.postNotificationName("kGameChangedDaytimeNotification");
  }
  if (weatherChanged) {
    current_weather = weather_type_;
    center.postNotificationName("kGameChangedWeatherNotification", nullptr, {{"weather", weather_type_}});
  }
  if (!daytimeChanged && !weatherChanged) {
    hide(false);
    return;
  }
  rebuilding_ = true;
  const std::weak_ptr<View> weak = weak_from_this();
  center.addObserver(weak, kBuiltNotification, nullptr, [weak](const Notification&) {
    if (auto self = std::static_pointer_cast<RaceOptionsAlert>(weak.lock())) self->raceCallback();
  });
  View::animateWithDuration(
      kCoverSeconds, [this] { modal_->setAlpha(1); },
      [weak](bool) {
        if (auto self = std::static_pointer_cast<RaceOptionsAlert>(weak.lock())) self->rebuildTrack();
      });
}

void RaceOptionsAlert::raceCallback() {
  NotificationCenter::defaultCenter().removeObserver(weak_from_this());
  hide(false);
}

void RaceOptionsAlert::rebuildTrack() {
  race_unload_track();
  race_load_track();
  race_setup_player_car();
}
