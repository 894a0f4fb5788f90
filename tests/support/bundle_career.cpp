/*
 * Builds the career from callbacks that give the same empty answer for any key.
 */
#include "tests/support/bundle_career.h"

BundleCareer::BundleCareer() {
  CareerServices services;
  services.isEventUnlocked = [](const std::string&) { return false; };
  services.getMedalForStageKey = [](const std::string&) { return 0; };
  services.rallyBestPoints = [](const std::string&) { return std::optional<int>(); };
  // center_ is declared before career_, so it outlives the career that is given its address.
  services.center = &center_;
  career_ = std::make_unique<TDCareer>(services);
}
