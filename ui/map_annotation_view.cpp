/*
 * Shows an annotation's image and turns a one-finger pan on it into a new coordinate for the
 * annotation. Each movement goes from the finger through the map's conversion into the model and
 * back to the view's centre, while the superview map is told of each change of drag state.
 */
#include "ui/map_annotation_view.h"

#include "ui/graphics_context.h"
#include "ui/map_view.h"
#include "ui/pan_gesture_recognizer.h"
#include "ui/ui_image.h"

MapAnnotationView::MapAnnotationView(std::shared_ptr<MapAnnotation> annotation, std::string reuseIdentifier)
    : annotation_(std::move(annotation)), reuse_identifier_(std::move(reuseIdentifier)) {
  // The recogniser lives and dies with the view, so it may call it directly.
  drag_ = std::make_shared<PanGestureRecognizer>();
  drag_->setMaximumNumberOfTouches(1);
  drag_->addTarget({}, [this](GestureRecognizer& r) { dragged(static_cast<PanGestureRecognizer&>(r)); });
  addGestureRecognizer(drag_);
}

void MapAnnotationView::setImage(std::shared_ptr<UIImage> image) {
  image_ = std::move(image);
  const Point center = this->center();
  setBounds(rect_make(0, 0, image_ ? image_->size().width : 0, image_ ? image_->size().height : 0));
  setCenter(center);
  setNeedsDisplay();
}

void MapAnnotationView::setCenterOffset(Point offset) {
  // The old offset comes out before the new one goes in: a centre of (110, 80) with offset (0,
  // -20) means the point (110, 100), so offset (5, -30) gives (115, 70).
  setCenter(center() - center_offset_ + offset);
  center_offset_ = offset;
}

void MapAnnotationView::drawRect(GraphicsContext& context, const Rect& rect) {
  if (image_) context.drawImage(*image_, rect);
}

bool MapAnnotationView::gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) {
  if (&recognizer != drag_.get()) return false;
  return draggable_ && selected_ && map() && annotation_;
}

MapView* MapAnnotationView::map() const { return dynamic_cast<MapView*>(superview()); }

void MapAnnotationView::dragged(PanGestureRecognizer& pan) {
  MapView* map = this->map();
  if (!map || !annotation_) return;
  switch (pan.state()) {
    case GestureRecognizerState::Began:
      grab_ = map->convertCoordinateToPoint(annotation_->coordinate());
      changeDragState(AnnotationViewDragState::Starting);
      changeDragState(AnnotationViewDragState::Dragging);
      [[fallthrough]];
    case GestureRecognizerState::Changed:
      // The translation counts from the start of the drag, hence the fixed grab_. The conversion
      // clamps to the world's edges, so the view is placed from the stored coordinate and not from
      // the finger.
      annotation_->setCoordinate(map->convertPointToCoordinate(grab_ + pan.translationInView(map)));
      setCenter(map->convertCoordinateToPoint(annotation_->coordinate()) + center_offset_);
      break;
    case GestureRecognizerState::Ended:
      changeDragState(AnnotationViewDragState::Ending);
      break;
    case GestureRecognizerState::Cancelled:
      changeDragState(AnnotationViewDragState::Canceling);
      break;
    default:
      break;
  }
}

void MapAnnotationView::changeDragState(AnnotationViewDragState state) {
  // The state is stored before the map hears of it, so a delegate that sets None during the call
  // is not overwritten.
  const AnnotationViewDragState old = drag_state_;
  drag_state_ = state;
  if (MapView* map = this->map()) map->annotationViewDragChanged(*this, state, old);
}
