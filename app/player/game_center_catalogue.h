#pragma once

#include <string>

#include "platform/services/local_game_center.h"

class Bundle;
class TDCareer;

// What the game registers with the game centre, each identifier under the achievement prefix: a
// description of every achievement of the achievement table (its title and two texts from the
// string table "Achievements", its picture the bundle's "achievement_<key>@2x.png") and a
// leaderboard of rally totals for every career event that ends in a rally result.
GameCenterCatalogue game_center_catalogue(const std::string& prefix, const Bundle& bundle,
                                          const TDCareer& career);
