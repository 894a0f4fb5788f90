#pragma once

#include <cstdint>
#include <memory>

#include "app/toolkit/td_alert.h"

class Button;
class TDBlurredButton;

// The environment dialog ("ENVIRONMENT SETUP") before a race on a downloaded track: daytime (1 day,
// 2 dusk, 3 night) and weather (1 clear sky, 3 fog, 2 rain or snow). Confirming an unchanged choice
// just closes it. A change goes into the engine's current daytime and weather, is announced to the
// race ("kGameChangedDaytimeNotification" first, then "kGameChangedWeatherNotification" with
// {"weather"}), and the track is rebuilt under a "Please wait..." cover; the dialog closes when the
// engine reports the rebuilt track ("kGameBuiltPhysicsAndGeometryNotification"). Back closes it
// without applying anything. Main thread only.
class RaceOptionsAlert : public TDAlert {
 public:
  explicit RaceOptionsAlert(const Rect& frame);
  ~RaceOptionsAlert() override;

  // A choice button: its column's value follows the button.
  void buttonTap(Button& button);
  // Marks the buttons of the values chosen.
  void update();
  // The confirm button's action.
  void close();
  // The rebuilt track is ready.
  void raceCallback();

  int32_t daytime() const { return daytime_; }
  int32_t weatherType() const { return weather_type_; }
  const std::shared_ptr<TDBlurredButton>& dayButton() const { return dayButton_; }
  const std::shared_ptr<TDBlurredButton>& duskButton() const { return duskButton_; }
  const std::shared_ptr<TDBlurredButton>& nightButton() const { return nightButton_; }
  const std::shared_ptr<TDBlurredButton>& clearButton() const { return clearButton_; }
  const std::shared_ptr<TDBlurredButton>& fogButton() const { return fogButton_; }
  const std::shared_ptr<TDBlurredButton>& rainButton() const { return rainButton_; }
  const std::shared_ptr<View>& modal() const { return modal_; }

 protected:
  // Unloads the race's track, loads it again with the new daytime and weather, sets up the car.
  virtual void rebuildTrack();

 private:
  std::shared_ptr<TDBlurredButton> choiceButton(const char* title, float centreX, float centreY);

  std::shared_ptr<TDBlurredButton> dayButton_, duskButton_, nightButton_;
  std::shared_ptr<TDBlurredButton> clearButton_, fogButton_, rainButton_;
  std::shared_ptr<View> modal_;
  int32_t init_daytime_ = 1;
  int32_t init_weather_ = 1;
  int32_t daytime_ = 1;
  int32_t weather_type_ = 1;
  bool rebuilding_ = false;
};
