/*
 * Lays out a row of scheme buttons with a close button beneath, all leading to close. A scheme
 * button first stores its number and announces the change; close then takes the picker off its
 * superview and reports through the callback given at construction.
 */
#include "app/options/pick_controls_alert.h"

#include "app/shell/settings_keys.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "ui/button.h"
#include "ui/label.h"

namespace {

// The position in this array is the number stored in the settings, so reordering the names would
// change what saved values mean.
constexpr const char* kSchemes[] = {"CLASSIC", "OLDSCHOOL", "TILT", "AUTOGAS", "WHEEL"};
constexpr float kButtonWidth = 150;
constexpr float kButtonHeight = 52;
constexpr float kGap = 12;

std::shared_ptr<Button> picker_button(const Rect& frame, const char* title, Color colour) {
  auto button = std::make_shared<Button>(frame);
  button->setBackgroundColor(colour);
  button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", 18));
  button->setTitle(title, kControlStateNormal);
  button->setTitleColor(Color::white(1, 1), kControlStateNormal);
  return button;
}

}  // namespace

PickControlsAlert::PickControlsAlert(const Rect& frame, std::function<void(bool confirmed)> closed)
    : View(frame), closed_(std::move(closed)) {
  setBackgroundColor(Color::white(0, 0.75f));
  const float width = frame.size.width;
  const float middle = frame.size.height / 2;
  auto title = std::make_shared<Label>(rect_make(0, middle - 110, width, 50));
  title->setFont(UIFont::fontWithName("EtelkaText-Bold", 30));
  title->setTextColor(Color::white(1, 1));
  title->setTextAlignment(TextAlignment::Center);
  title->setText("CHOOSE YOUR CONTROLS");
  addSubview(title);

  const int count = static_cast<int>(std::size(kSchemes));
  // Five buttons and four gaps make 5 * 150 + 4 * 12 = 798. In a frame 1024 wide the first button
  // starts at 113 and the second at 275.
  const float row = static_cast<float>(count) * kButtonWidth + static_cast<float>(count - 1) * kGap;
  for (int type = 0; type < count; ++type) {
    const float x = (width - row) / 2 + static_cast<float>(type) * (kButtonWidth + kGap);
    auto button = picker_button(rect_make(x, middle - 30, kButtonWidth, kButtonHeight), kSchemes[type],
                                Color{0.06f, 0.5f, 0.78f, 1});
    button->addTarget(
        {},
        [this, type](Control&) {
          // Stored before the notification is posted, so an observer that reads the setting finds
          // the new value.
          UserDefaults::standardUserDefaults().setInteger(type, kControlTypeSetting);
          NotificationCenter::defaultCenter().postNotificationName(kControlsChangedNotification);
          close(true);
        },
        kControlEventTouchUpInside);
    addSubview(button);
    schemes_.push_back(button);
  }
  close_ = picker_button(rect_make((width - kButtonWidth) / 2, middle + 50, kButtonWidth, kButtonHeight),
                         "CLOSE", Color::white(0.3f, 1));
  close_->addTarget(
      {}, [this](Control&) { close(false); }, kControlEventTouchUpInside);
  addSubview(close_);
  setHidden(true);
}

void PickControlsAlert::close(bool confirmed) {
  // An empty callback marks the picker as closed, so the constructor needs a real one for the
  // buttons to close it.
  if (!closed_) return;
  // Removal may drop the last other reference while a button's callback is still running. The
  // picker must be owned by a shared pointer, or this call throws.
  const std::shared_ptr<View> keep = shared_from_this();
  auto closed = std::move(closed_);
  // A moved-from function has no defined content, so it is emptied explicitly; a close made from
  // inside the callback then returns at once.
  closed_ = nullptr;
  removeFromSuperview();
  closed(confirmed);
}
