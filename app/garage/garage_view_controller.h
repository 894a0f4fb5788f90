#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/garage/garage_panel_parent.h"
#include "app/garage/garage_stage.h"
#include "app/shell/gl_screen_controller.h"
#include "app/toolkit/td_alert.h"
#include "common/garage/garage_scene.h"
#include "platform/foundation/json_fwd.h"
#include "ui/gl_view_controller.h"

class GarageArrowButton;
class GarageDirtBands;
class GarageOwnedView;
class GaragePurchaseView;
class GarageSidePanel;
class Label;
class OwnedCarLabel;
class ScrollView;
class TDCarClassIcon;
class TDLabeledProgressView;

// The garage: the cars of the fleet one at a time in the 3D room, turned by dragging, switched with
// the two arrows; the title, class badge, "OWNED" tag and performance bars of the car shown; the
// owned-car panel (RACE, PAINT, UPGRADE) or the purchase panel (price, BUY CAR); the side panels of
// paints and upgrades. Opened with {"race_options": RaceOptions} it picks the car for that race and
// hands the options on unchanged; opened without, RACE leads to the career. A first visit without
// the welcome funds shows the welcome alert 0.7 s after set-up.
//
// The root controller makes it, shows its view, routes back to it and drops it; its destruction
// tears the scene down and then posts "garageDealloc". Main (GL) thread only.
//
// Spread over files by concern: set-up, frames, states and leaving here; the 2D controls and the
// shown car in garage_view_controller_gui.cpp; purchases in garage_view_controller_purchase.cpp.
class GarageViewController : public GLViewController,
                             public GarageScreenController,
                             public GaragePanelParent,
                             public GarageSceneDelegate,
                             public TDAlertDelegate {
 public:
  // GarageViewState.
  enum ViewState : int { kCarList = 2, kPaints = 3, kUpgrades = 4 };
  // Pending confirmations.
  enum PendingAlert : int { kNoAlert = 0, kUpgradeConfirmation = 965, kCarConfirmation = 966 };
  // The delay of the welcome alert after set-up.
  static constexpr double kWelcomeDelay = 0.7;
  // Label fades of a car switch.
  static constexpr double kFadeOutSeconds = 0.2;
  static constexpr double kFadeInSeconds = 0.3;
  // Radians the camera turns per point of drag.
  static constexpr float kRadiansPerPoint = 0.002f;

  // initWithOptions: (null or {"race_options": ...}); the scene comes from `stage`.
  explicit GarageViewController(const Json& options,
                                std::unique_ptr<GarageStage> stage = garage_engine_stage());
  ~GarageViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void update() override;
  void drawInRect(GLView& view, const Rect& rect) override;

  // GarageScreenController.
  void activate() override;
  void deactivate() override;
  void cleanup() override;
  std::shared_ptr<View> screenView() override { return view(); }
  void back() override;
  // A pad's first press lands on the way on: RACE for an owned car, else the purchase.
  std::shared_ptr<View> preferredFocusedView() override;

  // GaragePanelParent.
  const Json& car() const override;
  void selectCar() override;
  void paintCar() override;
  void upgradeCar() override;
  void purchaseCar() override;
  void setOwnedView(std::shared_ptr<GarageOwnedView> view) override { ownedView_ = std::move(view); }
  void setPurchaseView(std::shared_ptr<GaragePurchaseView> view) override { purchaseView_ = std::move(view); }
  void setUpgradeView(std::shared_ptr<GarageSidePanel> view) { upgradeView_ = std::move(view); }
  void setPaintView(std::shared_ptr<GarageSidePanel> view) { paintView_ = std::move(view); }
  // The upgrade panel's step of that position: bought after a confirmation (none with
  // "kSkipUpgradePurchaseConfirm" set).
  void purchaseGroup(int index) override;
  void purchaseGroupConfirmed();

  // GarageSceneDelegate: the new car model stands.
  void enableGui() override { guiEnabled_ = true; }

  // TDAlertDelegate: the purchase confirmation's answer.
  void alertConfirmed(TDAlert& alert) override;
  void alertDismissed(TDAlert& alert) override;

  // The arrows.
  void nextCar();
  void previousCar();
  // A tap on the car: closes an open side panel.
  void tap();
  // The shown car again from the profile (see the class comment's parts).
  void updateCar();
  void updateViewState();
  // The upgrade panel's preview of a step: the bars show the first performance dictionary, and with
  // an upgraded one its values behind (state 4 only); the step names over the speed bar (null: hidden).
  void updatePerformance(const Json& performance, const Json* upgraded) override;
  void updateNormalLabel(const std::optional<std::string>& normal,
                         const std::optional<std::string>& upgrade) override;
  // The paint panel: a paint shown on the car while browsing (state 3 only), and a paint made the
  // car's active one, unlocked first when it was not (paints cost nothing).
  void previewCarPaint(const Json& paint) override;
  void selectCarPaint(const Json& paint) override;
  // The car's price after the player's discount.
  int getCarPrice() const;
  std::string activePaint() const;
  void purchaseCarConfirmed();
  void giveFunds();

  // Read by tests and the panels.
  const Json& raceOptions() const;
  const std::vector<const Json*>& cars() const { return cars_; }
  size_t carIndex() const { return carIndex_; }
  int viewState() const { return viewState_; }
  bool guiEnabled() const { return guiEnabled_; }
  int alertAction() const { return alertAction_; }
  int groupIndexToPurchase() const { return groupIndexToPurchase_; }
  float orbitAngle() const { return orbitAngle_; }
  const std::shared_ptr<View>& guiView() const { return guiView_; }
  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<Label>& carTitleLabel() const { return carTitleLabel_; }
  const std::shared_ptr<TDCarClassIcon>& carClassIcon() const { return carClassIcon_; }
  const std::shared_ptr<OwnedCarLabel>& ownedCarLabel() const { return ownedCarLabel_; }
  const std::shared_ptr<Label>& rallySelectLabel() const { return rallySelectLabel_; }
  const std::shared_ptr<View>& performanceView() const { return performanceView_; }
  const std::array<std::shared_ptr<TDLabeledProgressView>, 4>& bars() const { return bars_; }
  const std::shared_ptr<Label>& perfNormalLabel() const { return perfNormalLabel_; }
  const std::shared_ptr<Label>& perfUpgradeLabel() const { return perfUpgradeLabel_; }
  const std::shared_ptr<GarageArrowButton>& nextButton() const { return nextButton_; }
  const std::shared_ptr<GarageArrowButton>& previousButton() const { return previousButton_; }
  const std::shared_ptr<GarageOwnedView>& ownedView() const { return ownedView_; }
  const std::shared_ptr<GaragePurchaseView>& purchaseView() const { return purchaseView_; }
  const std::shared_ptr<GarageSidePanel>& upgradeView() const { return upgradeView_; }
  const std::shared_ptr<GarageSidePanel>& paintView() const { return paintView_; }

 private:
  std::weak_ptr<GarageViewController> weakSelf();
  void createGuiPad();
  void createPerformanceView(float w, float h);
  void switchCar(size_t index, bool previous);
  void animateOut();
  void animateIn();
  void showCarPanel(bool owned);
  // Each bar from the performance dictionary, as the car list shows it.
  void showPerformance(const Json& performance);
  // Names the step over the bar's value label, or hides the name.
  void placeStepLabel(Label& label, const std::optional<std::string>& text, const Label& over);
  // The side panel in that slot, made (a `Panel`) when there is none.
  template <typename Panel>
  std::shared_ptr<GarageSidePanel> sidePanel(std::shared_ptr<GarageSidePanel>& panel);
  void observeProfile();
  // The upgrade panel's step at the position, or null.
  const Json* upgradeStep(int index) const;

  float ips_ = 1;
  int viewState_ = kCarList;
  std::shared_ptr<View> guiView_;
  std::shared_ptr<Label> carTitleLabel_;
  size_t carIndex_ = 0;
  bool guiEnabled_ = false;
  bool ownedPanelShown_ = false;
  std::vector<const Json*> cars_;
  // cars_[carIndex_] as updateCar last set it.
  const Json* car_ = nullptr;
  std::shared_ptr<View> performanceView_;
  std::shared_ptr<TDCarClassIcon> carClassIcon_;
  std::shared_ptr<OwnedCarLabel> ownedCarLabel_;
  std::shared_ptr<Label> rallySelectLabel_;
  // Speed, acceleration, braking, grip.
  std::array<std::shared_ptr<TDLabeledProgressView>, 4> bars_;
  std::shared_ptr<Label> perfNormalLabel_;
  std::shared_ptr<Label> perfUpgradeLabel_;
  std::unique_ptr<Json> raceOptions_;
  int groupIndexToPurchase_ = -1;
  int alertAction_ = kNoAlert;
  std::shared_ptr<GarageArrowButton> nextButton_;
  std::shared_ptr<GarageArrowButton> previousButton_;
  std::shared_ptr<ScrollView> scrollView_;
  std::unique_ptr<GarageStage> stage_;
  bool sceneBuilt_ = false;
  // Drawn into the scene's frame over the room and the car.
  std::unique_ptr<GarageDirtBands> dirtBands_;
  float orbitAngle_ = 0;
  float previousPanOffset_ = 0;
  std::shared_ptr<GarageOwnedView> ownedView_;
  std::shared_ptr<GaragePurchaseView> purchaseView_;
  std::shared_ptr<GarageSidePanel> upgradeView_;
  std::shared_ptr<GarageSidePanel> paintView_;
};
