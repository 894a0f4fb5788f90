#pragma once

#include <memory>
#include <vector>

#include "app/toolkit/td_alert.h"

class PickControlsButton;
class PickControlsItem;
class TDZoomingButton;

// The control-scheme picker shown before the first race: four schemes one card at a time (Full
// Throttle first), arrows to step through them and CHOOSE THIS, which stores the shown scheme,
// announces it and closes the picker as confirmed. It cannot be closed otherwise: back does
// nothing. Opening it resets every stored layout to its default. A scheme the machine cannot steer
// with (tilt without a sensor) cannot be chosen. Main thread only.
class PickControlsAlert : public TDAlert {
 public:
  // The offered ControlTypes in the order they are shown.
  static constexpr int kOptions[] = {3, 0, 2, 1};
  static constexpr double kFadeSeconds = 0.3;
  static constexpr double kCardDelay = 0.25;

  // Over `frame` (the race view's bounds); tilt is offered when the machine has a motion sensor.
  explicit PickControlsAlert(const Rect& frame);
  PickControlsAlert(const Rect& frame, bool tiltAvailable);
  ~PickControlsAlert() override;

  // Fades in silently, then shows the first card.
  void show() override;
  void next();
  void previous();
  // CHOOSE THIS: stores the shown scheme and closes confirmed; nothing before a card is shown or
  // on a scheme that is not available.
  void hide();
  using TDAlert::hide;
  // The CHOOSE THIS button's action.
  void confirm() override { hide(); }
  void selectOption(int option);

  int currentOptionIndex() const { return currentOptionIndex_; }
  const std::vector<std::shared_ptr<PickControlsItem>>& items() const { return items_; }
  const std::shared_ptr<PickControlsButton>& leftButton() const { return leftButton_; }
  const std::shared_ptr<PickControlsButton>& rightButton() const { return rightButton_; }
  const std::shared_ptr<TDZoomingButton>& button() const { return button_; }

  std::shared_ptr<View> preferredFocusedView() override;

 private:
  void showCard(int index);
  std::shared_ptr<PickControlsButton> makeArrow(float centreX, float centreY, const char* picture,
                                                void (PickControlsAlert::*action)());

  std::vector<std::shared_ptr<PickControlsItem>> items_;
  int currentOptionIndex_ = -1;
  std::shared_ptr<PickControlsButton> leftButton_, rightButton_;
  std::shared_ptr<TDZoomingButton> button_;
};
