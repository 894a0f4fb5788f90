#pragma once

#include <memory>

#include "app/garage/garage_column_panel.h"

enum SoundEffect : int;

// The garage's upgrade column: a STOCK page and one page per upgrade group of the car shown
// ("STEP 1", "STEP 2", ...), each comparing the car with all earlier steps against the car with
// this step as well on the garage's bars. Steps are bought through the garage's confirmation, and
// mounted with every step before them or unmounted with every step after them.
class GarageUpgradeView : public GarageColumnPanel {
 public:
  explicit GarageUpgradeView(const Rect& frame);
  ~GarageUpgradeView() override;

  // Rebuilds the steps and their pages from the fleet and the profile, keeping the list's offset.
  void updateUpgrades();

  // By list position: mounting with the steps before, unmounting with the steps after, all off,
  // and a purchase (passed to the garage only when the step before is bought).
  void mountGroup(int index);
  void unmountGroup(int index);
  void unmountAll();
  void purchaseGroup(int index);

  // The UpgradeStep array: {"index", "title", "keys", "required_level", "price", "has_level",
  // "is_purchased", "is_mounted", "is_prev_purchased", "performance_without", "performance_with"}.
  const Json& upgrade_groups() const { return *upgrade_groups_; }
  int lastMountedIndex() const { return last_mounted_index_; }

  // GarageSidePanel: the steps, and the refresh after a confirmed purchase.
  const Json& upgradeGroups() const override { return upgrade_groups(); }
  void upgradesPurchased() override;

 protected:
  void rebuild() override { updateUpgrades(); }
  int openingPage() const override { return opening_index_; }
  void showPage(int page) override;

 private:
  // After a mount or unmount: the pages again, the page from the list's offset, the sound.
  void groupsChanged(SoundEffect sound);
  std::string carKey() const;
  // The upgrade group of the page at a list position; -1 for the stock page or no page.
  int groupAt(int index) const;

  std::unique_ptr<Json> upgrade_groups_;
  int last_mounted_index_ = 0;
  int opening_index_ = 0;
};
