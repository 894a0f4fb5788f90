/*
 * Turns the upgrade groups of the shown car into a JSON array of steps, stock first, and builds
 * one page from each. Two numberings meet here: a page's list position k, with stock at 0, and the
 * player's group number k - 1, which groupAt works out. Mounting and unmounting write to the
 * player and then rebuild the steps and pages from it, while a purchase goes to the parent and its
 * result arrives through upgradesPurchased.
 */
#include "app/garage/garage_upgrade_view.h"

#include "app/garage/garage_panel_parent.h"
#include "app/garage/garage_upgrade_step_view.h"
#include "app/player/player_json.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "common/sound/sound.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

GarageUpgradeView::GarageUpgradeView(const Rect& frame)
    : GarageColumnPanel(frame), upgrade_groups_(std::make_unique<Json>(Json::array())) {}

GarageUpgradeView::~GarageUpgradeView() = default;

std::string GarageUpgradeView::carKey() const {
  std::shared_ptr<GaragePanelParent> owner = parent();
  return owner ? json_text(json_member(owner->car(), "car_key")).value_or("") : "";
}

void GarageUpgradeView::updateUpgrades() {
  const std::string key = carKey();
  const TDFleet& fleet = TDFleet::fleet();
  const TDPlayer& player = TDPlayer::currentPlayer();
  const Json& groups = fleet.upgradeGroupsOnCar(key);
  Json steps = Json::array();
  Json accumulated = Json::array();
  last_mounted_index_ = 0;
  // Stock gets index -1, which makes mountGroup and unmountGroup leave it alone, and no
  // performance_with, as there is no upgrade to compare it with.
  steps.push_back({{"index", -1},
                   {"title", "STOCK"},
                   {"keys", Json::array()},
                   {"required_level", 0},
                   {"price", 0},
                   {"has_level", true},
                   {"is_purchased", true},
                   {"is_mounted", true},
                   {"is_prev_purchased", true},
                   {"performance_without", fleet.performanceOfCar(key, nullptr)}});
  for (size_t position = 0; position < groups.size(); ++position) {
    const int g = static_cast<int>(position);
    const Json& group = groups[position];
    // Measured before this group's keys join the list, so it covers the earlier groups alone. With
    // keys [a] and [b, c], step 2 compares {a} with {a, b, c}, whatever is mounted.
    Json without = fleet.performanceOfCar(key, accumulated);
    if (const Json* keys = json_member(group, "keys"); keys && keys->is_array())
      for (const Json& part : *keys) accumulated.push_back(part);
    const int requiredLevel = json_int32(json_member(group, "required_level"));
    const bool mounted = player.isGroupMountedOnCar(g, key);
    // Groups are visited in rising order, so the highest mounted one wins; adding 1 makes it a
    // list position.
    if (mounted) last_mounted_index_ = g + 1;
    const Json* keys = json_member(group, "keys");
    // The level test adds 1 to getPlayerLevel(), so a value of 4 meets a required level of 5.
    // Group 0 has no predecessor and counts as having a purchased one.
    steps.push_back({{"index", g},
                     {"title", utils_format_string("STEP %d", g + 1)},
                     {"keys", keys && keys->is_array() ? *keys : Json::array()},
                     {"required_level", requiredLevel},
                     {"price", fleet.priceOfUpgradeGroup(g, key)},
                     {"has_level", player.getPlayerLevel() + 1 >= requiredLevel},
                     {"is_purchased", player.isGroupPurchasedOnCar(g, key)},
                     {"is_mounted", mounted},
                     {"is_prev_purchased", g == 0 || player.isGroupPurchasedOnCar(g - 1, key)},
                     {"performance_without", std::move(without)},
                     {"performance_with", fleet.performanceOfCar(key, accumulated)}});
  }
  *upgrade_groups_ = std::move(steps);
  // With three groups last is 3: if group 0 is the highest mounted, page 2 opens; if group 2 is,
  // page 3 opens. Without groups last is 0 and the stock page opens.
  const int last = static_cast<int>(upgrade_groups_->size()) - 1;
  // Opens on the step after the highest mounted one, or on the last step when that one is mounted.
  opening_index_ = last_mounted_index_ == last ? last_mounted_index_ : last_mounted_index_ + 1;

  // shared_from_this needs a panel already held by a shared_ptr, so this cannot run from the
  // constructor. The pages get a weak pointer so that they do not keep the panel alive.
  std::weak_ptr<GarageUpgradeView> weak = std::static_pointer_cast<GarageUpgradeView>(shared_from_this());
  std::vector<std::shared_ptr<View>> pages;
  for (int k = 0; k <= last; ++k) {
    auto page = std::make_shared<GarageUpgradeStepView>((*upgrade_groups_)[static_cast<size_t>(k)], k);
    page->setParent(weak);
    pages.push_back(std::move(page));
  }
  placePages(std::move(pages));
}

void GarageUpgradeView::showPage(int page) {
  std::shared_ptr<GaragePanelParent> owner = parent();
  if (!owner) return;
  const Json& step = (*upgrade_groups_)[static_cast<size_t>(page)];
  owner->updatePerformance(step["performance_without"], json_member(step, "performance_with"));
  // Stock has no page before it to name; page 1 shows STOCK against STEP 1.
  if (page == 0) {
    owner->updateNormalLabel(std::nullopt, std::nullopt);
    return;
  }
  owner->updateNormalLabel(
      json_text(json_member((*upgrade_groups_)[static_cast<size_t>(page - 1)], "title")).value_or(""),
      json_text(json_member(step, "title")).value_or(""));
}

void GarageUpgradeView::groupsChanged(SoundEffect sound) {
  // The list keeps its offset: the page on screen stays, and the arrows act from it.
  updateUpgrades();
  updatePage();
  sound_start_effect(sound);
}

int GarageUpgradeView::groupAt(int index) const {
  const Json* step = index >= 0 ? json_element(*upgrade_groups_, static_cast<size_t>(index)) : nullptr;
  return step ? json_int32(json_member(*step, "index")) : -1;
}

void GarageUpgradeView::mountGroup(int index) {
  const int group = groupAt(index);
  if (group < 0) return;
  const std::string key = carKey();
  for (int i = 0; i <= group; ++i) TDPlayer::currentPlayer().setGroup(i, true, key);
  groupsChanged(SOUND_UI_GARAGE_DRILL);
}

void GarageUpgradeView::unmountGroup(int index) {
  const int group = groupAt(index);
  const int pages = static_cast<int>(upgrade_groups_->size());
  // Four pages mean groups 0 to 2. Unmounting position 2 gives group 1 and clears groups 1 and 2.
  if (group < 0 || group >= pages - 1) return;
  const std::string key = carKey();
  for (int i = group; i <= pages - 2; ++i) TDPlayer::currentPlayer().setGroup(i, false, key);
  groupsChanged(SOUND_UI_GARAGE_GEARS);
}

void GarageUpgradeView::unmountAll() {
  TDPlayer::currentPlayer().setAllGroupsUnmountedOnCar(carKey());
  groupsChanged(SOUND_UI_GARAGE_GEARS);
}

void GarageUpgradeView::purchaseGroup(int index) {
  const Json* step = index >= 0 ? json_element(*upgrade_groups_, static_cast<size_t>(index)) : nullptr;
  if (!step || json_int32(json_member(*step, "is_prev_purchased")) == 0) {
    LOG("prev not purchased...");
    return;
  }
  // The parent receives the list position, not the group number.
  if (std::shared_ptr<GaragePanelParent> owner = parent()) owner->purchaseGroup(index);
}

void GarageUpgradeView::upgradesPurchased() {
  updateUpgrades();
  updatePage();
}
