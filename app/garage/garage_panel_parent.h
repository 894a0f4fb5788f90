#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/utils/json_fwd.h"

class GarageOwnedView;
class GaragePurchaseView;

// The garage screen as its panels see it: the car shown and the actions of their buttons. The
// panels hold it weakly and tell it when they have hidden themselves, so that it makes fresh ones.
class GaragePanelParent {
 public:
  virtual ~GaragePanelParent() = default;
  // The fleet car shown.
  virtual const Json& car() const = 0;
  // RACE, PAINT, UPGRADE and BUY CAR.
  virtual void selectCar() = 0;
  virtual void paintCar() = 0;
  virtual void upgradeCar() = 0;
  virtual void purchaseCar() = 0;
  virtual void setOwnedView(std::shared_ptr<GarageOwnedView> view) = 0;
  virtual void setPurchaseView(std::shared_ptr<GaragePurchaseView> view) = 0;
  // Leaves the paint or upgrade state (the side panel hides).
  virtual void back() = 0;

  // The upgrade panel: a step's effect on the performance bars (`upgraded` null on the stock page),
  // the names of the two compared steps (none: hidden) and the purchase of the step at a position.
  virtual void updatePerformance(const Json& performance, const Json* upgraded) = 0;
  virtual void updateNormalLabel(const std::optional<std::string>& normal,
                                 const std::optional<std::string>& upgrade) = 0;
  virtual void purchaseGroup(int index) = 0;
  // The paint panel: a paint shown on the car while browsing, and a paint made the active one.
  virtual void previewCarPaint(const Json& paint) = 0;
  virtual void selectCarPaint(const Json& paint) = 0;
};

// The garage's panel layout measures: the owned-car and purchase panels are 100 points high.
inline constexpr float kGaragePanelHeight = 100;
