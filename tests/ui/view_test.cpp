/*
 * Checks the view tree on its own, without drawing: geometry, subview order, point conversion, hit
 * testing, layout, tint and the links between views. Most tests build a few plain views, give them
 * tags and then identify them by tag, either in a list of subviews or as the result of a hit test.
 * Expected coordinates are worked out by hand from the frames given at construction. The last test
 * covers a tree that is put together inside a constructor, and what remains of its links once the
 * parent is gone.
 */
#include "ui/view.h"

#include <gtest/gtest.h>

#include <numbers>

#include "tests/ui/ui_test_loop.h"
#include "ui/tap_gesture_recognizer.h"
#include "ui/window.h"

namespace {

using ViewTest = UiLoopTest;

std::shared_ptr<View> make_view(float x, float y, float w, float h, int tag = 0) {
  auto view = std::make_shared<View>(rect_make(x, y, w, h));
  view->setTag(tag);
  return view;
}

// Lists the tags in subview order, back to front: the last one is in front and is the first to be
// hit.
std::vector<int> tags_of(const View& view) {
  std::vector<int> tags;
  for (const auto& sub : view.subviews()) tags.push_back(sub->tag());
  return tags;
}

TEST_F(ViewTest, FrameBoundsAndCentreFollowEachOther) {
  auto view = make_view(10, 20, 100, 50);
  // The centre is the origin plus half the size: 10 + 50 and 20 + 25.
  EXPECT_EQ(view->center(), (Point{60, 45}));
  EXPECT_EQ(view->bounds(), rect_make(0, 0, 100, 50));

  // A scale about the centre grows the frame around it; the bounds stay.
  view->setTransform(AffineTransform::scale(2, 2));
  // Doubled to 200 x 100 around the unchanged centre (60, 45), the frame starts at 60 - 100 = -40
  // and 45 - 50 = -5.
  EXPECT_EQ(view->frame(), rect_make(-40, -5, 200, 100));
  EXPECT_EQ(view->bounds(), rect_make(0, 0, 100, 50));

  view->setTransform(AffineTransform::identity());
  view->setCenter({0, 0});
  EXPECT_EQ(view->frame(), rect_make(-50, -25, 100, 50));
}

TEST_F(ViewTest, SubviewsKeepTheirOrder) {
  auto root = make_view(0, 0, 100, 100);
  auto a = make_view(0, 0, 10, 10, 1);
  auto b = make_view(0, 0, 10, 10, 2);
  auto c = make_view(0, 0, 10, 10, 3);
  root->addSubview(a);
  root->addSubview(b);
  // Index 0 is the back, so c goes behind the two views already there.
  root->insertSubviewAtIndex(c, 0);
  EXPECT_EQ(tags_of(*root), (std::vector<int>{3, 1, 2}));

  root->bringSubviewToFront(*c);
  EXPECT_EQ(tags_of(*root), (std::vector<int>{1, 2, 3}));
  root->sendSubviewToBack(*b);
  EXPECT_EQ(tags_of(*root), (std::vector<int>{2, 1, 3}));
  root->insertSubviewAboveSubview(b, *c);  // moving within the same superview
  // b leaves index 0 first, which moves c from index 2 to 1, and b then lands just after it at 2.
  // An index taken before the removal would be one too high.
  EXPECT_EQ(tags_of(*root), (std::vector<int>{1, 3, 2}));
  root->insertSubviewBelowSubview(b, *a);
  EXPECT_EQ(tags_of(*root), (std::vector<int>{2, 1, 3}));

  // Adding to another superview takes it out of the first.
  auto other = make_view(0, 0, 10, 10);
  other->addSubview(a);
  EXPECT_EQ(tags_of(*root), (std::vector<int>{2, 3}));
  EXPECT_EQ(a->superview(), other.get());

  c->removeFromSuperview();
  EXPECT_EQ(tags_of(*root), (std::vector<int>{2}));
  EXPECT_EQ(c->superview(), nullptr);
  EXPECT_EQ(root->viewWithTag(2), b);
  EXPECT_EQ(root->viewWithTag(3), nullptr);

  // A view cannot go inside itself.
  b->addSubview(root);
  // b is still a subview of root, so accepting root would close a loop; the call leaves root
  // without a superview.
  EXPECT_EQ(root->superview(), nullptr);
}

TEST_F(ViewTest, PointsConvertThroughOffsetsScrollingAndTransforms) {
  auto root = make_view(0, 0, 400, 300);
  auto panel = make_view(100, 50, 200, 100);
  auto child = make_view(10, 10, 20, 20);
  root->addSubview(panel);
  panel->addSubview(child);

  // The offsets of child and panel add up: 10 + 100 and 10 + 50.
  EXPECT_EQ(child->convertPointToView({0, 0}, root.get()), (Point{110, 60}));
  EXPECT_EQ(root->convertPointToView({110, 60}, child.get()), (Point{0, 0}));
  EXPECT_EQ(child->convertPointFromView({110, 60}, root.get()), (Point{0, 0}));

  // Scrolling the panel's content (its bounds' origin) moves its subviews the other way.
  panel->setBounds(rect_make(0, 40, 200, 100));
  // The bounds' origin is subtracted on the way up: 10 - 40 + 50 = 20.
  EXPECT_EQ(child->convertPointToView({0, 0}, root.get()), (Point{110, 20}));

  // A half turn of the panel about its centre (200, 100).
  panel->setBounds(rect_make(0, 0, 200, 100));
  panel->setTransform(AffineTransform::rotation(std::numbers::pi_v<float>));
  Point p = child->convertPointToView({0, 0}, root.get());
  // A half turn about (200, 100) takes (110, 60) to (2 * 200 - 110, 2 * 100 - 60) = (290, 140). Pi
  // as a float is not exact, hence the tolerance.
  EXPECT_NEAR(p.x, 290, 1e-3);
  EXPECT_NEAR(p.y, 140, 1e-3);
  Point back = root->convertPointToView(p, child.get());
  EXPECT_NEAR(back.x, 0, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST_F(ViewTest, HitTestingSkipsViewsThatTakeNoTouches) {
  struct Case {
    const char* what;
    std::function<void(View& top)> change;
    bool top_is_hit;
  };
  const Case cases[] = {
      {"plain view on top", [](View&) {}, true},
      {"hidden", [](View& v) { v.setHidden(true); }, false},
      {"alpha below 0.01", [](View& v) { v.setAlpha(0.009f); }, false},
      {"alpha at 0.01", [](View& v) { v.setAlpha(0.01f); }, true},
      {"no user interaction", [](View& v) { v.setUserInteractionEnabled(false); }, false},
      {"moved away",
       [](View& v) {
         v.setCenter({300, 300});
       },
       false},
  };
  // Both views cover (50, 50) and top was added last, so it wins with tag 3 unless the change
  // rules it out; then the touch falls through to bottom with tag 2. Each case builds a new tree,
  // so no change carries over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = make_view(0, 0, 400, 400, 1);
    auto bottom = make_view(0, 0, 100, 100, 2);
    auto top = make_view(0, 0, 100, 100, 3);
    root->addSubview(bottom);
    root->addSubview(top);
    c.change(*top);
    EXPECT_EQ(root->hitTest({50, 50})->tag(), c.top_is_hit ? 3 : 2);
  }
}

TEST_F(ViewTest, HitTestingReachesNoSubviewOutsideItsSuperview) {
  auto root = make_view(0, 0, 400, 400, 1);
  auto panel = make_view(0, 0, 100, 100, 2);
  auto sticking_out = make_view(80, 80, 50, 50, 3);
  auto inside = make_view(10, 10, 20, 20, 4);
  root->addSubview(panel);
  panel->addSubview(sticking_out);
  sticking_out->addSubview(inside);

  // sticking_out spans 80 to 130 in the root, but the panel ends at 100. (85, 85) is (5, 5) within
  // it, short of inside, which starts at 10; (95, 95) is (15, 15) and does hit inside.
  EXPECT_EQ(root->hitTest({85, 85})->tag(), 3);
  EXPECT_EQ(root->hitTest({120, 120})->tag(), 1);  // outside the panel: the root
  EXPECT_EQ(root->hitTest({95, 95})->tag(), 4);
  EXPECT_EQ(root->hitTest({500, 500}), nullptr);

  // The subviews of a view that takes no touches are skipped with it.
  panel->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({95, 95})->tag(), 1);
}

class CountingLayoutView : public View {
 public:
  using View::View;
  void layoutSubviews() override { ++layouts; }
  int layouts = 0;
};

TEST_F(ViewTest, LayoutRunsOnceAfterASizeChange) {
  auto view = std::make_shared<CountingLayoutView>(rect_make(0, 0, 100, 100));
  // A new view starts out needing a layout; the first call does it and the second finds nothing
  // left to do.
  view->layoutIfNeeded();
  view->layoutIfNeeded();
  EXPECT_EQ(view->layouts, 1);
  view->setCenter({10, 10});  // moving does not need a layout
  view->layoutIfNeeded();
  EXPECT_EQ(view->layouts, 1);
  view->setFrame(rect_make(0, 0, 200, 100));
  view->layoutIfNeeded();
  EXPECT_EQ(view->layouts, 2);
}

TEST_F(ViewTest, TintComesFromTheNearestViewThatSetsOne) {
  auto root = make_view(0, 0, 10, 10);
  auto child = make_view(0, 0, 10, 10);
  root->addSubview(child);
  // With no tint set on the view or above it, the result is opaque white.
  EXPECT_EQ(child->tintColor(), Color::white(1, 1));
  root->setTintColor(Color::rgba(1, 0, 0, 1));
  // The root's tint was set after the child was added, so the child must not keep the value it had
  // on joining.
  EXPECT_EQ(child->tintColor(), Color::rgba(1, 0, 0, 1));
}

}  // namespace

namespace {

// Builds its subtree and a recogniser in its constructor, as screens and widgets do.
class SelfBuildingView : public View {
 public:
  // No shared_ptr owns the view while its constructor runs, so the calls here have to link
  // children and recogniser back to it without one. Both members are initialised before the body
  // uses them.
  SelfBuildingView() : View(rect_make(0, 0, 10, 10)), child(std::make_shared<View>(rect_make(0, 0, 1, 1))) {
    addSubview(child);
    child->addSubview(std::make_shared<View>());
    addGestureRecognizer(tap);
  }
  std::shared_ptr<View> child;
  std::shared_ptr<TapGestureRecognizer> tap = std::make_shared<TapGestureRecognizer>();
};

}  // namespace

TEST_F(ViewTest, ATreeBuiltInAConstructorIsLinked) {
  auto window = std::make_shared<Window>(rect_make(0, 0, 100, 100));
  auto built = std::make_shared<SelfBuildingView>();
  EXPECT_EQ(built->child->superview(), built.get());
  EXPECT_EQ(built->tap->view(), built.get());
  window->addSubview(built);
  // This view was attached two levels down before the tree had a window, and still finds it.
  EXPECT_EQ(built->child->subviews().front()->window(), window.get());
  EXPECT_EQ(window->hitTest({0.5f, 0.5f}), built->child);

  // A superview that dies leaves no dangling link in the subviews held elsewhere.
  auto child = built->child;
  auto tap = built->tap;
  // The window holds a reference too, so the view must leave it before reset() can destroy it;
  // child and tap live on through the local pointers.
  built->removeFromSuperview();
  built.reset();
  EXPECT_EQ(child->superview(), nullptr);
  EXPECT_EQ(tap->view(), nullptr);
}
