#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/toolkit/td_alert.h"

class TDBlurredButton;

// Told each type the player picks in a TrackTypeAlert.
class TrackTypeAlertDelegate {
 public:
  virtual ~TrackTypeAlertDelegate() = default;
  virtual void trackTypeAlertDidSelectType(int type) = 0;
};

// The dialog that sets an own track's type: four buttons named by the "Editor" strings
// "OptionsType0" to "OptionsType3", the current type's selected, and CLOSE. Each tap tells the type
// delegate and the dialog stays open; CLOSE dismisses it (the TDAlert delegate is told).
class TrackTypeAlert : public TDAlert {
 public:
  static constexpr int kTypeCount = 4;

  // `type` is the current type; one outside 0 to 3 selects no button.
  explicit TrackTypeAlert(int type);

  void buttonTap(const TDBlurredButton& sender);
  // Selects exactly the current type's button.
  void update();
  void close() { hide(false); }
  void setTypeDelegate(std::weak_ptr<TrackTypeAlertDelegate> delegate) {
    typeDelegate_ = std::move(delegate);
  }

  int index() const { return index_; }
  const std::array<std::shared_ptr<TDBlurredButton>, kTypeCount>& typeButtons() const { return buttons_; }
  const std::shared_ptr<TDZoomingButton>& closeButton() const { return cancelButton_; }

 private:
  int index_ = 0;
  std::array<std::shared_ptr<TDBlurredButton>, kTypeCount> buttons_;
  std::weak_ptr<TrackTypeAlertDelegate> typeDelegate_;
  // The buttons' links to this dialog die with this token.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The "Editor" string naming a track type; any type but 0, 1 and 2 is named as type 3.
std::string track_type_name(int type);
