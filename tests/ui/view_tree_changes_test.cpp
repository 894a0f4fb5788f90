/*
 * Pins down when ViewTreeChanges reports that a tree of views looks different from its last look,
 * and which rectangle it gives for the difference. Each test builds a small tree, calls update to
 * settle a baseline, alters the tree, updates again and reads the answers. Those answers describe
 * the latest update, so the order and number of calls are part of what is tested. The animation
 * test moves time by advancing the loop of the fixture's base class.
 */
#include "ui/view_tree_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "tests/ui/ui_test_loop.h"
#include "ui/gl_view.h"

namespace {

// A root with two views side by side, the first holding an inner one.
struct Tree {
  // The members below are initialised before this body runs, so the views exist when they are
  // linked. Adding b after a makes a the rear sibling, which gives the "order" case something to
  // change.
  Tree() {
    root->addSubview(a);
    root->addSubview(b);
    a->addSubview(inner);
  }
  std::shared_ptr<View> root = std::make_shared<View>(rect_make(0, 0, 100, 100));
  std::shared_ptr<View> a = std::make_shared<View>(rect_make(10, 10, 20, 20));
  std::shared_ptr<View> b = std::make_shared<View>(rect_make(40, 10, 20, 20));
  // Its frame is in a's coordinates: with a at (10, 10), inner covers (10, 10, 5, 5) of the root,
  // the figures the region cases build on.
  std::shared_ptr<View> inner = std::make_shared<View>(rect_make(0, 0, 5, 5));
};

class ViewTreeChangesTest : public UiLoopTest {};

TEST_F(ViewTreeChangesTest, EveryChangeTheCompositorWouldShowCountsOnce) {
  struct Case {
    const char* what;
    std::function<void(Tree&)> change;
  };
  const Case cases[] = {
      {"alpha", [](Tree& t) { t.inner->setAlpha(0.5f); }},
      {"hidden", [](Tree& t) { t.b->setHidden(true); }},
      {"moved",
       [](Tree& t) {
         t.inner->setCenter({3, 4});
       }},
      {"resized", [](Tree& t) { t.a->setBounds(rect_make(0, 0, 30, 30)); }},
      {"scrolled", [](Tree& t) { t.a->setBounds(rect_make(0, 5, 20, 20)); }},
      {"coloured", [](Tree& t) { t.inner->setBackgroundColor(Color::rgba(1, 0, 0, 1)); }},
      {"content", [](Tree& t) { t.inner->setNeedsDisplay(); }},
      {"layer", [](Tree& t) { t.b->layer().cornerRadius = 4; }},
      {"clipping", [](Tree& t) { t.a->setClipsToBounds(true); }},
      {"order", [](Tree& t) { t.root->bringSubviewToFront(*t.a); }},
      {"moved to another parent", [](Tree& t) { t.b->addSubview(t.inner); }},
      {"removed", [](Tree& t) { t.inner->removeFromSuperview(); }},
      {"added", [](Tree& t) { t.b->addSubview(std::make_shared<View>()); }},
  };
  // Each case gets its own tree and its own tracker, so a change made by one case cannot leak into
  // the next.
  for (const Case& c : cases) {
    Tree tree;
    ViewTreeChanges changes;
    // The first look has nothing to compare with and counts as a change. The second must be quiet,
    // or the true after the change would prove nothing.
    EXPECT_TRUE(changes.update(*tree.root)) << c.what;
    EXPECT_FALSE(changes.update(*tree.root)) << c.what;
    c.change(tree);
    EXPECT_TRUE(changes.update(*tree.root)) << c.what;
    EXPECT_FALSE(changes.update(*tree.root)) << c.what;
  }
}

TEST_F(ViewTreeChangesTest, InsideAHiddenViewNothingCounts) {
  Tree tree;
  ViewTreeChanges changes;
  // Hidden before the first look, so that the hiding itself belongs to the baseline and only the
  // alpha inside is under test.
  tree.a->setHidden(true);
  changes.update(*tree.root);
  tree.inner->setAlpha(0.2f);
  EXPECT_FALSE(changes.update(*tree.root));
}

TEST_F(ViewTreeChangesTest, AnimatesWhileAnAnimationRunsOrWaits) {
  Tree tree;
  View& root = *tree.root;
  ViewTreeChanges changes;
  changes.update(root);
  changes.update(root);
  EXPECT_FALSE(changes.animating());
  // A delay of 1.0 and a duration of 0.5 make the fade run from 1.0 to 1.5 on the loop's clock.
  View::animateWithDuration(0.5, 1.0, 0, [&] { tree.inner->setAlpha(0); });
  // Waiting for its delay: nothing shows yet, but the loop must look again.
  EXPECT_FALSE(changes.update(root));
  EXPECT_TRUE(changes.animating());
  // At 1.2 the fade is 0.2 into its run, so the alpha has moved and more is to come.
  loop.advance(1.2);
  EXPECT_TRUE(changes.update(root));
  EXPECT_TRUE(changes.animating());
  // The clock now stands at 2.2, past the end at 1.5. The next update may still pick up the final
  // alpha, so only the one after it has to be quiet.
  loop.advance(1);
  changes.update(root);
  EXPECT_FALSE(changes.update(root));
  EXPECT_FALSE(changes.animating());
}

TEST_F(ViewTreeChangesTest, TheChangedRegionHoldsWhereChangedViewsAndTheirSubviewsWereAndAre) {
  struct Case {
    const char* what;
    std::function<void(Tree&)> change;
    std::optional<Rect> region;  // none: the whole picture
  };
  const Case cases[] = {
      {"nothing", [](Tree&) {}, rect_make(0, 0, 0, 0)},
      {"a leaf faded", [](Tree& t) { t.b->setAlpha(0.5f); }, rect_make(40, 10, 20, 20)},
      {"a view moved with its subview",
       [](Tree& t) {
         // The centre goes from (20, 20) to (30, 20), so a moves from (10, 10, 20, 20) to (20, 10,
         // 20, 20). The box around both is (10, 10, 30, 20).
         t.a->setCenter({30, 20});
       },
       rect_make(10, 10, 30, 20)},
      {"a subview moved",
       [](Tree& t) {
         // In a's coordinates inner moves from x 0 to x 20, in the root from 10 to 30. The old and
         // new 5 by 5 squares together span x 10 to 35.
         t.inner->setCenter({22.5f, 2.5f});
       },
       rect_make(10, 10, 25, 5)},
      {"a shadow drawn around a leaf",
       [](Tree& t) {
         // The expected box reaches 7 past b's frame on all four sides: 40 - 7 = 33, 10 - 7 = 3
         // and 20 + 14 = 34. The margin is even although the offset is in y alone.
         t.b->layer().shadowOpacity = 1;
         t.b->layer().shadowRadius = 2;
         t.b->layer().shadowOffset = {0, 3};
       },
       rect_make(33, 3, 34, 34)},
      {"a leaf hidden", [](Tree& t) { t.b->setHidden(true); }, rect_make(40, 10, 20, 20)},
      {"a view with a subview hidden", [](Tree& t) { t.a->setHidden(true); }, std::nullopt},
      {"a view added", [](Tree& t) { t.b->addSubview(std::make_shared<View>(rect_make(0, 0, 1, 1))); },
       std::nullopt},
  };
  for (const Case& c : cases) {
    Tree tree;
    ViewTreeChanges changes;
    changes.update(*tree.root);
    EXPECT_FALSE(changes.changedRegion()) << c.what << ": the first look";
    changes.update(*tree.root);
    c.change(tree);
    changes.update(*tree.root);
    // An assertion, because the comparison below dereferences the tracker's region and needs both
    // sides to agree that there is one.
    ASSERT_EQ(changes.changedRegion().has_value(), c.region.has_value()) << c.what;
    if (c.region) {
      EXPECT_EQ(*changes.changedRegion(), *c.region) << c.what;
    }
  }
}

TEST_F(ViewTreeChangesTest, AGlViewLeavesTheRegionUntoldWhileItOwesAFrameAndChangesWithEachItShows) {
  Tree tree;
  auto gl_view = std::make_shared<GLView>(rect_make(0, 0, 5, 5));
  // Inside b, which sits at (40, 10), the GL view covers (40, 10, 5, 5) of the root.
  tree.b->addSubview(gl_view);
  ViewTreeChanges changes;
  changes.update(*tree.root);
  changes.update(*tree.root);
  EXPECT_TRUE(changes.owesGLFrame()) << "before its first frame";
  EXPECT_FALSE(changes.changedRegion());
  // Drawn while the picture is composited: the frame it owed, nothing more to draw after it.
  gl_view->display();
  EXPECT_FALSE(changes.update(*tree.root));
  EXPECT_FALSE(changes.owesGLFrame());
  EXPECT_EQ(changes.changedRegion(), rect_make(0, 0, 0, 0));
  tree.a->setAlpha(0.5f);
  EXPECT_TRUE(changes.update(*tree.root));
  EXPECT_EQ(changes.changedRegion(), rect_make(10, 10, 20, 20)) << "over a still GL view";
  // Asking for a redraw makes the view owe a frame again, and with a frame outstanding the region
  // is withheld.
  gl_view->setNeedsDisplay();
  EXPECT_TRUE(changes.update(*tree.root));
  EXPECT_TRUE(changes.owesGLFrame());
  EXPECT_FALSE(changes.changedRegion());
  gl_view->display();
  EXPECT_FALSE(changes.update(*tree.root));
  // A frame drawn outside a picture (a display link's) is where the view is.
  gl_view->display();
  EXPECT_TRUE(changes.update(*tree.root));
  EXPECT_EQ(changes.changedRegion(), rect_make(40, 10, 5, 5));
  tree.b->setHidden(true);
  gl_view->setNeedsDisplay();
  // This look takes in the hiding of b; the next one shows that the frame still asked for inside
  // it no longer counts.
  changes.update(*tree.root);
  changes.update(*tree.root);
  EXPECT_FALSE(changes.owesGLFrame()) << "hidden, it shows nothing";
  EXPECT_EQ(changes.changedRegion(), rect_make(0, 0, 0, 0));
}

}  // namespace
