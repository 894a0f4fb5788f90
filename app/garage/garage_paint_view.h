#pragma once

#include <memory>

#include "app/garage/garage_column_panel.h"

// The garage's paint column: the car's paints one per page, opening on the active one; the page the
// list settles on is shown on the car, and ACTIVATE makes its paint the car's active one (unlocked
// for free) and leaves the paint state. Bonus paints above the player's level offer no button.
class GaragePaintView : public GarageColumnPanel {
 public:
  explicit GaragePaintView(const Rect& frame);
  ~GaragePaintView() override;

  // Rebuilds the paints and their pages from the fleet and the profile.
  void update();
  // The paint at that position becomes the car's active one; then the garage leaves the paint state.
  void activatePaint(int index);

  // The CarPaint array in list order.
  const Json& paints() const { return *paints_; }
  int selectedIndex() const { return selected_index_; }

 protected:
  void rebuild() override { update(); }
  int openingPage() const override { return selected_index_; }
  void showPage(int page) override;

 private:
  std::unique_ptr<Json> paints_;
  int selected_index_ = 0;
};
