#pragma once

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
