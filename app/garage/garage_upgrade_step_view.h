#pragma once

#include <memory>

#include "platform/foundation/json_fwd.h"
#include "ui/view.h"

class Button;
class GarageUpgradeView;
class Label;

// One page of the garage's upgrade list: the step's title and, by its state, the lock badge with
// its price and the level or earlier-step note, or a header with MOUNT, UNMOUNT or PURCHASE.
class GarageUpgradeStepView : public View {
 public:
  // initWithUpgradeGroup:index: (the step, its list position).
  GarageUpgradeStepView(const Json& step, int index);
  ~GarageUpgradeStepView() override;

  // Stores the step and sets texts and visibility.
  void update(const Json& step);
  // The action button: unmount, mount or purchase, by the stored step's state.
  void buttonTap();

  int index() const { return index_; }
  const Json& upgradeGroup() const { return *upgrade_group_; }
  std::shared_ptr<GarageUpgradeView> parent() const { return parent_.lock(); }
  void setParent(std::weak_ptr<GarageUpgradeView> parent) { parent_ = std::move(parent); }

  const std::shared_ptr<Label>& headerLabel() const { return headerLabel_; }
  const std::shared_ptr<Label>& captionLabel() const { return captionLabel_; }
  const std::shared_ptr<Label>& priceLabel() const { return priceLabel_; }
  const std::shared_ptr<Label>& noteLabel() const { return noteLabel_; }
  const std::shared_ptr<Button>& actionButton() const { return actionButton_; }
  const std::shared_ptr<View>& iconView() const { return iconView_; }

 private:
  int index_;
  std::unique_ptr<Json> upgrade_group_;
  std::weak_ptr<GarageUpgradeView> parent_;
  float ips_;
  std::shared_ptr<Label> headerLabel_;
  std::shared_ptr<Label> captionLabel_;
  std::shared_ptr<Label> priceLabel_;
  std::shared_ptr<Label> noteLabel_;
  std::shared_ptr<Button> actionButton_;
  std::shared_ptr<View> iconView_;
};
