#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/weak_owner.h"

// Calls its target once per display refresh (or every n-th with a frame interval of n), on the
// run loop, paced by the loop's refresh ticks: the display's rate in a window, the hand-driven
// clock in headless runs. Frames stop when the link is invalidated or destroyed, or when its
// owner dies. The creator holds the link.
class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
 public:
  using Callback = std::function<void(DisplayLink& link)>;

  // A running link on `loop`; its first frame comes at the next refresh tick.
  static std::shared_ptr<DisplayLink> create(WeakOwner owner, Callback callback,
                                             RunLoop& loop = RunLoop::main());
  ~DisplayLink();
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  // Refreshes per frame, at least 1. Takes effect from the next frame.
  void setFrameInterval(int interval);
  int frameInterval() const { return frame_interval_; }

  // A paused link keeps its settings and gives no frames; the first frame after resuming
  // carries the whole pause in its time stamp.
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  // Stops the frames for good.
  void invalidate();
  bool valid() const { return valid_; }

  // The loop time of the current (or last) frame; the creation time before the first frame.
  double timestamp() const { return timestamp_; }
  // Whether another of the link's frames falls inside the manual clock's current step: only
  // that step's last frame is ever shown, so earlier ones need not draw.
  bool laterFrameInThisStep() const { return valid_ && !paused_ && next_due_ <= loop_.stepEnd(); }
  // The time between two refreshes of the display.
  double duration() const { return loop_.refreshPeriod(); }

 private:
  DisplayLink(WeakOwner owner, Callback callback, RunLoop& loop);
  void scheduleNextFrame();
  void frame();

  WeakOwner owner_;
  Callback callback_;
  RunLoop& loop_;
  RunLoopHandle next_frame_;
  int frame_interval_ = 1;
  bool paused_ = false;
  bool valid_ = true;
  double timestamp_ = 0.0;
  double next_due_ = 0.0;
};
