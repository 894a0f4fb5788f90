/*
 * Checks the page control and the activity spinner, two small widgets whose state is easy to read
 * back without drawing. The page control is tapped in a window, while the spinner is driven by the
 * test loop's clock alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/ui/ui_test_loop.h"
#include "ui/activity_indicator_view.h"
#include "ui/page_control.h"
#include "ui/window.h"

namespace {

class SmallWidgetsTest : public UiLoopTest {
 protected:
  std::shared_ptr<Window> window = std::make_shared<Window>(rect_make(0, 0, 300, 100));
};

TEST_F(SmallWidgetsTest, PageControlTapStepsOnePageTowardsTheTapWithinThePages) {
  auto pages = std::make_shared<PageControl>(rect_make(0, 0, 300, 40));
  pages->setNumberOfPages(5);
  window->addSubview(pages);
  int changes = 0;
  pages->addTarget(
      {}, [&](Control&) { ++changes; }, kControlEventValueChanged);
  EXPECT_EQ(pages->rectForDotAtIndex(2).midX(), 150);  // the row is centred
  // Five dots of 7 with four gaps of 9 make 71 points.
  EXPECT_EQ(PageControl::sizeForNumberOfPages(5).width, 5 * 7 + 4 * 9);
  struct Case {
    int from;
    float x;
    int to;
    int changes;
  };
  // A tap moves by one page however far away it lands. At the last page a tap to the right, and at
  // the first a tap to the left, changes nothing and sends no event.
  const Case cases[] = {{2, 250, 3, 1}, {2, 20, 1, 1}, {4, 290, 4, 0}, {0, 5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    pages->setCurrentPage(c.from);
    // Reset after the page is set, so that just the tap is counted.
    changes = 0;
    window->touchBegan(1, {c.x, 20});
    window->touchEnded(1, {c.x, 20});
    EXPECT_EQ(pages->currentPage(), c.to);
    EXPECT_EQ(changes, c.changes);
  }
  pages->setCurrentPage(4);
  pages->setNumberOfPages(2);
  // Page 4 no longer exists with two pages, so the current page drops to the last, 1.
  EXPECT_EQ(pages->currentPage(), 1);  // kept within the pages
  pages->setNumberOfPages(1);
  EXPECT_TRUE(pages->drawsContent());
  pages->setHidesForSinglePage(true);
  EXPECT_FALSE(pages->drawsContent());
}

TEST_F(SmallWidgetsTest, SpinnerTurnsOnceASecondOnlyWhileAnimating) {
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
  EXPECT_EQ(spinner->bounds().size.width, 37);
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  uint64_t version = spinner->contentVersion();
  // The small extra keeps rounding from leaving the clock just short of the quarter second. A
  // quarter turn is three spokes on.
  loop.advance(0.25 + 1e-6);
  EXPECT_EQ(spinner->leadingSpoke(), 3);
  EXPECT_NE(spinner->contentVersion(), version);
  loop.advance(1);
  EXPECT_EQ(spinner->leadingSpoke(), 3);  // a whole turn
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_FALSE(spinner->isAnimating());
  loop.advance(0.5);
  // Half a second would have been half a turn, so the spoke staying put shows that the animation
  // has stopped.
  EXPECT_EQ(spinner->leadingSpoke(), 3);

  spinner->setHidesWhenStopped(false);
  // The setting takes effect at once, even on a spinner that has already stopped.
  EXPECT_FALSE(spinner->isHidden());
}

}  // namespace
