/*
 * Checks the order, timing and lifetime of the calls a RunLoop makes. Most tests use the fixture,
 * which puts the loop on a manual clock: loop.advance moves time and fires what falls due, while
 * useManualClock with a time only sets the clock and leaves the firing to runOnce. Callbacks made
 * by record note their label and the loop's time in fired. The two plain tests at the end cover a
 * loop on the real clock and the refresh ticks.
 */
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Fired {
  std::string label;
  double time;
};

class RunLoopTest : public testing::Test {
 protected:
  void SetUp() override { loop.useManualClock(); }

  // The time is taken inside the callback, so it shows what loop.now() gives to the running call,
  // not the time at which advance ends.
  std::function<void()> record(const std::string& label) {
    return [this, label] { fired.push_back({label, loop.now()}); };
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& f : fired) out.push_back(f.label);
    return out;
  }

  RunLoop loop;
  std::vector<Fired> fired;
};

TEST_F(RunLoopTest, DelayedCallsFireInOrderAtTheirOwnTime) {
  struct Case {
    double delay;
    const char* label;
  };
  // Scheduled out of order; equal delays keep the order in which they were scheduled.
  const Case cases[] = {{0.5, "c"}, {0.1, "a"}, {0.3, "b1"}, {0.3, "b2"}, {2.0, "late"}};
  for (const auto& c : cases) loop.after(c.delay, {}, record(c.label));

  loop.advance(1.0);
  EXPECT_EQ(labels(), (std::vector<std::string>{"a", "b1", "b2", "c"}));
  ASSERT_EQ(fired.size(), 4u);
  // While a call runs, now() is the call's own due time (0.1), although advance was asked to go to
  // 1.0.
  EXPECT_DOUBLE_EQ(fired[0].time, 0.1);
  EXPECT_DOUBLE_EQ(fired[3].time, 0.5);
  EXPECT_DOUBLE_EQ(loop.now(), 1.0);

  loop.advance(1.0);
  EXPECT_EQ(labels().back(), "late");
}

TEST_F(RunLoopTest, CancelledCallsNeverFire) {
  RunLoopHandle kept = loop.after(0.2, {}, record("kept"));
  RunLoopHandle cancelled = loop.after(0.1, {}, record("cancelled"));
  RunLoopHandle cancelled_by_earlier_call = loop.after(0.3, {}, record("cancelled by call"));
  // Due at 0.15, this cancels a call due at 0.3 within the same advance, so the loop must notice
  // cancellations made while it is working through a step.
  loop.after(0.15, {}, [&] { cancelled_by_earlier_call.cancel(); });
  cancelled.cancel();
  EXPECT_FALSE(cancelled.active());
  EXPECT_TRUE(kept.active());

  loop.advance(1.0);
  EXPECT_EQ(labels(), (std::vector<std::string>{"kept"}));
  // A handle to a single call stops being active once the call has run.
  EXPECT_FALSE(kept.active());
  kept.cancel();  // after it ran: nothing happens
}

TEST_F(RunLoopTest, TimersRepeatUntilCancelled) {
  // Declared before the timer is made, so that the callback can reach the handle by reference and
  // cancel it.
  RunLoopHandle timer;
  int ticks = 0;
  timer = loop.every(0.25, {}, [&] {
    fired.push_back({"tick", loop.now()});
    if (++ticks == 6) timer.cancel();
  });
  loop.advance(1.0);
  // The ticks fall at 0.25, 0.5, 0.75 and 1.0: a call due exactly at the end of the step still
  // fires.
  ASSERT_EQ(fired.size(), 4u);
  for (size_t i = 0; i < fired.size(); ++i)
    EXPECT_DOUBLE_EQ(fired[i].time, 0.25 * static_cast<double>(i + 1));
  EXPECT_TRUE(timer.active());

  loop.advance(10.0);
  EXPECT_EQ(fired.size(), 6u);
  EXPECT_FALSE(timer.active());
}

TEST_F(RunLoopTest, ATimerThatFellBehindFiresOnceAndKeepsItsBeat) {
  loop.every(1.0, {}, record("tick"));
  // The beats at 1, 2, 3, 4 and 5 are overdue, but they give one call. At 5.9 there is nothing
  // new, and the step to 6.1 passes the next beat, which still falls on 6.0 and not one second
  // after the late call.
  loop.useManualClock(5.5);  // the clock jumped, as after the machine slept
  loop.runOnce(0.0);
  EXPECT_EQ(fired.size(), 1u);
  loop.advance(0.4);
  EXPECT_EQ(fired.size(), 1u);
  loop.advance(0.2);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_DOUBLE_EQ(fired[1].time, 6.0);
}

TEST_F(RunLoopTest, CallsOfADeadOwnerNeverFire) {
  auto owner = std::make_shared<int>(1);
  loop.after(0.5, owner, record("delayed"));
  loop.every(0.1, owner, record("timer"));
  auto survivor = std::make_shared<int>(2);
  loop.after(0.5, survivor, record("survivor"));

  loop.advance(0.25);
  // By 0.25 the timer has fired at 0.1 and 0.2. The owner then dies, which ends the timer and also
  // drops the delayed call that was still waiting for 0.5.
  EXPECT_EQ(labels(), (std::vector<std::string>{"timer", "timer"}));
  owner.reset();
  loop.advance(1.0);
  EXPECT_EQ(labels(), (std::vector<std::string>{"timer", "timer", "survivor"}));
}

TEST_F(RunLoopTest, OwnerStaysAliveWhileItsCallRuns) {
  auto owner = std::make_shared<std::string>("alive");
  // Watches the object without keeping it alive, to show that the loop holds the owner while the
  // call runs and lets go of it afterwards.
  std::weak_ptr<std::string> watch = owner;
  loop.after(0.1, owner, [&] {
    owner.reset();  // the last outside reference goes away mid-call
    EXPECT_FALSE(watch.expired());
  });
  loop.advance(0.2);
  EXPECT_TRUE(watch.expired());
}

TEST_F(RunLoopTest, PostedTasksRunOnTheNextTurnFromAnyThread) {
  std::vector<std::string> order;
  loop.post([&] {
    order.push_back("first");
    loop.post([&] { order.push_back("posted by a task"); });
  });
  std::thread other([&] { loop.post([&] { order.push_back("other thread"); }); });
  // Joining before the turn starts fixes the order: the other thread's task is queued behind the
  // first one.
  other.join();

  loop.runOnce(0.0);
  // A turn runs the tasks that were queued when it began. The one posted by a task waits for the
  // next turn, so a task that keeps posting cannot hold a turn open.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "other thread"}));
  loop.runOnce(0.0);
  EXPECT_EQ(order.back(), "posted by a task");
}

TEST_F(RunLoopTest, ACallScheduledWithNoDelayWaitsForTheNextTurn) {
  loop.after(0.0, {}, [&] {
    fired.push_back({"outer", loop.now()});
    loop.after(0.0, {}, record("inner"));
  });
  // The inner call is due at once, yet it is left for the next turn, so calls that reschedule
  // themselves with no delay cannot trap the loop in one turn.
  loop.runOnce(0.0);
  EXPECT_EQ(labels(), (std::vector<std::string>{"outer"}));
  loop.runOnce(0.0);
  EXPECT_EQ(labels(), (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(RunLoopTest, ATurnTellsWhetherItRanAnythingThatMayChangeTheScreen) {
  // runOnce answers true when it ran something that may change the screen. Ticks made with
  // everyOffScreen do not count towards that.
  loop.everyOffScreen(1.0, {}, record("sound"));
  loop.useManualClock(1.0);
  EXPECT_FALSE(loop.runOnce(0.0)) << "only the off-screen tick ran";
  EXPECT_EQ(labels(), (std::vector<std::string>{"sound"}));
  EXPECT_FALSE(loop.runOnce(0.0)) << "nothing ran";

  loop.useManualClock(2.0);
  loop.after(0.0, {}, record("call"));
  EXPECT_TRUE(loop.runOnce(0.0)) << "the tick and an ordinary call";
  EXPECT_EQ(labels(), (std::vector<std::string>{"sound", "sound", "call"}));

  loop.post([] {});
  EXPECT_TRUE(loop.runOnce(0.0)) << "a queued task";
  loop.every(1.0, {}, record("timer"));
  // The off-screen tick is due at 3.0 as well, so the true answer comes from the ordinary timer,
  // set at 2.0 with a period of one second.
  loop.useManualClock(3.0);
  EXPECT_TRUE(loop.runOnce(0.0)) << "an ordinary timer";
}

TEST(RunLoopRealClock, RunEndsWhenAnotherThreadPostsStop) {
  RunLoop loop;
  bool timer_fired = false;
  loop.after(0.001, {}, [&] { timer_fired = true; });
  std::thread other([&] { loop.post([&] { loop.stop(); }); });
  loop.run();
  other.join();
  // The loop keeps running until stop, so the short call has had its turn too unless stop came
  // first; either way run() returned because of the posted stop.
  loop.runOnce(0.01);
  // Each turn may wait up to 10 ms, which gives the 1 ms call time to fall due if stop ended run()
  // before it.
  loop.runOnce(0.01);
  EXPECT_TRUE(timer_fired);
}

TEST(RunLoopRefresh, TicksFollowTheRefreshRate) {
  RunLoop loop;
  EXPECT_NEAR(loop.nextRefreshAfter(0.0), 1.0 / 60.0, 1e-12);
  // A time that lies on a tick gives the following tick, not the same one.
  EXPECT_NEAR(loop.nextRefreshAfter(1.0 / 60.0), 2.0 / 60.0, 1e-12);
  loop.setRefreshRate(120.0);
  // At 120 ticks a second, 0.01 s lies 1.2 ticks in, so the next refresh is the second tick.
  EXPECT_NEAR(loop.nextRefreshAfter(0.01), 2.0 / 120.0, 1e-12);
  loop.setRefreshRate(0.0);  // refused
  EXPECT_NEAR(loop.refreshPeriod(), 1.0 / 120.0, 1e-12);
}

}  // namespace
