#pragma once

#include <memory>
#include <string>

#include "platform/services/geo_places.h"
#include "ui/view.h"

class PanGestureRecognizer;
class UIImage;

// The model of a point shown on a map.
class MapAnnotation {
 public:
  virtual ~MapAnnotation() = default;
  virtual GeoCoordinate coordinate() const = 0;
  // The map sets it while the annotation's view is dragged.
  virtual void setCoordinate(GeoCoordinate coordinate) = 0;
};

// Where a drag of an annotation view is: it starts (Starting), follows the finger (Dragging), and
// ends with the finger up (Ending) or is cancelled (Canceling); the map's delegate hears each
// change and sets the view back to None once it has dealt with an end.
enum class AnnotationViewDragState { None, Starting, Dragging, Canceling, Ending };

class MapView;

// The view of one annotation on a map: its image, whose centre lies `centerOffset` from the
// annotation's point. A draggable view that is selected follows a one-finger drag; the map's own
// recognisers (and any added to it) leave touches on the view alone.
class MapAnnotationView : public View {
 public:
  MapAnnotationView(std::shared_ptr<MapAnnotation> annotation, std::string reuseIdentifier);

  const std::shared_ptr<MapAnnotation>& annotation() const { return annotation_; }
  void setAnnotation(std::shared_ptr<MapAnnotation> annotation) { annotation_ = std::move(annotation); }
  const std::string& reuseIdentifier() const { return reuse_identifier_; }

  // The view takes the image's size (about its centre).
  const std::shared_ptr<UIImage>& image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image);
  Point centerOffset() const { return center_offset_; }
  // Moves the view to the new offset from its annotation's point.
  void setCenterOffset(Point offset);
  bool isDraggable() const { return draggable_; }
  void setDraggable(bool draggable) { draggable_ = draggable; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  AnnotationViewDragState dragState() const { return drag_state_; }
  void setDragState(AnnotationViewDragState state) { drag_state_ = state; }

  bool drawsContent() const override { return image_ != nullptr; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) override;

 private:
  // The map that shows it (its superview), else null.
  MapView* map() const;
  void dragged(PanGestureRecognizer& pan);
  // Moves the drag to `state` and tells the map's delegate.
  void changeDragState(AnnotationViewDragState state);

  std::shared_ptr<MapAnnotation> annotation_;
  std::string reuse_identifier_;
  std::shared_ptr<UIImage> image_;
  Point center_offset_;
  bool draggable_ = false;
  bool selected_ = false;
  AnnotationViewDragState drag_state_ = AnnotationViewDragState::None;
  std::shared_ptr<PanGestureRecognizer> drag_;
  Point grab_;  // the annotation's point in the map when the drag began
};
