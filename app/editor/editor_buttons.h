#pragma once

#include "ui/button.h"

// The four looks of the editor's buttons. A press never sets the control's own highlighted flag:
// each setHighlighted shows the class's pressed or resting look (animated over 0.2 s) and nothing
// else, so no look registered for the highlighted state ever shows. The looks set the background,
// the image view's tint (icons are template images), the title colour and the scale.

// Text buttons of the bottom panels.
class EditorRoundedRectButton : public Button {
 public:
  using Button::Button;
  void setHighlighted(bool highlighted) override;
  void setEnabled(bool enabled) override;
};

// The map button, the right menu's buttons and the main menu's mode buttons: dark, white when
// pressed.
class EditorRoundButton : public Button {
 public:
  using Button::Button;
  void setHighlighted(bool highlighted) override;
};

// Small icon and label buttons of the bottom panels.
class EditorSmallRoundButton : public Button {
 public:
  using Button::Button;
  void setHighlighted(bool highlighted) override;
};

// The submenu's tool buttons: the chosen tool's button is disabled and shows blue.
class EditorRoundSubmenuButton : public Button {
 public:
  using Button::Button;
  void setHighlighted(bool highlighted) override;
  void setEnabled(bool enabled) override;
};
