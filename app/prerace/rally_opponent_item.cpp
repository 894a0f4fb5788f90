#include "app/prerace/rally_opponent_item.h"

#include <string>

#include "app/player/player_json.h"
#include "app/prerace/pre_race_layout.h"
#include "app/prerace/rally_racer_look.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/text.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr float kSlide = 50;
constexpr double kSlideSeconds = 0.2;
constexpr double kRowDelay = 0.1;

// Frames and font sizes of a row's labels for the phone or the tablet.
struct RowLayout {
  Rect position, flag, qualified, name, car, carTitle, time, diff;
  int positionSize, qualifiedSize, nameSize, carTitleSize, timeSize, diffSize;
  float qualifiedAlpha;
};

RowLayout row_layout(float H) {
  if (PreRaceLayout::isPhone()) {
    const float s = TorvandaController::iphone_scale();
    return {rect_make(0, 0, 25 * s, H),
            rect_make(25 * s, 0, 24 * s, 16 * s),
            rect_make(50 * s, s, 12 * s, H - 2 * s),
            rect_make(65 * s, 0, 110 * s, H),
            rect_make(170 * s, 0, 60 * s, 25.6f * s),
            rect_make(220 * s, 0, 60 * s, H),
            rect_make(170 * s, 0, 60 * s, H),
            rect_make(220 * s, 0, 60 * s, H),
            static_cast<int>(14 * s),
            static_cast<int>(9 * s),
            static_cast<int>(11 * s),
            static_cast<int>(10 * s),
            static_cast<int>(10 * s),
            static_cast<int>(9 * s),
            1};
  }
  const float p = TorvandaController::ipad_scale();
  return {rect_make(0, 0, 25 * p, H),
          rect_make(25 * p, 2 * p, 30 * p, 20 * p),
          rect_make(62 * p, p, 22 * p, H - 2 * p),
          rect_make(85 * p, 0, 180 * p, H),
          rect_make(260 * p, 0, 60, 25.6f),
          rect_make(320 * p, 0, 150 * p, H),
          rect_make(260 * p, 0, 90 * p, H),
          rect_make(350 * p, 0, 80 * p, H),
          static_cast<int>(20 * p),
          static_cast<int>(12 * p),
          static_cast<int>(14 * p),
          static_cast<int>(12 * p),
          static_cast<int>(14 * p),
          static_cast<int>(12 * p),
          0.8f};
}

}  // namespace

RaceRallyOpponentItem::RaceRallyOpponentItem(const Rect& frame, const Json& racer, int32_t index,
                                             const Json& stage, bool showTime, int32_t diff,
                                             bool showDiffOnly, bool showQualified)
    : View(frame), index_(index) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const RowLayout layout = row_layout(frame.size.height);
  const RallyRacerLook look = rally_racer_look(racer, stage, false);
  const Color main = look.isPlayer ? colorWithHex(0x2FCCFF) : Color::white(0.8f, 1);

  auto position = gui.labelWithFrame(layout.position, 3, layout.positionSize, main, 0);
  position->setTextAlignment(TextAlignment::Center);
  position->setText(std::to_string(index + 1));
  addSubview(position);
  auto flag = std::make_shared<ImageView>(layout.flag);
  flag->setImage(rally_flag_image(look.country));
  addSubview(flag);
  if (showQualified) {
    auto qualified = gui.labelWithFrame(layout.qualified, 3, layout.qualifiedSize, Color::white(0.1f, 1), 0);
    qualified->setTextAlignment(TextAlignment::Center);
    qualified->setBackgroundColor(Color::white(0.7f, layout.qualifiedAlpha));
    qualified->setText("Q");
    addSubview(qualified);
  }
  auto name = gui.labelWithFrame(layout.name, 2, layout.nameSize, main, 0);
  name->setAdjustsFontSizeToFitWidth(true);
  name->setText(look.name);
  addSubview(name);
  if (showTime) {
    auto time = gui.labelWithFrame(layout.time, 3, layout.timeSize, main, 0);
    time->setText(showDiffOnly ? utils_make_time_diff_string(diff)
                               : utils_make_time_string(json_int32(json_member(racer, "time"))));
    addSubview(time);
    if (diff != 0 && !showDiffOnly) {
      auto difference =
          gui.labelWithFrame(layout.diff, 3, layout.diffSize, colorByChangingAlphaTo(0.8f, main), 0);
      difference->setText(utils_make_time_diff_string(diff));
      addSubview(difference);
    }
  } else {
    auto car = std::make_shared<ImageView>(layout.car);
    car->setImage(look.car);
    addSubview(car);
    auto carTitle = gui.labelWithFrame(layout.carTitle, 1, layout.carTitleSize, main, 0);
    carTitle->setText(look.carTitle);
    addSubview(carTitle);
  }
  setAlpha(0);
}

void RaceRallyOpponentItem::slideIn() {
  const Point place = center();
  setCenter({place.x + kSlide, place.y});
  View::animateWithDuration(kSlideSeconds, kRowDelay * index_, kAnimationBeginFromCurrentState,
                            [this, place] {
                              setAlpha(1);
                              setCenter(place);
                            });
}
