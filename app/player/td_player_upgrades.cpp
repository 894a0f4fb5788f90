/*
 * Keeps a car's bought upgrade parts and upgrade groups, and the player's discounts, in the garage
 * and career JSON, and answers questions about them. A part is an entry under the car's "upgrades"
 * with a purchase code, a mount flag and a delivery time, while groups sit by index in the list
 * "upgrade_groups". Prices, levels and the part that another part requires come from the TDFleet
 * catalogue. Buying and mounting go through savePurchasedUpgrade and setUpgradeMounted, which
 * check the required part, post notifications and save; the group methods call them for the parts
 * of a group.
 */
#include <cctype>

#include "app/player/catalogue_values.h"
#include "app/player/player_json.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "common/utils/json.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

constexpr const char* kUpgradeDiscountKey = "upgrade_discount";
constexpr const char* kCarDiscountKey = "car_discount";

std::string upper_cased(std::string text) {
  // std::toupper accepts only unsigned char values or EOF, so a negative char has to be cast
  // before the call.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Builds the text whose code marks a group as bought: group 2 on car "abc" gives
// "upgradegroup2abc". Saving and checking must build the same text, so a change of format would
// make stored purchases fail the check.
std::string group_tag_key(int group, const std::string& carKey) {
  return "upgradegroup" + std::to_string(group) + carKey;
}

// What the part costs in one currency on a car whose upgrade prices are scaled by `factor`.
int64_t upgrade_cost(const Json& part, const char* currency, float factor) {
  const float price = static_cast<float>(catalogue_int(catalogue_member(part, "price"), currency));
  // The cast drops the fraction: a price of 999 at factor 0.5 is 499.5 and costs 499.
  return static_cast<int64_t>(factor * price);
}

// A currency in which the part has no price does not pay for it.
bool can_pay(int64_t cost, int balance) { return cost > 0 && cost < balance; }

}  // namespace

// Walks car, "upgrades", entry and gives null as soon as one step is absent or the entry is not an
// object. The pointer leads into the garage itself, so writes through it change the player's data.
// The car key comes first here, while the public queries take the upgrade key first; both are
// strings, so the compiler will not notice a swap.
Json* TDPlayer::upgradeEntry(const std::string& carKey, const std::string& upgradeKey) {
  Json* car = garageEntry(carKey);
  Json* upgrades = car ? json_member(*car, "upgrades") : nullptr;
  Json* entry = upgrades ? json_member(*upgrades, upgradeKey) : nullptr;
  return entry && entry->is_object() ? entry : nullptr;
}

const Json* TDPlayer::upgradeEntry(const std::string& carKey, const std::string& upgradeKey) const {
  const Json* car = garageEntry(carKey);
  const Json* upgrades = car ? json_member(*car, "upgrades") : nullptr;
  const Json* entry = upgrades ? json_member(*upgrades, upgradeKey) : nullptr;
  return entry && entry->is_object() ? entry : nullptr;
}

// Tells a car the player does not own, which is logged, from a part that is simply not on the car,
// which gives null quietly.
const Json* TDPlayer::queriedUpgradeEntry(const std::string& upgradeKey, const std::string& carKey) const {
  if (!garageEntry(carKey)) {
    LOG("dotaz na upgrade u auta, ktere hrac nevlastni!");
    return nullptr;
  }
  return upgradeEntry(carKey, upgradeKey);
}

// Null means the car is not owned or has no "upgrades" object; an empty array means it has one but
// no entry passed the code check.
Json TDPlayer::purchasedUpgradesOnCar(const std::string& carKey) const {
  const Json* car = garageEntry(carKey);
  const Json* upgrades = car ? json_member(*car, "upgrades") : nullptr;
  if (!upgrades || !upgrades->is_object()) return nullptr;
  Json keys = Json::array();
  for (const auto& [upgradeKey, entry] : upgrades->items()) {
    // An entry counts as bought only if its stored code equals the one computed from its own key;
    // the presence of the entry is not enough.
    if (json_text(json_member(entry, "purchase")) == unlockCodeForEventKey(upgradeKey))
      keys.push_back(upgradeKey);
  }
  return keys;
}

// Goes by the mount flag. With `deliveredOnly` a part still on its way is left out although its
// flag is already set, since savePurchasedUpgrade may set the flag before the delivery time.
Json TDPlayer::mountedUpgradesOnCar(const std::string& carKey, bool deliveredOnly) const {
  const Json* car = garageEntry(carKey);
  const Json* upgrades = car ? json_member(*car, "upgrades") : nullptr;
  if (!upgrades || !upgrades->is_object()) return nullptr;
  // Read once, so that all entries are judged against the same moment.
  const int64_t time = now();
  Json keys = Json::array();
  for (const auto& [upgradeKey, entry] : upgrades->items()) {
    const Json* mount = json_member(entry, "mount");
    if (!mount || !mount->is_boolean() || !mount->get<bool>()) continue;
    // A part counts as delivered from the exact delivery time on: with delivery 100 it is skipped
    // at 99 and listed at 100.
    if (deliveredOnly && time < json_int32(json_member(entry, "delivery"))) continue;
    keys.push_back(upgradeKey);
  }
  return keys;
}

bool TDPlayer::isUpgradePurchased(const std::string& upgradeKey, const std::string& carKey) const {
  const Json* entry = queriedUpgradeEntry(upgradeKey, carKey);
  return entry && json_text(json_member(*entry, "purchase")) == unlockCodeForEventKey(upgradeKey);
}

bool TDPlayer::isUpgradeDelivered(const std::string&, const std::string&) const { return true; }

bool TDPlayer::isUpgradeMounted(const std::string& upgradeKey, const std::string& carKey) const {
  const Json* entry = queriedUpgradeEntry(upgradeKey, carKey);
  const Json* mount = entry ? json_member(*entry, "mount") : nullptr;
  return mount && mount->is_boolean() && mount->get<bool>();
}

// Gives 0 when the car or the part is not there, so 0 does not by itself tell of a delivery.
int64_t TDPlayer::deliveryDateForUpgrade(const std::string& upgradeKey, const std::string& carKey) const {
  const Json* entry = queriedUpgradeEntry(upgradeKey, carKey);
  return entry ? json_int32(json_member(*entry, "delivery")) : 0;
}

bool TDPlayer::hasUpgradeOnItsWayForCar(const std::string& carKey) const {
  const Json* car = garageEntry(carKey);
  const Json* upgrades = car ? json_member(*car, "upgrades") : nullptr;
  if (!upgrades || !upgrades->is_object()) return false;
  const int64_t time = now();
  for (const auto& [upgradeKey, entry] : upgrades->items()) {
    // Both conditions are needed: a bought part whose time has come is no longer on its way, and
    // an entry without a matching code is no purchase.
    if (json_text(json_member(entry, "purchase")) == unlockCodeForEventKey(upgradeKey) &&
        time < json_int32(json_member(entry, "delivery"))) {
      return true;
    }
  }
  return false;
}

// Records the purchase whether or not the part can be mounted; false is returned only when the car
// is not in the garage. An existing entry for the same part is replaced whole, mount flag and
// delivery time included.
bool TDPlayer::savePurchasedUpgrade(const std::string& upgradeKey, const std::string& carKey,
                                    int64_t deliveryDate) {
  Json* car = garageEntry(carKey);
  if (!car) return false;
  json_object_member(*car, "upgrades");
  // A part whose required part is not mounted is stored unmounted, and the check tells the player
  // so in an alert.
  const bool mount = checkRequiredUpgradeOnCar(carKey, upgradeKey);
  (*car)["upgrades"][upgradeKey] = {
      {"purchase", unlockCodeForEventKey(upgradeKey)}, {"mount", mount}, {"delivery", deliveryDate}};
  saveCareerMilestone("gotUpgradePurchased");
  // A delivery time in the future announces only the purchase. One that is now or past counts as
  // delivered at once, so the delivery milestone and notification follow here instead of from
  // deliverUpgrade.
  if (now() < deliveryDate) {
    postNotification(kGameUpgradePurchasedNotification);
  } else {
    saveCareerMilestone("gotUpgradeDelivered");
    postNotification(kGameUpgradeDeliveredNotification, {{"upgrade_key", upgradeKey}, {"car_key", carKey}});
  }
  savePlayerDataAndSyncToCloud(true);
  return true;
}

// Ends the wait by moving the delivery time to the present, after which the tests for a pending
// delivery no longer hold for this part. It does nothing when the part is not on the car.
void TDPlayer::deliverUpgrade(const std::string& upgradeKey, const std::string& carKey) {
  Json* entry = upgradeEntry(carKey, upgradeKey);
  if (!entry) return;
  (*entry)["delivery"] = now();
  postNotification(kGameUpgradeDeliveredNotification, {{"upgrade_key", upgradeKey}, {"car_key", carKey}});
  saveCareerMilestone("gotUpgradeDelivered");
  savePlayerDataAndSyncToCloud(true);
}

void TDPlayer::logUnmountableUpgrade(const std::string& carKey, const std::string& upgradeKey) const {
  LOG("upgrade nebyl namontovan - bud nema auto %s, nebo upgrade %s", carKey.c_str(), upgradeKey.c_str());
  LOG("%s", utils_json_to_string(*garage_).value_or("").c_str());
}

// Changes the flag of a part already on the car. Mounting can be refused by the required part;
// unmounting goes through and takes the parts that depend on this one with it.
void TDPlayer::setUpgradeMounted(const std::string& upgradeKey, bool mounted, const std::string& carKey) {
  if (!upgradeEntry(carKey, upgradeKey)) {
    logUnmountableUpgrade(carKey, upgradeKey);
    return;
  }
  // Only mounting needs the required part, so a part can be taken off whatever the state of the
  // one it depends on.
  if (mounted && !checkRequiredUpgradeOnCar(carKey, upgradeKey)) return;
  // The dependency check may show an alert but never changes the garage, so the entry still stands.
  (*upgradeEntry(carKey, upgradeKey))["mount"] = mounted;
  postNotification(kGameCarChangedNotification);
  savePlayerDataAndSyncToCloud(true);
  // Runs after this part's own flag is off. unmountUpgradesOnCar calls back into this method, so
  // chains unfold: if B requires A and C requires B, unmounting A unmounts B, which unmounts C.
  if (!mounted) unmountUpgradesOnCar(carKey, upgradeKey);
}

// Answers true when the part requires nothing or its required part is mounted. Otherwise it has a
// visible effect, an alert naming the missing part by its English title, so it is not a silent
// query.
bool TDPlayer::checkRequiredUpgradeOnCar(const std::string& carKey, const std::string& upgradeKey) {
  const Json& parts = TDFleet::fleet().upgrades();
  const std::string required = catalogue_text(catalogue_member(parts, upgradeKey.c_str()), "required");
  // Only the direct requirement is looked at. Deeper ones hold because unmounting a part also
  // unmounts those that build on it.
  if (required.empty() || isUpgradeMounted(required, carKey)) return true;
  const Json& requiredPart = catalogue_member(parts, required.c_str());
  const std::string title = upper_cased(catalogue_text(catalogue_member(requiredPart, "en"), "title"));
  shell_answer(&AppShell::showAlert,
               ShellAlert{utils_format_string("Sorry but I can't mount this, we have to mount %s first.",
                                              title.c_str()),
                          "", "OK", "", 0, 0});
  return false;
}

void TDPlayer::unmountUpgradesOnCar(const std::string& carKey, const std::string& dependingOn) {
  // A copy of the keys, so the loop is not disturbed while setUpgradeMounted changes the garage.
  // Passing false includes parts still being delivered, whose mount flag has to be cleared as
  // well.
  const Json mounted = mountedUpgradesOnCar(carKey, false);
  if (!mounted.is_array()) return;
  const Json& parts = TDFleet::fleet().upgrades();
  for (const Json& key : mounted) {
    const std::string upgradeKey = catalogue_text(key);
    if (catalogue_text(catalogue_member(parts, upgradeKey.c_str()), "required") != dependingOn) continue;
    setUpgradeMounted(upgradeKey, false, carKey);
    LOG("unmounting %s depending on %s", upgradeKey.c_str(), dependingOn.c_str());
  }
}

// Shared base of the two "not purchased" lists: the keys of parts the catalogue offers for the
// car, without those already bought and those too far above the player's level.
std::vector<std::string> TDPlayer::upgradesWithinLevel(const std::string& carKey) const {
  const TDFleet& fleet = TDFleet::fleet();
  const Json purchased = purchasedUpgradesOnCar(carKey);
  const int level = getPlayerLevel();
  std::vector<std::string> keys;
  for (const std::string& upgradeKey : fleet.allUpgradeKeysAvailableForCar(carKey)) {
    if (isKeyInUpgradesArray(upgradeKey, purchased)) continue;
    const Json& part = catalogue_member(fleet.upgrades(), upgradeKey.c_str());
    // Looks one level ahead: at level 4 a part requiring level 5 is included and one requiring
    // level 6 is not.
    if (level >= fleet.requiredLevelForUpgrade(part, carKey) - 1) keys.push_back(upgradeKey);
  }
  return keys;
}

// Returns copies of the catalogue parts, not their keys as upgradesNotPurchasedButAvailableForCar
// does. Null stands both for no active car and for nothing affordable.
Json TDPlayer::upgradesNotPurchasedButAffordableForActiveCar() const {
  if (!activeCar_) return nullptr;
  const TDFleet& fleet = TDFleet::fleet();
  const float factor = catalogue_float(fleet.car(*activeCar_), "upgrade_price");
  Json parts = Json::array();
  for (const std::string& upgradeKey : upgradesWithinLevel(*activeCar_)) {
    const Json& part = catalogue_member(fleet.upgrades(), upgradeKey.c_str());
    // One currency is enough. With factor 0.5 a cash price of 1500 comes to 750, which a balance
    // of 1000 cash covers whatever the coins are.
    if (can_pay(upgrade_cost(part, "cash", factor), cash_) ||
        can_pay(upgrade_cost(part, "coins", factor), coins_))
      parts.push_back(part);
  }
  return parts.empty() ? Json() : parts;
}

Json TDPlayer::upgradesNotPurchasedButAvailableForCar(const std::string& carKey) const {
  const std::vector<std::string> keys = upgradesWithinLevel(carKey);
  return keys.empty() ? Json() : Json(keys);
}

// Finds the lowest level required by a part not yet bought, including levels the player has
// already reached. It gives 0 when there is no such part left.
int TDPlayer::levelOfNextUpgradesForCar(const std::string& carKey) const {
  const TDFleet& fleet = TDFleet::fleet();
  const Json purchased = purchasedUpgradesOnCar(carKey);
  int result = 0;
  for (const std::string& upgradeKey : fleet.allUpgradeKeysAvailableForCar(carKey)) {
    if (isKeyInUpgradesArray(upgradeKey, purchased)) continue;
    const int level =
        fleet.requiredLevelForUpgrade(catalogue_member(fleet.upgrades(), upgradeKey.c_str()), carKey);
    // Here 0 means that no level has been taken yet, so the first part sets the result and later
    // ones can only lower it: 7, 5, 9 gives 5.
    if (result == 0 || level < result) result = level;
  }
  return result;
}

// Stores a snapshot that later purchases or balance changes do not touch; it stays as it is until
// the next call.
void TDPlayer::markUpgradesNotPurchasedButAffordableForActiveCar() {
  *marked_affordable_upgrades_ = upgradesNotPurchasedButAffordableForActiveCar();
}

const Json& TDPlayer::getMarkedUpgradesNotPurchasedButAffordableForActiveCar() const {
  return *marked_affordable_upgrades_;
}

bool TDPlayer::isGroupPurchasedOnCar(int group, const std::string& carKey) const {
  const Json* car = garageEntry(carKey);
  const Json* groups = car ? json_member(*car, "upgrade_groups") : nullptr;
  // The sign is tested before the cast, because a negative group would turn into a huge index.
  const Json* element = groups && group >= 0 ? json_element(*groups, static_cast<size_t>(group)) : nullptr;
  return element &&
         json_text(json_member(*element, "purchase")) == unlockCodeForEventKey(group_tag_key(group, carKey));
}

bool TDPlayer::isGroupMountedOnCar(int group, const std::string& carKey) const {
  if (!isGroupPurchasedOnCar(group, carKey)) return false;
  // The purchase check above has shown that the car, the list and this element exist, which the
  // direct indexing relies on.
  const Json* mounted =
      json_member((*garageEntry(carKey))["upgrade_groups"][static_cast<size_t>(group)], "mounted");
  return mounted && mounted->is_boolean() && mounted->get<bool>();
}

// Stores the group as bought and mounted, then buys its parts one by one. The index must exist in
// the catalogue's list for the car, otherwise nothing is changed.
void TDPlayer::savePurchasedGroup(int group, const std::string& carKey) {
  Json* car = garageEntry(carKey);
  if (!car) return;
  const Json& groups = TDFleet::fleet().upgradeGroupsOnCar(carKey);
  if (group < 0 || static_cast<size_t>(group) >= groups.size()) {
    LOG("car %s has no upgrade group %d", carKey.c_str(), group);
    return;
  }
  // A list saved when the car had fewer groups keeps what was bought and grows to the catalogue's.
  Json& stored = json_array_member(*car, "upgrade_groups");
  while (stored.size() < groups.size()) stored.push_back(Json::object());
  stored[static_cast<size_t>(group)] = {{"purchase", unlockCodeForEventKey(group_tag_key(group, carKey))},
                                        {"mounted", true}};
  const Json& keys = catalogue_member(groups[static_cast<size_t>(group)], "keys");
  if (keys.is_array()) {
    // Passing the current time makes the parts count as delivered at once. The order of the keys
    // matters: a part that requires another of the same group is mounted only if that one comes
    // earlier or was mounted before.
    for (const Json& key : keys) savePurchasedUpgrade(catalogue_text(key), carKey, now());
  }
  // Comes after the loop so that the evaluation sees the parts already stored.
  evaluateAchievementsAfterCarUpgrade(carKey);
  savePlayerDataAndSyncToCloud(true);
}

// Switches a bought group on or off and passes the state on to its parts. A part can still refuse
// to mount when its required part is missing, so the group's flag does not prove that its parts
// are mounted.
void TDPlayer::setGroup(int group, bool mounted, const std::string& carKey) {
  if (!isGroupPurchasedOnCar(group, carKey)) return;
  Json& element = (*garageEntry(carKey))["upgrade_groups"][static_cast<size_t>(group)];
  // The new object is complete before it is assigned, so the old purchase code is read in time and
  // carried over.
  element = {{"purchase", element["purchase"]}, {"mounted", mounted}};
  const Json& groups = TDFleet::fleet().upgradeGroupsOnCar(carKey);
  const Json* catalogueGroup = json_element(groups, static_cast<size_t>(group));
  // Json::array() is a temporary, so the conditional yields a value that the reference keeps alive
  // until the end of the method. A stored group that the catalogue lacks changes its own flag but
  // no parts.
  const Json& keys = catalogueGroup ? catalogue_member(*catalogueGroup, "keys") : Json::array();
  if (keys.is_array()) {
    for (const Json& key : keys) setUpgradeMounted(catalogue_text(key), mounted, carKey);
  }
  savePlayerDataAndSyncToCloud(true);
}

void TDPlayer::setAllGroupsUnmountedOnCar(const std::string& carKey) {
  const Json* car = garageEntry(carKey);
  const Json* groups = car ? json_member(*car, "upgrade_groups") : nullptr;
  const int count = groups && groups->is_array() ? static_cast<int>(groups->size()) : 0;
  // setGroup skips groups that were not bought and replaces elements in place, so the count taken
  // beforehand stays right.
  for (int group = 0; group < count; ++group) setGroup(group, false, carKey);
}

bool TDPlayer::areNewGroupsAvailableForCar(const std::string& carKey) const {
  const Json& groups = TDFleet::fleet().upgradeGroupsOnCar(carKey);
  const int level = getPlayerLevel();
  for (size_t group = 0; group < groups.size(); ++group) {
    if (isGroupPurchasedOnCar(static_cast<int>(group), carKey)) continue;
    // Uses the same one-level lead as upgradesWithinLevel: at level 4 a group requiring level 5
    // already counts as available.
    if (catalogue_int(groups[group], "required_level") <= level + 1) return true;
  }
  return false;
}

// Stores the discount with a code computed from type and amount joined together: no type and
// amount 20 give the text "all20". validDiscount rebuilds this text, so both must join it in the
// same way.
void TDPlayer::setDiscount(const char* key, int amount, const std::optional<std::string>& type) {
  const std::string kind = type.value_or("all");
  (*career_)[key] = {
      {"type", kind}, {"amount", amount}, {"ch", unlockCodeForEventKey(kind + std::to_string(amount))}};
}

// Returns a copy of the record if it is complete and its code matches, otherwise null, so callers
// need to handle only these two outcomes.
Json TDPlayer::validDiscount(const char* key) const {
  const Json* record = json_member(*career_, key);
  if (!record) return nullptr;
  const std::optional<std::string> type = json_text(json_member(*record, "type"));
  const Json* amount = json_member(*record, "amount");
  // The amount has to be stored as an integer; 20.0 is a floating-point value in JSON and is
  // refused here.
  if (!type || !amount || !amount->is_number_integer()) return nullptr;
  const std::string tag = unlockCodeForEventKey(*type + std::to_string(json_int32(amount)));
  return json_text(json_member(*record, "ch")) == tag ? *record : Json();
}

void TDPlayer::setUpgradeDiscount(int amount, const std::optional<std::string>& type) {
  setDiscount(kUpgradeDiscountKey, amount, type);
}

void TDPlayer::setCarDiscount(int amount, const std::optional<std::string>& type) {
  setDiscount(kCarDiscountKey, amount, type);
  LOG("seting car discount %s", utils_json_to_string((*career_)[kCarDiscountKey]).value_or("").c_str());
}

void TDPlayer::removeUpgradeDiscount() {
  career_->erase(kUpgradeDiscountKey);
  savePlayerDataAndSyncToCloud(true);
}

void TDPlayer::removeCarDiscount() {
  LOG("removing car discount");
  career_->erase(kCarDiscountKey);
  savePlayerDataAndSyncToCloud(true);
}

Json TDPlayer::getUpgradeDiscount() const { return validDiscount(kUpgradeDiscountKey); }

Json TDPlayer::getCarDiscount() const {
  const Json* record = json_member(*career_, kCarDiscountKey);
  // Logs the record as stored, before it is checked, so the log can show a discount for which the
  // method returns null.
  LOG("car discount is %s", record ? utils_json_to_string(*record).value_or("").c_str() : "(none)");
  return validDiscount(kCarDiscountKey);
}
