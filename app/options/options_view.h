#pragma once

#include <memory>

#include "app/toolkit/stand_in_alert.h"

class OptionsHud;
class TDZoomingButton;

// Stands in for the options dialog opened at a page (0 the main menu, 1 the controls page only,
// 4 the player page); of the options it offers only the on-screen layout editor, through its
// "CUSTOMIZE LAYOUT" button.
class OptionsView : public StandInAlert {
 public:
  OptionsView(int activeScreen, const Rect& frame);
  ~OptionsView() override;

  int activeScreen() const { return activeScreen_; }
  // Slides the layout editor over the dialog; the editor is made once and kept.
  void showHudOptions();
  const std::shared_ptr<TDZoomingButton>& customizeButton() const { return customizeButton_; }
  const std::shared_ptr<OptionsHud>& hud() const { return hud_; }

 private:
  int activeScreen_;
  std::shared_ptr<TDZoomingButton> customizeButton_;
  std::shared_ptr<OptionsHud> hud_;
};
