#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/escapable_dialog.h"
#include "ui/button.h"

// An entry of a list menu: restyles itself when pressed and when it is the current list (disabled,
// in the browsers' accent colour).
class SlideListMenuButton : public Button {
 public:
  using Button::Button;
  void setHighlighted(bool highlighted) override;
  void setEnabled(bool enabled) override;
};

// The list menu of a browser screen: a panel sliding in from the right edge over a dark overlay, one
// entry per list stacked over the screen's height. It lies above every screen while it is open; a tap
// on the overlay closes it (so do Escape and B), a tap on an entry chooses that list and closes it.
class SlideListMenu : public View, public EscapableDialog {
 public:
  struct Item {
    std::string title;
    int index;
    std::shared_ptr<SlideListMenuButton> button;
  };

  // `entries` the titles (shown upper-cased) and list types, top to bottom.
  SlideListMenu(const Rect& frame, const std::vector<std::pair<std::string, int>>& entries);

  // Disables the entry of `listType`, enables the others and slides in.
  void showWithActiveBrowser(int listType);
  // Slides out, leaves its superview and tells the shell.
  void hide();
  void buttonTap(const Button& button);
  // The overlay.
  std::shared_ptr<Control> escapeButton() const override { return overlay_; }

  const std::vector<Item>& menuItems() const { return menuItems_; }
  const std::shared_ptr<View>& container() const { return container_; }
  const std::shared_ptr<Button>& overlay() const { return overlay_; }

 protected:
  // The browser is told the list chosen.
  virtual void choose(int listType) = 0;

 private:
  std::vector<Item> menuItems_;
  std::shared_ptr<View> container_;
  std::shared_ptr<Button> overlay_;
  float ips_ = 1;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
