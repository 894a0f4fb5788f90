#include "ui/map_view.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/animation_timing.h"
#include "ui/graphics_context.h"
#include "ui/pan_gesture_recognizer.h"
#include "ui/pinch_gesture_recognizer.h"
#include "ui/ui_image.h"
#include "ui/ui_run_loop.h"

namespace {

// Wheel steps of this many points zoom by kWheelZoomStep.
constexpr float kWheelPoints = 40;
constexpr double kWheelZoomStep = 1.25;

}  // namespace

std::shared_ptr<MapAnnotationView> MapViewDelegate::viewForAnnotation(MapView&,
                                                                      const std::shared_ptr<MapAnnotation>&) {
  return nullptr;
}

void MapViewDelegate::didAddAnnotationViews(MapView&,
                                            const std::vector<std::shared_ptr<MapAnnotationView>>&) {}

void MapViewDelegate::didChangeDragState(MapView&, MapAnnotationView&, AnnotationViewDragState,
                                         AnnotationViewDragState) {}

MapView::MapView(const Rect& frame) : View(frame), world_(UIImage::imageNamed("map_world.jpg")) {
  setClipsToBounds(true);
  setBackgroundColor(Color::rgba(0.17f, 0.37f, 0.52f, 1));
  // The whole world: the limits cut any camera down to it.
  camera_ = {{0, 0}, 360};
  // The recognisers live and die with the view, so they may call it directly.
  pan_ = std::make_shared<PanGestureRecognizer>();
  pan_->setMaximumNumberOfTouches(1);
  pan_->addTarget({}, [this](GestureRecognizer& r) { panned(static_cast<PanGestureRecognizer&>(r)); });
  addGestureRecognizer(pan_);
  pinch_ = std::make_shared<PinchGestureRecognizer>();
  pinch_->addTarget({}, [this](GestureRecognizer& r) { pinched(static_cast<PinchGestureRecognizer&>(r)); });
  addGestureRecognizer(pinch_);
}

MapView::~MapView() { animationTicks_.cancel(); }

MapView::Camera MapView::clamped(Camera camera) const {
  const double w = std::max(1.0f, bounds().size.width), h = std::max(1.0f, bounds().size.height);
  const double most = std::min(180 / h, 360 / w);
  const double least = std::min(kMinimumLatitudeSpan / h, most);
  camera.degreesPerPoint = std::clamp(camera.degreesPerPoint, least, most);
  const double halfLatitude = h / 2 * camera.degreesPerPoint, halfLongitude = w / 2 * camera.degreesPerPoint;
  camera.center.latitude = std::clamp(camera.center.latitude, -90 + halfLatitude, 90 - halfLatitude);
  camera.center.longitude = std::clamp(camera.center.longitude, -180 + halfLongitude, 180 - halfLongitude);
  return camera;
}

MapView::Camera MapView::camera() const {
  if (!animationTicks_.active()) return clamped(camera_);
  const double t = std::clamp((ui_run_loop().now() - animationStart_) / kAnimationDuration, 0.0, 1.0);
  const double f = animation_curve_apply(AnimationCurve::EaseInOut, static_cast<float>(t));
  Camera step;
  step.center = {from_.center.latitude + (camera_.center.latitude - from_.center.latitude) * f,
                 from_.center.longitude + (camera_.center.longitude - from_.center.longitude) * f};
  step.degreesPerPoint = from_.degreesPerPoint * std::pow(camera_.degreesPerPoint / from_.degreesPerPoint, f);
  return clamped(step);
}

CoordinateRegion MapView::region() const {
  const Camera now = camera();
  return {now.center,
          {bounds().size.height * now.degreesPerPoint, bounds().size.width * now.degreesPerPoint}};
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
  const double w = std::max(1.0f, bounds().size.width), h = std::max(1.0f, bounds().size.height);
  const Camera target =
      clamped({region.center, std::max(region.span.latitudeDelta / h, region.span.longitudeDelta / w)});
  if (!animated) {
    show(target);
    return;
  }
  from_ = camera();
  camera_ = target;
  animationStart_ = ui_run_loop().now();
  animationTicks_.cancel();
  animationTicks_ = ui_run_loop().every(ui_run_loop().refreshPeriod(), weak_from_this(), [this] {
    if (ui_run_loop().now() - animationStart_ >= kAnimationDuration) animationTicks_.cancel();
    setNeedsDisplay();
    placeAnnotationViews();
  });
}

void MapView::setCenterCoordinate(GeoCoordinate center, bool animated) {
  setRegion({center, region().span}, animated);
}

void MapView::show(const Camera& camera) {
  animationTicks_.cancel();
  camera_ = clamped(camera);
  setNeedsDisplay();
  placeAnnotationViews();
}

GeoCoordinate MapView::convertPointToCoordinate(Point point) const {
  const Camera now = camera();
  const double dx = point.x - bounds().midX(), dy = point.y - bounds().midY();
  return {std::clamp(now.center.latitude - dy * now.degreesPerPoint, -90.0, 90.0),
          std::clamp(now.center.longitude + dx * now.degreesPerPoint, -180.0, 180.0)};
}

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
  view->setAnnotation(annotation);
  views_.push_back(view);
  addSubview(view);
  placeAnnotationViews();
  if (delegate) delegate->didAddAnnotationViews(*this, {view});
}

void MapView::removeAnnotations(std::vector<std::shared_ptr<MapAnnotation>> annotations) {
  for (const std::shared_ptr<MapAnnotation>& annotation : annotations) {
    std::erase(annotations_, annotation);
    auto shown = std::find_if(views_.begin(), views_.end(),
                              [&](const auto& view) { return view->annotation() == annotation; });
    if (shown == views_.end()) continue;
    std::shared_ptr<MapAnnotationView> view = *shown;
    views_.erase(shown);
    view->removeFromSuperview();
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

std::shared_ptr<MapAnnotationView> MapView::dequeueReusableAnnotationViewWithIdentifier(
    const std::string& identifier) {
  auto found = std::find_if(reusable_.begin(), reusable_.end(),
                            [&](const auto& view) { return view->reuseIdentifier() == identifier; });
  if (found == reusable_.end()) return nullptr;
  std::shared_ptr<MapAnnotationView> view = *found;
  reusable_.erase(found);
  return view;
}

void MapView::selectAnnotation(const MapAnnotation& annotation, bool) {
  for (const std::shared_ptr<MapAnnotationView>& view : views_)
    view->setSelected(view->annotation().get() == &annotation);
}

void MapView::placeAnnotationViews() {
  for (const std::shared_ptr<MapAnnotationView>& view : views_) {
    view->setCenter(convertCoordinateToPoint(view->annotation()->coordinate()) + view->centerOffset());
  }
}

void MapView::layoutSubviews() { placeAnnotationViews(); }

void MapView::drawRect(GraphicsContext& context, const Rect& rect) {
  if (!world_) return;
  const Camera now = camera();
  const double per_degree = 1 / now.degreesPerPoint;
  const double left = rect.midX() - (now.center.longitude + 180) * per_degree;
  const double top = rect.midY() - (90 - now.center.latitude) * per_degree;
  // Drawn straight with a bilinear filter: the picture is magnified many times when zoomed in.
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  cairo_rectangle(cr, rect.minX(), rect.minY(), rect.size.width, rect.size.height);
  cairo_clip(cr);
  cairo_translate(cr, left, top);
  cairo_scale(cr, 360 * per_degree / world_->pixelWidth(), 180 * per_degree / world_->pixelHeight());
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(world_->surface());
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
}

bool MapView::scrollWheel(Point delta) {
  if (delta.y == 0) return false;
  zoomAbout({bounds().midX(), bounds().midY()},
            camera().degreesPerPoint * std::pow(kWheelZoomStep, delta.y / kWheelPoints));
  return true;
}

void MapView::zoomAbout(Point point, double degreesPerPoint) {
  const GeoCoordinate anchor = convertPointToCoordinate(point);
  const double dx = point.x - bounds().midX(), dy = point.y - bounds().midY();
  const Camera limited = clamped({camera().center, degreesPerPoint});
  show({{anchor.latitude + dy * limited.degreesPerPoint, anchor.longitude - dx * limited.degreesPerPoint},
        limited.degreesPerPoint});
}

void MapView::panned(PanGestureRecognizer& pan) {
  if (pan.state() != GestureRecognizerState::Began && pan.state() != GestureRecognizerState::Changed) return;
  const Point moved = pan.translationInView(this);
  pan.setTranslation({0, 0}, this);
  const Camera now = camera();
  show({{now.center.latitude + moved.y * now.degreesPerPoint,
         now.center.longitude - moved.x * now.degreesPerPoint},
        now.degreesPerPoint});
}

void MapView::pinched(PinchGestureRecognizer& pinch) {
  if (pinch.state() == GestureRecognizerState::Began) {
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
  if (std::shared_ptr<MapViewDelegate> delegate = delegate_.lock()) {
    delegate->didChangeDragState(*this, view, newState, oldState);
  }
}
