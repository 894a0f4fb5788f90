#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/weak_owner.h"
#include "ui/focus_navigation.h"
#include "ui/touch.h"
#include "ui/view.h"

class Control;
class ViewController;

// The root of the view tree, in screen points. It turns the platform's touches into touch events
// for the views and their gesture recognisers, and sends the back press to its root view
// controller.
class Window : public View {
 public:
  explicit Window(const Rect& frame);
  ~Window() override;

  // Its view fills the window.
  void setRootViewController(const std::shared_ptr<ViewController>& controller);
  std::shared_ptr<ViewController> rootViewController() const { return root_view_controller_; }

  // Input in window points, one touch per call; `id` tells the fingers apart. A touch that begins
  // where no view takes touches is dropped with its later moves and end.
  void touchBegan(int64_t id, Point location);
  void touchMoved(int64_t id, Point location);
  void touchEnded(int64_t id, Point location);
  void touchCancelled(int64_t id);
  // Cancels every touch down (the window lost the input focus).
  void cancelAllTouches();

  // A wheel or touchpad over `location` (window points) turned by `delta` points of content:
  // offered to the views under it, deepest first, until one scrolls.
  void wheelScrolled(Point location, Point delta);
  // A right-button drag by `delta` points, now over `location` (window points): offered to the views
  // under it, the deepest first, until one takes it.
  void secondaryDragged(Point location, Point delta);

  // The focus of a game controller or the keyboard, on the controls of the front screen (see
  // focus_front_scope). The first move puts it on the screen's preferred control (else the first
  // in reading order); a focus whose control left that screen or can no longer take it starts
  // over the same way. Scroll views around the newly focused control scroll it into sight.
  void moveFocus(FocusDirection direction);
  // A or Return: the focused control's primary action (the first press only puts the focus).
  void pressFocused();
  std::shared_ptr<Control> focusedControl() const { return focused_.lock(); }
  // Puts the focus on the control (null: nowhere), e.g. a screen's control that just became usable.
  void setFocus(const std::shared_ptr<Control>& control);

  // The back press: to the root view controller (else the window itself).
  void pressBack();
  // A key went down or up (SDL scancode): to the root view controller.
  void keyChanged(int scancode, bool down);

  // How many input events the window has taken (touches, wheel, drags, focus moves, presses, keys):
  // what draws only when input may have changed it compares this between its frames.
  uint64_t inputCount() const { return input_count_; }
  // Calls `call` once, at the window's next input event (before the event is handled), unless its
  // owner died first: what sleeps while nothing happens wakes by it.
  void callOnNextInput(WeakOwner owner, std::function<void()> call);
  // What a back press that no responder took does (nothing unless set; the game leaves).
  void setDefaultBackAction(std::function<void()> action) { default_back_action_ = std::move(action); }

  Responder* nextResponder() const override { return nullptr; }
  void pressesBegan() override;

 private:
  enum class Change { Began, Moved, Ended, Cancelled };

  std::shared_ptr<Touch> findTouch(int64_t id) const;
  // The touch with its new location, or null for an unknown id.
  std::shared_ptr<Touch> moveTouch(int64_t id, Point location);
  void dispatch(const std::shared_ptr<Touch>& touch, Change change);
  int tapCountFor(Point location, double time) const;
  // The focused control while it is still on the front screen and can take the focus, else the
  // screen's first focus (put there); null when the front screen has no control.
  std::shared_ptr<Control> currentFocus(bool& moved_there);
  // Counts an input event and makes the calls waiting for one.
  void tookInput();

  std::shared_ptr<ViewController> root_view_controller_;
  std::function<void()> default_back_action_;
  TouchSet touches_;
  std::weak_ptr<Control> focused_;
  // The last touch that ended, for counting taps in a row.
  Point last_tap_location_;
  double last_tap_time_ = -1e9;
  int last_tap_count_ = 0;
  uint64_t input_count_ = 0;
  std::vector<std::pair<WeakOwner, std::function<void()>>> next_input_calls_;
};
