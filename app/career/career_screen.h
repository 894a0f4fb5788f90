#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/toolkit/td_screen.h"
#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class ColoredQuad;
class KeyValueStore;
class Label;
class NotificationCenter;
class RunLoopHandle;
class UIImage;

// The map of the career (screen id 11) on one horizontally scrolling list with two levels: the
// seasons, and once an unlocked season is picked, that season's events. A tap on an unlocked event
// asks for its event screen, on a locked season championship for the season's qualification screen,
// on anything else locked for an alert saying what unlocks it. Shown with an event it opens that
// event's season scrolled to it and, when asked, announces it 0.3 s later; every showing first opens
// the championships whose season is done, and offers the completed view of a rally the game left
// before paying it (unpaid_rally_alert.h). The root controller keeps the screen between visits, so
// the level and the season survive a visit to the event screen.
//
// The screen writes the annotations "in_progress", "new", "index", "completed" and "best_result"
// into the career's shared event dictionaries each time it lists a season. It reaches the root
// controller through the AppShell and saves to `settings`, posting on `center`. Main thread only.
class CareerScreen : public TDScreen, private ListViewDataSource, private ListViewDelegate {
 public:
  static constexpr int kScreenId = 11;

  CareerScreen(const Rect& frame, KeyValueStore& settings, NotificationCenter& center);
  ~CareerScreen() override;

  // Shows the career at the level shown last, without an event.
  void show() override;
  // Shows the career opened on the event (null: none); `showUnlock` allows its announcement.
  void showWithEvent(const Json& event, bool showUnlock);
  void hide() override;
  // From the event level back to the seasons; swallowed while the list fades; not handled on the
  // season level.
  bool back() override;

  // The season list, the selection of a season with the event to open on (null: none), the event
  // list of the selected season, the reload (faded or not), the caption and the announcement.
  void updateSeasonsWithUnlockEvent(const Json& event);
  void selectSeason(int seasonIndex, const Json& event);
  void updateEventsWithUnlockEvent(const Json& event);
  void reloadWithAlpha(bool faded);
  void updateCaption();
  void delayedEventUnlock(const std::string& eventKey);

  // What a tap on an item does (ignored while the list fades).
  void didSelectItem(int item);
  // The item to bring into view after a reload; an announced event's position is answered once.
  int preferredItem();
  // The focus control of the card a controller or the keyboard should focus first.
  std::shared_ptr<View> preferredFocusedView() override;

  // The event pictures, loaded once per key: "event_thumb_<key>.jpg" and its black-and-white copy;
  // null when the bundle has none.
  std::shared_ptr<UIImage> imageForEvent(const std::string& eventKey) const;
  std::shared_ptr<UIImage> imageForEventKey(const std::string& eventKey) const;
  std::shared_ptr<UIImage> greyImageForEventKey(const std::string& eventKey) const;

  const std::shared_ptr<ListView>& colView() const { return colView_; }
  const std::shared_ptr<ColoredQuad>& captionBg() const { return captionBg_; }
  const std::shared_ptr<Label>& caption() const { return caption_; }
  const Json& events() const { return *events_; }
  const Json& seasons() const { return *seasons_; }
  int selected_season_index() const { return selected_season_index_; }
  int last_selected_season_index() const { return last_selected_season_index_; }
  int unlocked_event_index_path_item() const { return unlocked_event_index_path_item_; }
  int show_item_index() const { return show_item_index_; }
  int last_item_index() const { return last_item_index_; }
  bool show_unlock() const { return show_unlock_; }
  bool ui_enabled() const { return ui_enabled_; }

 private:
  // ListViewDataSource and ListViewDelegate.
  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  void didSelectItemAtIndexPath(ListView& list, IndexPath path) override;

  bool onEventLevel() const { return selected_season_index_ >= 0; }
  // The championship sweep of a showing: opens each due championship and answers the event to open
  // on (the last championship opened, else `event`).
  Json openDueChampionships(const Json& event);
  void applyLevelLayout();
  void scrollToPreferredItem();
  void showLockedAlert(const std::string& caption, const std::string& message);
  std::shared_ptr<CareerScreen> self();

  KeyValueStore& settings_;
  NotificationCenter& center_;
  float ips_ = 1;
  float ipds_ = 1;
  std::shared_ptr<ListView> colView_;
  std::shared_ptr<ColoredQuad> captionBg_;
  std::shared_ptr<Label> caption_;
  std::unique_ptr<Json> events_;
  std::unique_ptr<Json> seasons_;
  int unlocked_event_index_path_item_ = 0;
  int show_item_index_ = 0;
  int last_item_index_ = -1;
  int selected_season_index_ = -1;
  int last_selected_season_index_ = -1;
  bool show_unlock_ = false;
  bool ui_enabled_ = true;
  // The item the last faded reload brought into view.
  int scrolled_item_ = 0;
  // Each reload's fade goes on only while no later reload has begun.
  uint64_t reload_generation_ = 0;
  std::map<std::string, std::shared_ptr<UIImage>> sharpImages_;
  std::map<std::string, std::shared_ptr<UIImage>> greyImages_;
  // The list's weak link to this screen as its data source and delegate dies with this token.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
