#pragma once

#include <nlohmann/json.hpp>

#include "app/player/hot_seat_party.h"

// A hot-seat session holding the players the test gives it.
class FakeHotSeatParty : public HotSeatParty {
 public:
  Json getPlayers() const override { return players; }

  Json players = Json::array();
};
