#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/player/hot_seat_party.h"
#include "platform/foundation/json_fwd.h"

class KeyValueStore;
class NotificationCenter;

// One hot-seat player: a dictionary shared by the party and its callers, who read and change it
// between the party's operations ("index", "alias", "controls_type", "controller_orientation",
// "score", "time", and after races "checkpoints", "replay", "car_data", "place", "score_increment",
// "overall_place").
using PartyPlayer = std::shared_ptr<Json>;

// Posted (no sender, no user info) after every saved change of the players and after a score reset.
inline constexpr const char* kGamePartyPlayChangedNotification = "kGamePartyPlayChangedNotification";

// The settings of the party: the players, the order of play and the restart rule.
inline constexpr const char* kTorvandaPartyPlayersSetting = "kTorvandaPartyPlayers";
inline constexpr const char* kTorvandaPartyRulesOrderSetting = "kTorvandaPartyRulesOrder";
inline constexpr const char* kTorvandaPartyRulesRestartsSetting = "kTorvandaPartyRulesRestarts";

// Hot-seat play: up to eight players taking turns at the same stage on this device, collecting points
// over many races. The party and its two rules live in the settings store; the race session (whose
// turn it is, each player's best run of this race) lives in the player records until the next
// session starts. Main thread only.
class PartyPlay : public HotSeatParty {
 public:
  // Who drives first in a race.
  enum PlayOrderRule { kBestPlayerFirst = 1, kBestPlayerLast = 2 };
  // What a restart does in a hot-seat race.
  enum RestartRule { kRestartToStart = 1, kRestartToCheckpoint = 2, kRestartsForbidden = 3 };
  static constexpr int kMaxPlayers = 8;
  // The place of a player who set no time in a race.
  static constexpr int kPlaceWithoutTime = 5;

  // The party of the program's settings store and centre, loaded on the first call.
  static PartyPlay& sharedInstance();
  // Tests only: replaces the shared party by one loaded from `settings`, posting on `center`.
  static PartyPlay& installSharedInstanceForTesting(KeyValueStore& settings, NotificationCenter& center);
  // Tests only: drops the shared party, so the next sharedInstance() loads afresh.
  static void resetSharedInstanceForTesting();

  // Loads the party and the rules. A stored entry whose fields have the wrong type is dropped with a
  // log line, "index" is renumbered by position and at most kMaxPlayers are kept; the rules default
  // to kBestPlayerLast and kRestartToStart without being written back.
  PartyPlay(KeyValueStore& settings, NotificationCenter& center);
  ~PartyPlay() override;
  PartyPlay(const PartyPlay&) = delete;
  PartyPlay& operator=(const PartyPlay&) = delete;

  // Where the party posts kGamePartyPlayChangedNotification.
  NotificationCenter& notificationCenter() const { return center_; }

  // The party's records in the order they were added (a record's "index" is its position).
  const std::vector<PartyPlayer>& players() const { return players_; }
  // A copy of the party's records, for the profile's hot-seat achievements.
  Json getPlayers() const override;

  // Appends a player with no score and saves. The caller has checked the nickname.
  void addPlayer(const std::string& alias, int controlsType, int controllerOrientation);
  // Removes this record of the party, renumbers the others and saves; a record that is not the one at
  // its "index" (or not in the party at all) removes nothing.
  void removePlayer(const PartyPlayer& player);
  // Writes the party and posts kGamePartyPlayChangedNotification.
  void savePlayers();
  // Sets every score to 0, saves the party and posts the change.
  void resetScore();
  // False when a player has exactly this nickname (letter case counts).
  bool isAliasValid(const std::string& alias) const;

  int getPlayOrderRule() const { return playOrderRule_; }
  void setPlayOrderRule(int rule);
  int getRestartRule() const { return restartRule_; }
  void setRestartRule(int rule);

  // The race session. Start: the first player of the order of play, every time and run cleared.
  void startRaceSession();
  int getCurrentPlayerIndex() const { return currentPlayerIndex_; }
  // The player whose turn it is in the order of play; null outside a session or past the last player.
  PartyPlayer getCurrentPlayer() const;
  void switchToNextPlayer() { ++currentPlayerIndex_; }
  // Keeps the current player's run when it is his first or faster than his best (an equal time keeps
  // the earlier run); nothing outside a turn.
  void saveTimeForCurrentPlayer(float time, const Json& checkpoints, const std::string& replay,
                                const Json& carData);
  // Gives places and points, ends the session and saves the party.
  void finishRaceSession();
  // Ends the session without places or points: this race's times and runs are dropped, scores stay,
  // and the party is saved.
  void abortRaceSession();

  // New arrays of the party's records, sorted stably (equal keys keep the party's order).
  // By time: players with a time first, fastest first.
  std::vector<PartyPlayer> getPlayersOrderedByTime() const;
  // By place: players with a place first, best first.
  std::vector<PartyPlayer> getPlayersOrderedByPlace() const;
  // By score, lowest or highest first; writes each record's "overall_place" in that order (equal
  // scores share a place; all 0 while nobody has points).
  std::vector<PartyPlayer> getPlayersOrderedByScoreAscending(bool ascending);
  // The fastest player of the session; null when nobody has a time.
  PartyPlayer getBestPlayerByTime() const;
  int countPlayersWithSamePlace(int place) const;
  // 10, 5, 2 and 1 points for the first four places, none for the others.
  static int pointsForRacePosition(int place);

 private:
  void load();
  // Every player's time 0, no run and no points of this race.
  void clearSessionRuns();

  KeyValueStore& settings_;
  NotificationCenter& center_;
  std::vector<PartyPlayer> players_;
  int currentPlayerIndex_ = -1;
  int restartRule_ = kRestartToStart;
  int playOrderRule_ = kBestPlayerLast;
};
