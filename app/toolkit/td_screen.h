#pragma once

#include "ui/view.h"

// The base of every full menu screen the root controller shows. A screen's show registers it as the
// active screen; a subclass's show calls this one first, refreshes its content, then ends the switch
// with the shell's hideTransition. Main thread only.
class TDScreen : public View {
 public:
  explicit TDScreen(const Rect& frame = {});

  // Becomes the shell's active screen (even when it was shown already), then unhides.
  virtual void show();
  // Hides; the screen stays in its superview.
  virtual void hide();
  // The back action, sent before the root controller navigates: true when the screen handled it
  // itself (closed an inner panel). The base handles nothing.
  virtual bool back();

  // The screen's own id, 0 unless its subclass sets one (home: 1). The root controller does not
  // read it.
  int screenId() const { return screenId_; }
  void setScreenId(int screenId) { screenId_ = screenId; }

 protected:
  // The root controller's home picture over the whole screen, blurred by the radius (sharp without
  // a renderer), under a black tint of the alpha.
  void addHomeBackground(float blurRadius, float tintAlpha);

 private:
  int screenId_ = 0;
};
