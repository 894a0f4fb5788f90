#pragma once

#include <memory>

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
};

// The garage's panel layout measures: the owned-car and purchase panels are 100 points high.
inline constexpr float kGaragePanelHeight = 100;
