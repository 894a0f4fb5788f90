#pragma once

#include <memory>
#include <string>

#include "platform/foundation/json_fwd.h"

class UIImage;

// What the pre-race views show of one driver of a rally: an opponent of the career by its key, or
// the player ("player"). Unknown opponents give empty texts and no images.
struct RallyRacerLook {
  bool isPlayer = false;
  std::string name;
  std::string firstName;
  std::string country;  // a two-letter code, else empty
  std::shared_ptr<UIImage> portrait;
  std::shared_ptr<UIImage> car;  // the thumbnail of the car's paint
  std::string carTitle;
};

// The driver of a standings entry ("id") on the stage: an opponent drives its car of the stage's
// "car_class_allowed". The player's car has no paint picture while no paint is active, unless
// `defaultPaint` takes the "default" one then.
RallyRacerLook rally_racer_look(const Json& racer, const Json& stage, bool defaultPaint);

// The player's photo: a picture file, else a bundle image.
std::shared_ptr<UIImage> rally_player_photo();

// The bundle's picture of the name, or null when the bundle has none (art that a career's data or a
// player's profile may name but the bundle need not hold: flags, portraits).
std::shared_ptr<UIImage> rally_bundle_image(const std::string& name);

// The flag image of a two-letter country code; null for anything else or a country without one.
std::shared_ptr<UIImage> rally_flag_image(const std::string& code);
