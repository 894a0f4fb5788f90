#pragma once

#include <memory>

#include "ui/control.h"

// Sends `owner` its `action` when the control is tapped (touch up inside), keeping the owner alive
// for the length of the action, which may remove and drop it. For controls that live in the owner's
// own view tree (the owner may still be under construction when it is called).
template <class Owner>
void control_add_action(Control& control, Owner* owner, void (Owner::*action)()) {
  control.addTarget(
      {},
      [owner, action](Control&) {
        const std::shared_ptr<View> keep = owner->shared_from_this();
        (owner->*action)();
      },
      kControlEventTouchUpInside);
}
