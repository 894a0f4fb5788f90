#pragma once

#include <memory>

#include "app/toolkit/td_screen.h"

class HotSeatView;
class ImageView;

// The multiplayer menu: the blurred outback picture under one page, the hot-seat lobby. The root
// controller makes a new one for each visit; each show shows the lobby again, so coming back from
// the garage or a hot-seat race shows the new points. It plays the menu music.
class MultiplayerScreen : public TDScreen {
 public:
  static constexpr int kScreenId = 14;
  // The page index of the hot-seat lobby, its only page.
  static constexpr int kHotSeatPage = 4;

  explicit MultiplayerScreen(const Rect& frame);
  ~MultiplayerScreen() override;

  void show() override;
  // Shows the page of the index (creating the lobby on first use); nothing when it is shown already.
  void topMenuSelectedMenuIndex(int index);

  // -1 after creation, 0 while show runs, 4 while the lobby is shown.
  int displayedBrowser() const { return displayedBrowser_; }
  // Null until the first show.
  const std::shared_ptr<HotSeatView>& hotseatView() const { return hotseatView_; }
  const std::shared_ptr<ImageView>& bg() const { return bg_; }

 private:
  std::shared_ptr<HotSeatView> hotseatView_;
  std::shared_ptr<ImageView> bg_;
  int displayedBrowser_ = -1;
};
