#pragma once

#include <memory>

#include "app/toolkit/slide_list_menu.h"

class EditorBrowserScreen;

// An entry of the own-track browser's list menu.
using EditorBrowserMenuButton = SlideListMenuButton;

// The list menu of the own-track browser: New, Under construction, Published. A chosen entry switches
// the browser's list.
class EditorBrowserMenu : public SlideListMenu {
 public:
  explicit EditorBrowserMenu(const Rect& frame);

  std::shared_ptr<EditorBrowserScreen> browser() const { return browser_.lock(); }
  void setBrowser(std::weak_ptr<EditorBrowserScreen> browser) { browser_ = std::move(browser); }

 private:
  void choose(int listType) override;

  std::weak_ptr<EditorBrowserScreen> browser_;
};
