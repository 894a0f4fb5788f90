#pragma once

#include <memory>

#include "ui/view.h"

class Button;
class ColoredArrowLabel;
class GaragePanelParent;

// The panel of an owned car at the garage's bottom right: RACE, PAINT and UPGRADE, with a notice
// over UPGRADE while the car has an upgrade step to buy and one over PAINT while a better paint is
// within the player's level. It slides up into view and, once hidden, leaves and tells its parent.
class GarageOwnedView : public View {
 public:
  explicit GarageOwnedView(const Rect& frame);

  void show();
  void hide();
  // Raise or sink the notices as the player's upgrades and paints of the parent's car stand now.
  void updateNotify();
  void updatePaint();
  // RACE: disabled until the panel is shown again, then the parent chooses the car.
  void selectCar();

  std::shared_ptr<GaragePanelParent> parent() const { return parent_.lock(); }
  void setParent(std::weak_ptr<GaragePanelParent> parent) { parent_ = std::move(parent); }

  const std::shared_ptr<Button>& raceButton() const { return raceButton_; }
  const std::shared_ptr<Button>& paintButton() const { return paintButton_; }
  const std::shared_ptr<Button>& upgradeButton() const { return upgradeButton_; }
  const std::shared_ptr<ColoredArrowLabel>& upgradeNotify() const { return upgradeNotify_; }
  const std::shared_ptr<ColoredArrowLabel>& paintNotify() const { return paintNotify_; }

 private:
  std::shared_ptr<ColoredArrowLabel> makeNotice(float width, int size, uint32_t color, const char* text,
                                                Point centre);
  // Fades the notice in while rising to its place over the button, or out while sinking.
  void raiseNotice(ColoredArrowLabel& notice, bool shown, const Button& button);

  std::shared_ptr<ColoredArrowLabel> upgradeNotify_;
  std::shared_ptr<ColoredArrowLabel> paintNotify_;
  std::shared_ptr<Button> upgradeButton_;
  std::shared_ptr<Button> paintButton_;
  std::shared_ptr<Button> raceButton_;
  std::weak_ptr<GaragePanelParent> parent_;
};
