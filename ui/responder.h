#pragma once

#include <memory>
#include <vector>

class Touch;
struct TouchEvent;
using TouchSet = std::vector<std::shared_ptr<Touch>>;

// Something that takes touches and presses: views, view controllers and the window. What a
// responder does not handle goes on to its next responder (a view's controller, else its
// superview; a controller's view's superview), ending at the window.
class Responder {
 public:
  virtual ~Responder() = default;

  virtual Responder* nextResponder() const = 0;

  // `touches` are the touches of this responder that changed; `event` holds every touch down.
  virtual void touchesBegan(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesMoved(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesEnded(const TouchSet& touches, const TouchEvent& event);
  virtual void touchesCancelled(const TouchSet& touches, const TouchEvent& event);

  // The platform's back press (Escape, a game controller's B button), sent to the window's root
  // view controller first.
  virtual void pressesBegan();

  // A key of the keyboard (its SDL scancode) went down, not counting the repeats of a held key, or
  // came up; sent to the window's root view controller first. Each press arrives, however short.
  virtual void keyDown(int scancode);
  virtual void keyUp(int scancode);
};
