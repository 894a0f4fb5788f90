/*
 * Keeps each car's paints and stats, and the marks on upgrades that became available. Owned paints
 * and the active one live in the car's garage entry and stats in a record of their own, both
 * stored by the profile save; paint flags and upgrade marks go to the settings store instead and
 * are synchronized at each write. A paint counts as active only while the "paint_lock" list backs
 * it, so unlocking fills that list first. Upgrade marks form one dictionary keyed by car, which is
 * read whole, changed and written back.
 */
#include <algorithm>

#include "app/player/catalogue_values.h"
#include "app/player/player_json.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"

namespace {

constexpr const char* kDefaultPaint = "default";

// May give something other than an object, so a caller must test is_object() before walking it, as
// betterPaintsOnCar does.
const Json& catalogue_paints(const std::string& carKey) {
  return catalogue_member(catalogue_member(TDFleet::fleet().car(carKey), "model"), "paint");
}

// Car "a" and paint "red" give "paintShowared". The prefix must stay equal to kPaintMarkPrefix in
// td_player_save.cpp, because the game reset finds these flags by it.
std::string paint_announced_key(const std::string& carKey, const std::string& paintKey) {
  return "paintShow" + carKey + paintKey;
}

}  // namespace

std::string TDPlayer::getActivePaintOnCar(const std::string& carKey) const {
  const Json* car = garageEntry(carKey);
  const std::optional<std::string> paint = car ? json_text(json_member(*car, "active_paint")) : std::nullopt;
  if (!paint) return kDefaultPaint;
  // The default paint is tested first since it needs no entry in "paint_lock". A stored paint that
  // is not unlocked reads as the default, while the garage entry itself stays unchanged.
  if (*paint == kDefaultPaint || isPaintUnlocked(*paint, carKey)) return *paint;
  LOG("paint je aktivni ale neni koupeny / muze byt migrace ze puvodni implementace paintu");
  return kDefaultPaint;
}

std::string TDPlayer::getActivePaintOnActiveCar() const {
  return getActivePaintOnCar(activeCar_.value_or(""));
}

// Ownership of the paint is not checked here: one that is not unlocked is stored, but
// getActivePaintOnCar still answers the default. The purchase check comes first because the garage
// entry is dereferenced right after it.
void TDPlayer::setActivePaint(const std::string& paintKey, const std::string& carKey) {
  if (!hasPurchasedCar(carKey)) return;
  (*garageEntry(carKey))["active_paint"] = paintKey;
  savePlayerDataAndSyncToCloud(true);
  postNotification(kGameCarPaintChangedNotification);
}

// The paint must be in "paint_lock" before setActivePaint runs, because that posts the change
// notification and a listener reading the active paint would otherwise get the default.
void TDPlayer::unlockPaint(const std::string& paintKey, const std::string& carKey) {
  if (!hasPurchasedCar(carKey)) return;
  json_array_member(*garageEntry(carKey), "paint_lock").push_back(paintKey);
  setActivePaint(paintKey, carKey);
  savePlayerDataAndSyncToCloud(true);
}

bool TDPlayer::isPaintUnlocked(const std::string& paintKey, const std::string& carKey) const {
  if (!hasPurchasedCar(carKey)) return false;
  const Json* unlocked = json_member(*garageEntry(carKey), "paint_lock");
  return unlocked && isKeyInUpgradesArray(paintKey, *unlocked);
}

// Collects paints that are neither active nor unlocked, are within reach and have a higher XP
// multiplier than activePaint. An equal multiplier is not enough.
std::vector<std::string> TDPlayer::betterPaintsOnCar(const std::string& carKey,
                                                     const std::string& activePaint) const {
  const Json& paints = catalogue_paints(carKey);
  const float activeMultiplier =
      catalogue_float(catalogue_member(paints, activePaint.c_str()), "xp_multiplier");
  const int level = getPlayerLevel();
  std::vector<std::string> better;
  if (!paints.is_object()) return better;
  for (const auto& [paintKey, paint] : paints.items()) {
    if (paintKey == activePaint || isPaintUnlocked(paintKey, carKey)) continue;
    // Paints of the next level count too: at level 4 a required level of 5 passes, since 4 + 1 >=
    // 5, and 6 does not.
    if (level + 1 >= catalogue_int(paint, "required_level") &&
        catalogue_float(paint, "xp_multiplier") > activeMultiplier)
      better.push_back(paintKey);
  }
  return better;
}

// True when a better paint is still waiting to be unlocked; paints already bought do not count.
bool TDPlayer::areUnlockedPaintsOnCar(const std::string& carKey) const {
  return !betterPaintsOnCar(carKey, getActivePaintOnCar(carKey)).empty();
}

void TDPlayer::checkUnlockedPaints() {
  const std::string carKey = getActiveCar();
  for (const std::string& paintKey : betterPaintsOnCar(carKey, getActivePaintOnActiveCar())) {
    const std::string flag = paint_announced_key(carKey, paintKey);
    // One flag per car and paint, so a later call writes nothing for a paint already marked.
    if (services_.settings->boolForKey(flag)) continue;
    services_.settings->setBool(true, flag);
    services_.settings->synchronize();
  }
}

// Gives a copy, so a change to it reaches the profile only through saveStats. A missing or
// malformed record reads as an empty object.
Json TDPlayer::getStatsForCar(const std::string& carKey) const {
  const Json* record = json_member(*stats_, carKey);
  return record && record->is_object() ? *record : Json::object();
}

Json TDPlayer::getStatsForActiveCar() { return getStatsForCar(getActiveCar()); }

// Replaces the whole record: the caller must pass back every field it wants to keep.
void TDPlayer::saveStats(const Json& record, const std::string& carKey) {
  (*stats_)[carKey] = record;
  savePlayerDataAndSyncToCloud(true);
}

void TDPlayer::saveActiveCarStats(const Json& record) { saveStats(record, getActiveCar()); }

// Reading can write: when no dictionary is stored yet, an empty one is saved, so callers always
// get an object.
Json TDPlayer::getNewUpgradesDict() {
  Json marks = services_.settings->dictionaryForKey(kGameNewUpgradesDictKey);
  if (marks.is_object()) return marks;
  marks = Json::object();
  services_.settings->setObject(marks, kGameNewUpgradesDictKey);
  services_.settings->synchronize();
  return marks;
}

Json TDPlayer::getNewUpgradesForCar(const std::string& carKey) {
  const Json marks = getNewUpgradesDict();
  const Json* list = json_member(marks, carKey);
  return list && list->is_array() ? *list : Json();
}

// The marks are stored before the notification, so a listener that reads them again sees the new
// state.
void TDPlayer::storeNewUpgradesDict(const Json& marks) {
  services_.settings->setObject(marks, kGameNewUpgradesDictKey);
  services_.settings->synchronize();
  postNotification(kGameUpgradeNewChangedNotification);
}

// Marks the upgrades whose required level equals the given one exactly and returns how many were
// added. Those already marked are left out, so a repeated call returns 0 while the marks stand.
int TDPlayer::markNewUpgradesForCar(const std::string& carKey, int level) {
  const Json known = getNewUpgradesForCar(carKey);
  std::vector<std::string> fresh;
  const Json& groups = catalogue_member(TDFleet::fleet().car(carKey), "upgrades");
  if (groups.is_object()) {
    for (const Json& slots : groups) {
      if (!slots.is_array()) continue;
      for (const Json& slot : slots) {
        const std::string upgradeKey = catalogue_text(slot, "key");
        if (catalogue_int(slot, "required_level") == level && !isKeyInUpgradesArray(upgradeKey, known))
          fresh.push_back(upgradeKey);
      }
    }
  }
  // With nothing new there is no settings write and no notification.
  if (!fresh.empty()) {
    Json marks = getNewUpgradesDict();
    Json& list = json_array_member(marks, carKey);
    for (const std::string& upgradeKey : fresh) list.push_back(upgradeKey);
    storeNewUpgradesDict(marks);
  }
  return static_cast<int>(fresh.size());
}

int TDPlayer::markNewUpgradesForActiveCarWithLevel(int level) {
  return markNewUpgradesForCar(activeCar_.value_or(""), level);
}

int TDPlayer::markNewUpgradesForAllCarsWithLevel(int level) {
  int count = 0;
  for (const Json* car : TDFleet::fleet().sortedCars()) {
    const std::string carKey = catalogue_text(*car, "car_key");
    if (hasPurchasedCar(carKey)) count += markNewUpgradesForCar(carKey, level);
  }
  return count;
}

void TDPlayer::setNewUpgradeViewed(bool viewed, const std::string& upgradeKey, const std::string& carKey) {
  Json marks = getNewUpgradesDict();
  Json& list = json_array_member(marks, carKey);
  // Every copy of the key is removed before one is added back, so the list holds it at most once
  // however often this is called.
  list.erase(std::remove(list.begin(), list.end(), Json(upgradeKey)), list.end());
  if (!viewed) list.push_back(upgradeKey);
  storeNewUpgradesDict(marks);
}
