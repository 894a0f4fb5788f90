#pragma once

#include <memory>

class Button;
class View;

// The button that brings the camera back to the start gate once it has left the track area: it
// slides up into the middle of the screen while fading in, and fades out when the camera is back.
// Made on first use and kept (hidden between showings) until this goes away. Main thread only.
class EditorPanicButton {
 public:
  // The button is added to `guiView` when first shown.
  explicit EditorPanicButton(std::weak_ptr<View> guiView);
  ~EditorPanicButton();
  EditorPanicButton(const EditorPanicButton&) = delete;
  EditorPanicButton& operator=(const EditorPanicButton&) = delete;

  void didMoveFromVisibleArea();
  void didReturnToVisibleArea();
  // The button's action: the camera onto the start gate, then the button goes.
  void returnViewToVisibleArea();

  // Null until first shown.
  const std::shared_ptr<Button>& panicButton() const { return panic_button_; }

 private:
  void createButton(View& guiView);

  std::weak_ptr<View> gui_view_;
  std::shared_ptr<Button> panic_button_;
  // Owner of the button's action, so a button that outlives this sends nothing.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};
