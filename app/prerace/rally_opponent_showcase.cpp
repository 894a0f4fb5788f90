#include "app/prerace/rally_opponent_showcase.h"

#include <cmath>

#include "app/prerace/pre_race_layout.h"
#include "app/prerace/rally_pre_race_view.h"
#include "app/prerace/rally_racer_look.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr float kSlide = 30;
constexpr double kSlideSeconds = 0.4;
constexpr double kHoldSeconds = 1.5;
constexpr float kSmallPhoneScale = 0.85f;

}  // namespace

RaceRallyOpponentShowcase::RaceRallyOpponentShowcase(const Json& racer, const Json& stage) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = TorvandaController::iphone_scale();
  const float p = TorvandaController::ipad_scale();
  setFrame(PreRaceLayout::isPhone() ? rect_make(10, 60, 200, 115)
                                    : rect_make(40 * p, 100 * p, 200 * p, 115 * p));
  const RallyRacerLook look = rally_racer_look(racer, stage, true);

  auto frame = std::make_shared<View>(rect_make(0, 0, 80 * s, 80 * s));
  gui.addGradientBackgroundToView(*frame, Color::white(0.3f, 1), Color::white(0.6f, 1));
  gui.addRoudedCornersToView(*frame, 40 * s);
  frame->setClipsToBounds(true);
  auto portrait = std::make_shared<ImageView>(rect_make(0, 0, 120 * s, 90 * s));
  portrait->setContentMode(look.isPlayer ? ContentMode::ScaleAspectFill : ContentMode::ScaleToFill);
  if (look.isPlayer) portrait->setFrame(frame->bounds());
  portrait->setImage(look.portrait);
  if (!look.isPlayer) portrait->setCenter({std::trunc(40 * s + 10), std::trunc(40 * s + 10)});
  frame->addSubview(portrait);
  auto flag = std::make_shared<ImageView>(rect_make(0, 0, 30 * s, 20 * s));
  flag->setCenter({10 * s, 45 * s});
  flag->setImage(rally_flag_image(look.country));
  frame->addSubview(flag);
  addSubview(frame);

  auto name = gui.labelWithFrame(rect_make(90 * s, 0, 150 * s, 30), 3, 20, Color::white(1, 1), 0);
  name->setTextAlignment(TextAlignment::Center);
  name->setAdjustsFontSizeToFitWidth(true);
  name->setText(look.name);
  addSubview(name);
  auto car = std::make_shared<ImageView>(rect_make(90 * s, 35, 150 * s, 64 * s));
  car->setContentMode(ContentMode::ScaleAspectFit);
  car->setImage(look.car);
  addSubview(car);
  auto carTitle =
      gui.labelWithFrame(rect_make(90 * s, 64 * s + 30, 150 * s, 20), 2, 14, Color::white(1, 1), 0);
  carTitle->setTextAlignment(TextAlignment::Center);
  carTitle->setText(look.carTitle);
  addSubview(carTitle);

  if (PreRaceLayout::isSmallPhone()) setTransform(AffineTransform::scale(kSmallPhoneScale, kSmallPhoneScale));
  setAlpha(0);
}

void RaceRallyOpponentShowcase::show() {
  setHidden(false);
  const Point place = center();
  setCenter({place.x + kSlide, place.y});
  const std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kSlideSeconds, 0, 0,
      [this, place] {
        setAlpha(1);
        setCenter(place);
      },
      [weak](bool) {
        if (auto card = std::static_pointer_cast<RaceRallyOpponentShowcase>(weak.lock())) card->hide();
      });
}

void RaceRallyOpponentShowcase::hide() {
  const Point place = center();
  const std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kSlideSeconds, kHoldSeconds, kAnimationBeginFromCurrentState,
      [this, place] {
        setAlpha(0);
        setCenter({place.x - kSlide, place.y});
      },
      [weak, place](bool) {
        auto card = std::static_pointer_cast<RaceRallyOpponentShowcase>(weak.lock());
        if (!card) return;
        card->setHidden(true);
        // Back in place before the owner shows the next card, which may be this one again.
        card->setCenter(place);
        if (auto parent = card->parent_.lock()) parent->showNextShowcase();
      });
}
