#pragma once

#include <memory>

class Control;

// A dialog of the root controller's alert layer as Escape and a controller's B reach it: they press
// its close button as a tap would, so the dialog closes the way that button closes it.
class EscapableDialog {
 public:
  virtual ~EscapableDialog() = default;
  // The button that closes the dialog without a choice (its CANCEL, CLOSE, OK or X); null where
  // only a choice closes it.
  virtual std::shared_ptr<Control> escapeButton() const = 0;
};
