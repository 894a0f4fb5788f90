/*
 * One signed-out center serves the whole program, created on first use.
 */
#include "platform/services/achievement_center.h"

AchievementCenter& AchievementCenter::standard() {
  static SignedOutAchievementCenter center;
  return center;
}
