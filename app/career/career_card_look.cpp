#include "app/career/career_card_look.h"

#include "app/shell/td_gui_helper.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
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
  View::animateWithDuration(duration, 0, kAnimationBeginFromCurrentState, [&card, cardScale] {
    card.setTransform(AffineTransform::scale(cardScale, cardScale));
  });
  View::animateWithDuration(kPictureZoomTime, 0, kAnimationBeginFromCurrentState, [&picture, pictureScale] {
    picture.setTransform(AffineTransform::scale(pictureScale, pictureScale));
  });
}
