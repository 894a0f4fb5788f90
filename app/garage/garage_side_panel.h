#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/json_fwd.h"
#include "ui/view.h"

class GaragePanelParent;

// A column of the garage's side (upgrades, paints) that slides in from just past the right edge
// over 0.3 s, fading its backdrop in, and, once slid out again, leaves its superview and runs the
// hidden handler (its owner forgets it).
class GarageSidePanel : public View {
 public:
  explicit GarageSidePanel(const Rect& frame);

  virtual void show();
  // Hides the step names over the bars first.
  virtual void hide();
  void setHiddenHandler(std::function<void()> handler) { hiddenHandler_ = std::move(handler); }

  std::shared_ptr<GaragePanelParent> parent() const { return parent_.lock(); }
  void setParent(std::weak_ptr<GaragePanelParent> parent) { parent_ = std::move(parent); }

  // The upgrade panel's steps as it shows them ("upgrade_groups": {"index", "price", "title"} each)
  // and its refresh once one of them was bought; a panel without steps has none.
  virtual const Json& upgradeGroups() const;
  virtual void upgradesPurchased() {}

 protected:
  // The picture behind the column, faded with the slides (none by default).
  virtual View* backdrop() { return nullptr; }

 private:
  std::function<void()> hiddenHandler_;
  std::weak_ptr<GaragePanelParent> parent_;
};
