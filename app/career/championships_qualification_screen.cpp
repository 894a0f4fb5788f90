#include "app/career/championships_qualification_screen.h"

#include <string>

ChampionshipsQualificationScreen::ChampionshipsQualificationScreen(int season, const Json& /*completedEvent*/,
                                                                   const Json& /*unlockedEvent*/)
    : StandInScreen(stand_in_full_screen(), "ChampionshipsQualificationScreen") {
  setDetail("season " + std::to_string(season));
}
