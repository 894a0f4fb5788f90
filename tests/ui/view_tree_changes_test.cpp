#include "ui/view_tree_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/ui/ui_test_loop.h"

namespace {

// A root with two views side by side, the first holding an inner one.
struct Tree {
  Tree() {
    root->addSubview(a);
    root->addSubview(b);
    a->addSubview(inner);
  }
  std::shared_ptr<View> root = std::make_shared<View>(rect_make(0, 0, 100, 100));
  std::shared_ptr<View> a = std::make_shared<View>(rect_make(10, 10, 20, 20));
  std::shared_ptr<View> b = std::make_shared<View>(rect_make(40, 10, 20, 20));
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
  for (const Case& c : cases) {
    Tree tree;
    ViewTreeChanges changes;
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
  View::animateWithDuration(0.5, 1.0, 0, [&] { tree.inner->setAlpha(0); });
  // Waiting for its delay: nothing shows yet, but the loop must look again.
  EXPECT_FALSE(changes.update(root));
  EXPECT_TRUE(changes.animating());
  loop.advance(1.2);
  EXPECT_TRUE(changes.update(root));
  EXPECT_TRUE(changes.animating());
  loop.advance(1);
  changes.update(root);
  EXPECT_FALSE(changes.update(root));
  EXPECT_FALSE(changes.animating());
}

}  // namespace
