/*
 * Runs a callback on refresh ticks through a chain of single timed calls, each frame booking the
 * next. Pausing or invalidating breaks the chain by cancelling the booked call.
 */
#include "platform/foundation/display_link.h"

#include <algorithm>

std::shared_ptr<DisplayLink> DisplayLink::create(WeakOwner owner, Callback callback, RunLoop& loop) {
  std::shared_ptr<DisplayLink> link(new DisplayLink(std::move(owner), std::move(callback), loop));
  // Has to wait until the shared pointer exists: inside the constructor weak_from_this would be
  // empty.
  link->scheduleNextFrame();
  return link;
}

DisplayLink::DisplayLink(WeakOwner owner, Callback callback, RunLoop& loop)
    : owner_(std::move(owner)), callback_(std::move(callback)), loop_(loop), timestamp_(loop.now()) {}

DisplayLink::~DisplayLink() { next_frame_.cancel(); }

void DisplayLink::setFrameInterval(int interval) { frame_interval_ = std::max(1, interval); }

void DisplayLink::setPaused(bool paused) {
  // An unchanged state must not book a second chain, and an invalid link must not restart.
  if (paused == paused_ || !valid_) {
    paused_ = paused;
    return;
  }
  paused_ = paused;
  if (paused_) {
    next_frame_.cancel();
  } else {
    scheduleNextFrame();
  }
}

void DisplayLink::invalidate() {
  valid_ = false;
  next_frame_.cancel();
}

void DisplayLink::scheduleNextFrame() {
  double now = loop_.now();
  // An interval of 3 waits for the next tick plus two periods.
  double due = loop_.nextRefreshAfter(now) + (frame_interval_ - 1) * loop_.refreshPeriod();
  next_due_ = due;
  // The call holds the link weakly: dropping the link ends its frames.
  std::weak_ptr<DisplayLink> weak_link = weak_from_this();
  next_frame_ = loop_.at(due, weak_link, [weak_link] {
    if (auto link = weak_link.lock()) link->frame();
  });
}

void DisplayLink::frame() {
  // Lives until the callback has returned, and with it whatever it holds.
  std::shared_ptr<const void> keep_owner;
  if (!weak_owner_lock(owner_, keep_owner)) {
    invalidate();
    return;
  }
  timestamp_ = loop_.now();
  // Scheduled before the callback, which may pause or invalidate the link.
  scheduleNextFrame();
  callback_(*this);
}
