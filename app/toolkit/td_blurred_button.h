#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/button.h"

// The menu button: its content over a dark frosted backing (a black veil on devices without high
// quality) that turns white when pressed and blue when selected, with a drop shadow and a slight
// growth while pressed. Its backing is built on the first setHighlighted, which callers send once
// (with false) after making it; before that, selected and enabled change only the tint.
class TDBlurredButton : public Button {
 public:
  explicit TDBlurredButton(const Rect& frame = {});

  // A titled menu button of the screens: the title in `font`, white (dark while pressed), a click on
  // touch-down, `action` on a tap, and the backing built (light with `light`) with rounded corners.
  static std::shared_ptr<TDBlurredButton> titledButton(const Rect& frame, const std::string& title,
                                                       const UIFont& font, float cornerRadius, bool light,
                                                       std::function<void()> action);

  // The dark material of a frosted backing: a veil over what lies behind (the compositor does not
  // blur what lies under a view). Home's panels share it.
  static Color darkMaterial();

  bool inited() const { return inited_; }
  // Set before the first setHighlighted: adds a faint white layer over the backing.
  bool light() const { return light_; }
  void setLight(bool light) { light_ = light; }
  // The frosted backing (high quality only) and the view under the content, where callers may
  // place extra content; null before the first setHighlighted.
  const std::shared_ptr<View>& effectView() const { return effectView_; }
  const std::shared_ptr<View>& bgView() const { return bgView_; }

  void setHighlighted(bool highlighted) override;
  void setSelected(bool selected) override;
  void setEnabled(bool enabled) override;

 private:
  void build();
  void setBlurShown(bool shown);

  bool inited_ = false;
  bool light_ = false;
  std::shared_ptr<View> effectView_;
  std::shared_ptr<View> bgView_;
};
