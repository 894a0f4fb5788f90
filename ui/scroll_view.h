#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/run_loop.h"
#include "ui/ui_image.h"  // EdgeInsets
#include "ui/view.h"

class PanGestureRecognizer;
class ScrollView;

// What a scroll view tells about its movement. Every method is optional.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  // After every change of the content offset.
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  // The finger lifted; `decelerate` tells whether the content keeps moving.
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*decelerate*/) {}
  // The content came to rest after a drag (deceleration, bounce back or paging).
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  // An offset animation started by setContentOffset(..., true) reached its end.
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

// A view that shows a part of a larger content and moves it with a drag of one or more fingers.
// The content offset is the bounds' origin: the content point at the top-left corner. The offset
// rests between -inset (top, left) and contentSize + inset - bounds size; a drag past those
// limits follows the finger at half speed and springs back (when bouncing), a released drag
// glides on and slows down on the run loop's clock. With paging the content stops at multiples
// of the bounds' size. While the content moves under the user's hand (drag, glide, wheel) thin
// bars along the right and bottom edges show which part is in sight; they fade out soon after.
class ScrollView : public View {
 public:
  // The share of speed kept per millisecond while gliding.
  static constexpr float kDecelerationRateNormal = 0.998f;
  static constexpr float kDecelerationRateFast = 0.99f;

  explicit ScrollView(const Rect& frame = {});
  ~ScrollView() override;

  Point contentOffset() const { return bounds().origin; }
  // Sets the offset as given (not limited); stops a glide or an offset animation.
  void setContentOffset(Point offset);
  // Animated: moves there over 0.3 s, then scrollViewDidEndScrollingAnimation.
  void setContentOffset(Point offset, bool animated);
  // Moves the offset there over `duration` seconds with an ease in and out; `completion` sees true
  // when it arrived, false when a touch, another offset or a glide stopped it first.
  void animateContentOffset(Point offset, double duration,
                            std::function<void(bool finished)> completion = {});

  Size contentSize() const { return content_size_; }
  void setContentSize(Size size) { content_size_ = size; }
  const EdgeInsets& contentInset() const { return content_inset_; }
  void setContentInset(const EdgeInsets& inset) { content_inset_ = inset; }
  // The smallest and largest resting offsets.
  Point minContentOffset() const;
  Point maxContentOffset() const;

  bool isScrollEnabled() const;
  void setScrollEnabled(bool enabled);
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  // Bounce on that axis even when the content is not larger than the view.
  bool alwaysBounceVertical() const { return always_bounce_vertical_; }
  void setAlwaysBounceVertical(bool bounce) { always_bounce_vertical_ = bounce; }
  bool alwaysBounceHorizontal() const { return always_bounce_horizontal_; }
  void setAlwaysBounceHorizontal(bool bounce) { always_bounce_horizontal_ = bounce; }
  bool isPagingEnabled() const { return paging_enabled_; }
  void setPagingEnabled(bool paging) { paging_enabled_ = paging; }
  float decelerationRate() const { return deceleration_rate_; }
  void setDecelerationRate(float rate) { deceleration_rate_ = rate; }

  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return motion_ == Motion::Glide || motion_ == Motion::Settle; }
  PanGestureRecognizer& panGestureRecognizer() const { return *pan_; }

  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  bool showsVerticalScrollIndicator() const { return shows_vertical_indicator_; }
  void setShowsVerticalScrollIndicator(bool shows) { shows_vertical_indicator_ = shows; }
  bool showsHorizontalScrollIndicator() const { return shows_horizontal_indicator_; }
  void setShowsHorizontalScrollIndicator(bool shows) { shows_horizontal_indicator_ = shows; }
  // Shows the indicators for a moment.
  void flashScrollIndicators();
  // The bars while shown (subviews then), else not in the tree.
  const std::shared_ptr<View>& verticalScrollIndicator() const { return indicators_[1]; }
  const std::shared_ptr<View>& horizontalScrollIndicator() const { return indicators_[0]; }

  // Scrolls as little as needed (within the resting limits) for `rect`, in content coordinates,
  // to be in sight.
  void scrollRectToVisible(const Rect& rect, bool animated);

  // A wheel or touchpad moves the offset by `delta` points within the resting limits, on the
  // axes that scroll; false when it could not move at all (so an outer view may take it).
  bool scrollWheel(Point location, Point delta) override;

  // A finger put on gliding or settling content stops it; lifted without a drag, the content
  // moves on to a page or back inside its limits, or rests there.
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

 protected:
  // After every change of the offset, before the delegate hears of it (subclasses place their
  // content here).
  virtual void contentOffsetDidChange() {}
  // A glide, settle or offset animation is moving the content.
  bool isMoving() const { return motion_ != Motion::None; }

 private:
  enum class Motion { None, Glide, Settle, Animation };

  // Moves the offset without stopping the motion that moves it.
  void moveContentOffset(Point offset);
  void panChanged();
  void dragBegan();
  void dragMoved();
  void dragEnded();
  // Whether a drag along x (axis 0) or y (axis 1) moves the content.
  bool scrollsOnAxis(int axis) const;
  bool isOutsideLimits() const;
  // The page offset where a release with `velocity` comes to rest.
  Point pageTarget(Point velocity) const;
  void startMotion(Motion motion);
  // Eases to the offset, ending as a deceleration.
  void startSettle(Point target);
  void resumeAfterHold();
  void stopMotion();
  void tick();
  // One step of a glide; true when the content came to rest.
  bool glideStep(float dt);
  // One step of an offset animation or page settle; true when it arrived.
  bool animationStep();
  void finishMotion(Motion motion);
  // Shows the bars where the content in sight puts them and schedules their fade.
  void showIndicators();
  void placeIndicators();
  void fadeIndicators();

  Size content_size_;
  EdgeInsets content_inset_;
  bool bounces_ = true;
  bool always_bounce_vertical_ = false;
  bool always_bounce_horizontal_ = false;
  bool paging_enabled_ = false;
  float deceleration_rate_ = kDecelerationRateNormal;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::weak_ptr<ScrollViewDelegate> delegate_;

  bool dragging_ = false;
  const Touch* held_touch_ = nullptr;  // the finger that stopped the motion
  Point drag_start_offset_;
  Motion motion_ = Motion::None;
  RunLoopHandle timer_;
  double last_tick_ = 0;
  Point velocity_;  // points per second of the offset while gliding
  // Offset animation.
  Point animation_from_;
  Point animation_to_;
  double animation_start_ = 0;
  double animation_duration_ = 0;
  std::function<void(bool)> animation_completion_;
  // Index 0 horizontal, 1 vertical.
  bool shows_horizontal_indicator_ = true;
  bool shows_vertical_indicator_ = true;
  std::shared_ptr<View> indicators_[2];
  RunLoopHandle indicator_fade_;
};
