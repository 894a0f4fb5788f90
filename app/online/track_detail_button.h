#pragma once

#include "ui/button.h"

// The small buttons of the track detail's toolbar: pressed they click, darken their backing (0.2 s)
// and grow their icon at once; released they clear the backing and the icon is back to its size.
class TrackDetailButton : public Button {
 public:
  using Button::Button;

  void setHighlighted(bool highlighted) override;
};
