/*
 * Builds two captioned sliders and moves volumes between them, the sound layer and the stored
 * settings. Show copies the settings into the sliders, a slider change goes to the sound layer,
 * and hide writes both slider values back to the settings. Call show before hide: otherwise hide
 * stores the 0.5 that the sliders are built with.
 */
#include "app/options/options_sound_menu.h"

#include "app/shell/settings_keys.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "common/sound/sound.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/key_value_store.h"
#include "ui/label.h"
#include "ui/slider.h"
#include "ui/text_layout.h"
#include "ui/ui_image.h"

namespace {

constexpr float kSide = 50;

// Null when the picture is missing. The 15-point caps at left and right keep their shape while the
// middle stretches to the slider's length.
std::shared_ptr<UIImage> track_image(const char* name) {
  std::shared_ptr<UIImage> image = TDImage::imageNamed(name);
  return image ? image->resizableImageWithCapInsets({0, 15, 0, 15}) : nullptr;
}

}  // namespace

OptionsSoundMenu::OptionsSoundMenu(const Rect& frame) : View(frame) {
  sfxCaption_ = addCaption(40, "SoundSfxCaption");
  sfxSlider_ = addSlider(60);
  musicCaption_ = addCaption(120, "SoundMusicCaption");
  musicSlider_ = addSlider(140);
  setAlpha(0);
}

std::shared_ptr<Label> OptionsSoundMenu::addCaption(float y, const char* key) {
  // The side margin comes off twice: a panel 400 wide leaves 300 for the caption.
  const float width = bounds().size.width - 2 * kSide;
  auto label = TDGUIHelper::sharedInstance().labelWithFrame(rect_make(kSide, y, width, 20), kMediumFont, 13,
                                                            Color::white(1, 1), 0);
  label->setShadowColor(Color::white(0.2f, 1));
  label->setShadowOffset({0, -1});
  label->setTextAlignment(TextAlignment::Center);
  label->setText(text_uppercase(Bundle::mainBundle().localizedStringForKey(key, "", "Options")));
  addSubview(label);
  return label;
}

std::shared_ptr<Slider> OptionsSoundMenu::addSlider(float y) {
  auto slider = std::make_shared<Slider>(rect_make(kSide, y, bounds().size.width - 2 * kSide, 40));
  // The filled part left of the thumb is the highlighted track.
  slider->setMinimumTrackImage(track_image("slider_maximum"), kControlStateNormal);
  slider->setMaximumTrackImage(track_image("slider_minimum"), kControlStateNormal);
  slider->setMinimumValueImage(TDImage::imageNamed("options_icon_sound_off"));
  slider->setMaximumValueImage(TDImage::imageNamed("options_icon_sound_on"));
  slider->setThumbImage(TDImage::imageNamed("slider_thumb"), kControlStateNormal);
  slider->setMinimumValue(0);
  slider->setMaximumValue(1);
  // Set before the target is added below, so this starting value cannot reach sliderValueChanged.
  slider->setValue(0.5f);
  // The callback belongs to the slider, so capturing the shared pointer there would make the
  // slider own itself and never be freed.
  Slider* raw = slider.get();
  slider->addTarget(
      {}, [this, raw](Control&) { sliderValueChanged(*raw); }, kControlEventValueChanged);
  addSubview(slider);
  return slider;
}

// Tells the sliders apart by address; one that is neither member is ignored.
void OptionsSoundMenu::sliderValueChanged(const Slider& slider) {
  if (&slider == sfxSlider_.get()) {
    sound_set_sfx_volume(slider.value());
  } else if (&slider == musicSlider_.get()) {
    sound_set_music_volume(slider.value());
  }
}

void OptionsSoundMenu::show() {
  const KeyValueStore& settings = TorvandaController::sharedInstance()->settings();
  sfxSlider_->setValue(settings.floatForKey(kSfxVolumeSetting));
  musicSlider_->setValue(settings.floatForKey(kMusicVolumeSetting));
}

void OptionsSoundMenu::hide() {
  KeyValueStore& settings = TorvandaController::sharedInstance()->settings();
  settings.setFloat(sfxSlider_->value(), kSfxVolumeSetting);
  settings.setFloat(musicSlider_->value(), kMusicVolumeSetting);
  settings.synchronize();
}
