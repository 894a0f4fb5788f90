/*
 * Keeps a tree of views with their geometry, touches, layout and animations. A setter changes the
 * model value at once and, inside an animation block, also records a from and to pair tied to the
 * block's group; presentation blends those pairs at the run loop's time and applies layer
 * animations on top. A superview owns its subviews by shared pointers and they point back by raw
 * ones, which insertion, removal and destruction keep in step. A change of window travels down
 * through moveToWindow, which also informs the controllers. Views must be owned by a shared_ptr,
 * as several methods call shared_from_this.
 */
#include "ui/view.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/foundation/run_loop.h"
#include "ui/gesture_recognizer.h"
#include "ui/ui_run_loop.h"
#include "ui/view_controller.h"
#include "ui/window.h"

namespace {

constexpr float kMinimumHitAlpha = 0.01f;

// Each value is flattened into the leading floats of a PropertyValue. The readers below depend on
// the same order, so the two sets must change together.
PropertyValue value_of(float f) { return {{f}}; }
PropertyValue value_of(Point p) { return {{p.x, p.y}}; }
PropertyValue value_of(const Rect& r) { return {{r.origin.x, r.origin.y, r.size.width, r.size.height}}; }
PropertyValue value_of(const AffineTransform& t) { return {{t.a, t.b, t.c, t.d, t.tx, t.ty}}; }
PropertyValue value_of(const Color& c) { return {{c.r, c.g, c.b, c.a}}; }

Point point_of(const PropertyValue& v) { return {v.v[0], v.v[1]}; }
Rect rect_of(const PropertyValue& v) { return rect_make(v.v[0], v.v[1], v.v[2], v.v[3]); }
AffineTransform transform_of(const PropertyValue& v) {
  return {v.v[0], v.v[1], v.v[2], v.v[3], v.v[4], v.v[5]};
}
Color color_of(const PropertyValue& v) { return {v.v[0], v.v[1], v.v[2], v.v[3]}; }

// The transform from a view's coordinates to its superview's.
AffineTransform to_superview(Point center, const Rect& bounds, const AffineTransform& transform) {
  // The middle of the bounds moves to the origin, the transform acts around it, and the result is
  // placed at the centre. With bounds (0, 0, 100, 50), centre (200, 100) and no transform, the
  // view's point (0, 0) becomes (150, 75).
  return AffineTransform::translation(-bounds.midX(), -bounds.midY())
      .concat(transform)
      .concat(AffineTransform::translation(center.x, center.y));
}

}  // namespace

// The frame is not stored: (10, 20, 100, 50) becomes bounds (0, 0, 100, 50) and centre (60, 45).
View::View(const Rect& frame) {
  bounds_ = rect_make(0, 0, frame.size.width, frame.size.height);
  center_ = {frame.midX(), frame.midY()};
}

View::~View() {
  // The groups still hold completions; they learn of it, the dead view is never touched again.
  auto animations = std::move(property_animations_);
  for (auto& animation : animations) animation.group->animationInterrupted();
  for (auto& recognizer : recognizers_) recognizer->viewRemoved();
  // A subview held elsewhere outlives this view, and its raw back pointer must not dangle.
  for (auto& sub : subviews_) sub->superview_ = nullptr;
}

// Computed from the centre, the size and the transform. The origin of the bounds plays no part, so
// scrolling the content does not move the frame.
Rect View::frame() const {
  Rect local = rect_make(-bounds_.size.width * 0.5f, -bounds_.size.height * 0.5f, bounds_.size.width,
                         bounds_.size.height);
  return rect_apply_transform(local, transform_.concat(AffineTransform::translation(center_.x, center_.y)));
}

// Sets the centre and size as if there were no transform and keeps the origin of the bounds. Under
// a transform, frame() reads back the transformed rectangle instead.
void View::setFrame(const Rect& frame) {
  setCenter({frame.midX(), frame.midY()});
  setBounds({bounds_.origin, frame.size});
}

PropertyValue View::modelValue(ViewProperty property) const {
  switch (property) {
    case ViewProperty::Alpha:
      return value_of(alpha_);
    case ViewProperty::Center:
      return value_of(center_);
    case ViewProperty::Bounds:
      return value_of(bounds_);
    case ViewProperty::Transform:
      return value_of(transform_);
    case ViewProperty::BackgroundColor:
      return value_of(background_color_);
    case ViewProperty::TintColor:
      // Goes through tintColor, so a view without a tint of its own reports the inherited one and
      // a tint animation starts from the colour in effect.
      return value_of(tintColor());
  }
  return {};
}

PropertyValue View::presentedValue(ViewProperty property, double time) const {
  // propertyChanged keeps at most one animation for a property, so the first match is the one
  // running.
  for (const auto& animation : property_animations_) {
    if (animation.property == property) {
      return property_value_blend(property, animation.from, animation.to, animation.group->progress(time));
    }
  }
  return modelValue(property);
}

void View::setBounds(const Rect& bounds) {
  // Moving only the origin of the bounds asks for no layout.
  if (!(bounds.size == bounds_.size)) needs_layout_ = true;
  setAnimatable(ViewProperty::Bounds, bounds_, bounds);
}

template <typename T>
void View::setAnimatable(ViewProperty property, T& field, const T& value) {
  // Animate from the shown value when the open block begins from the current state, else from
  // the model value before the change.
  ViewAnimationGroup* group = ViewAnimationGroup::current();
  bool from_shown = group && (group->options() & kAnimationBeginFromCurrentState);
  // Must be read before the field is assigned, since modelValue reads that same field.
  PropertyValue before = from_shown ? presentedValue(property, ui_run_loop().now()) : modelValue(property);
  field = value;
  propertyChanged(property, before);
}

void View::setCenter(Point center) { setAnimatable(ViewProperty::Center, center_, center); }

void View::setTransform(const AffineTransform& transform) {
  setAnimatable(ViewProperty::Transform, transform_, transform);
}

void View::setAlpha(float alpha) { setAnimatable(ViewProperty::Alpha, alpha_, alpha); }

void View::setBackgroundColor(const Color& color) {
  setAnimatable(ViewProperty::BackgroundColor, background_color_, color);
}

// Takes the nearest tint up the superviews, or opaque white when none is set.
Color View::tintColor() const {
  if (tint_color_) return *tint_color_;
  if (superview_) return superview_->tintColor();
  return Color::white(1, 1);
}

void View::setTintColor(const Color& color) {
  setAnimatable(ViewProperty::TintColor, tint_color_, std::optional<Color>(color));
}

// Outside a block the change shows at once and ends a running animation of the property. Inside
// one, an animation of the same group is given a new target, while one of another group is
// replaced by a new animation starting at `before`.
void View::propertyChanged(ViewProperty property, const PropertyValue& before) {
  ViewAnimationGroup* group = ViewAnimationGroup::current();
  auto running = std::find_if(property_animations_.begin(), property_animations_.end(),
                              [property](const PropertyAnimation& a) { return a.property == property; });
  if (!group) {
    if (running != property_animations_.end()) cancelPropertyAnimation(property);
    return;
  }
  PropertyValue to = modelValue(property);
  if (running != property_animations_.end() && running->group.get() == group) {
    // The starting value stays: alpha going from 0 to 1 and then to 0.5 in one block animates from
    // 0 to 0.5.
    running->to = to;  // changed again in the same block
    return;
  }
  if (running != property_animations_.end()) cancelPropertyAnimation(property);
  property_animations_.push_back({property, before, to, group->shared_from_this()});
  group->addAnimationOf(*this);
}

void View::cancelPropertyAnimation(ViewProperty property) {
  auto running = std::find_if(property_animations_.begin(), property_animations_.end(),
                              [property](const PropertyAnimation& a) { return a.property == property; });
  if (running == property_animations_.end()) return;
  // Erasing the entry may drop the last other reference to the group, which is still needed for
  // the call after it.
  auto group = running->group;
  property_animations_.erase(running);
  group->animationInterrupted();
}

void View::stopRepeatingAnimations() {
  // A repeating animation never ends by itself, and its completion often holds the view.
  std::vector<std::shared_ptr<ViewAnimationGroup>> stopped;
  // The groups are gathered first and told after the erasing, so a completion that comes back to
  // this view finds a list that is not being changed.
  std::erase_if(property_animations_, [&stopped](const PropertyAnimation& a) {
    if (!(a.group->options() & kAnimationRepeat)) return false;
    stopped.push_back(a.group);
    return true;
  });
  for (auto& group : stopped) group->animationInterrupted();
}

// The old window has to be passed in, because the subviews are already cut off from it when they
// are told.
void View::releaseSubviewsFromWindow(Window* window) {
  auto subviews = std::move(subviews_);
  subviews_.clear();
  for (const auto& sub : subviews) {
    sub->superview_ = nullptr;
    sub->moveToWindow(window, nullptr);
  }
}

// A single running animation without the flag is enough to block touches.
bool View::blocksTouchesWhileAnimating() const {
  return std::any_of(
      property_animations_.begin(), property_animations_.end(),
      [](const PropertyAnimation& a) { return !(a.group->options() & kAnimationAllowUserInteraction); });
}

// The point is in this view's own coordinates. Subviews are asked from the front, which is the end
// of the list, and the deepest hit wins. If pointInside refuses the point they are not asked, even
// where one sticks out.
std::shared_ptr<View> View::hitTest(Point point) {
  if (hidden_ || !user_interaction_enabled_ || alpha_ < kMinimumHitAlpha || blocksTouchesWhileAnimating()) {
    return nullptr;
  }
  if (!pointInside(point)) return nullptr;
  auto subviews = subviews_;
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    const View& sub = **it;
    // Uses the model geometry, so a view moving in an animation that allows touches is hit at its
    // destination, not where it is shown.
    Point inside = to_superview(sub.center_, sub.bounds_, sub.transform_).inverted().apply(point);
    if (auto hit = (*it)->hitTest(inside)) return hit;
  }
  return shared_from_this();
}

std::shared_ptr<View> View::preferredFocusedView() {
  auto controller = viewController();
  return controller ? controller->preferredFocusedView() : nullptr;
}

bool View::pointInside(Point point) const { return bounds_.contains(point); }

void View::addSubview(const std::shared_ptr<View>& view) { insertSubviewAt(view, subviews_.size()); }

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index) {
  insertSubviewAt(view, index);
}

// For a sibling that is not a subview here, indexOfSubview gives the count; insertSubviewAt limits
// the index, so the view ends up in front.
void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view, const View& sibling) {
  insertSubviewAt(view, indexOfSubview(sibling) + 1);
}

void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view, const View& sibling) {
  insertSubviewAt(view, indexOfSubview(sibling));
}

size_t View::indexOfSubview(const View& view) const {
  for (size_t i = 0; i < subviews_.size(); ++i) {
    if (subviews_[i].get() == &view) return i;
  }
  return subviews_.size();
}

void View::insertSubviewAt(const std::shared_ptr<View>& view, size_t index) {
  // The last test finds this view beneath `view`. Inserting it would close a cycle, and the loops
  // that climb superview_ would never end.
  if (!view || view.get() == this || isDescendantOfView(*view)) {
    LOG("a view cannot become its own subview");
    return;
  }
  // Must be read before the view is detached, since window() climbs through superview_.
  Window* old_window = view->window();
  if (View* old_superview = view->superview_) {
    auto& siblings = old_superview->subviews_;
    size_t old_index = old_superview->indexOfSubview(*view);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(old_index));
    // Taking out an earlier subview shifts the rest down: in [A, B, C], moving A to index 2
    // becomes index 1 and gives [B, A, C].
    if (old_superview == this && old_index < index) --index;
  }
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = this;
  // A move within one window returns at once from this call, so reordering sends no notices.
  view->moveToWindow(old_window, window());
}

void View::removeFromSuperview() {
  View* sup = superview_;
  if (!sup) return;
  // The superview's list may hold the last reference, and this view must survive until
  // moveToWindow returns.
  auto keep = shared_from_this();
  Window* old_window = window();
  sup->subviews_.erase(sup->subviews_.begin() + static_cast<std::ptrdiff_t>(sup->indexOfSubview(*this)));
  superview_ = nullptr;
  moveToWindow(old_window, nullptr);
}

void View::bringSubviewToFront(const View& view) {
  size_t index = indexOfSubview(view);
  if (index == subviews_.size()) return;
  // The copy keeps the view alive between the erase and the insertion. Only the order changes, so
  // no window notice is due.
  auto moved = subviews_[index];
  subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(index));
  subviews_.push_back(moved);
}

void View::sendSubviewToBack(const View& view) {
  size_t index = indexOfSubview(view);
  if (index == subviews_.size()) return;
  auto moved = subviews_[index];
  subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(index));
  subviews_.insert(subviews_.begin(), moved);
}

// Searches depth first from this view itself, so with duplicate tags the first one met wins.
std::shared_ptr<View> View::viewWithTag(int tag) {
  if (tag_ == tag) return shared_from_this();
  for (const auto& sub : subviews_) {
    if (auto found = sub->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// A view counts as a descendant of itself.
bool View::isDescendantOfView(const View& view) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == &view) return true;
  }
  return false;
}

// Null when the topmost view is not a Window, as in a detached subtree.
Window* View::window() const {
  const View* top = this;
  while (top->superview_) top = top->superview_;
  return dynamic_cast<Window*>(const_cast<View*>(top));
}

void View::moveToWindow(Window* old_window, Window* new_window) {
  if (old_window == new_window) return;
  auto keep = shared_from_this();
  // A copy, because the notices sent below may change the tree while it is being walked.
  auto subviews = subviews_;
  // Subviews go first, so when a view's didMoveToWindow runs its subtree has already been told.
  for (const auto& sub : subviews) sub->moveToWindow(old_window, new_window);
  if (!new_window) stopRepeatingAnimations();
  didMoveToWindow();
  if (auto controller = view_controller_.lock()) {
    // Going straight from one window to another sends both pairs, disappearing before appearing.
    if (old_window) {
      controller->viewWillDisappear(false);
      controller->viewDidDisappear(false);
    }
    if (new_window) {
      controller->viewWillAppear(false);
      controller->viewDidAppear(false);
    }
  }
}

// Builds outward from this view and includes the topmost view's own centre and transform, so the
// result lies in the space around that view.
AffineTransform View::transformToWindow() const {
  AffineTransform total;
  for (const View* v = this; v; v = v->superview_) {
    total = total.concat(to_superview(v->center_, v->bounds_, v->transform_));
  }
  return total;
}

// Goes through the space around the topmost view, so both views must be in the same tree. A null
// view leaves the point in that space.
Point View::convertPointToView(Point point, const View* view) const {
  Point in_window = transformToWindow().apply(point);
  return view ? view->transformToWindow().inverted().apply(in_window) : in_window;
}

Point View::convertPointFromView(Point point, const View* view) const {
  Point in_window = view ? view->transformToWindow().apply(point) : point;
  return transformToWindow().inverted().apply(in_window);
}

void View::layoutIfNeeded() {
  if (needs_layout_) {
    // Cleared before the call, so a request made during layoutSubviews survives for the next pass.
    // Subviews follow their parent, so the sizes it has just given them are laid out in this same
    // pass.
    needs_layout_ = false;
    layoutSubviews();
  }
  auto subviews = subviews_;
  for (const auto& sub : subviews) sub->layoutIfNeeded();
}

// A recognizer belongs to one view at a time. The back pointer is set last, after the old view has
// sent viewRemoved.
void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (auto old_view = recognizer->view()) {
    if (old_view == this) return;
    old_view->removeGestureRecognizer(*recognizer);
  }
  recognizers_.push_back(recognizer);
  recognizer->view_ = this;
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer) {
  auto found = std::find_if(recognizers_.begin(), recognizers_.end(),
                            [&](const auto& r) { return r.get() == &recognizer; });
  if (found == recognizers_.end()) return;
  // Keeps the recognizer alive past the erase for the viewRemoved call.
  auto removed = *found;
  recognizers_.erase(found);
  removed->viewRemoved();
}

bool View::gestureRecognizerShouldBegin(const GestureRecognizer&) { return true; }

void View::addAnimation(const LayerAnimation& animation, const std::string& key) {
  if (!layer_animation_key_path_known(animation.keyPath)) {
    LOG("layer animation \"%s\": unknown key path \"%s\"", key.c_str(), animation.keyPath.c_str());
    return;
  }
  // Replacing an animation also moves it to the end of the list, where it takes precedence over
  // others of the same key path.
  removeAnimationForKey(key);
  layer_animations_.push_back({key, animation, ui_run_loop().now()});
}

void View::removeAnimationForKey(const std::string& key) {
  std::erase_if(layer_animations_, [&](const KeyedLayerAnimation& a) { return a.key == key; });
}

void View::removeAllAnimations() {
  layer_animations_.clear();
  // The list is emptied before the groups are told, so code they run does not meet the old
  // animations.
  auto animations = std::move(property_animations_);
  property_animations_.clear();
  for (auto& animation : animations) animation.group->animationInterrupted();
}

// Ended layer animations are dropped when someone reads them, not by a timer.
void View::pruneLayerAnimations() const {
  if (layer_animations_.empty()) return;
  double now = ui_run_loop().now();
  std::erase_if(layer_animations_, [now](const KeyedLayerAnimation& a) {
    return layer_animation_ended(a.animation, now - a.start);
  });
}

// The pointer leads into the list, so it holds only until an animation is added, removed or
// pruned.
const LayerAnimation* View::animationForKey(const std::string& key) const {
  pruneLayerAnimations();
  for (const auto& a : layer_animations_) {
    if (a.key == key) return &a.animation;
  }
  return nullptr;
}

float View::presentationValue(const std::string& keyPath, float model) const {
  pruneLayerAnimations();
  if (layer_animations_.empty()) return model;
  double now = ui_run_loop().now();
  float value = model;
  // The last one added wins.
  for (const auto& a : layer_animations_) {
    if (a.animation.keyPath != keyPath) continue;
    // Each animation is given the model value, not the previous result, so those on one key path
    // do not add up. One with nothing to show leaves the earlier value standing.
    if (auto shown = layer_animation_value(a.animation, now - a.start, model)) value = *shown;
  }
  return value;
}

ViewPresentation View::presentation() const {
  // The frame loop asks every view at every refresh: a view without animations shows its model
  // values, with no clock to read.
  pruneLayerAnimations();
  const double now = property_animations_.empty() ? 0 : ui_run_loop().now();
  ViewPresentation p;
  p.center = point_of(presentedValue(ViewProperty::Center, now));
  p.bounds = rect_of(presentedValue(ViewProperty::Bounds, now));
  p.transform = transform_of(presentedValue(ViewProperty::Transform, now));
  p.alpha = presentedValue(ViewProperty::Alpha, now).v[0];
  p.backgroundColor = color_of(presentedValue(ViewProperty::BackgroundColor, now));
  p.tintColor = color_of(presentedValue(ViewProperty::TintColor, now));
  p.rotationX = rotation_x_;
  p.rotationY = rotation_y_;
  p.perspective = perspective_;
  if (layer_animations_.empty()) return p;
  // The values already blended from property animations serve as the model for the layer
  // animations.
  p.alpha = presentationValue("opacity", p.alpha);
  AffineParts parts = affine_decompose(p.transform);
  float turn = presentationValue("transform.rotation.z", parts.rotation);
  // Recomposed only when the angle differs, so an unaffected transform keeps its exact numbers.
  if (turn != parts.rotation) {
    parts.rotation = turn;
    p.transform = affine_compose(parts);
  }
  p.rotationX = presentationValue("transform.rotation.x", rotation_x_);
  p.rotationY = presentationValue("transform.rotation.y", rotation_y_);
  return p;
}

void View::drawRect(GraphicsContext& /*context*/, const Rect& /*rect*/) {}

// A view's controller comes before its superview in the chain; a view with neither ends it with
// null.
Responder* View::nextResponder() const {
  if (auto controller = view_controller_.lock()) return controller.get();
  return superview_;
}
