/*
 * Makes the view on first use and keeps its weak link back to the controller current when views
 * are swapped.
 */
#include "ui/view_controller.h"

#include "platform/device/device_profile.h"
#include "ui/view.h"

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    loadView();
    if (!view_) setView(std::make_shared<View>());
    // view_ is set by now, so viewDidLoad can call view() without loading again.
    viewDidLoad();
  }
  return view_;
}

void ViewController::loadView() {
  const DeviceProfile& screen = device_profile_current();
  setView(std::make_shared<View>(rect_make(0, 0, screen.width, screen.height)));
}

void ViewController::setView(const std::shared_ptr<View>& view) {
  if (view_) view_->view_controller_.reset();
  view_ = view;
  // Empty if no shared_ptr holds this controller yet, as in a constructor.
  if (view_) view_->view_controller_ = weak_from_this();
}

void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

Responder* ViewController::nextResponder() const { return view_ ? view_->superview() : nullptr; }
