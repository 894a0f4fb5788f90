#pragma once

#include <memory>

#include "platform/foundation/json_fwd.h"
#include "ui/view.h"

class Button;
class GaragePaintView;
class ImageView;
class Label;

// One page of the garage's paint list: the paint's thumbnail, "STANDARD PAINT" or "XP BOOST" with
// the bonus, and "ACTIVE PAINT", the level a locked bonus paint needs, or ACTIVATE.
class GaragePaintViewSkin : public View {
 public:
  // initWithPaint:isActive:index: (a CarPaint, whether it is the active paint, its position).
  GaragePaintViewSkin(const Json& paint, bool active, int index);

  void setPaint(const Json& paint, bool active);
  // ACTIVATE: the panel activates this page's paint.
  void buttonTap();

  int index() const { return index_; }
  std::shared_ptr<GaragePaintView> parent() const { return parent_.lock(); }
  void setParent(std::weak_ptr<GaragePaintView> parent) { parent_ = std::move(parent); }

  const std::shared_ptr<ImageView>& car() const { return car_; }
  const std::shared_ptr<Label>& captionLabel() const { return captionLabel_; }
  const std::shared_ptr<Label>& xpLabel() const { return xpLabel_; }
  const std::shared_ptr<Label>& noteLabel() const { return noteLabel_; }
  const std::shared_ptr<Button>& actionButton() const { return actionButton_; }

 private:
  int index_;
  float ips_;
  std::weak_ptr<GaragePaintView> parent_;
  std::shared_ptr<ImageView> car_;
  std::shared_ptr<Label> captionLabel_;
  std::shared_ptr<Label> xpLabel_;
  std::shared_ptr<Label> noteLabel_;
  std::shared_ptr<Button> actionButton_;
};
