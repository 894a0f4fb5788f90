#pragma once

#include <functional>

#include "ui/view.h"

// A panel of the garage's side (upgrades, paints) that slides in from the right edge over 0.3 s
// and, once slid out again, leaves its superview and runs the hidden handler (its owner forgets it).
class GarageSidePanel : public View {
 public:
  explicit GarageSidePanel(const Rect& frame);

  virtual void show();
  virtual void hide();
  void setHiddenHandler(std::function<void()> handler) { hiddenHandler_ = std::move(handler); }

 private:
  std::function<void()> hiddenHandler_;
};
