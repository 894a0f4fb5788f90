#pragma once

#include "app/toolkit/stand_in_screen.h"

// Stands in for the browser of the player's own tracks: shows its name and the list it would show
// (1 the new-track panel, 2 the tracks under construction, 3 the published ones). It has no list
// yet, so refresh only counts the reloads asked for.
class EditorBrowserScreen : public StandInScreen {
 public:
  explicit EditorBrowserScreen(const Rect& frame);

  void refresh() { ++refreshes_; }
  int refreshes() const { return refreshes_; }
  void setListType(int listType);
  int listType() const { return listType_; }

 private:
  int refreshes_ = 0;
  int listType_ = 1;
};
