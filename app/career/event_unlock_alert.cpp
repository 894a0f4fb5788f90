/*
 * Builds the alert's views from one career event and reveals them through a chain of timed
 * animations. The constructor lays everything out with the parts at alpha 0, so nothing is seen
 * until `show` fades in the alert and starts the steps. Each step sets a starting transform,
 * animates to the resting state and lets its completion call the next; the completions hold the
 * alert weakly, so the chain ends if it is destroyed. The dust burst runs beside the third step.
 * `close` fades the alert out, then tells the rating prompt and the delegate.
 */
#include "app/career/event_unlock_alert.h"

#include <cmath>
#include <numbers>

#include "app/online/rating_prompt.h"
#include "app/options/country_names.h"
#include "app/player/catalogue_values.h"
#include "app/player/td_career.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/dashed_circle.h"
#include "app/toolkit/td_ui_sounds.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/emitter_view.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr float kMusicMuteSeconds = 4.0f;
constexpr int kShadowBelow = 3;
// Sizes the parts start from before they shrink to identity as they fade in.
constexpr float kRingEntryScale = 1.5f;
constexpr float kIconEntryScale = 2.0f;
constexpr float kTitleEntryScale = 1.3f;
constexpr float kIconDip = 0.9f;

bool any_ipad() { return isIPadEarly || isIPad3 || isIPad4 || isIPadLate; }

void mute_music() {
  if (TorvandaController* root = TorvandaController::sharedInstance())
    root->muteMusicForTime(kMusicMuteSeconds);
}

// Borrowed pointer, null when there is no root controller; the caller must not keep it.
View* root_view() {
  TorvandaController* root = TorvandaController::sharedInstance();
  return root ? root->view().get() : nullptr;
}

AffineTransform scaled(float factor) { return AffineTransform::scale(factor, factor); }

}  // namespace

// Tests only for "CH", so "D" and "TT" get the rally caption although they have icons of their
// own.
std::string EventUnlockAlert::captionForType(const std::string& type) {
  return text_uppercase(type == "CH" ? "Championship unlocked!" : "New rally unlocked!");
}

// A type not listed here, an empty one included, gets the cup.
const char* EventUnlockAlert::iconForType(const std::string& type) {
  if (type == "D") return "event_icon_flag2";
  if (type == "CH") return "event_icon_crown";
  if (type == "TT") return "event_icon_clock";
  return "event_icon_cup";
}

std::string EventUnlockAlert::factsForEvent(const Json& event) {
  const std::string country = catalogue_text(event, "country");
  const std::string countryName = country_display_name(country);
  const std::vector<const Json*> stages = catalogue_records(catalogue_member(event, "stages"));
  // The count is cast because %d reads an int from the variable arguments and `size()` is wider.
  // The uppercased temporaries live until the full expression ends, so their `c_str()` pointers
  // stay valid during the call. Three stages totalling 12.34 km read "3 STAGES / 12.3 KM".
  return utils_format_string(
      "%s, %s / %d STAGES / %.1f KM / CAR TIER %s", text_uppercase(catalogue_text(event, "city")).c_str(),
      text_uppercase(countryName.empty() ? country : countryName).c_str(), static_cast<int>(stages.size()),
      TDCareer::lengthOfRallyStages(stages), catalogue_text(event, "car_class_allowed").c_str());
}

EventUnlockAlert::EventUnlockAlert(const std::string& eventKey)
    : TDAlert(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                        static_cast<float>(TorvandaController::h()))) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  const float s = ips_;
  setAlpha(0);
  mute_music();

  const Json* found = TDCareer::career().event(eventKey);
  // Keeps its own copy of the record. An unknown key gives an empty object instead of null, so
  // `event()` can always dereference.
  event_ = std::make_unique<Json>(found ? *found : Json::object());
  const ThemeColors& colors = gui.colorsForThemeKey(catalogue_text(*event_, "theme"));
  keyColor_ = colors.eventUnlockKeyColor;
  gui.addDarkBlurToView(*this, root_view(), colors.eventUnlockBgColor);

  addScreenPicture(TDImage::imageNamed(colors.eventUnlockDirt), colors.eventUnlockDirtAlpha);

  const std::string type = catalogue_text(*event_, "type");
  captionLabel_ = gui.labelWithFrame(rect_make(0, 0, 900, 40), kBoldFont, static_cast<int>(30 * s),
                                     Color::white(1, 1), kNoShadow);
  captionLabel_->setTextAlignment(TextAlignment::Center);
  captionLabel_->setText(captionForType(type));
  captionLabel_->setCenter({w / 2, 35 * s});
  captionLabel_->setAlpha(0);
  addSubview(captionLabel_);

  const float centreX = captionLabel_->center().x;
  circle_ = std::make_shared<DashedCircle>(rect_make(0, 0, 110 * s, 110 * s));
  circle_->setDashCount(0);
  circle_->setLineColor(keyColor_);
  circle_->setLineWidth(10 * s);
  // The ring anchors the column: title and facts are placed from its centre, the caption and
  // button from the screen's edges. With h = 320 and s = 1 the centres are caption 35, ring 120,
  // title 200, facts 240 and button 285.
  circle_->setCenter({centreX, static_cast<float>(TorvandaController::h() / 2) - 40 * s});
  circle_->setAlpha(0);
  addSubview(circle_);
  // Takes the ring's frame while the ring is still unscaled, since `step1` enlarges it later.
  // Added between ring and icon, so the dust is drawn over the ring but under the icon.
  emitterView_ = std::make_shared<EmitterView>(circle_->frame());
  addSubview(emitterView_);

  icon_ = std::make_shared<ImageView>(rect_make(0, 0, 80 * s, 80 * s));
  std::shared_ptr<UIImage> icon = TDImage::imageNamed(iconForType(type));
  // Template rendering makes the image take the tint colour set next instead of its own colours.
  icon_->setImage(icon ? icon->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr);
  icon_->setTintColor(keyColor_);
  icon_->setCenter(circle_->center());
  icon_->setAlpha(0);
  addSubview(icon_);

  eventLabel_ = gui.labelWithFrame(rect_make(0, 0, 300 * s, 40 * s), kBoldFont, static_cast<int>(20 * s),
                                   colors.eventUnlockTitleColor, kNoShadow);
  eventLabel_->setBackgroundColor(keyColor_);
  eventLabel_->setTextAlignment(TextAlignment::Center);
  eventLabel_->setText(text_uppercase(catalogue_text(*event_, "title")));
  gui.updateLabelFrame(*eventLabel_, 15, static_cast<int>(300 * s));
  // Centred only after `updateLabelFrame`, so that the position holds for the final size.
  eventLabel_->setCenter({centreX, circle_->center().y + 80 * s});
  eventLabel_->setAlpha(0);
  addSubview(eventLabel_);

  detailsLabel_ = gui.labelWithFrame(rect_make(0, 0, 400 * s, 25 * s), kMediumFont, static_cast<int>(14 * s),
                                     keyColor_, kShadowBelow);
  // The title's two colours swapped: key colour on title colour.
  detailsLabel_->setBackgroundColor(colors.eventUnlockTitleColor);
  detailsLabel_->setTextAlignment(TextAlignment::Center);
  detailsLabel_->setText(factsForEvent(*event_));
  gui.updateLabelFrame(*detailsLabel_, 10, 100);
  detailsLabel_->setCenter({centreX, eventLabel_->center().y + 40 * s});
  detailsLabel_->setAlpha(0);
  addSubview(detailsLabel_);

  closeButton_ = gui.buttonWithStyle(kBlueStyle, 0.6f * s, 200 * s);
  closeButton_->setTitle("SUPER!", kControlStateNormal);
  closeButton_->setCenter({w / 2, h - 35 * s});
  closeButton_->setAlpha(0);
  control_add_action(*closeButton_, this, &EventUnlockAlert::close);
  addSubview(closeButton_);
  mute_music();

  // Here the caption and button move in next to the column instead of staying at the screen's
  // edges, so this must follow the layout above. A ring top of 200 and a caption 40 high put the
  // caption's centre at 160, leaving a gap of 20; truncation keeps it on whole points.
  if (any_ipad()) {
    const Rect ring = circle_->frame();
    captionLabel_->setCenter(
        {std::trunc(ring.midX()), std::trunc(ring.minY() - captionLabel_->frame().size.height)});
    const Rect facts = detailsLabel_->frame();
    closeButton_->setCenter({w / 2, facts.midY() + facts.size.height + closeButton_->frame().size.height});
  }
}

// Defined here, where `Json` is a complete type, as destroying the `unique_ptr` to it requires.
EventUnlockAlert::~EventUnlockAlert() = default;

// The alert must be owned by a `shared_ptr`: otherwise `weak_from_this` is empty and no next step
// runs. The completion ignores its flag, so the chain goes on whatever value it carries.
void EventUnlockAlert::animateThen(double seconds, std::function<void()> animations,
                                   void (EventUnlockAlert::*next)()) {
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(seconds, animations, [weak, next](bool) {
    if (auto alert = std::static_pointer_cast<EventUnlockAlert>(weak.lock())) ((*alert).*next)();
  });
}

void EventUnlockAlert::show() {
  sound_start_effect(SOUND_CHEER);
  TDUiSounds::startEventWithGUID(kFanfareSound);
  setHidden(false);
  // Fades in the backdrop alone, as the parts still have alpha 0 of their own.
  animateThen(
      kFadeSeconds, [this] { setAlpha(1); }, &EventUnlockAlert::step1);
}

void EventUnlockAlert::step1() {
  // Set outside the animation so that it is the starting state: the ring shrinks from 165 to 110
  // (times the scale) while it fades in.
  circle_->setTransform(scaled(kRingEntryScale));
  animateThen(
      kFadeSeconds,
      [this] {
        captionLabel_->setAlpha(1);
        circle_->setAlpha(1);
        circle_->setTransform(AffineTransform::identity());
      },
      &EventUnlockAlert::step2);
}

// Doesn't use `animateThen` because two things follow the icon's entry: the title's step and the
// dust burst.
void EventUnlockAlert::step2() {
  icon_->setTransform(scaled(kIconEntryScale));
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kStepSeconds,
      [this] {
        icon_->setTransform(AffineTransform::identity());
        icon_->setAlpha(1);
      },
      [weak](bool) {
        auto alert = std::static_pointer_cast<EventUnlockAlert>(weak.lock());
        if (!alert) return;
        alert->step3();
        alert->animateParticles();
      });
}

void EventUnlockAlert::step3() {
  eventLabel_->setTransform(scaled(kTitleEntryScale));
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kStepSeconds,
      [this] {
        eventLabel_->setAlpha(1);
        eventLabel_->setTransform(AffineTransform::identity());
        // The icon dips from 80 to 72 (times the scale) as the title lands, and recovers while the
        // facts and button appear.
        icon_->setTransform(scaled(kIconDip));
      },
      [weak](bool) {
        auto alert = std::static_pointer_cast<EventUnlockAlert>(weak.lock());
        if (!alert) return;
        alert->animateThen(
            kStepSeconds,
            [raw = alert.get()] {
              raw->detailsLabel_->setAlpha(1);
              raw->closeButton_->setAlpha(1);
              raw->icon_->setTransform(AffineTransform::identity());
            },
            &EventUnlockAlert::stepFinal);
      });
}

// Reached after two fades of 0.23 s and three steps of 0.3 s, 1.36 s in all.
void EventUnlockAlert::stepFinal() { markDisplayed(); }

void EventUnlockAlert::animateParticles() {
  const Rect bounds = emitterView_->bounds();
  emitterView_->setEmitterPosition({bounds.size.width / 2, bounds.size.height / 2});
  emitterView_->setEmitterSize({15, 15});
  emitterView_->setEmitterShape(EmitterShape::Circle);
  emitterView_->setBirthRate(13);
  // Kept as a member so that `stopEmitting` can reach the cell after it was handed to the view.
  particle_ = std::make_shared<EmitterCell>();
  EmitterCell& cell = *particle_;
  cell.name = "dust";
  cell.contents = TDImage::imageNamed("particle");
  cell.color = keyColor_;
  cell.lifetime = 1.2f;
  cell.lifetimeRange = 0.2f;
  cell.birthRate = 10;
  cell.velocity = 250;
  cell.velocityRange = 100;
  cell.yAcceleration = 150;
  cell.emissionLongitude = 0;
  // A full turn, so the dust flies out in all directions.
  cell.emissionRange = 2 * std::numbers::pi_v<float>;
  cell.alphaRange = 0.2f;
  cell.alphaSpeed = -0.9f;
  cell.spin = -10.5f;
  cell.spinRange = 20;
  cell.scale = 0.6f;
  cell.scaleRange = 0.9f;
  cell.scaleSpeed = -0.5f;
  emitterView_->setEmitterCells({particle_});
  // The weak pointer goes along because the lambda captures a raw `this`, which must not be used
  // once the alert is gone.
  ui_run_loop().after(kBurstSeconds, weak_from_this(), [this] { stopEmitting(); });
}

void EventUnlockAlert::stopEmitting() {
  emitterView_->setBirthRate(0);
  // Null until the burst starts, and this method is public, hence the check.
  if (particle_) particle_->birthRate = 0;
}

void EventUnlockAlert::close() {
  if (!beginClosing()) return;
  // Copied before the fade so that the completion carries the key itself.
  const std::string key = catalogue_text(*event_, "event_key");
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kFadeSeconds, [this] { setAlpha(0); },
      [weak, key](bool) {
        // This strong reference keeps the alert alive to the end of the block:
        // `removeFromSuperview` may drop the last other one, and the delegate is still passed the
        // alert after it. The delegate comes last, when the alert has already left the view tree.
        auto alert = std::static_pointer_cast<EventUnlockAlert>(weak.lock());
        if (!alert) return;
        RatingPrompt::sharedInstance().rallyUnlocked(key);
        alert->removeFromSuperview();
        if (std::shared_ptr<TDAlertDelegate> delegate = alert->delegate()) delegate->alertDismissed(*alert);
      });
}

std::shared_ptr<Control> EventUnlockAlert::escapeButton() const { return closeButton_; }
