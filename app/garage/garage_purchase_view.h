#pragma once

#include <memory>

#include "ui/view.h"

class Button;
class GaragePanelParent;
class ImageView;
class Label;

// The panel of a car the player does not own, at the garage's bottom right: the price after the
// player's car discount, what the purchase needs, and BUY CAR ("LOCKED" and disabled while the
// player's level is too low). It slides up into view and, once hidden, leaves and tells its parent.
class GaragePurchaseView : public View {
 public:
  explicit GaragePurchaseView(const Rect& frame);

  // Fills in the parent's car, then slides in.
  void show();
  void hide();

  std::shared_ptr<GaragePanelParent> parent() const { return parent_.lock(); }
  void setParent(std::weak_ptr<GaragePanelParent> parent) { parent_ = std::move(parent); }

  const std::shared_ptr<Button>& purchaseButton() const { return purchaseButton_; }
  const std::shared_ptr<Label>& priceLabel() const { return priceLabel_; }
  const std::shared_ptr<Label>& buyLabel() const { return buyLabel_; }

 private:
  void fillIn(const GaragePanelParent& owner);

  std::shared_ptr<ImageView> bg_;
  std::shared_ptr<Button> purchaseButton_;
  std::shared_ptr<Label> priceLabel_;
  std::shared_ptr<Label> buyLabel_;
  std::weak_ptr<GaragePanelParent> parent_;
};

// The upper-case text of the required level, as the locked purchase panel shows it.
std::string garage_required_level_text(int level);
