/*
 * Asks the device's motion service whether tilt can be read, and builds the label shown when it
 * cannot.
 */
#include "app/options/controls/scheme_availability.h"

#include "app/shell/td_gui_helper.h"
#include "platform/services/device_motion.h"
#include "ui/label.h"

bool machine_has_tilt() { return DeviceMotion().isDeviceMotionAvailable(); }

std::shared_ptr<Label> unavailable_scheme_note(float ips) {
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  std::shared_ptr<Label> note = helper.labelWithFrame(
      rect_make(0, 0, 300, 22 * ips), kBoldFont, static_cast<int>(11 * ips), Color::white(1, 1), kNoShadow);
  note->setBackgroundColor(colorWithHex(0xD8402B));
  note->setTextAlignment(TextAlignment::Center);
  note->setText("NOT AVAILABLE ON THIS MACHINE: NO TILT SENSOR");
  // Runs after the text is set, because the frame is fitted to it; the starting width of 300 is
  // only provisional.
  helper.updateLabelFrame(*note, 10, 150);
  return note;
}
