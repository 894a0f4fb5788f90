#pragma once

#include "ui/view.h"

// The "OWNED" tag beside the car's title: the word in dark grey on a light blue tag whose right
// end is slanted.
class OwnedCarLabel : public View {
 public:
  explicit OwnedCarLabel(const Rect& frame);
};
