/*
 * Tracks how much the player uses the game and keeps a few small preferences. Session length is
 * measured from a start date held in the player object, so resetSession has to set that date
 * before a length means anything. Counters and retention live inside the career JSON, and their
 * changes are followed by a save with cloud sync. Blocked tracks and filter options go through the
 * settings store instead and do not touch the career.
 */
#include <cmath>
#include <cstdlib>
#include <random>

#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"

namespace {

// A launch counts when the last counted one is more than this many seconds away.
constexpr int64_t kRetentionGap = 900;
constexpr const char* kBlockedTracksKey = "kTorvandaBT";
constexpr const char* kTrackFilterOptionsKey = "kTorvandaTrackFilterOptions";

uint32_t random_u32() {
  // The engine is seeded once, on the first call, and later calls continue the same sequence.
  static std::mt19937 engine(std::random_device{}());
  return static_cast<uint32_t>(engine());
}

}  // namespace

void TDPlayer::resetSession() {
  sessionRaceCount_ = 0;
  sessionStartDate_ = services_.clock();
}

int TDPlayer::getSessionLength() const {
  const double now = services_.clock();
  // A clock put back restarts the count from there instead of giving a negative length.
  if (now < sessionStartDate_) sessionStartDate_ = now;
  const double length = now - sessionStartDate_;
  LOG("session length: %f", length);
  return saturate_int32(std::trunc(length));
}

// Hands out a copy, so a change to it is lost unless it goes back through saveCareerCounters.
// Missing or malformed counters read as an empty object.
Json TDPlayer::getCareerCounters() const {
  const Json* counters = json_member(*career_, "counters");
  return counters && counters->is_object() ? *counters : Json::object();
}

// Replaces the whole counters object, so callers must pass everything they read and not just the
// changed entry. The flag has no effect.
void TDPlayer::saveCareerCounters(const Json& counters, bool) {
  (*career_)["counters"] = counters;
  savePlayerDataAndSyncToCloud(true);
}

int TDPlayer::counter(const char* key) const { return json_int32(json_member(getCareerCounters(), key)); }

void TDPlayer::count(const char* key) {
  Json counters = getCareerCounters();
  // The addition is done in 64 bits, so a counter at 2147483647 stays there instead of
  // overflowing.
  counters[key] = saturate_int32(static_cast<int64_t>(json_int32(json_member(counters, key))) + 1);
  saveCareerCounters(counters, true);
}

void TDPlayer::countEventStart(const std::string& eventKey) {
  Json counters = getCareerCounters();
  // The reference points into the local copy, so the new value reaches the career only through the
  // save below.
  Json& starts = json_object_member(counters, "evst");
  starts[eventKey] = saturate_int32(static_cast<int64_t>(json_int32(json_member(starts, eventKey))) + 1);
  saveCareerCounters(counters, true);
}

int TDPlayer::getEventStartsCount(const std::string& eventKey) const {
  const Json counters = getCareerCounters();
  const Json* starts = json_member(counters, "evst");
  return starts ? json_int32(json_member(*starts, eventKey)) : 0;
}

// These short keys are part of the saved career. Changing one would make the count start again
// from 0 for existing players, and the reader and the writer must use the same key.
void TDPlayer::countRallyCompleted() { count("evco"); }
int TDPlayer::getRalliesCompletedCount() const { return counter("evco"); }
void TDPlayer::countTrackCreated() { count("trc"); }
int TDPlayer::getTracksCreatedCount() const { return counter("trc"); }
void TDPlayer::countTrackPublished() { count("tpub"); }
int TDPlayer::getTracksPublishedCount() const { return counter("tpub"); }

void TDPlayer::markRetentionLaunch() {
  Json* stored = json_member(*career_, "retention");
  if (!stored || !stored->is_object()) {
    resetRetention();
    return;
  }
  Json& retention = *stored;
  const int64_t time = now();
  bool changed = false;
  // A stored list of launches is folded into the plain count: a count of 4 with three list entries
  // becomes 7. The size is read before the erase destroys the list, and the erase keeps the same
  // entries from being added again at the next launch.
  if (const Json* unique = json_member(retention, "unique")) {
    const int64_t launches = unique->is_array() ? static_cast<int64_t>(unique->size()) : 0;
    retention["count"] = saturate_int32(json_int32(json_member(retention, "count")) + launches);
    for (const char* key : {"streak", "unique", "history", "progress"}) retention.erase(key);
    changed = true;
  }
  if (const Json* last = json_member(retention, "last")) {
    // Distance either way: a launch stored under a clock that ran ahead would otherwise hold the
    // count until the clock reached it again.
    if (std::llabs(time - static_cast<int64_t>(json_int32(last))) > kRetentionGap) {
      LOG("unique launch");
      retention["count"] =
          saturate_int32(static_cast<int64_t>(json_int32(json_member(retention, "count"))) + 1);
      retention["last"] = time;
      shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("app_launch"),
                   Json());
      changed = true;
    }
  } else {
    // Without a stored time there is nothing to measure against, so this launch only sets the
    // starting point and leaves the count as it is.
    retention["last"] = time;
    changed = true;
  }
  // A launch inside the gap changes nothing and so costs no save or sync.
  if (changed) savePlayerDataAndSyncToCloud(true);
  LOG("retention: %d", getRetentionTotal());
}

void TDPlayer::resetRetention() {
  (*career_)["retention"] = {{"count", 1}};
  savePlayerDataAndSyncToCloud(true);
}

int TDPlayer::getRetentionTotal() const {
  const Json* retention = json_member(*career_, "retention");
  return retention ? json_int32(json_member(*retention, "count")) : 0;
}

Json TDPlayer::getTip() {
  const Json& table = tips();
  const int count = static_cast<int>(table.size());
  int index = 0;
  // Draws again until the tip differs from the previous one. The count test ends the loop when
  // there is a single tip, which would otherwise repeat forever. The table must not be empty,
  // because the draw takes a remainder by its size.
  do {
    index = static_cast<int>(random_u32() % static_cast<uint32_t>(count));
  } while (index == last_tip_ && count > 1);
  last_tip_ = index;
  return table[static_cast<size_t>(index)];
}

bool TDPlayer::isDeveloper() const { return services_.settings->boolForKey("developer_mode"); }

void TDPlayer::blockTrackId(const std::string& trackId) {
  // An id already in the list is not added twice.
  if (isTrackBlocked(trackId)) return;
  Json blocked = getBlockedTracks();
  if (!blocked.is_array()) blocked = Json::array();
  blocked.push_back(trackId);
  services_.settings->setObject(blocked, kBlockedTracksKey);
  // The replace handler keeps the dump from throwing when an id holds invalid UTF-8.
  LOG("blocked tracks: %s", blocked.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
}

bool TDPlayer::isTrackBlocked(const std::string& trackId) const {
  for (const Json& id : getBlockedTracks()) {
    // An entry that yields no id text matches nothing, not even an empty track id.
    if (json_id_text(&id) == trackId) return true;
  }
  return false;
}

Json TDPlayer::getBlockedTracks() const { return services_.settings->arrayForKey(kBlockedTracksKey); }

Json TDPlayer::trackFilterOptions() const {
  const Json filters = services_.settings->dictionaryForKey(kTrackFilterOptionsKey);
  return filters.is_object() ? filters : Json::object();
}

void TDPlayer::resetBlockedTracks() { services_.settings->removeObjectForKey(kBlockedTracksKey); }
