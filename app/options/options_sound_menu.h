#pragma once

#include <memory>

#include "ui/view.h"

class Label;
class Slider;

// The options dialog's sound panel: one slider for the effects volume and one for the music volume.
// Dragging applies a value to the sound layer at once; the settings hold the values only once the
// panel is left (hide), and show takes the stored values into the sliders without applying them.
class OptionsSoundMenu : public View {
 public:
  // Built hidden (alpha 0) until the dialog displays it.
  explicit OptionsSoundMenu(const Rect& frame);

  void show();
  void hide();
  // Applies the slider's value: effects at once, music only when it differs from the sound layer's.
  void sliderValueChanged(const Slider& slider);

  const std::shared_ptr<Label>& sfxCaption() const { return sfxCaption_; }
  const std::shared_ptr<Label>& musicCaption() const { return musicCaption_; }
  const std::shared_ptr<Slider>& sfxSlider() const { return sfxSlider_; }
  const std::shared_ptr<Slider>& musicSlider() const { return musicSlider_; }

 private:
  std::shared_ptr<Label> addCaption(float y, const char* key);
  std::shared_ptr<Slider> addSlider(float y);

  std::shared_ptr<Label> sfxCaption_;
  std::shared_ptr<Label> musicCaption_;
  std::shared_ptr<Slider> sfxSlider_;
  std::shared_ptr<Slider> musicSlider_;
};
