#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/layer_animation.h"
#include "ui/responder.h"
#include "ui/view_animation.h"
#include "ui/view_layer.h"

class GestureRecognizer;
class GraphicsContext;
class ViewController;
class Window;

// What a view shows at this moment on the run loop's clock: its properties with every running
// view and layer animation applied.
struct ViewPresentation {
  Point center;
  Rect bounds;
  AffineTransform transform;
  float alpha = 1;
  Color backgroundColor;
  Color tintColor;
  float rotationX = 0;
  float rotationY = 0;
  float perspective = 0;

  bool operator==(const ViewPresentation&) const = default;
};

// A rectangle of the view tree. Its frame in the superview is its bounds' size placed at its
// centre and turned by its transform (about the centre); its bounds' origin is the point of its
// own coordinates at its top-left corner (the content offset of a scrolling view). Subviews are
// drawn and hit in order, the last on top. Views are held by std::shared_ptr; a view holds its
// subviews and gesture recognisers, and its controller weakly. Its superview is a plain pointer
// that the superview clears when it lets the view go or dies, so a view may build its subtree in
// its constructor.
//
// Changes of alpha, centre, frame, bounds, transform, background and tint colour made inside
// animateWithDuration's block animate; elsewhere they show at once and stop the running
// animation of that property.
class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  explicit View(const Rect& frame = {});
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Geometry, in points.
  Rect frame() const;
  void setFrame(const Rect& frame);
  const Rect& bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point center);
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& transform);
  // The 3-D look of the layer: a turn about the horizontal axis through the centre (top edge away
  // for a positive angle), then about the vertical axis, seen with the perspective term m34 (0:
  // none, -0.002 for a gentle depth). Drawing only; hit tests ignore it.
  float rotationX() const { return rotation_x_; }
  void setRotationX(float radians) { rotation_x_ = radians; }
  float rotationY() const { return rotation_y_; }
  void setRotationY(float radians) { rotation_y_ = radians; }
  float perspective() const { return perspective_; }
  void setPerspective(float m34) { perspective_ = m34; }

  // Look.
  float alpha() const { return alpha_; }
  void setAlpha(float alpha);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool clipsToBounds() const { return clips_to_bounds_; }
  void setClipsToBounds(bool clips) { clips_to_bounds_ = clips; }
  const Color& backgroundColor() const { return background_color_; }
  void setBackgroundColor(const Color& color);
  // The tint set here, else the superview's; opaque white at the root.
  Color tintColor() const;
  void setTintColor(const Color& color);

  // The layer's decorations (corners, border, shadow, gradient, glow), drawn with the content.
  ViewLayer& layer() { return layer_; }
  const ViewLayer& layer() const { return layer_; }

  // Content. A view that draws content of its own answers drawsContent() and draws it in
  // drawRect; the compositor rasterises it again only after setNeedsDisplay, a change of the
  // bounds' size, the background colour or the layer.
  void setNeedsDisplay() { ++content_version_; }
  uint64_t contentVersion() const { return content_version_; }
  virtual bool drawsContent() const { return false; }
  // Draws in the view's own coordinates; `rect` is the bounds at the origin.
  virtual void drawRect(GraphicsContext& context, const Rect& rect);

  // Touches.
  bool isUserInteractionEnabled() const { return user_interaction_enabled_; }
  void setUserInteractionEnabled(bool enabled) { user_interaction_enabled_ = enabled; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // The deepest visible, interactive view under `point` (own coordinates), this view included.
  // Skipped with its subviews: hidden views, views of alpha below 0.01, views that take no
  // interaction, views with a running animation that does not allow it, points outside.
  virtual std::shared_ptr<View> hitTest(Point point);
  virtual bool pointInside(Point point) const;
  // The control a game controller or the arrow keys should focus first when this view is the front
  // screen: its controller's choice by default (null: the first in reading order).
  virtual std::shared_ptr<View> preferredFocusedView();
  // A wheel or touchpad turned over `location` (this view's points) by `delta` points of content;
  // true when this view scrolled (the window offers it to the views under the pointer, deepest first).
  virtual bool scrollWheel(Point /*location*/, Point /*delta*/) { return false; }
  // The mouse moved by `delta` points with its right button held, now at `location` (this view's
  // points); true when this view took it, else it goes on to the superview.
  virtual bool secondaryDrag(Point /*location*/, Point /*delta*/) { return false; }

  // The tree.
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // Adds on top; a view that has a superview leaves it first.
  void addSubview(const std::shared_ptr<View>& view);
  // At `index` of the subviews (clamped to the end).
  void insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index);
  void insertSubviewAboveSubview(const std::shared_ptr<View>& view, const View& sibling);
  void insertSubviewBelowSubview(const std::shared_ptr<View>& view, const View& sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const View& view);
  void sendSubviewToBack(const View& view);
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<View> viewWithTag(int tag);
  bool isDescendantOfView(const View& view) const;
  Window* window() const;

  // Point conversion between views of one tree; a null view means window coordinates.
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;

  // Layout: layoutSubviews runs at the next layoutIfNeeded after setNeedsLayout (also set by a
  // change of the bounds' size).
  virtual void layoutSubviews() {}
  void setNeedsLayout() { needs_layout_ = true; }
  // Lays out this view, then its subviews, where needed.
  void layoutIfNeeded();

  // Gesture recognisers, which see the touches of this view and its subviews.
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const GestureRecognizer& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
  // Asked before a recogniser of this view or of a superview begins on a touch of this view.
  virtual bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer);

  // View animations. The block runs at once; the changes it makes animate from their old value
  // (or the shown value with kAnimationBeginFromCurrentState) after `delay` seconds. A change of a
  // property that is animating replaces that animation. The completion runs once: with true when
  // everything ran to its end, with false (on the next turn of the run loop) when its last
  // animation was replaced, removed or its view died. A repeating animation never completes on
  // its own.
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = {});
  static void animateWithDuration(double duration, double delay, AnimationOptions options,
                                  const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = {});
  // The same with a spring that settles within `duration` (see animation_spring_apply).
  static void animateWithDuration(double duration, double delay, float dampingRatio, float velocity,
                                  AnimationOptions options, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = {});
  bool isAnimating() const { return !property_animations_.empty(); }

  // Layer animations under a key; adding under a key in use replaces that animation.
  void addAnimation(const LayerAnimation& animation, const std::string& key);
  void removeAnimationForKey(const std::string& key);
  // Removes the layer animations and the view animations (whose completions see false).
  void removeAllAnimations();
  // The running (or waiting) layer animation under the key, else null.
  const LayerAnimation* animationForKey(const std::string& key) const;
  // The value of `keyPath` as the running layer animations show it, else `model`.
  float presentationValue(const std::string& keyPath, float model) const;

  ViewPresentation presentation() const;

  // The controller whose view this is, if any.
  std::shared_ptr<ViewController> viewController() const { return view_controller_.lock(); }

  Responder* nextResponder() const override;

 protected:
  // Called after the view entered or left a window (window() tells which).
  virtual void didMoveToWindow() {}

 private:
  friend class ViewController;
  friend class Window;
  friend class ViewAnimationGroup;

  struct PropertyAnimation {
    ViewProperty property;
    PropertyValue from;
    PropertyValue to;
    std::shared_ptr<ViewAnimationGroup> group;
  };
  struct KeyedLayerAnimation {
    std::string key;
    LayerAnimation animation;
    double start;
  };

  PropertyValue modelValue(ViewProperty property) const;
  PropertyValue presentedValue(ViewProperty property, double time) const;
  template <typename T>
  void setAnimatable(ViewProperty property, T& field, const T& value);
  // Records an animation from `before` inside an animation block, else stops the running one.
  void propertyChanged(ViewProperty property, const PropertyValue& before);
  void cancelPropertyAnimation(ViewProperty property);
  void stopRepeatingAnimations();
  // Lets every subview go as if removed from `window` (the window is dying).
  void releaseSubviewsFromWindow(Window* window);
  void pruneLayerAnimations() const;
  bool blocksTouchesWhileAnimating() const;
  // Window arrival and departure of this subtree, with the controllers' appearance calls.
  void moveToWindow(Window* old_window, Window* new_window);
  void insertSubviewAt(const std::shared_ptr<View>& view, size_t index);
  size_t indexOfSubview(const View& view) const;
  // The transform from this view's coordinates to the window's.
  AffineTransform transformToWindow() const;

  Rect bounds_;
  Point center_;
  AffineTransform transform_;
  float rotation_x_ = 0;
  float rotation_y_ = 0;
  float perspective_ = 0;
  float alpha_ = 1;
  bool hidden_ = false;
  bool clips_to_bounds_ = false;
  bool user_interaction_enabled_ = true;
  bool needs_layout_ = true;
  int tag_ = 0;
  Color background_color_ = Color::clear();
  std::optional<Color> tint_color_;
  ViewLayer layer_;
  uint64_t content_version_ = 0;

  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::weak_ptr<ViewController> view_controller_;

  std::vector<PropertyAnimation> property_animations_;
  mutable std::vector<KeyedLayerAnimation> layer_animations_;
};
