/*
 * Draws a flat world map, in which degrees and points are proportional, and keeps annotation views
 * in place over it. A camera, made of a centre and a number of degrees per point, decides what is
 * seen; drawing and coordinate conversion read it through camera(), which gives the step in
 * between while an animation runs. Panning, pinching and the wheel compute a new camera and hand
 * it to show(), whereas setRegion can also animate towards one. Cameras pass through clamped(),
 * which holds them to the world and to the part of the view left open by the obscured insets.
 */
#include "ui/map_view.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/services/world_shapes.h"
#include "ui/animation_timing.h"
#include "ui/graphics_context.h"
#include "ui/pan_gesture_recognizer.h"
#include "ui/pinch_gesture_recognizer.h"
#include "ui/text_layout.h"
#include "ui/ui_font.h"
#include "ui/ui_run_loop.h"

namespace {

// The value kept between low and high; where the world is smaller than the open part (low above
// high), the middle, so that the world shows in the middle of it.
double kept_within(double value, double low, double high) {
  // std::clamp is undefined when low is above high, so that case has to be split off first.
  return low <= high ? std::clamp(value, low, high) : (low + high) / 2;
}

// Wheel steps of this many points zoom by kWheelZoomStep.
constexpr float kWheelPoints = 40;

const Color kSea = Color::rgba(0.17f, 0.37f, 0.52f, 1);
const Color kLand = Color::rgba(0.55f, 0.65f, 0.42f, 1);
const Color kCoast = Color::rgba(0.24f, 0.33f, 0.20f, 1);
const Color kBorder = Color::rgba(0.96f, 0.93f, 0.82f, 0.85f);
const Color kGraticule = Color::rgba(1, 1, 1, 0.15f);
const Color kPlaceText = Color::rgba(1, 1, 1, 1);
const Color kPlaceShadow = Color::rgba(0, 0, 0, 0.7f);
constexpr double kGraticuleDegrees = 15;
// Points of a line nearer than this to the last one drawn are left out: the world's whole outline
// would otherwise draw tens of thousands of sub-point steps.
constexpr double kSmallestStep = 0.75;
constexpr float kPlaceFontSize = 11;
constexpr float kPlaceDot = 5;

// Where the camera shows a point: x grows with longitude, y with falling latitude.
struct Projection {
  // The origin is where latitude 0 and longitude 0 fall in the view. With origin (160, 240) and 4
  // points per degree, latitude 10 and longitude 10 land at (200, 200).
  double originX, originY, perDegree;
  double x(const WorldPoint& p) const { return originX + p.longitude * perDegree; }
  double y(const WorldPoint& p) const { return originY - p.latitude * perDegree; }
};

// Whether the line's box meets the degrees shown.
bool shown(const WorldLine& line, const WorldPoint& low, const WorldPoint& high) {
  // Boxes that only touch count as meeting, and so does a ring that surrounds the whole view,
  // which is needed to fill the view with land when zoomed in.
  return line.max.latitude >= low.latitude && line.min.latitude <= high.latitude &&
         line.max.longitude >= low.longitude && line.min.longitude <= high.longitude;
}

// Only extends cairo's current path, so that the caller can fill or stroke many lines together.
// The line must have at least one point.
void add_line(cairo_t* cr, const WorldLine& line, const Projection& to, bool closed) {
  double lastX = to.x(line.points.front()), lastY = to.y(line.points.front());
  cairo_move_to(cr, lastX, lastY);
  for (size_t i = 1; i < line.points.size(); ++i) {
    const double x = to.x(line.points[i]), y = to.y(line.points[i]);
    // The distance is taken from the last point drawn, not the last one read, so small steps add
    // up: at 0.3 points each, the first two are dropped and the third, at 0.9, is drawn. The final
    // point is kept whatever its distance, so that open lines reach their end.
    if (i + 1 < line.points.size() && std::abs(x - lastX) < kSmallestStep &&
        std::abs(y - lastY) < kSmallestStep)
      continue;
    cairo_line_to(cr, x, y);
    lastX = x;
    lastY = y;
  }
  if (closed) cairo_close_path(cr);
}

void set_colour(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool overlaps_any(const Rect& rect, const std::vector<Rect>& taken) {
  for (const Rect& other : taken) {
    if (rect.minX() < other.maxX() && other.minX() < rect.maxX() && rect.minY() < other.maxY() &&
        other.minY() < rect.maxY())
      return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<MapAnnotationView> MapViewDelegate::viewForAnnotation(MapView&,
                                                                      const std::shared_ptr<MapAnnotation>&) {
  // With no view the map still records the annotation but shows nothing for it.
  return nullptr;
}

void MapViewDelegate::didAddAnnotationViews(MapView&,
                                            const std::vector<std::shared_ptr<MapAnnotationView>>&) {}

void MapViewDelegate::didChangeDragState(MapView&, MapAnnotationView&, AnnotationViewDragState,
                                         AnnotationViewDragState) {}

MapView::MapView(const Rect& frame) : View(frame), shapes_(world_shapes_bundle()) {
  setClipsToBounds(true);
  setBackgroundColor(kSea);
  // The whole world: the limits cut any camera down to it.
  camera_ = {{0, 0}, 360};
  // The recognisers live and die with the view, so they may call it directly.
  pan_ = std::make_shared<PanGestureRecognizer>();
  // One finger pans, which leaves two-finger movement to the pinch.
  pan_->setMaximumNumberOfTouches(1);
  pan_->addTarget({}, [this](GestureRecognizer& r) { panned(static_cast<PanGestureRecognizer&>(r)); });
  addGestureRecognizer(pan_);
  pinch_ = std::make_shared<PinchGestureRecognizer>();
  pinch_->addTarget({}, [this](GestureRecognizer& r) { pinched(static_cast<PinchGestureRecognizer&>(r)); });
  addGestureRecognizer(pinch_);
}

// The tick callback uses this directly, so it must not outlive the view.
MapView::~MapView() { animationTicks_.cancel(); }

void MapView::setPlaces(std::shared_ptr<const std::vector<GeoPlace>> places) {
  places_ = std::move(places);
  setNeedsDisplay();
}

void MapView::setObscuredInsets(const EdgeInsets& insets) {
  // The region depends on the insets, so it is read before they change and then fitted into the
  // new open part. Since this is not animated, a running animation stops at the region it had
  // reached.
  const CoordinateRegion shown = region();
  obscured_ = insets;
  setRegion(shown, false);
}

MapView::Camera MapView::clamped(Camera camera) const {
  const double w = std::max(1.0f, bounds().size.width), h = std::max(1.0f, bounds().size.height);
  const Size open = openSize();
  // The largest scale at which the open part shows no more than the world in either direction. For
  // 320 by 480 points that is min(180 / 480, 360 / 320) = 0.375 degrees per point.
  const double most = std::min(180.0 / open.height, 360.0 / open.width);
  // The smallest scale is held at or below the largest, as std::clamp requires.
  const double least = std::min(kMinimumLatitudeSpan / open.height, most);
  // The scale is settled first because the limits of the centre below are computed from it.
  camera.degreesPerPoint = std::clamp(camera.degreesPerPoint, least, most);
  // The open part's edges' distances from the view's centre.
  const double up = (h / 2 - obscured_.top) * camera.degreesPerPoint;
  const double down = (h / 2 - obscured_.bottom) * camera.degreesPerPoint;
  const double left = (w / 2 - obscured_.left) * camera.degreesPerPoint;
  const double right = (w / 2 - obscured_.right) * camera.degreesPerPoint;
  // For a height of 480 with 80 obscured at the top and 0.25 degrees per point, up is 40 and down
  // is 60, so the centre's latitude may lie from -30 to 50. At 50 the open part's upper edge is
  // exactly on the pole.
  camera.center.latitude = kept_within(camera.center.latitude, -90 + down, 90 - up);
  camera.center.longitude = kept_within(camera.center.longitude, -180 + left, 180 - right);
  return camera;
}

MapView::Camera MapView::camera() const {
  // The stored camera is clamped again on reading, because the view's bounds may have changed
  // since it was set.
  if (!animationTicks_.active()) return clamped(camera_);
  const double t = std::clamp((ui_run_loop().now() - animationStart_) / kAnimationDuration, 0.0, 1.0);
  const double f = animation_curve_apply(AnimationCurve::EaseInOut, static_cast<float>(t));
  Camera step;
  step.center = {from_.center.latitude + (camera_.center.latitude - from_.center.latitude) * f,
                 from_.center.longitude + (camera_.center.longitude - from_.center.longitude) * f};
  // The scale is interpolated by ratio, so that equal progress zooms by equal factors: halfway
  // from 0.4 to 0.1 is 0.2, not 0.25.
  step.degreesPerPoint = from_.degreesPerPoint * std::pow(camera_.degreesPerPoint / from_.degreesPerPoint, f);
  return clamped(step);
}

Size MapView::openSize() const {
  // At least one point each way, since the scales are found by dividing by these sizes, even when
  // the view is empty or wholly obscured.
  return {std::max(1.0f, bounds().size.width - obscured_.left - obscured_.right),
          std::max(1.0f, bounds().size.height - obscured_.top - obscured_.bottom)};
}

Point MapView::openCentreOffset() const {
  // Measured from the view's centre, with y downwards: 80 points obscured at the top alone put the
  // open centre 40 points lower.
  return {(obscured_.left - obscured_.right) / 2, (obscured_.top - obscured_.bottom) / 2};
}

CoordinateRegion MapView::region() const {
  const Camera now = camera();
  const Point offset = openCentreOffset();
  const Size open = openSize();
  // The signs differ because y grows downwards while latitude grows upwards. An open centre 40
  // points below the view's, at 0.25 degrees per point, is 10 degrees further south.
  return {{now.center.latitude - offset.y * now.degreesPerPoint,
           now.center.longitude + offset.x * now.degreesPerPoint},
          {open.height * now.degreesPerPoint, open.width * now.degreesPerPoint}};
}

// The larger of the two scales is taken so that the whole region fits: a span of 10 by 10 degrees
// in an open part 320 wide and 400 high needs max(0.025, 0.03125), which shows 12.5 degrees of
// latitude. The limits may still change that scale.
void MapView::setRegion(const CoordinateRegion& region, bool animated) {
  const Size open = openSize();
  // The scale within its limits first: the open part's centre lies that many points off the view's.
  Camera target = clamped(
      {{0, 0}, std::max(region.span.latitudeDelta / open.height, region.span.longitudeDelta / open.width)});
  const Point offset = openCentreOffset();
  target.center = {region.center.latitude + offset.y * target.degreesPerPoint,
                   region.center.longitude - offset.x * target.degreesPerPoint};
  // The first clamp settled only the scale; this one brings the real centre within the limits.
  target = clamped(target);
  if (!animated) {
    show(target);
    return;
  }
  // Read before the target is stored and the old ticks are cancelled, so that an animation started
  // during another continues from the step on screen without a jump.
  from_ = camera();
  camera_ = target;
  animationStart_ = ui_run_loop().now();
  animationTicks_.cancel();
  animationTicks_ = ui_run_loop().every(ui_run_loop().refreshPeriod(), weak_from_this(), [this] {
    // On the last tick the cancel comes first, so that camera() returns the target itself for the
    // final redraw and placement.
    if (ui_run_loop().now() - animationStart_ >= kAnimationDuration) animationTicks_.cancel();
    setNeedsDisplay();
    placeAnnotationViews();
  });
}

void MapView::setCenterCoordinate(GeoCoordinate center, bool animated) {
  // The span is the one shown at this moment, so a call in the middle of a zoom animation keeps
  // the scale reached so far.
  setRegion({center, region().span}, animated);
}

// Sets the camera at once. The ticks must stop, or camera() would go on interpolating from the old
// start towards the new camera.
void MapView::show(const Camera& camera) {
  animationTicks_.cancel();
  camera_ = clamped(camera);
  setNeedsDisplay();
  placeAnnotationViews();
}

GeoCoordinate MapView::convertPointToCoordinate(Point point) const {
  const Camera now = camera();
  const double dx = point.x - bounds().midX(), dy = point.y - bounds().midY();
  // Points beyond the world's edge give the nearest edge, so converting such a point there and
  // back does not return the same point.
  return {std::clamp(now.center.latitude - dy * now.degreesPerPoint, -90.0, 90.0),
          std::clamp(now.center.longitude + dx * now.degreesPerPoint, -180.0, 180.0)};
}

// During an animation this uses the step in between, which lets annotation views travel with the
// map beneath them.
Point MapView::convertCoordinateToPoint(GeoCoordinate coordinate) const {
  const Camera now = camera();
  return {static_cast<float>(bounds().midX() +
                             (coordinate.longitude - now.center.longitude) / now.degreesPerPoint),
          static_cast<float>(bounds().midY() -
                             (coordinate.latitude - now.center.latitude) / now.degreesPerPoint)};
}

void MapView::addAnnotation(const std::shared_ptr<MapAnnotation>& annotation) {
  annotations_.push_back(annotation);
  std::shared_ptr<MapViewDelegate> delegate = delegate_.lock();
  std::shared_ptr<MapAnnotationView> view =
      delegate ? delegate->viewForAnnotation(*this, annotation) : nullptr;
  if (!view) return;
  // A view from the reuse list still holds its former annotation, and placing it reads the
  // coordinate from there, so this comes before placeAnnotationViews.
  view->setAnnotation(annotation);
  views_.push_back(view);
  addSubview(view);
  placeAnnotationViews();
  // The delegate is told last, when the view is already in the map and at its place.
  if (delegate) delegate->didAddAnnotationViews(*this, {view});
}

// The list is a copy, so erasing from annotations_ cannot disturb the loop, even if the caller
// passed the map's own list. Annotations without a view are just forgotten.
void MapView::removeAnnotations(std::vector<std::shared_ptr<MapAnnotation>> annotations) {
  for (const std::shared_ptr<MapAnnotation>& annotation : annotations) {
    std::erase(annotations_, annotation);
    auto shown = std::find_if(views_.begin(), views_.end(),
                              [&](const auto& view) { return view->annotation() == annotation; });
    if (shown == views_.end()) continue;
    // This reference keeps the view alive once it is erased from views_ and taken off its
    // superview.
    std::shared_ptr<MapAnnotationView> view = *shown;
    views_.erase(shown);
    view->removeFromSuperview();
    // Selection and drag state are cleared so that the next annotation does not inherit them; the
    // image and centre offset stay with the view.
    view->setSelected(false);
    view->setDragState(AnnotationViewDragState::None);
    reusable_.push_back(view);
  }
}

std::shared_ptr<MapAnnotationView> MapView::viewForAnnotation(const MapAnnotation& annotation) const {
  for (const std::shared_ptr<MapAnnotationView>& view : views_) {
    if (view->annotation().get() == &annotation) return view;
  }
  return nullptr;
}

// The view leaves the reuse list, so it cannot be handed out twice. It keeps its old annotation
// until addAnnotation gives it the new one.
std::shared_ptr<MapAnnotationView> MapView::dequeueReusableAnnotationViewWithIdentifier(
    const std::string& identifier) {
  auto found = std::find_if(reusable_.begin(), reusable_.end(),
                            [&](const auto& view) { return view->reuseIdentifier() == identifier; });
  if (found == reusable_.end()) return nullptr;
  std::shared_ptr<MapAnnotationView> view = *found;
  reusable_.erase(found);
  return view;
}

// At most the views of this annotation end up selected; the others lose their selection, which
// also stops them from beginning a drag.
void MapView::selectAnnotation(const MapAnnotation& annotation, bool) {
  for (const std::shared_ptr<MapAnnotationView>& view : views_)
    view->setSelected(view->annotation().get() == &annotation);
}

// Annotation views are subviews and not part of the drawing, so they need placing whenever the
// camera or the layout changes.
void MapView::placeAnnotationViews() {
  for (const std::shared_ptr<MapAnnotationView>& view : views_) {
    view->setCenter(convertCoordinateToPoint(view->annotation()->coordinate()) + view->centerOffset());
  }
}

void MapView::layoutSubviews() { placeAnnotationViews(); }

void MapView::drawRect(GraphicsContext& context, const Rect& /*rect*/) {
  const Camera now = camera();
  drawShapes(context, now);
  // The test takes the full height of the view, including what the insets obscure.
  if (bounds().size.height * now.degreesPerPoint <= kLabelledSpan) drawPlaces(context);
}

void MapView::drawShapes(GraphicsContext& context, const Camera& now) const {
  cairo_t* cr = context.cairo();
  const double perDegree = 1 / now.degreesPerPoint;
  // Puts the camera's centre in the middle of the view: at 4 points per degree and a centre
  // longitude of 20, a view 320 wide has longitude 0 at 160 - 80 = 80.
  const Projection to{bounds().midX() - now.center.longitude * perDegree,
                      bounds().midY() + now.center.latitude * perDegree, perDegree};
  const double halfWidth = bounds().size.width / 2 * now.degreesPerPoint;
  const double halfHeight = bounds().size.height / 2 * now.degreesPerPoint;
  const WorldPoint low = {static_cast<float>(now.center.latitude - halfHeight),
                          static_cast<float>(now.center.longitude - halfWidth)};
  const WorldPoint high = {static_cast<float>(now.center.latitude + halfHeight),
                           static_cast<float>(now.center.longitude + halfWidth)};
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 1);
  set_colour(cr, kGraticule);
  // The grid leaves out the world's edges: meridians run from -165 to 165 and parallels from -75
  // to 75.
  for (double longitude = -180 + kGraticuleDegrees; longitude < 180; longitude += kGraticuleDegrees) {
    const double x = to.x({0, static_cast<float>(longitude)});
    cairo_move_to(cr, x, to.y({90, 0}));
    cairo_line_to(cr, x, to.y({-90, 0}));
  }
  for (double latitude = -90 + kGraticuleDegrees; latitude < 90; latitude += kGraticuleDegrees) {
    const double y = to.y({static_cast<float>(latitude), 0});
    cairo_move_to(cr, to.x({0, -180}), y);
    cairo_line_to(cr, to.x({0, 180}), y);
  }
  cairo_stroke(cr);
  if (shapes_) {
    // Lakes and islands in lakes are rings inside rings: the land is what an odd number encloses.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const WorldLine& ring : shapes_->land) {
      // The rings gather in one path, because the even-odd rule can only cut a lake out of land
      // that is filled together with it.
      if (shown(ring, low, high)) add_line(cr, ring, to, true);
    }
    set_colour(cr, kLand);
    // The path is preserved so that the same rings can be stroked as coast; that stroke then
    // clears it for the borders.
    cairo_fill_preserve(cr);
    set_colour(cr, kCoast);
    cairo_stroke(cr);
    const double dash[] = {3, 2};
    // Set after the coast is stroked, so that only borders are dashed; cairo_restore drops the
    // dash again.
    cairo_set_dash(cr, dash, 2, 0);
    for (const WorldLine& border : shapes_->borders) {
      if (shown(border, low, high)) add_line(cr, border, to, false);
    }
    set_colour(cr, kBorder);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void MapView::drawPlaces(GraphicsContext& context) const {
  if (!places_) return;
  cairo_t* cr = context.cairo();
  TextStyle style;
  style.font = UIFont::fontWithName("EtelkaMedium", kPlaceFontSize);
  // A name that would cover one drawn already is left out, so the labels stay legible.
  std::vector<Rect> taken;
  // Earlier places win: a later one that collides with them is skipped entirely, dot and name.
  for (const GeoPlace& place : *places_) {
    const Point at = convertCoordinateToPoint(place.coordinate);
    if (!bounds().contains(at)) continue;
    const Size size = text_size(place.city, style.font);
    // The name starts 5 points right of the place and so 2.5 points clear of the dot: at x = 100
    // the dot covers 97.5 to 102.5 and the name begins at 105.
    const Rect label = rect_make(at.x + kPlaceDot, at.y - size.height / 2, size.width, size.height);
    const Rect dot = rect_make(at.x - kPlaceDot / 2, at.y - kPlaceDot / 2, kPlaceDot, kPlaceDot);
    if (overlaps_any(label, taken) || overlaps_any(dot, taken)) continue;
    taken.push_back(label);
    taken.push_back(dot);
    // cairo_arc draws a line from any current point to its start, so leftovers of an earlier path
    // are cleared first.
    cairo_new_path(cr);
    cairo_arc(cr, at.x, at.y, kPlaceDot / 2, 0, 2 * std::numbers::pi);
    set_colour(cr, kPlaceText);
    cairo_fill_preserve(cr);
    set_colour(cr, kPlaceShadow);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The shadow lies one point right and down and is drawn first, so that the name covers it.
    text_draw(cr, place.city, style,
              rect_make(label.origin.x + 1, label.origin.y + 1, size.width, size.height), kPlaceShadow);
    text_draw(cr, place.city, style, label, kPlaceText);
  }
}

bool MapView::scrollWheel(Point location, Point delta) {
  if (delta.y == 0) return false;
  // The exponent makes zooming independent of how the movement is split: two deltas of 20 points
  // zoom as much as one of 40, and the opposite delta undoes it, as long as no limit is reached.
  zoomAbout(location, camera().degreesPerPoint * std::pow(kWheelZoomStep, delta.y / kWheelPoints));
  return true;
}

// Keeps the place under the point where it is. With longitude 30 lying 100 points right of the
// middle and a new scale of 0.1, the centre goes to 30 - 10 = 20.
void MapView::zoomAbout(Point point, double degreesPerPoint) {
  const GeoCoordinate anchor = convertPointToCoordinate(point);
  const double dx = point.x - bounds().midX(), dy = point.y - bounds().midY();
  // The centre must be computed with the scale that will really be shown; otherwise the map would
  // slide sideways when zooming against a limit.
  const Camera limited = clamped({camera().center, degreesPerPoint});
  show({{anchor.latitude + dy * limited.degreesPerPoint, anchor.longitude - dx * limited.degreesPerPoint},
        limited.degreesPerPoint});
}

void MapView::panned(PanGestureRecognizer& pan) {
  if (pan.state() != GestureRecognizerState::Began && pan.state() != GestureRecognizerState::Changed) return;
  const Point moved = pan.translationInView(this);
  // Resetting the translation makes each call see only the movement since the last one. After a
  // drag against the world's edge, the map therefore follows as soon as the finger turns back.
  pan.setTranslation({0, 0}, this);
  const Camera now = camera();
  show({{now.center.latitude + moved.y * now.degreesPerPoint,
         now.center.longitude - moved.x * now.degreesPerPoint},
        now.degreesPerPoint});
}

void MapView::pinched(PinchGestureRecognizer& pinch) {
  if (pinch.state() == GestureRecognizerState::Began) {
    // The place and the scale are noted once, at the start, because the pinch's scale is applied
    // to the starting scale: a pinch scale of 2 turns 0.2 degrees per point into 0.1. The lower
    // bound of 0.01 further down avoids dividing by zero.
    pinchAnchor_ = convertPointToCoordinate(pinch.locationInView(this));
    pinchStartDegrees_ = camera().degreesPerPoint;
  }
  if (pinch.state() != GestureRecognizerState::Began && pinch.state() != GestureRecognizerState::Changed)
    return;
  // The place under the fingers at the start stays under their centre.
  const Camera limited = clamped({camera().center, pinchStartDegrees_ / std::max(pinch.scale(), 0.01f)});
  const Point at = pinch.locationInView(this);
  const double dx = at.x - bounds().midX(), dy = at.y - bounds().midY();
  show({{pinchAnchor_.latitude + dy * limited.degreesPerPoint,
         pinchAnchor_.longitude - dx * limited.degreesPerPoint},
        limited.degreesPerPoint});
}

void MapView::annotationViewDragChanged(MapAnnotationView& view, AnnotationViewDragState newState,
                                        AnnotationViewDragState oldState) {
  // The locked pointer keeps the delegate alive during the call; if it is already gone, the change
  // goes unreported.
  if (std::shared_ptr<MapViewDelegate> delegate = delegate_.lock()) {
    delegate->didChangeDragState(*this, view, newState, oldState);
  }
}
