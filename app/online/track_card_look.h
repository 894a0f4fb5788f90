#pragma once

#include <memory>

#include "ui/color.h"
#include "ui/geometry.h"

class ImageView;
class Label;
class PreviewView;
class View;
struct ThemeColors;

// What the cards of track lists share: a container with rounded corners and a drop shadow that rests
// a little smaller and grows while touched, the theme's picture filling it, and a road outline in the
// white start-and-finish style. Phones measure in the phone scale, tablets in the tablet scale.
struct TrackCardLook {
  bool phone = true;
  float unit = 1;  // the layout scale of the device
  float restScale = 0.95f;
  float restShadow = 8;

  static TrackCardLook current();

  // The container at its resting scale, its theme picture filling it as its first subview.
  std::shared_ptr<View> makeContainer(std::shared_ptr<ImageView>& picture) const;
  // An outline without checkpoints; its line width and padding in the device's lengths.
  std::shared_ptr<PreviewView> makePreview(const Rect& frame, float lineWidth) const;
  // The touch feedback: the sound, a stronger shadow and the grown scale; back to rest on release.
  void highlight(View& container, bool highlighted) const;
  // A title-like tab in the theme's colours, its width fitted to its text (at least the phone's or the
  // tablet's minimum, in points of the device's scale) and its left edge on the card's text column.
  void fitTab(Label& label, float phoneMinWidth, float tabletMinWidth, const ThemeColors& colors) const;
  // The resting scale again, the picture untransformed.
  void rest(View& container, View& picture) const;
};

// The card picture of a theme number: 3 outback, 2 winter, any other forest.
const char* track_card_background(int theme);

// The colour of what a card of the theme writes straight on the upper part of its picture (its
// number, place, length and lit stars): the theme's tab colour, but on the winter's light snow and
// the outback's light sand its dark text colour.
Color track_card_ink(int theme);
// The colour of the surface line low on a card's picture: the theme's tab colour, but white on the
// winter's blue, where the light cyan is lost.
Color track_card_foot_ink(int theme);
// The colour of a card's unlit star: dark, but light where the lit ones are dark.
Color track_card_unlit_star(int theme);
