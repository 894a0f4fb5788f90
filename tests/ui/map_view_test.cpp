// The map view on the hand clock: points and coordinates, the limits of its region, dragging,
// pinching and the wheel, animated regions, and annotation views with their drags.
#include "ui/map_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/ui_test_loop.h"
#include "ui/window.h"

namespace {

// Holds one place that the map can write back: after a drag the tests read where the pin went from
// coordinate(), which changes only through setCoordinate.
class Pin : public MapAnnotation {
 public:
  explicit Pin(GeoCoordinate at) : at_(at) {}
  GeoCoordinate coordinate() const override { return at_; }
  void setCoordinate(GeoCoordinate at) override { at_ = at; }

 private:
  GeoCoordinate at_;
};

// Gives every annotation a 20 x 40 view whose bottom edge sits on the point, selected when asked,
// and logs the drags.
class PinDelegate : public MapViewDelegate {
 public:
  std::shared_ptr<MapAnnotationView> viewForAnnotation(
      MapView& map, const std::shared_ptr<MapAnnotation>& annotation) override {
    // A view waiting for reuse is taken first, and a new one is made only when there is none. The
    // settings below are applied either way, so a reused view does not depend on its earlier ones.
    // Its annotation is not set here, yet the reuse test expects it to name the new pin.
    std::shared_ptr<MapAnnotationView> view = map.dequeueReusableAnnotationViewWithIdentifier("pin");
    if (!view) view = std::make_shared<MapAnnotationView>(annotation, "pin");
    view->setBounds(rect_make(0, 0, 20, 40));
    view->setCenterOffset({0, -20});
    view->setDraggable(true);
    return view;
  }
  void didAddAnnotationViews(MapView& map,
                             const std::vector<std::shared_ptr<MapAnnotationView>>& views) override {
    // Selects only the first view of the batch, which is enough while the tests add one pin at a
    // time; the list must not be empty.
    if (select) map.selectAnnotation(*views.front()->annotation(), false);
  }
  void didChangeDragState(MapView&, MapAnnotationView& view, AnnotationViewDragState newState,
                          AnnotationViewDragState oldState) override {
    // Logged as old then new, the reverse of the parameters, so that a list of pairs reads as a
    // chain of steps.
    drags.push_back({oldState, newState});
    // The delegate puts the two closing states back to None itself. The drag test's log ends with
    // the step to Ending, so this reset is not expected to be reported as one more change.
    if (newState == AnnotationViewDragState::Ending || newState == AnnotationViewDragState::Canceling) {
      view.setDragState(AnnotationViewDragState::None);
    }
  }

  bool select = true;
  std::vector<std::pair<AnnotationViewDragState, AnnotationViewDragState>> drags;
};

constexpr double kTolerance = 1e-4;

void expect_near(GeoCoordinate actual, GeoCoordinate expected, double tolerance = kTolerance) {
  EXPECT_NEAR(actual.latitude, expected.latitude, tolerance);
  EXPECT_NEAR(actual.longitude, expected.longitude, tolerance);
}

// A 400 x 300 map: the whole world's height fits at 0.6 degrees a point.
class MapViewTest : public UiLoopTest {
 protected:
  // The map fills the window from its origin, so points sent to the window are also the map's own
  // points.
  void SetUp() override {
    window->addSubview(map);
    map->setDelegate(delegate);
  }
  // Four even moves 0.02 s apart, the last exactly on `to`, then a lift with no rest. From x 100
  // to 160 the first move is at 115. Loops of drags pass a new finger id each time.
  void drag(int64_t id, Point from, Point to) {
    window->touchBegan(id, from);
    for (int step = 1; step <= 4; ++step) {
      loop.advance(0.02);
      window->touchMoved(id, from + (to - from) * (step / 4.0f));
    }
    window->touchEnded(id, to);
  }

  std::shared_ptr<Window> window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
  std::shared_ptr<MapView> map = std::make_shared<MapView>(rect_make(0, 0, 400, 300));
  std::shared_ptr<PinDelegate> delegate = std::make_shared<PinDelegate>();
};

TEST_F(MapViewTest, PointsAndCoordinatesMapBothWaysOnSquareDegrees) {
  map->setRegion({{45, 10}, {10, 10}}, false);  // 10 degrees on the 300 points: 1/30 a point
  // The last row by hand: 200 points left of the centre are 200 / 30 = 6.67 degrees west, and 150
  // points down are 5 degrees south, as y grows downwards and latitude upwards.
  const struct {
    Point point;
    GeoCoordinate coordinate;
  } cases[] = {
      {{200, 150}, {45, 10}},
      {{230, 150}, {45, 11}},
      {{200, 120}, {46, 10}},
      {{0, 300}, {40, 10 - 200.0 / 30}},
  };
  for (const auto& c : cases) {
    expect_near(map->convertPointToCoordinate(c.point), c.coordinate);
    const Point back = map->convertCoordinateToPoint(c.coordinate);
    EXPECT_NEAR(back.x, c.point.x, 1e-3);
    EXPECT_NEAR(back.y, c.point.y, 1e-3);
  }
  EXPECT_NEAR(map->region().span.latitudeDelta, 10, kTolerance);
  EXPECT_NEAR(map->region().span.longitudeDelta, 400.0 / 30, kTolerance);
}

TEST_F(MapViewTest, TheRegionStaysWithinTheWorldAndTheZoomLimits) {
  // Half of the fitted span decides how far the centre may go. With 10 degrees of height it stops
  // 5 from the pole, at 85, and 200 / 30 = 6.67 from the date line. With 180 only latitude 0 is
  // left, but the width is then 240, so longitude 30 can stay. A span of 1 by 40 is fitted by its
  // width: 40 / 400 = 0.1 degrees a point, and so 30 of height.
  const struct {
    const char* name;
    CoordinateRegion asked;
    GeoCoordinate center;
    double latitudeSpan;
  } cases[] = {
      {"at first the whole height of the world", map->region(), {0, 0}, 180},
      {"more than the world: its whole height", {{30, 30}, {400, 400}}, {0, 30}, 180},
      {"wider than high is fitted whole", {{0, 0}, {1, 40}}, {0, 0}, 30},
      {"past the north pole and the date line", {{89, 179}, {10, 10}}, {85, 180 - 200.0 / 30}, 10},
      {"past the south pole and the date line", {{-89, -179}, {10, 10}}, {-85, -180 + 200.0 / 30}, 10},
      {"closer than the limit", {{50, 14}, {0.001, 0.001}}, {50, 14}, MapView::kMinimumLatitudeSpan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    map->setRegion(c.asked, false);
    expect_near(map->region().center, c.center);
    EXPECT_NEAR(map->region().span.latitudeDelta, c.latitudeSpan, kTolerance);
  }
}

TEST_F(MapViewTest, ADragMovesTheMapWithTheFingerUntilTheEdgeOfTheWorld) {
  map->setRegion({{45, 10}, {10, 10}}, false);
  // Noted before the drag and looked for where the finger ends. The centre goes 2.67 degrees
  // north, short of the limit at 85.
  const GeoCoordinate grabbed = map->convertPointToCoordinate({100, 100});
  drag(1, {100, 100}, {160, 180});
  expect_near(map->convertPointToCoordinate({160, 180}), grabbed);
  EXPECT_NEAR(map->region().span.latitudeDelta, 10, kTolerance) << "a drag does not zoom";

  // Far down: the north pole stops the map.
  for (int64_t finger = 2; finger < 8; ++finger) drag(finger, {200, 10}, {200, 290});
  // Six pulls of 280 points ask for 56 degrees where about 37 are left from latitude 47.67, so the
  // limit is what ends the movement.
  EXPECT_NEAR(map->region().center.latitude, 85, kTolerance);
}

TEST_F(MapViewTest, ABarOverTheBottomLetsTheSouthPoleComeOutAboveIt) {
  map->setObscuredInsets({0, 0, 60, 0});
  // At its widest the world's whole height fills the 240 points above the bar, the equator in their
  // middle: the region is the open part's.
  EXPECT_NEAR(map->region().span.latitudeDelta, 180, kTolerance);
  expect_near(map->centerCoordinate(), {0, 0});
  EXPECT_NEAR(map->convertCoordinateToPoint({90, 0}).y, 0, 1e-3);
  EXPECT_NEAR(map->convertCoordinateToPoint({-90, 0}).y, 240, 1e-3);
  // A region asked for is centred above the bar.
  map->setRegion({{45, 10}, {10, 10}}, false);
  EXPECT_NEAR(map->convertCoordinateToPoint({45, 10}).y, 120, 1e-3);
  EXPECT_NEAR(map->region().span.latitudeDelta, 10, kTolerance);

  // Closer, dragged far up: the south pole stops at the bar's top edge, not the view's bottom.
  map->setRegion({{-60, 10}, {10, 10}}, false);
  // Only 240 points are open, so a degree takes 24 of them. Seven drags ask for 7 * 280 / 24 =
  // 81.7 degrees, and 25 are enough to bring the centre from -60 to its limit at -85.
  for (int64_t finger = 1; finger < 8; ++finger) drag(finger, {200, 290}, {200, 10});
  EXPECT_NEAR(map->convertCoordinateToPoint({-90, 10}).y, 240, 1e-2);
  EXPECT_NEAR(map->region().span.latitudeDelta, 10, kTolerance);
  // The north keeps the view's top edge.
  for (int64_t finger = 8; finger < 30; ++finger) drag(finger, {200, 10}, {200, 290});
  EXPECT_NEAR(map->convertCoordinateToPoint({90, 10}).y, 0, 1e-2);
}

TEST_F(MapViewTest, ThePinchZoomsAboutTheFingersAndTheWheelAboutThePointer) {
  map->setRegion({{45, 10}, {10, 10}}, false);
  // The fingers' centre when the pinch begins: the first finger has moved 10 points out.
  const GeoCoordinate between = map->convertPointToCoordinate({195, 100});
  // After the first finger's first move the two are at 140 and 250, with their middle at 195; they
  // end at 100 and 300, with it at 200, and the place has to follow. The expected zoom counts from
  // the 100 points between the fingers as they landed: 100 to 200 halves the span of 10.
  window->touchBegan(1, {150, 100});
  window->touchBegan(2, {250, 100});
  for (int step = 1; step <= 5; ++step) {
    loop.advance(0.02);
    window->touchMoved(1, {150 - 10.0f * step, 100});
    window->touchMoved(2, {250 + 10.0f * step, 100});
  }
  window->touchEnded(1, {100, 100});
  window->touchEnded(2, {300, 100});
  EXPECT_NEAR(map->region().span.latitudeDelta, 5, 1e-3) << "fingers twice as far apart: twice as close";
  expect_near(map->convertPointToCoordinate({200, 100}), between, 1e-3);

  // The place under the pointer stays under it.
  const Point pointer = {330, 60};
  const GeoCoordinate under = map->convertPointToCoordinate(pointer);
  window->wheelScrolled(pointer, {0, -40});
  EXPECT_NEAR(map->region().span.latitudeDelta, 5 / MapView::kWheelZoomStep, 1e-3) << "one notch up zooms in";
  expect_near(map->convertPointToCoordinate(pointer), under, 1e-3);
  EXPECT_FALSE(map->scrollWheel(pointer, {30, 0})) << "sideways turns are not the map's";
  // From the closest view to the whole world in a dozen notches or so, and back.
  int notches = 0;
  // The cap of 100 ends the loop should the zoom stop short of the whole world; the check after it
  // then fails.
  for (; map->region().span.latitudeDelta < 180 - kTolerance && notches < 100; ++notches)
    window->wheelScrolled(pointer, {0, 40});
  EXPECT_NEAR(map->region().span.latitudeDelta, 180, kTolerance);
  int back = 0;
  for (; map->region().span.latitudeDelta > MapView::kMinimumLatitudeSpan + kTolerance && back < 100; ++back)
    window->wheelScrolled(pointer, {0, -40});
  EXPECT_NEAR(map->region().span.latitudeDelta, MapView::kMinimumLatitudeSpan, kTolerance);
  EXPECT_LE(back, 15) << "the whole range in a few notches";
}

TEST_F(MapViewTest, AnAnimatedRegionArrivesOverItsDurationAndADragStopsIt) {
  map->setRegion({{0, 0}, {100, 100}}, false);
  map->setRegion({{50, 14}, {4, 4}}, true);
  expect_near(map->region().center, {0, 0});
  loop.advance(MapView::kAnimationDuration / 2);
  const CoordinateRegion halfway = map->region();
  EXPECT_GT(halfway.center.latitude, 5);
  EXPECT_LT(halfway.center.latitude, 45);
  EXPECT_LT(halfway.span.latitudeDelta, 100);
  EXPECT_GT(halfway.span.latitudeDelta, 4);
  loop.advance(MapView::kAnimationDuration);
  expect_near(map->region().center, {50, 14});
  EXPECT_NEAR(map->region().span.latitudeDelta, 4, kTolerance);

  map->setRegion({{0, 0}, {100, 100}}, true);
  loop.advance(MapView::kAnimationDuration / 2);
  // The drag takes 0.08 s of the clock itself, so the region is read after it. Finding it
  // unchanged a whole duration later rules out both an animation that resumes and a glide after
  // the lift.
  drag(1, {100, 100}, {130, 100});
  const CoordinateRegion stopped = map->region();
  loop.advance(MapView::kAnimationDuration);
  expect_near(map->region().center, stopped.center);
  EXPECT_NEAR(map->region().span.latitudeDelta, stopped.span.latitudeDelta, kTolerance);
}

TEST_F(MapViewTest, AnnotationViewsSitOnTheirPointsAndASelectedOneIsDraggedThere) {
  map->setRegion({{45, 10}, {10, 10}}, false);
  auto pin = std::make_shared<Pin>(GeoCoordinate{45, 10});
  map->addAnnotation(pin);
  std::shared_ptr<MapAnnotationView> view = map->viewForAnnotation(*pin);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->isSelected());
  EXPECT_EQ(view->frame(), rect_make(190, 110, 20, 40)) << "bottom edge on the point";

  // The pin follows the finger; the map stays where it was.
  drag(1, {200, 130}, {260, 100});
  using S = AnnotationViewDragState;
  const std::vector<std::pair<S, S>> states = {
      {S::None, S::Starting}, {S::Starting, S::Dragging}, {S::Dragging, S::Ending}};
  EXPECT_EQ(delegate->drags, states);
  EXPECT_EQ(view->dragState(), S::None);
  // The finger went 60 points right and 30 up; at 30 points a degree that is 2 degrees east and 1
  // north.
  expect_near(pin->coordinate(), {46, 12});
  EXPECT_EQ(view->frame(), rect_make(250, 80, 20, 40));
  expect_near(map->centerCoordinate(), {45, 10});

  // Moving the map carries the views along.
  map->setCenterCoordinate({46, 12}, false);
  EXPECT_EQ(view->center().x, 200);
  EXPECT_EQ(view->center().y, 130);

  // A cancelled drag ends in its own state.
  delegate->drags.clear();
  window->touchBegan(2, {200, 130});
  for (int step = 1; step <= 3; ++step) window->touchMoved(2, {200 + 10.0f * step, 130});
  window->touchCancelled(2);
  ASSERT_FALSE(delegate->drags.empty());
  EXPECT_EQ(delegate->drags.back().second, S::Canceling);
}

TEST_F(MapViewTest, AnUnselectedPinIsNotDraggedAndTheMapIgnoresTouchesOnIt) {
  // Set before the pin is added, because selection happens as its view arrives. The drag starts in
  // the middle of that view, so a map that moved would show that the touch had passed through to
  // it.
  delegate->select = false;
  map->setRegion({{45, 10}, {10, 10}}, false);
  auto pin = std::make_shared<Pin>(GeoCoordinate{45, 10});
  map->addAnnotation(pin);
  drag(1, {200, 130}, {260, 100});
  EXPECT_TRUE(delegate->drags.empty());
  expect_near(pin->coordinate(), {45, 10});
  expect_near(map->centerCoordinate(), {45, 10});
}

TEST_F(MapViewTest, RemovedAnnotationsLeaveTheirViewsForReuse) {
  auto first = std::make_shared<Pin>(GeoCoordinate{10, 10});
  map->addAnnotation(first);
  // Holding this pointer keeps the view alive, so an equal pointer later cannot be a new view that
  // was given the same memory.
  std::shared_ptr<MapAnnotationView> view = map->viewForAnnotation(*first);
  map->removeAnnotations(map->annotations());
  EXPECT_TRUE(map->annotations().empty());
  EXPECT_EQ(view->superview(), nullptr);
  // The delegate selected this view when it was added, so removal has to clear that before the
  // next pin gets it.
  EXPECT_FALSE(view->isSelected());

  auto second = std::make_shared<Pin>(GeoCoordinate{20, 20});
  map->addAnnotation(second);
  EXPECT_EQ(map->viewForAnnotation(*second), view) << "the same view again";
  EXPECT_EQ(view->annotation(), second);
  // The one view left for reuse went to the second pin; a view in use must not be handed out
  // again.
  EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier("pin"), nullptr);
}

}  // namespace
