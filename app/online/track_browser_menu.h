#pragma once

#include <memory>

#include "app/toolkit/slide_list_menu.h"

class TrackBrowserScreen;

// An entry of the track browser's list menu.
using TrackBrowserMenuButton = SlideListMenuButton;

// The list menu of the track browser: featured, newest, popular, top rated, favourites, friends,
// history and the player's own tracks. A chosen entry switches the browser's list.
class TrackBrowserMenu : public SlideListMenu {
 public:
  explicit TrackBrowserMenu(const Rect& frame);

  std::shared_ptr<TrackBrowserScreen> browser() const { return browser_.lock(); }
  void setBrowser(std::weak_ptr<TrackBrowserScreen> browser) { browser_ = std::move(browser); }

 private:
  void choose(int listType) override;

  std::weak_ptr<TrackBrowserScreen> browser_;
};
