#pragma once

#include <memory>

#include "ui/responder.h"

class View;

// Owns one screen's view, made on first use (loadView, then viewDidLoad). The appearance calls
// come when that view enters the window's tree (viewWillAppear, viewDidAppear) and when it leaves
// it (viewWillDisappear, viewDidDisappear). Touches its view does not take come here, then go on
// to the view's superview. Held by std::shared_ptr: its view reaches it through a weak reference.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  ViewController() = default;
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The view, loaded on first use.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }

  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated);
  virtual void viewDidAppear(bool animated);
  virtual void viewWillDisappear(bool animated);
  virtual void viewDidDisappear(bool animated);

  // The control the focus of a game controller or the arrow keys starts on when this screen is
  // in front (null: the first in reading order).
  virtual std::shared_ptr<View> preferredFocusedView() { return nullptr; }

  Responder* nextResponder() const override;

 protected:
  // Makes the view (a plain one the size of the screen unless overridden) and sets it.
  virtual void loadView();
  void setView(const std::shared_ptr<View>& view);

 private:
  std::shared_ptr<View> view_;
};
