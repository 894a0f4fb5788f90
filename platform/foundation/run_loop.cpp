/*
 * Runs everything on one thread from two stores: a mutex-guarded list of posted tasks, and a map
 * of delayed calls sorted by due time and then by scheduling order. runOnce() waits in the event
 * pump, runs the tasks and fires what is due; advance() does the same work while stepping a manual
 * clock from one due call to the next. Handles share a small state object with their entry, so
 * cancelling only sets a flag and the entry is discarded when it comes due.
 */
#include "platform/foundation/run_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>

#include "platform/base/log.h"

namespace {

// A repeating timer never fires more often than this, so a zero interval cannot stall a turn.
constexpr double kMinimumInterval = 1e-4;
// Refresh ticks closer than this to a time count as that time (clock values are sums of floats).
constexpr double kTickEpsilon = 1e-9;

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// No outside events: waiting is sleeping until the time passes or a task is posted.
class SleepingEventPump : public RunLoopEventPump {
 public:
  void wait(double timeout) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeout > 0.0) {
      // The flag remembers a wake() that came before the wait, and keeps a spurious wakeup from
      // ending it early.
      woken_condition_.wait_for(lock, std::chrono::duration<double>(timeout), [this] { return woken_; });
    }
    woken_ = false;
  }

  void wake() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      woken_ = true;
    }
    woken_condition_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_condition_;
  bool woken_ = false;
};

}  // namespace

void RunLoopHandle::cancel() {
  if (auto state = state_.lock()) state->cancelled = true;
}

bool RunLoopHandle::active() const {
  auto state = state_.lock();
  return state && !state->cancelled && !state->finished;
}

RunLoop::RunLoop() : real_origin_(steady_seconds()), pump_(std::make_unique<SleepingEventPump>()) {}

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
  // Never destroyed: calls scheduled by objects that outlive main() must not meet a dead loop.
  static RunLoop* loop = new RunLoop();
  return *loop;
}

double RunLoop::now() const { return manual_clock_ ? manual_now_ : steady_seconds() - real_origin_; }

void RunLoop::useManualClock(double start) {
  manual_clock_ = true;
  manual_now_ = start;
  step_end_ = start;
}

void RunLoop::setEventPump(std::unique_ptr<RunLoopEventPump> pump) {
  pump_ = pump ? std::move(pump) : std::make_unique<SleepingEventPump>();
}

void RunLoop::setRefreshRate(double hertz) {
  // Written as a negated range so that a not-a-number rate is refused too.
  if (!(hertz >= 1.0 && hertz <= 1000.0)) {
    LOG("refresh rate %.2f Hz out of range; keeping %.2f Hz", hertz, 1.0 / refresh_period_);
    return;
  }
  refresh_period_ = 1.0 / hertz;
}

double RunLoop::nextRefreshAfter(double time) const {
  double tick = (std::floor(time / refresh_period_) + 1.0) * refresh_period_;
  // Rounding can make the computed tick equal to `time` itself; a display link would then fire
  // twice for one refresh.
  if (tick <= time + kTickEpsilon) tick += refresh_period_;
  return tick;
}

void RunLoop::post(Task task) {
  {
    std::lock_guard<std::mutex> lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
  }
  // Wakes the pump after the task is queued and the lock released, so the loop finds the task when
  // it looks.
  pump_->wake();
}

RunLoopHandle RunLoop::after(double delay, WeakOwner owner, Task task) {
  return schedule(now() + std::max(0.0, delay), 0.0, std::move(owner), std::move(task));
}

RunLoopHandle RunLoop::at(double time, WeakOwner owner, Task task) {
  return schedule(time, 0.0, std::move(owner), std::move(task));
}

RunLoopHandle RunLoop::every(double interval, WeakOwner owner, Task task) {
  interval = std::max(interval, kMinimumInterval);
  return schedule(now() + interval, interval, std::move(owner), std::move(task));
}

RunLoopHandle RunLoop::everyOffScreen(double interval, WeakOwner owner, Task task) {
  interval = std::max(interval, kMinimumInterval);
  return schedule(now() + interval, interval, std::move(owner), std::move(task), false);
}

RunLoopHandle RunLoop::schedule(double due, double interval, WeakOwner owner, Task task, bool on_screen) {
  auto state = std::make_shared<RunLoopHandle::State>();
  // The sequence number makes each key unique, so calls due at the same time do not replace each
  // other.
  entries_.emplace(Key{due, next_sequence_++},
                   Entry{std::move(owner), std::move(task), interval, on_screen, state});
  return RunLoopHandle(state);
}

bool RunLoop::runTasks() {
  std::vector<Task> batch;
  {
    std::lock_guard<std::mutex> lock(tasks_mutex_);
    // Swapping the list out lets tasks run without the lock: they may call post(), and what they
    // post waits for the next runTasks().
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
  return !batch.empty();
}

// Nothing means no eligible entry is left. A dropped entry must return OffScreen instead, or
// runOnce() would stop before the remaining due calls.
RunLoop::Fired RunLoop::fireNext(double time, uint64_t sequence_limit) {
  auto it = entries_.begin();
  while (it != entries_.end() && it->first.first <= time && it->first.second >= sequence_limit) ++it;
  if (it == entries_.end() || it->first.first > time) return Fired::Nothing;

  double due = it->first.first;
  Entry entry = std::move(it->second);
  // Taken out of the map before it runs, so the task may freely schedule other calls.
  entries_.erase(it);
  // A call that did not run changed nothing.
  if (entry.state->cancelled) return Fired::OffScreen;

  std::shared_ptr<const void> keep_owner;
  if (!weak_owner_lock(entry.owner, keep_owner)) {
    entry.state->finished = true;
    return Fired::OffScreen;
  }
  const Fired fired = entry.on_screen ? Fired::OnScreen : Fired::OffScreen;
  if (entry.interval <= 0.0) {
    // Set before the task runs, so active() is already false inside it and the task can schedule
    // its own successor.
    entry.state->finished = true;
    entry.task();
    return fired;
  }

  entry.task();
  // The task may have cancelled its own timer, which must then not be put back.
  if (entry.state->cancelled) return fired;
  double next = due + entry.interval;
  // Skips missed ticks but keeps the original rhythm. With due 1.0, interval 0.5 and time 2.7,
  // next starts at 1.5, and floor(1.2 / 0.5) + 1 = 3 intervals move it to 3.0.
  if (next <= time) next += (std::floor((time - next) / entry.interval) + 1.0) * entry.interval;
  entries_.emplace(Key{next, next_sequence_++}, std::move(entry));
  return fired;
}

double RunLoop::secondsUntilNextDue() const {
  // Infinity leaves the caller's own limit as the smaller wait.
  if (entries_.empty()) return std::numeric_limits<double>::infinity();
  return std::max(0.0, entries_.begin()->first.first - now());
}

double RunLoop::stepEnd() const { return std::max(step_end_, now()); }

void RunLoop::advance(double seconds) {
  if (!manual_clock_) FATAL("advance() needs the manual clock (useManualClock)");
  double target = manual_now_ + std::max(0.0, seconds);
  step_end_ = target;
  pump_->wait(0.0);
  runTasks();
  while (!entries_.empty() && entries_.begin()->first.first <= target) {
    // A call due in the past must not turn the clock back.
    manual_now_ = std::max(manual_now_, entries_.begin()->first.first);
    // No sequence limit here: a call scheduled by another one still runs in this advance() if it
    // is due by the target.
    fireNext(manual_now_, std::numeric_limits<uint64_t>::max());
    runTasks();
  }
  manual_now_ = target;
  runTasks();
}

bool RunLoop::runOnce(double max_wait) {
  double wait = manual_clock_ ? 0.0 : std::max(0.0, max_wait);
  {
    std::lock_guard<std::mutex> lock(tasks_mutex_);
    if (!tasks_.empty()) wait = 0.0;
  }
  wait = std::min(wait, secondsUntilNextDue());
  pump_->wait(wait);
  bool on_screen = runTasks();
  // Calls scheduled while this turn fires wait for the next turn, even with no delay.
  double time = now();
  // Entries numbered from here on were scheduled during this turn. Without the limit, a call that
  // reschedules itself with no delay would keep the turn from ending.
  uint64_t sequence_limit = next_sequence_;
  Fired fired = fireNext(time, sequence_limit);
  while (fired != Fired::Nothing) {
    on_screen = on_screen || fired == Fired::OnScreen;
    fired = fireNext(time, sequence_limit);
  }
  return on_screen;
}

void RunLoop::run() {
  stopped_ = false;
  while (!stopped_) runOnce(1.0);
}

void RunLoop::stop() {
  stopped_ = true;
  // Ends a wait in progress, so run() sees the flag without sitting out its one-second limit.
  pump_->wake();
}
