#pragma once

#include <memory>
#include <string>

#include "platform/foundation/json_fwd.h"
#include "ui/geometry.h"

class ImageView;
class View;

// What the season and the event cards share: their size at rest and highlighted, their shadows and
// the highlight's sound.
inline constexpr float kCareerCardRestScale = 0.885f;

// Whether the device takes the phone layout of the career screen (any phone), else the tablet one.
bool career_phone_layout();

// The blur radius of a card's soft shadow at rest.
inline constexpr float kCareerCardRestShadow = 8;

// The card at rest: resting scale and the soft shadow of `restShadow` blur; the picture at its own
// size.
void career_card_rest(View& card, View& picture, float restShadow = kCareerCardRestShadow);
// Highlighted: the small button sound, the strong shadow, the card growing to full size over
// `duration` seconds and the picture to 1.04 over 0.4 s; not highlighted: back to rest over the same
// times.
void career_card_highlight(View& card, View& picture, bool highlighted, double duration,
                           float restShadow = kCareerCardRestShadow);

// The views every card is built on: the card at `frame` in the cell with rounded corners, the
// picture's frame clipping it to those corners, the picture filling it, and over the picture the
// view that carries the card's stroke (a layer's border lies under its subviews here).
struct CareerCardFrame {
  std::shared_ptr<View> card;
  std::shared_ptr<View> container;
  std::shared_ptr<ImageView> picture;
  std::shared_ptr<View> stroke;
};
// Builds them into `cell`; the card's own content goes into `container` under the stroke (with
// insertSubviewBelowSubview) or onto `card`.
CareerCardFrame career_card_frame(View& cell, const Rect& frame, float radius);

// A text of a career dictionary ("" when absent or not a text), and a flag (a number or a flag; off
// when absent).
std::string career_text(const Json& dictionary, const char* key);
bool career_flag(const Json& dictionary, const char* key);
