#pragma once

#include <memory>

#include "ui/view.h"

class GLView;

class GLViewDelegate {
 public:
  virtual ~GLViewDelegate() = default;
  // Draws the view's content; `rect` is its bounds.
  virtual void drawInRect(GLView& view, const Rect& rect) = 0;
};

// A view whose content its delegate draws with GL. display() is the one place a frame is drawn,
// so binding the view's drawable before the delegate's call and presenting it after belong there.
class GLView : public View {
 public:
  using View::View;

  void setDelegate(std::weak_ptr<GLViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Draws one frame now through the delegate.
  void display();

 private:
  std::weak_ptr<GLViewDelegate> delegate_;
};
