#include "app/results/levelup_alert.h"

#include <string>

namespace {

std::string levels_text(int before, int after, int upgrades) {
  return "Level " + std::to_string(before + 1) + " to " + std::to_string(after + 1) + ", " +
         std::to_string(upgrades) + " new upgrades";
}

}  // namespace

LevelupAlert::LevelupAlert(int levelBefore, int levelAfter, int upgrades)
    : StandInAlert("LevelupAlert", levels_text(levelBefore, levelAfter, upgrades)) {}
