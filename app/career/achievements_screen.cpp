#include "app/career/achievements_screen.h"

AchievementsScreen::AchievementsScreen(const Rect& frame) : StandInScreen(frame, "AchievementsScreen") {}
