#pragma once

class Button;

// Puts a right-aligned button's icon 10·`scale` points from its left edge, whatever its title's
// width, inside 12·`scale` points top and bottom: the icons of a column of menu buttons stand at one
// x while their titles keep to the right end.
void button_place_icon_at_left_end(Button& button, float scale);
