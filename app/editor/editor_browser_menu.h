#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/button.h"

class EditorBrowserScreen;

// An entry of the own-track browser's list menu: restyles itself when pressed and when it is the
// current list (disabled).
class EditorBrowserMenuButton : public Button {
 public:
  using Button::Button;
  void setHighlighted(bool highlighted) override;
  void setEnabled(bool enabled) override;
};

// The list menu of the own-track browser: a panel sliding in from the right edge over a dark
// overlay, one entry per list (New, Under construction, Published). It lies above every screen
// while it is open; a tap on the overlay closes it, a tap on an entry switches the browser's list
// and closes it.
class EditorBrowserMenu : public View {
 public:
  struct Item {
    std::string title;
    int index;
    std::shared_ptr<EditorBrowserMenuButton> button;
  };

  explicit EditorBrowserMenu(const Rect& frame);

  // Disables the entry of `listType`, enables the others and slides in.
  void showWithActiveBrowser(int listType);
  // Slides out, leaves its superview and tells the shell.
  void hide();
  void buttonTap(const Button& button);

  std::shared_ptr<EditorBrowserScreen> browser() const { return browser_.lock(); }
  void setBrowser(std::weak_ptr<EditorBrowserScreen> browser) { browser_ = std::move(browser); }
  const std::vector<Item>& menuItems() const { return menuItems_; }
  const std::shared_ptr<View>& container() const { return container_; }
  const std::shared_ptr<Button>& overlay() const { return overlay_; }

 private:
  std::vector<Item> menuItems_;
  std::shared_ptr<View> container_;
  std::shared_ptr<Button> overlay_;
  float ips_ = 1;
  std::weak_ptr<EditorBrowserScreen> browser_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
