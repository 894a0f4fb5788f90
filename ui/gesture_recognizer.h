#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/weak_owner.h"
#include "ui/geometry.h"
#include "ui/touch.h"

class View;
class GestureRecognizer;

// Discrete gestures (a tap) go from Possible to Ended (recognised) or Failed; continuous ones
// (pan, long press, pinch) to Began, Changed..., then Ended or Cancelled, or Failed. After the
// end, once its touches are up, a recogniser is Possible again.
enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  // False keeps the recogniser from beginning (it fails).
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer);
  // True lets both recognise on the same touches (asked of both recognisers' delegates).
  virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer& recognizer,
                                                                  GestureRecognizer& other);
};

// Turns the touches of its view (and the view's subviews) into a gesture and calls its actions at
// every change of state. Two recognisers on the same touches exclude each other: the first to
// begin fails the other, unless a delegate lets them run together or the other cannot be
// prevented by it (a tap that needs more taps is not prevented by one that needs fewer, so a
// double tap gives one single tap for its first tap, then the double tap). A recogniser that
// begins takes its touches from the view (touchesCancelled) unless cancelsTouchesInView is off.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer& recognizer)>;

  GestureRecognizer() = default;
  virtual ~GestureRecognizer() = default;
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // The action is dropped once `target` dies; an empty owner keeps it for good.
  void addTarget(WeakOwner target, Action action);

  GestureRecognizerState state() const { return state_; }
  // The view it is attached to (cleared when it is removed or the view dies).
  View* view() const { return view_; }
  bool isEnabled() const { return enabled_; }
  // Disabling a running gesture cancels it (a possible one fails).
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancels_touches_in_view_; }
  void setCancelsTouchesInView(bool cancels) { cancels_touches_in_view_ = cancels; }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The centre of its touches down (the last one known once they are up), in the view's
  // coordinates; null gives window coordinates.
  Point locationInView(const View* view) const;
  size_t numberOfTouches() const;
  Point locationOfTouch(size_t index, const View* view) const;

 protected:
  virtual void touchesBegan(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesMoved(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesEnded(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesCancelled(const TouchSet& touches, const TouchEvent& event);
  // Back to the start of a new gesture; subclasses clear their own state.
  virtual void reset() {}
  virtual bool canPreventGestureRecognizer(const GestureRecognizer& other) const;
  virtual bool canBePreventedByGestureRecognizer(const GestureRecognizer& other) const;
  // Recognisers of higher priority see the touches of an event first.
  virtual int priority() const { return 0; }

  // Moves to `state`; a move to Began or Ended from Possible may turn into Failed (see above).
  void setState(GestureRecognizerState state);
  // Its touches still down, in the order they came.
  TouchSet activeTouches() const;
  // The centre of its touches down, in window points.
  Point centroid() const;

 private:
  friend class View;
  friend class Window;

  enum class Delivery { Began, Moved, Ended, Cancelled };

  bool isTerminal() const;
  bool takesTouches() const;
  void deliver(Delivery delivery, const TouchSet& touches, const TouchEvent& event);
  // Recognisers that share a touch with this one.
  std::vector<std::shared_ptr<GestureRecognizer>> rivals() const;
  bool recognizesSimultaneouslyWith(GestureRecognizer& other);
  bool mayBegin();
  void cancelTouchesInView();
  void fireActions();
  // Possible again once its gesture is over and its touches are up.
  void resetIfOver();
  void viewRemoved();

  struct Target {
    WeakOwner owner;
    Action action;
  };

  GestureRecognizerState state_ = GestureRecognizerState::Possible;
  View* view_ = nullptr;
  bool enabled_ = true;
  bool cancels_touches_in_view_ = true;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<Target> targets_;
  TouchSet touches_;
  Point last_location_;
};
