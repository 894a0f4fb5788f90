// The race session of the party: the order of play, the runs of each turn, places and points.
#include <algorithm>

#include "app/multiplayer/party_play.h"
#include "app/multiplayer/party_player_record.h"
#include "platform/base/json.h"

namespace {

// Players with a positive key first, smaller keys first; the others after them, equal.
template <class Key>
std::vector<PartyPlayer> ordered_by_positive(const std::vector<PartyPlayer>& players, Key key) {
  // Copies the pointers only; the sorted list shares its records with the party.
  std::vector<PartyPlayer> ordered = players;
  std::stable_sort(ordered.begin(), ordered.end(), [&](const PartyPlayer& a, const PartyPlayer& b) {
    // Times 0, 5200, 0, 4800 come out as 4800, 5200, 0, 0. Two players without a positive key
    // compare as equal, which a valid sort order needs and which keeps them in party order.
    const auto ka = key(*a), kb = key(*b);
    const bool hasA = ka > 0, hasB = kb > 0;
    if (hasA != hasB) return hasA;
    return hasA && ka < kb;
  });
  return ordered;
}

double exact_time(const Json& player) {
  // The whole-hundredths reading decides whether there is a time at all, so 0.5 counts as none.
  // The unrounded value is then used, so 4800.2 sorts before 4800.9.
  return party_player_time(player) > 0 ? player.at(kPartyTimeKey).get<double>() : 0.0;
}

std::vector<PartyPlayer> ordered_by_score(const std::vector<PartyPlayer>& players, bool ascending) {
  std::vector<PartyPlayer> ordered = players;
  std::stable_sort(ordered.begin(), ordered.end(), [ascending](const PartyPlayer& a, const PartyPlayer& b) {
    const int sa = party_player_int(*a, kPartyScoreKey), sb = party_player_int(*b, kPartyScoreKey);
    return ascending ? sa < sb : sa > sb;
  });
  return ordered;
}

// Walks keys in their order: equal keys share a place and the next place skips the tied ones; the
// first place is 0 when the first key is 0 (nobody has anything yet).
class TiedPlaces {
 public:
  // Keys 30, 20, 20, 10 give places 1, 2, 2, 4: the second 20 raises step_ to 2, which the 10 then
  // adds. Keys 0, 0, 5 give 0, 0, 3, because previous_ starts at 0.
  int next(int key) {
    if (key != previous_) {
      place_ += step_;
      step_ = 1;
    } else {
      ++step_;
    }
    previous_ = key;
    return place_;
  }

 private:
  int place_ = 0;
  int step_ = 1;
  int previous_ = 0;
};

}  // namespace

// Scores and the places of the last race stay; finishRaceSession overwrites the places.
void PartyPlay::clearSessionRuns() {
  for (const PartyPlayer& player : players_) {
    (*player)[kPartyTimeKey] = 0.0f;
    player->erase(kPartyCheckpointsKey);
    player->erase(kPartyReplayKey);
    player->erase(kPartyCarDataKey);
    (*player)[kPartyScoreIncrementKey] = 0;
  }
}

void PartyPlay::startRaceSession() {
  // Nothing is saved here: the store keeps the earlier runs until the next savePlayers.
  currentPlayerIndex_ = 0;
  clearSessionRuns();
}

PartyPlayer PartyPlay::getCurrentPlayer() const {
  // switchToNextPlayer counts on without a limit, so an index past the end means that everyone has
  // driven. The order is sorted afresh at each call, so scores must not change during a session or
  // the turns would shift.
  if (currentPlayerIndex_ < 0 || currentPlayerIndex_ >= static_cast<int>(players_.size())) return nullptr;
  // The order of play alone: "overall_place" stays as the screens' last ranking left it.
  return ordered_by_score(players_, playOrderRule_ == kBestPlayerLast)[currentPlayerIndex_];
}

void PartyPlay::saveTimeForCurrentPlayer(float time, const Json& checkpoints, const std::string& replay,
                                         const Json& carData) {
  const PartyPlayer player = getCurrentPlayer();
  if (!player) return;
  // Compared in whole hundredths, as the places are: after 4800.9, a run of 4800.2 is a tie and is
  // ignored, while 4799.9 replaces it.
  const int old = party_player_time(*player);
  if (old != 0 && !(static_cast<float>(old) > time)) return;
  (*player)[kPartyTimeKey] = time;
  (*player)[kPartyCheckpointsKey] = checkpoints;
  (*player)[kPartyReplayKey] = replay;
  (*player)[kPartyCarDataKey] = carData;
}

void PartyPlay::finishRaceSession() {
  TiedPlaces places;
  // Players tied in whole hundredths are neighbours in this order, as TiedPlaces needs.
  for (const PartyPlayer& player : getPlayersOrderedByTime()) {
    const int time = party_player_time(*player);
    (*player)[kPartyPlaceKey] = time < 1 ? kPlaceWithoutTime : places.next(time);
  }
  // A second loop, because counting the players who share a place needs every place to be written
  // first.
  for (const PartyPlayer& player : getPlayersOrderedByPlace()) {
    const int place = party_player_int(*player, kPartyPlaceKey);
    const int shared = countPlayersWithSamePlace(place);
    int points = 0;
    // Tied players split the points of the places they cover, rounded down. Two in first place get
    // (10 + 5) / 2 = 7 each; three in third get (2 + 1 + 0) / 3 = 1.
    for (int tied = place; tied < place + std::max(shared, 1); ++tied) points += pointsForRacePosition(tied);
    points /= std::max(shared, 1);
    (*player)[kPartyScoreIncrementKey] = points;
    (*player)[kPartyScoreKey] = party_player_int(*player, kPartyScoreKey) + points;
  }
  // Cleared before the save, so observers of the notification find no session running.
  currentPlayerIndex_ = -1;
  savePlayers();
}

void PartyPlay::abortRaceSession() {
  clearSessionRuns();
  currentPlayerIndex_ = -1;
  savePlayers();
}

std::vector<PartyPlayer> PartyPlay::getPlayersOrderedByTime() const {
  return ordered_by_positive(players_, exact_time);
}

std::vector<PartyPlayer> PartyPlay::getPlayersOrderedByPlace() const {
  return ordered_by_positive(players_,
                             [](const Json& player) { return party_player_int(player, kPartyPlaceKey); });
}

std::vector<PartyPlayer> PartyPlay::getPlayersOrderedByScoreAscending(bool ascending) {
  std::vector<PartyPlayer> ordered = ordered_by_score(players_, ascending);
  TiedPlaces places;
  // Places follow the direction asked for: scores 10, 5, 0 give 1, 2, 3 descending, but 0, 5, 10
  // give 0, 2, 3 ascending. They are written to the shared records without a save.
  for (const PartyPlayer& player : ordered) {
    (*player)[kPartyOverallPlaceKey] = places.next(party_player_int(*player, kPartyScoreKey));
  }
  return ordered;
}

PartyPlayer PartyPlay::getBestPlayerByTime() const {
  const std::vector<PartyPlayer> ordered = getPlayersOrderedByTime();
  // Players with a time sort first, so a front record without one means that nobody has one.
  if (ordered.empty() || party_player_time(*ordered.front()) <= 0) return nullptr;
  return ordered.front();
}

int PartyPlay::countPlayersWithSamePlace(int place) const {
  return static_cast<int>(std::count_if(players_.begin(), players_.end(), [place](const PartyPlayer& player) {
    // A missing place would read as 0, so the key is tested first to keep such players out of a
    // count for place 0.
    return player->contains(kPartyPlaceKey) && party_player_int(*player, kPartyPlaceKey) == place;
  }));
}

int PartyPlay::pointsForRacePosition(int place) {
  switch (place) {
    case 1:
      return 10;
    case 2:
      return 5;
    case 3:
      return 2;
    case 4:
      return 1;
    default:
      return 0;
  }
}
