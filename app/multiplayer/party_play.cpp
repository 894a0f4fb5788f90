/*
 * Keeps the hot-seat players and the two race rules in memory and mirrors them to the settings
 * store. The constructor loads all of it; after that, adding or removing a player or resetting
 * scores ends in savePlayers, which writes the whole list and then posts the change, while a rule
 * is written alone and posts nothing. The records are shared JSON objects, so a caller's edit
 * shows in the party at once but reaches the store only with the next save. A record's index
 * equals its position in the list, and loading, adding and removing keep it so.
 */
#include "app/multiplayer/party_play.h"

#include "app/multiplayer/party_player_record.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"

namespace {

std::unique_ptr<PartyPlay>& shared_party() {
  static std::unique_ptr<PartyPlay> party;
  return party;
}

}  // namespace

PartyPlay& PartyPlay::sharedInstance() {
  // A reference to the one slot, so that filling it here, or replacing or emptying it in the
  // testing functions, is seen by the next caller.
  std::unique_ptr<PartyPlay>& party = shared_party();
  if (!party)
    party.reset(new PartyPlay(UserDefaults::standardUserDefaults(), NotificationCenter::defaultCenter()));
  return *party;
}

PartyPlay& PartyPlay::installSharedInstanceForTesting(KeyValueStore& settings, NotificationCenter& center) {
  std::unique_ptr<PartyPlay>& party = shared_party();
  // The party held before is destroyed here, so references taken from it end with this call.
  party.reset(new PartyPlay(settings, center));
  return *party;
}

void PartyPlay::resetSharedInstanceForTesting() { shared_party().reset(); }

PartyPlay::PartyPlay(KeyValueStore& settings, NotificationCenter& center)
    : settings_(settings), center_(center) {
  load();
}

PartyPlay::~PartyPlay() = default;

void PartyPlay::load() {
  const Json stored = settings_.objectForKey(kTorvandaPartyPlayersSetting);
  if (!stored.is_null() && !stored.is_array()) LOG("The stored hot-seat party is not a list; it is left out");
  if (stored.is_array()) {
    for (size_t position = 0; position < stored.size(); ++position) {
      // A key without a value is no key: a run saved without car data keeps its player.
      Json entry = stored[position];
      if (entry.is_object()) {
        // erase returns the iterator after the removed key, so the loop steps on by itself only
        // when nothing was erased.
        for (auto it = entry.begin(); it != entry.end();)
          it = it->is_null() ? entry.erase(it) : std::next(it);
      }
      // Checked before the limit below, so a rejected entry does not use up one of the eight
      // places.
      if (const std::string problem = party_player_record_problem(entry); !problem.empty()) {
        LOG("Hot-seat player %zu of the stored party is left out: %s", position, problem.c_str());
        continue;
      }
      if (players_.size() == static_cast<size_t>(kMaxPlayers)) {
        LOG("The stored hot-seat party has more than %d players; the rest are left out", kMaxPlayers);
        break;
      }
      // The index is the list's size before the append. If the second of three stored entries is
      // rejected, the other two get 0 and 1.
      auto player = std::make_shared<Json>(std::move(entry));
      (*player)[kPartyIndexKey] = players_.size();
      // The record check lets these two keys be absent, so they are filled in here.
      if (!player->contains(kPartyControllerOrientationKey)) (*player)[kPartyControllerOrientationKey] = 0;
      if (!player->contains(kPartyTimeKey)) (*player)[kPartyTimeKey] = 0.0;
      players_.push_back(std::move(player));
    }
  }
  // hasKey tells a missing rule from one stored as 0; only a missing one gets the default.
  playOrderRule_ = settings_.hasKey(kTorvandaPartyRulesOrderSetting)
                       ? static_cast<int>(settings_.integerForKey(kTorvandaPartyRulesOrderSetting))
                       : kBestPlayerLast;
  restartRule_ = settings_.hasKey(kTorvandaPartyRulesRestartsSetting)
                     ? static_cast<int>(settings_.integerForKey(kTorvandaPartyRulesRestartsSetting))
                     : kRestartToStart;
  currentPlayerIndex_ = -1;
}

Json PartyPlay::getPlayers() const {
  Json players = Json::array();
  // Copies each record's contents, so later changes to the party do not reach the returned array.
  for (const PartyPlayer& player : players_) players.push_back(*player);
  return players;
}

void PartyPlay::addPlayer(const std::string& alias, int controlsType, int controllerOrientation) {
  players_.push_back(std::make_shared<Json>(Json{{kPartyIndexKey, players_.size()},
                                                 {kPartyAliasKey, alias},
                                                 {kPartyControlsTypeKey, controlsType},
                                                 {kPartyControllerOrientationKey, controllerOrientation},
                                                 {kPartyScoreKey, 0},
                                                 {kPartyTimeKey, 0.0}}));
  savePlayers();
}

void PartyPlay::removePlayer(const PartyPlayer& player) {
  if (!player) return;
  const int index = party_player_int(*player, kPartyIndexKey);
  // Compares pointers, not contents: an equal copy is not the party's record. A record without an
  // index reads as 0 and is then refused here unless it is the first.
  if (index < 0 || index >= static_cast<int>(players_.size()) || players_[index] != player) {
    LOG("Hot-seat player %d is not in the party; nothing is removed", index);
    return;
  }
  // The parameter may refer to an element of this very vector, so it must not be used after the
  // erase.
  players_.erase(players_.begin() + index);
  for (size_t position = 0; position < players_.size(); ++position)
    (*players_[position])[kPartyIndexKey] = position;
  savePlayers();
}

void PartyPlay::savePlayers() {
  // Written before the post, so an observer that reads the store finds the new list.
  settings_.setObject(getPlayers(), kTorvandaPartyPlayersSetting);
  center_.postNotificationName(kGamePartyPlayChangedNotification);
}

void PartyPlay::resetScore() {
  for (const PartyPlayer& player : players_) (*player)[kPartyScoreKey] = 0;
  savePlayers();
}

bool PartyPlay::isAliasValid(const std::string& alias) const {
  for (const PartyPlayer& player : players_) {
    const auto stored = player->find(kPartyAliasKey);
    if (stored != player->end() && stored->is_string() && stored->get_ref<const std::string&>() == alias) {
      return false;
    }
  }
  return true;
}

// getCurrentPlayer reads the rule at each call, so changing it during a session changes whose turn
// the current index means.
void PartyPlay::setPlayOrderRule(int rule) {
  playOrderRule_ = rule;
  settings_.setInteger(rule, kTorvandaPartyRulesOrderSetting);
}

void PartyPlay::setRestartRule(int rule) {
  restartRule_ = rule;
  settings_.setInteger(rule, kTorvandaPartyRulesRestartsSetting);
}
