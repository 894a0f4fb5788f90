#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/weak_owner.h"

// Cancels one delayed call or timer. Copyable; cancelling twice, after the call ran or after the
// run loop is gone does nothing.
class RunLoopHandle {
 public:
  RunLoopHandle() = default;
  void cancel();
  // True while the call is still to come (a repeating timer stays active until cancelled).
  bool active() const;

 private:
  friend class RunLoop;
  struct State {
    bool cancelled = false;
    bool finished = false;
  };
  explicit RunLoopHandle(std::weak_ptr<State> state) : state_(std::move(state)) {}
  std::weak_ptr<State> state_;
};

// Where the run loop waits for outside events (window, input). The default one has no events
// and only sleeps; the game installs the SDL one (sdl_event_pump.h).
class RunLoopEventPump {
 public:
  virtual ~RunLoopEventPump() = default;
  // Waits at most `timeout` seconds (0: not at all) for outside events and dispatches those that
  // came; returns early when wake() is called.
  virtual void wait(double timeout) = 0;
  // Ends the current or the next wait at once. The only call that may come from another thread.
  virtual void wake() = 0;
};

// The program's one thread of work: outside events, main-queue tasks, delayed calls, timers and
// display links (display_link.h), all on the thread that runs the loop.
//
// The clock is the steady clock in seconds from the loop's creation, or, for headless runs and
// tests, a manual clock that only moves through advance(). A turn of the loop pumps events, runs
// the queued tasks, then fires every call that is due, earliest first (ties in the order they
// were scheduled). A call whose owner has died is dropped without running; the owner is kept
// alive while its call runs.
class RunLoop {
 public:
  using Task = std::function<void()>;

  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The loop of the program's main thread; it lives until the process ends.
  static RunLoop& main();

  // Seconds on the loop's clock.
  double now() const;
  // Switches to the hand-driven clock, starting at `start` seconds.
  void useManualClock(double start = 0.0);
  // Manual clock only: moves time forward by `seconds`, stopping at each due call on the way so
  // that every call runs at its own time, in order. Queued tasks run before and after each call.
  void advance(double seconds);
  // The time the clock is stepping to inside advance(), else now().
  double stepEnd() const;

  void setEventPump(std::unique_ptr<RunLoopEventPump> pump);

  // Queues a task for the next turn (the main queue). Safe from any thread.
  void post(Task task);
  // Runs `task` once, `delay` seconds from now, unless cancelled or its owner died first.
  RunLoopHandle after(double delay, WeakOwner owner, Task task);
  // The same at loop time `time` (at once, on the next turn, when that time has passed).
  RunLoopHandle at(double time, WeakOwner owner, Task task);
  // Runs `task` every `interval` seconds until cancelled or its owner dies. A loop that falls
  // behind skips the missed ticks instead of running them in a burst.
  RunLoopHandle every(double interval, WeakOwner owner, Task task);
  // The same for a call that changes nothing on screen (the sound's tick): a turn that runs only
  // such calls tells its caller so, and no frame work need follow it.
  RunLoopHandle everyOffScreen(double interval, WeakOwner owner, Task task);

  // The display's refresh period (default 1/60 s), which paces display links.
  double refreshPeriod() const { return refresh_period_; }
  void setRefreshRate(double hertz);
  // The first refresh tick strictly after `time`.
  double nextRefreshAfter(double time) const;

  // One turn, waiting at most `max_wait` seconds for something to do (never with a manual clock).
  // True when it ran a queued task or a call that may change what is on screen.
  bool runOnce(double max_wait);
  // Turns until stop() is called.
  void run();
  void stop();

 private:
  struct Entry {
    WeakOwner owner;
    Task task;
    double interval = 0.0;  // 0: runs once
    bool on_screen = true;  // may change what is on screen
    std::shared_ptr<RunLoopHandle::State> state;
  };
  using Key = std::pair<double, uint64_t>;  // due time, order of scheduling

  RunLoopHandle schedule(double due, double interval, WeakOwner owner, Task task, bool on_screen = true);
  // True when there was a task to run.
  bool runTasks();
  enum class Fired { Nothing, OffScreen, OnScreen };
  // Fires the earliest entry if it is due at `time` and was scheduled before `sequence_limit`.
  Fired fireNext(double time, uint64_t sequence_limit);
  double secondsUntilNextDue() const;

  bool manual_clock_ = false;
  double manual_now_ = 0.0;
  // The target of the current or last advance(): no later than now() once it has returned.
  double step_end_ = 0.0;
  double real_origin_ = 0.0;
  double refresh_period_ = 1.0 / 60.0;
  bool stopped_ = false;
  uint64_t next_sequence_ = 0;
  std::map<Key, Entry> entries_;
  std::unique_ptr<RunLoopEventPump> pump_;

  std::mutex tasks_mutex_;
  std::vector<Task> tasks_;
};
