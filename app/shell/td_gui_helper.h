#pragma once

#include <memory>

#include "ui/color.h"

class Button;
class View;

// The shared look of the game's menus: styled buttons and the tutorial's pulsing highlight. One for
// the run; main thread only.
class TDGUIHelper {
 public:
  static TDGUIHelper& sharedInstance();

  // A glossy button of the style (0 green, 1 blue, 2 dark grey, 4 green unlock, 5 plain, 6 red,
  // 3 and any other grey), `width` points wide on screen (226 for 0) at `scale`: its frame is
  // width / scale wide and it carries the transform scale (scale, scale). Not yet in a view.
  std::shared_ptr<Button> buttonWithStyle(int style, float scale, float width);

  // Lets the view glow in the colour, pulsing from 0 to `intensity`, until cancelled, another view
  // is highlighted or the view dies; a button is also set highlighted.
  void highlightView(const std::shared_ptr<View>& view, Color color, double intensity);
  // Stops the glow at once and forgets the view.
  void cancelHighlight();
  std::shared_ptr<View> highlightedView() const { return highlighted_.lock(); }

 private:
  std::weak_ptr<View> highlighted_;
};
