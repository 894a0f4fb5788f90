#include "app/toolkit/button_icon.h"

#include "ui/button.h"

void button_place_icon_at_left_end(Button& button, float scale) {
  // The button lays the icon out just left of the title; the right inset moves it from there.
  button.setImageEdgeInsets({12 * scale, -5 * scale, 12 * scale, 0});
  const float shift = button.imageView()->frame().minX() - 10 * scale;
  button.setImageEdgeInsets({12 * scale, -5 * scale, 12 * scale, shift});
}
