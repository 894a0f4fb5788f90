/*
 * Drives DisplayLink frames with a RunLoop on a manual clock, so each loop.advance yields a known
 * number of refresh ticks. Links made by the fixture append their timestamp to stamps, and the
 * tests count those frames or measure the gaps between them. Other tests pass a callback of their
 * own, to act on the link from inside its frame.
 */
#include "platform/foundation/display_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr double kTick = 1.0 / 60.0;

class DisplayLinkTest : public testing::Test {
 protected:
  void SetUp() override { loop.useManualClock(); }

  // The caller must keep the returned pointer: a link whose last pointer is dropped gives no more
  // frames.
  std::shared_ptr<DisplayLink> makeLink(WeakOwner owner = {}) {
    return DisplayLink::create(
        owner, [this](DisplayLink& link) { stamps.push_back(link.timestamp()); }, loop);
  }

  RunLoop loop;
  std::vector<double> stamps;
};

TEST_F(DisplayLinkTest, FramesComeAtEachRefreshOrEveryNth) {
  auto link = makeLink();
  EXPECT_DOUBLE_EQ(link->timestamp(), 0.0);
  EXPECT_DOUBLE_EQ(link->duration(), kTick);
  // The extra microsecond keeps rounding from leaving the third tick just outside the step.
  loop.advance(3 * kTick + 1e-6);
  ASSERT_EQ(stamps.size(), 3u);
  for (size_t i = 0; i < stamps.size(); ++i) EXPECT_NEAR(stamps[i], kTick * static_cast<double>(i + 1), 1e-9);

  stamps.clear();
  // Three ticks have passed and the fourth is already booked, so the frames in the next six ticks
  // fall on ticks 4, 6 and 8.
  link->setFrameInterval(2);
  loop.advance(6 * kTick);
  // The frame already booked for the next tick comes first, then every second tick.
  ASSERT_EQ(stamps.size(), 3u);
  EXPECT_NEAR(stamps[1] - stamps[0], 2 * kTick, 1e-9);
  EXPECT_NEAR(stamps[2] - stamps[1], 2 * kTick, 1e-9);
}

TEST_F(DisplayLinkTest, PausedLinkGivesNoFramesAndResumesWithTheWholePause) {
  auto link = makeLink();
  loop.advance(kTick);
  ASSERT_EQ(stamps.size(), 1u);
  link->setPaused(true);
  loop.advance(1.0);
  EXPECT_EQ(stamps.size(), 1u);

  link->setPaused(false);
  loop.advance(kTick);
  ASSERT_EQ(stamps.size(), 2u);
  // The frames missed during the pause are not made up for: one frame comes, and its timestamp
  // shows the whole gap of more than a second.
  EXPECT_GT(stamps[1] - stamps[0], 1.0);
}

TEST_F(DisplayLinkTest, FramesEndWhenInvalidatedDroppedOrTheOwnerDies) {
  auto invalidated = makeLink();
  invalidated->invalidate();
  EXPECT_FALSE(invalidated->valid());
  makeLink();  // dropped at once
  auto owner = std::make_shared<int>(0);
  // The link does not keep its owner alive. Once the owner is gone the link turns invalid,
  // although the test still holds the link itself.
  auto owned = makeLink(owner);
  owner.reset();
  loop.advance(1.0);
  EXPECT_TRUE(stamps.empty());
  EXPECT_FALSE(owned->valid());
}

TEST_F(DisplayLinkTest, CallbackMayInvalidateItsOwnLink) {
  std::shared_ptr<DisplayLink> link;
  int frames = 0;
  link = DisplayLink::create(
      {},
      [&](DisplayLink& self) {
        if (++frames == 2) self.invalidate();
      },
      loop);
  loop.advance(1.0);
  EXPECT_EQ(frames, 2);
}

TEST_F(DisplayLinkTest, AFrameKnowsWhetherAnotherFallsInsideTheClocksStep) {
  std::vector<bool> later;
  bool pause_at_second = false;
  std::shared_ptr<DisplayLink> link = DisplayLink::create(
      {},
      [&](DisplayLink& self) {
        // One entry in later means this is the second frame. The pause comes before the question,
        // so the answer must take it into account.
        if (pause_at_second && later.size() == 1) self.setPaused(true);
        later.push_back(self.laterFrameInThisStep());
      },
      loop);
  loop.advance(3 * kTick + 1e-6);
  // The step covers three ticks, so the first two frames have another one to come and the third
  // has none.
  EXPECT_EQ(later, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(link->laterFrameInThisStep()) << "outside a step";

  later.clear();
  loop.advance(kTick);
  EXPECT_EQ(later, std::vector<bool>{false}) << "one frame a step";

  later.clear();
  pause_at_second = true;
  // Three ticks fit in this step, but the pause in the second frame cancels the third, so only two
  // answers are recorded.
  loop.advance(3 * kTick);
  EXPECT_EQ(later, (std::vector<bool>{true, false})) << "a link paused in its frame has no later one";
}

}  // namespace
