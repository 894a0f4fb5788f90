#pragma once

#include <functional>

#include "platform/foundation/json_fwd.h"
#include "ui/view.h"

// A panel of the garage's side (upgrades, paints) that slides in from the right edge over 0.3 s
// and, once slid out again, leaves its superview and runs the hidden handler (its owner forgets it).
class GarageSidePanel : public View {
 public:
  explicit GarageSidePanel(const Rect& frame);

  virtual void show();
  virtual void hide();
  void setHiddenHandler(std::function<void()> handler) { hiddenHandler_ = std::move(handler); }

  // The upgrade panel's steps as it shows them ("upgrade_groups": {"index", "price", "title"} each)
  // and its refresh once one of them was bought; a panel without steps has none.
  virtual const Json& upgradeGroups() const;
  virtual void upgradesPurchased() {}

 private:
  std::function<void()> hiddenHandler_;
};
