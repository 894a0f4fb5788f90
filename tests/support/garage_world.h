#pragma once

#include <string>
#include <vector>

#include "app/player/td_player.h"
#include "tests/support/player_world.h"

// Makes the garage fixture fleet (tests/fixtures/catalogues/garage_fleet.json) the shared catalogue.
// TDFleet::resetFleetForTesting() drops it.
void test_install_garage_fleet();

// A profile over the garage fixture fleet in a PlayerWorld on a hand-driven clock. The fleet goes
// with the world.
class GarageWorld {
 public:
  // `root` as for PlayerWorld: a folder to use and keep instead of a new one.
  explicit GarageWorld(const std::string& root = "");
  GarageWorld(const GarageWorld&) = delete;
  GarageWorld& operator=(const GarageWorld&) = delete;

  // Runs the saves queued so far.
  void settle() { loop.advance(0.0); }
  // Puts the car in the garage, delivered now.
  void own(const std::string& carKey);
  // The alerts shown through the shell so far: {"message", "caption", "cancel", "confirm", "figure",
  // "action"} each.
  std::vector<Json> alerts() const;
  // The record of the last save that reached the settings store.
  Json saved() const;

  ManualClockLoop loop;
  PlayerWorld world;
  TDPlayer& player;
};
