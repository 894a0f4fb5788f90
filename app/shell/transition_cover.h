#pragma once

#include <memory>

class View;

// The full-screen cover of a screen switch for a w x h screen: black, at alpha 0 (its request fades
// it in), taking every touch while it shows. TransitionStyle 2 and 3 (the editor and the race, which
// load for longer) also show the splash background, splatter and logo, and a spinning loader
// centred 85 points from the right and bottom edges; style 1 (menus) is plain.
std::shared_ptr<View> transition_cover_make(int style, int w, int h);
