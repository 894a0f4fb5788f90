/*
 * Holds the measures, motion and colours of a track card. current picks the device's values, and
 * the methods apply them to views that the caller owns, so a TrackCardLook keeps no state of any
 * card. The free functions choose pictures and inks by theme number, where 2 and 3 are the light
 * cards.
 */
#include "app/online/track_card_look.h"

#include "app/shell/td_gui_helper.h"
#include "app/shell/theme_colors.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/preview_view.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr double kGrowTime = 0.3;
constexpr float kGrownScale = 1.05f;

}  // namespace

// A card rests below full size and grows past it: a phone container 170 units wide is shown at 170
// * 0.95 = 161.5 and, while touched, at 170 * 1.05 = 178.5.
TrackCardLook TrackCardLook::current() {
  TrackCardLook look;
  look.phone = isPhoneEarly || isPhoneMid || isPhoneLate;
  look.unit = look.phone ? TorvandaController::iphone_scale() : TorvandaController::ipad_scale();
  look.restScale = look.phone ? 0.95f : 0.885f;
  look.restShadow = look.phone ? 8 : 16;
  return look;
}

// Returns the container and puts the new picture view into `picture`, replacing what it held. The
// picture goes in first, so views added later lie above it.
std::shared_ptr<View> TrackCardLook::makeContainer(std::shared_ptr<ImageView>& picture) const {
  const float u = unit;
  auto container = std::make_shared<View>(phone ? rect_make(-2.5f * u, -3.75f * u, 170 * u, 215 * u)
                                                : rect_make(-25 * u, -30 * u, 420 * u, 500 * u));
  const float corners = phone ? 10 : 20;
  container->layer().cornerRadius = corners;
  picture = std::make_shared<ImageView>(container->bounds());
  picture->setContentMode(ContentMode::ScaleAspectFill);
  // An image that fills its frame can reach beyond it, so it is cut to the frame.
  picture->setClipsToBounds(true);
  picture->layer().cornerRadius = corners;
  container->addSubview(picture);
  TDGUIHelper::sharedInstance().addDropShadowToView(*container, restShadow, 0.5f);
  container->setTransform(AffineTransform::scale(restScale, restScale));
  return container;
}

std::shared_ptr<PreviewView> TrackCardLook::makePreview(const Rect& frame, float lineWidth) const {
  auto preview = std::make_shared<PreviewView>(frame);
  preview->setStyle(1);
  preview->setRenderCheckpoints(false);
  preview->setLineWidth(lineWidth);
  preview->setIconsScale(phone ? 0.6f * unit : 1);
  preview->setPadding(phone ? 5 : 10);
  return preview;
}

void TrackCardLook::highlight(View& container, bool highlighted) const {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  float target = restScale;
  if (highlighted) {
    sound_start_effect(SOUND_UI_SMALL_BUTTON_UP);
    gui.addDropShadowToView(container, 10, 1.0f);
    target = kGrownScale;
  } else {
    gui.removeDropShadowFromView(container);
    gui.addDropShadowToView(container, restShadow, 0.5f);
  }
  // The container is captured by reference and must still exist when the animation block runs.
  View::animateWithDuration(
      kGrowTime, [&container, target] { container.setTransform(AffineTransform::scale(target, target)); });
}

// The minimum widths are given in units. A phone minimum of 50 at a unit of 2 is passed on as 100,
// with a limit of 150 * 2 = 300.
void TrackCardLook::fitTab(Label& label, float phoneMinWidth, float tabletMinWidth,
                           const ThemeColors& colors) const {
  const float u = unit;
  label.setTextColor(colors.titleTextColor);
  label.setBackgroundColor(colors.titleBgColor);
  TDGUIHelper::sharedInstance().updateLabelFrame(
      label, static_cast<int>(phone ? 5 * u : 15 * u),
      static_cast<int>((phone ? phoneMinWidth : tabletMinWidth) * u),
      static_cast<int>(phone ? 150 * u : 350 * u));
  Rect frame = label.frame();
  // Puts the tab back at the card's left margin, whatever x the new frame came with.
  frame.origin.x = phone ? 10 * u : 30 * u;
  label.setFrame(frame);
}

// Set at once, without animation, as the cell is about to show another track.
void TrackCardLook::rest(View& container, View& picture) const {
  container.setTransform(AffineTransform::scale(restScale, restScale));
  picture.setTransform(AffineTransform::identity());
}

// Every theme number other than 2 and 3 gets the forest picture.
const char* track_card_background(int theme) {
  if (theme == 3) return "track_cell_bg_outback";
  if (theme == 2) return "track_cell_bg_winter";
  return "track_cell_bg_forest";
}

namespace {

// Snow and sand: the pictures on which the theme's light tab colour is lost.
bool light_card(int theme) { return theme == 2 || theme == 3; }

}  // namespace

// Theme 2 gives the tab's text colour, theme 1 its background colour.
Color track_card_ink(int theme) {
  const ThemeColors& colors = TDGUIHelper::sharedInstance().colorsForTheme(theme);
  return light_card(theme) ? colors.titleTextColor : colors.titleBgColor;
}

// Unlike track_card_ink, only theme 2 is an exception here; theme 3 uses the tab's background
// colour like the rest.
Color track_card_foot_ink(int theme) {
  return theme == 2 ? Color::white(1, 1) : TDGUIHelper::sharedInstance().colorsForTheme(theme).titleBgColor;
}

// Translucent white on the light cards, nearly opaque black on the others.
Color track_card_unlit_star(int theme) {
  return light_card(theme) ? Color::white(1, 0.55f) : Color::rgba(0, 0, 0, 0.9f);
}
