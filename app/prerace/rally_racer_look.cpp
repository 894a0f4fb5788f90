/*
 * Turns a racer entry's id into the texts and pictures that the pre-race views draw. The id
 * "player" is filled from the current player, another id from the career's opponents, and both
 * ways end in the same car lookup in the fleet. Missing data leaves fields empty instead of
 * failing, so a caller must cope with empty texts and null images.
 */
#include "app/prerace/rally_racer_look.h"

#include <cctype>

#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/td_image.h"
#include "common/utils/files.h"
#include "ui/ui_image.h"

namespace {

std::string text_of(const Json* dictionary, const char* key) {
  return dictionary ? json_id_text(json_member(*dictionary, key)).value_or("") : "";
}

// The car's title and the thumbnail of its paint.
void look_up_car(const std::string& carKey, const std::string& paint, RallyRacerLook& look) {
  const Json* car = json_member(TDFleet::fleet().cars(), carKey);
  if (!car) return;
  look.carTitle = text_of(car, "title");
  // Without a paint the title stays set and the car picture stays null.
  if (paint.empty()) return;
  const Json* model = json_member(*car, "model");
  const Json* paints = model ? json_member(*model, "paint") : nullptr;
  const Json* entry = paints ? json_member(*paints, paint) : nullptr;
  const std::string thumbnail = text_of(entry, "thumbnail");
  look.car = rally_bundle_image(thumbnail);
}

}  // namespace

std::shared_ptr<UIImage> rally_bundle_image(const std::string& name) {
  if (name.empty()) return nullptr;
  // One of the two files, plain or @2x, is enough. Testing first means imageNamed is asked only
  // for pictures the bundle holds.
  if (!utils_bundle_path((name + ".png").c_str()) && !utils_bundle_path((name + "@2x.png").c_str()))
    return nullptr;
  return TDImage::imageNamed(name);
}

std::shared_ptr<UIImage> rally_flag_image(const std::string& code) {
  // The casts matter: isalpha is undefined for a negative char, which a byte of UTF-8 text can be.
  if (code.size() != 2 || !std::isalpha(static_cast<unsigned char>(code[0])) ||
      !std::isalpha(static_cast<unsigned char>(code[1])))
    return nullptr;
  std::string name = code;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return rally_bundle_image(name);
}

std::shared_ptr<UIImage> rally_player_photo() {
  const std::string photo = TDPlayer::currentPlayer().getPlayerPhoto();
  // A slash marks a file path; a text without one is taken as a bundle picture's name.
  if (photo.find('/') != std::string::npos) return UIImage::imageWithContentsOfFile(photo);
  return rally_bundle_image(photo);
}

RallyRacerLook rally_racer_look(const Json& racer, const Json& stage, bool defaultPaint) {
  RallyRacerLook look;
  const std::string id = text_of(&racer, "id");
  if (id == "player") {
    TDPlayer& player = TDPlayer::currentPlayer();
    look.isPlayer = true;
    look.name = player.playerAlias();
    look.firstName = "PB";
    look.country = player.country().value_or("");
    look.portrait = rally_player_photo();
    std::string paint = player.getActivePaintOnActiveCar();
    if (paint.empty() && defaultPaint) paint = "default";
    look_up_car(player.getActiveCar(), paint, look);
  } else {
    const Json* opponent = TDCareer::career().opponentForKey(id);
    if (!opponent) return look;
    look.name = text_of(opponent, "name");
    look.firstName = text_of(opponent, "first_name");
    look.country = text_of(opponent, "country");
    const std::string picture = text_of(opponent, "picture");
    if (!picture.empty()) look.portrait = rally_bundle_image("opponent_showcase_" + picture);
    const Json* cars = json_member(*opponent, "cars");
    const Json* car = cars ? json_member(*cars, text_of(&stage, "car_class_allowed")) : nullptr;
    std::string paint = text_of(car, "paint");
    if (paint.empty()) paint = "default";
    look_up_car(text_of(car, "model"), paint, look);
  }
  // Holds the two-letter rule for both branches: a country such as "USA" becomes empty.
  if (look.country.size() != 2) look.country.clear();
  return look;
}
