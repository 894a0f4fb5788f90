#pragma once

#include <memory>

#include "ui/button.h"

// A large tappable panel of the home screen (the track of the day, the rally in progress, the career
// start): its owner fills contentView with labels over a dark frosted backing (a black veil on
// devices without high quality). Pressed, the panel comes to the front, turns near white with a drop
// shadow and dark text, and grows slightly. The layers are built on the first setHighlighted, which
// the owner sends (with false) once after filling the panel. Main thread only.
class HomeSpecialButton : public Button {
 public:
  using Button::Button;

  void setHighlighted(bool highlighted) override;

  // Where the owner places the panel's labels, and the backing under them (the owner rounds its
  // corners); both null before the first setHighlighted.
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const std::shared_ptr<View>& bgView() const { return bgView_; }

 private:
  void build();
  // The text of the labels that lie directly in contentView on a clear background (the owner's
  // labels with a backing of their own keep their colours).
  void recolourLabels(const Color& color);

  std::shared_ptr<View> bgView_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<View> effectView_;
};
