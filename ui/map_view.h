#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/services/geo_places.h"
#include "ui/map_annotation_view.h"
#include "ui/ui_image.h"
#include "ui/view.h"

class PanGestureRecognizer;
class PinchGestureRecognizer;
struct WorldShapes;

// Degrees of latitude and longitude a map shows.
struct CoordinateSpan {
  double latitudeDelta = 0;
  double longitudeDelta = 0;
};

struct CoordinateRegion {
  GeoCoordinate center;
  CoordinateSpan span;
};

class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
  // The view that shows the annotation; null: a plain view of the default pin.
  virtual std::shared_ptr<MapAnnotationView> viewForAnnotation(
      MapView& map, const std::shared_ptr<MapAnnotation>& annotation);
  // The views just added for new annotations.
  virtual void didAddAnnotationViews(MapView& map,
                                     const std::vector<std::shared_ptr<MapAnnotationView>>& views);
  // A drag of an annotation view moved from `oldState` to `newState`.
  virtual void didChangeDragState(MapView& map, MapAnnotationView& view, AnnotationViewDragState newState,
                                  AnnotationViewDragState oldState);
};

// A map of the whole earth drawn from the bundle's world shapes (equirectangular: degrees are square,
// one scale for latitude and longitude): the sea, the land inside its coastlines, the country
// borders and, once a view spans at most kLabelledSpan degrees of latitude, the places it is given
// with their names. One finger drags the map, two pinch it about their centre, the wheel zooms about
// the pointer; it never shows more than the world (the map stops at the poles and the date line) nor
// less than kMinimumLatitudeSpan degrees. Annotations are shown by views the delegate gives, over
// their points. Points are the map view's own.
class MapView : public View {
 public:
  // The closest view: the world's shapes hold no finer detail.
  static constexpr double kMinimumLatitudeSpan = 2;
  // A notch of the wheel zooms by this factor.
  static constexpr double kWheelZoomStep = 1.5;
  // Views of at most this many degrees of latitude name the places.
  static constexpr double kLabelledSpan = 40;
  // Animated region changes take this long.
  static constexpr double kAnimationDuration = 0.3;

  explicit MapView(const Rect& frame);
  ~MapView() override;

  void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // The places named on the map when it is zoomed in (none at first).
  void setPlaces(std::shared_ptr<const std::vector<GeoPlace>> places);
  std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }

  // The edges of the view other views cover (a bar along the bottom): the limits keep the world within
  // the rest, the open part, so its edges can be brought out from under them, and at its widest the
  // map shows the whole world there. Regions are those of the open part. None at first; a change
  // keeps the region shown.
  void setObscuredInsets(const EdgeInsets& insets);
  const EdgeInsets& obscuredInsets() const { return obscured_; }

  // The region the open part shows now (while an animation runs, its current step). A new region is
  // fitted in whole (its larger share of the open part decides the scale), then kept within the
  // limits.
  CoordinateRegion region() const;
  void setRegion(const CoordinateRegion& region, bool animated);
  GeoCoordinate centerCoordinate() const { return region().center; }
  void setCenterCoordinate(GeoCoordinate center, bool animated);

  GeoCoordinate convertPointToCoordinate(Point point) const;
  Point convertCoordinateToPoint(GeoCoordinate coordinate) const;

  // Annotations, each shown by one view (made through the delegate when it is added).
  const std::vector<std::shared_ptr<MapAnnotation>>& annotations() const { return annotations_; }
  void addAnnotation(const std::shared_ptr<MapAnnotation>& annotation);
  void removeAnnotations(std::vector<std::shared_ptr<MapAnnotation>> annotations);
  std::shared_ptr<MapAnnotationView> viewForAnnotation(const MapAnnotation& annotation) const;
  // A view of a removed annotation kept for reuse under the identifier, else null.
  std::shared_ptr<MapAnnotationView> dequeueReusableAnnotationViewWithIdentifier(
      const std::string& identifier);
  // Selects the annotation's view (and no other).
  void selectAnnotation(const MapAnnotation& annotation, bool animated);

  bool drawsContent() const override { return true; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  bool scrollWheel(Point location, Point delta) override;
  void layoutSubviews() override;

 private:
  friend class MapAnnotationView;

  // The shown state: the centre and the degrees one point spans.
  struct Camera {
    GeoCoordinate center;
    double degreesPerPoint = 1;
  };
  Camera camera() const;
  Camera clamped(Camera camera) const;
  // The open part's size, and its centre from the view's centre, in points.
  Size openSize() const;
  Point openCentreOffset() const;
  // Shows the camera at once (ending any animation).
  void show(const Camera& camera);
  void placeAnnotationViews();
  void drawShapes(GraphicsContext& context, const Camera& camera) const;
  void drawPlaces(GraphicsContext& context) const;
  void panned(PanGestureRecognizer& pan);
  void pinched(PinchGestureRecognizer& pinch);
  void zoomAbout(Point point, double degreesPerPoint);
  // Annotation views tell the map of their drags.
  void annotationViewDragChanged(MapAnnotationView& view, AnnotationViewDragState newState,
                                 AnnotationViewDragState oldState);

  std::weak_ptr<MapViewDelegate> delegate_;
  EdgeInsets obscured_;
  std::shared_ptr<const WorldShapes> shapes_;
  std::shared_ptr<const std::vector<GeoPlace>> places_;
  Camera camera_;
  // The running animation: from `from_` at `animationStart_` to camera_.
  Camera from_;
  double animationStart_ = 0;
  RunLoopHandle animationTicks_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<PinchGestureRecognizer> pinch_;
  GeoCoordinate pinchAnchor_;
  double pinchStartDegrees_ = 1;
  std::vector<std::shared_ptr<MapAnnotation>> annotations_;
  std::vector<std::shared_ptr<MapAnnotationView>> views_;
  std::vector<std::shared_ptr<MapAnnotationView>> reusable_;
};
