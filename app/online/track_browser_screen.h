#pragma once

#include "app/toolkit/stand_in_screen.h"

// Stands in for the browser of published tracks: shows its name. It has no list yet, so refresh
// only counts the reloads asked for.
class TrackBrowserScreen : public StandInScreen {
 public:
  explicit TrackBrowserScreen(const Rect& frame);

  void refresh() { ++refreshes_; }
  int refreshes() const { return refreshes_; }

 private:
  int refreshes_ = 0;
};
