#include "app/garage/garage_view_controller.h"

#include <nlohmann/json.hpp>

#include "app/player/player_json.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "common/gfx/gfx_state.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"
#include "ui/button.h"
#include "ui/gl_view.h"
#include "ui/label.h"

namespace {

constexpr int kGreenStyle = 0;
constexpr int kDarkGreyStyle = 2;
constexpr float kButtonScale = 0.6f;
constexpr float kButtonWidth = 150;
constexpr float kMargin = 16;
constexpr int kEditorTestRace = 1;
constexpr int kBackToEditor = 1;
constexpr int kEditorSavedTrack = 3;

std::shared_ptr<Label> centred_label(const Rect& frame, const char* font, float size, float grey) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(UIFont::fontWithName(font, size));
  label->setTextColor(Color::white(grey, 1));
  label->setTextAlignment(TextAlignment::Center);
  return label;
}

}  // namespace

GarageViewController::GarageViewController(const Json& options) : raceOptions_(std::make_unique<Json>()) {
  if (const Json* race = json_member(options, "race_options"); race && race->is_object())
    *raceOptions_ = *race;
}

GarageViewController::~GarageViewController() {
  LOG("garage dealloc");
  NotificationCenter::defaultCenter().postNotificationName("garageDealloc");
}

const Json& GarageViewController::raceOptions() const { return *raceOptions_; }

void GarageViewController::viewDidLoad() {
  GLViewController::viewDidLoad();
  const Rect bounds = view()->bounds();
  const float middle = bounds.size.height / 2;
  auto name = centred_label(rect_make(0, middle - 40, bounds.size.width, 50), "EtelkaText-Bold", 34, 1);
  name->setText("GarageViewController");
  view()->addSubview(name);
  auto detail = centred_label(rect_make(0, middle + 14, bounds.size.width, 30), "EtelkaText", 17, 0.7f);
  const Json* track = json_member(*raceOptions_, "track_id");
  detail->setText(raceOptions_->is_object() ? "race " + json_id_text(track).value_or("") : "");
  view()->addSubview(detail);

  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  std::shared_ptr<Button> back = helper.buttonWithStyle(kDarkGreyStyle, kButtonScale, kButtonWidth);
  back->setTitle("BACK", kControlStateNormal);
  back->setCenter({kMargin + back->frame().size.width / 2, kMargin + back->frame().size.height / 2});
  back->addTarget(
      {},
      [](Control&) {
        if (TorvandaController* root = TorvandaController::sharedInstance()) root->back();
      },
      kControlEventTouchUpInside);
  view()->addSubview(back);

  if (!raceOptions_->is_object()) return;
  raceButton_ = helper.buttonWithStyle(kGreenStyle, kButtonScale, kButtonWidth);
  raceButton_->setTitle("RACE", kControlStateNormal);
  const Size size = raceButton_->frame().size;
  raceButton_->setCenter(
      {bounds.size.width - kMargin - size.width / 2, bounds.size.height - kMargin - size.height / 2});
  std::weak_ptr<ViewController> weak = weak_from_this();
  raceButton_->addTarget(
      weak, [this](Control&) { raceButtonTapped(); }, kControlEventTouchUpInside);
  view()->addSubview(raceButton_);
}

void GarageViewController::viewWillAppear(bool animated) {
  GLViewController::viewWillAppear(animated);
  shell_answer(&AppShell::hideTransition);
  shell_answer(&AppShell::showStatusBarAnimated, true);
}

void GarageViewController::drawInRect(GLView& /*view*/, const Rect& /*rect*/) {
  if (!gfx_state.context) return;
  gl.ClearColor(0.10f, 0.12f, 0.16f, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GarageViewController::activate() { setPaused(false); }

void GarageViewController::deactivate() { setPaused(true); }

void GarageViewController::cleanup() { NotificationCenter::defaultCenter().removeObserver(weak_from_this()); }

void GarageViewController::back() {
  TorvandaController* root = TorvandaController::sharedInstance();
  if (root && root->transitionActive()) return;
  if (json_int32(json_member(*raceOptions_, "race_type")) == kEditorTestRace &&
      json_int32(json_member(*raceOptions_, "on_close_action")) == kBackToEditor) {
    shell_answer(&AppShell::showEditorWithOptions, Json{{"start_type", kEditorSavedTrack},
                                                        {"id", json_int32(json_member(*raceOptions_, "id"))},
                                                        {"test_race_cancelled", true}});
    return;
  }
  shell_answer(&AppShell::closeGarage);
}

void GarageViewController::raceButtonTapped() { shell_answer(&AppShell::showRaceWithOptions, *raceOptions_); }
