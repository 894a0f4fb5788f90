/*
 * Gives career cards a common frame and moves them between rest and highlight. career_card_frame
 * builds the nested views, career_card_rest sets the resting look at once, and
 * career_card_highlight animates to either look, so both must end in the same resting scale and
 * shadow.
 */
#include "app/career/career_card_look.h"

#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "ui/image_view.h"
#include "ui/view.h"

namespace {

constexpr float kRestShadowAlpha = 0.5f;
constexpr float kHighlightShadowRadius = 10;
constexpr float kPictureZoom = 1.04f;
constexpr double kPictureZoomTime = 0.4;

}  // namespace

bool career_phone_layout() { return isPhoneEarly || isPhoneMid || isPhoneLate; }

void career_card_rest(View& card, View& picture, float restShadow) {
  TDGUIHelper::sharedInstance().addDropShadowToView(card, restShadow, kRestShadowAlpha);
  card.setTransform(AffineTransform::scale(kCareerCardRestScale, kCareerCardRestScale));
  picture.setTransform(AffineTransform::identity());
}

void career_card_highlight(View& card, View& picture, bool highlighted, double duration, float restShadow) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  if (highlighted) {
    sound_start_effect(SOUND_UI_SMALL_BUTTON_UP);
    gui.addDropShadowToView(card, kHighlightShadowRadius, 1);
  } else {
    gui.addDropShadowToView(card, restShadow, kRestShadowAlpha);
  }
  const float cardScale = highlighted ? 1 : kCareerCardRestScale;
  const float pictureScale = highlighted ? kPictureZoom : 1;
  // Starting from the current state lets a quick change of highlight turn round from the size
  // reached so far instead of jumping. The shadow above is set outside these blocks.
  View::animateWithDuration(duration, 0, kAnimationBeginFromCurrentState, [&card, cardScale] {
    card.setTransform(AffineTransform::scale(cardScale, cardScale));
  });
  // The picture has its own fixed time, so it may finish before or after the card.
  View::animateWithDuration(kPictureZoomTime, 0, kAnimationBeginFromCurrentState, [&picture, pictureScale] {
    picture.setTransform(AffineTransform::scale(pictureScale, pictureScale));
  });
}

CareerCardFrame career_card_frame(View& cell, const Rect& frame, float radius) {
  const Rect bounds = rect_make(0, 0, frame.size.width, frame.size.height);
  CareerCardFrame built;
  built.card = std::make_shared<View>(frame);
  built.card->layer().cornerRadius = radius;
  cell.addSubview(built.card);
  built.container = std::make_shared<View>(bounds);
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*built.container, radius);
  built.card->addSubview(built.container);
  built.picture = std::make_shared<ImageView>(bounds);
  built.picture->setContentMode(ContentMode::ScaleAspectFill);
  built.container->addSubview(built.picture);
  built.stroke = std::make_shared<View>(bounds);
  built.stroke->layer().cornerRadius = radius;
  // The stroke view covers the whole picture, so it is kept out of touch handling.
  built.stroke->setUserInteractionEnabled(false);
  built.container->addSubview(built.stroke);
  return built;
}

std::string career_text(const Json& dictionary, const char* key) {
  return json_text(json_member(dictionary, key)).value_or("");
}

bool career_flag(const Json& dictionary, const char* key) {
  // Any number but 0 counts as on, negative ones included.
  return json_int32(json_member(dictionary, key)) != 0;
}
