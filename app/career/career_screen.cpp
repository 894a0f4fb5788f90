/*
 * Runs a list with two levels, the seasons and then the events of one season, rebuilt from the
 * shared career and player state each time the screen is shown. A showing opens due championships,
 * copies the seasons with their unlock flag, then either opens the season of an event or refreshes
 * the level shown last. selected_season_index_ decides the level: from 0 up the data source
 * answers from events_, below that from seasons_, so the index and the arrays must be set before a
 * reload. Timers and fade completions hold the screen weakly and do nothing once it is gone.
 */
#include "app/career/career_screen.h"

#include <algorithm>

#include "app/career/career_card_focus.h"
#include "app/career/career_card_look.h"
#include "app/career/career_screen_cell.h"
#include "app/career/career_screen_season_cell.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/results/unpaid_rally_alert.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_quad.h"
#include "common/sound/sound.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr int kCareerMusicCue = 3;
// One half of a change: list or caption fades out for 0.3 s, is altered unseen, then fades in for
// another 0.3 s.
constexpr double kFadeTime = 0.3;
// Both the wait before the event opened on is announced and the step between the further
// announcements openDueChampionships schedules.
constexpr double kAnnouncementDelay = 0.3;
constexpr const char* kLastVisitedEventKey = "kGameLastVisitedEventKey";
constexpr const char* kLockedEventMessage = "Complete the events before this one to unlock it.";

// The one unlock test of the cards and the taps: the career's flag, else the player's saved unlock.
bool is_event_open(const std::string& eventKey) {
  // Asked about the first event of a season to set that season's flag. A key the career does not
  // know still counts as open when the player's saved unlock says so.
  const Json* event = TDCareer::career().event(eventKey);
  if (event && career_flag(*event, "unlocked")) return true;
  return TDPlayer::currentPlayer().isEventUnlocked(eventKey);
}

// Points into the career's own events, so what updateEventsWithUnlockEvent writes through it stays
// visible to later readers of the same event.
Json* career_event(const std::string& eventKey) { return json_member(TDCareer::career().events(), eventKey); }

}  // namespace

CareerScreen::CareerScreen(const Rect& frame, KeyValueStore& settings, NotificationCenter& center)
    : TDScreen(frame),
      settings_(settings),
      center_(center),
      ips_(TorvandaController::iphone_scale()),
      ipds_(TorvandaController::ipad_scale()),
      events_(std::make_unique<Json>(Json::array())),
      seasons_(std::make_unique<Json>(Json::array())) {
  setScreenId(kScreenId);
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const bool phone = career_phone_layout();

  addHomeBackground(5 * ips_, 0.4f);

  captionBg_ =
      std::make_shared<ColoredQuad>(phone ? rect_make(20 * ips_, 50 * ips_, 300 * ips_, 30 * ips_)
                                          : rect_make(80 * ipds_, 90 * ipds_, 500 * ipds_, 70 * ipds_));
  captionBg_->setAlpha(0);
  addSubview(captionBg_);
  caption_ = phone ? gui.labelWithFrame(rect_make(30 * ips_, 50 * ips_, 300 * ips_, 30 * ips_), 3,
                                        static_cast<int>(15 * ips_), Color::white(1, 1), 0)
                   : gui.labelWithFrame(rect_make(95 * ipds_, 100 * ipds_, 450 * ipds_, 50 * ipds_), 3,
                                        static_cast<int>(40 * ipds_), Color::white(1, 1), 0);
  caption_->setText("RALLY CAREER");
  addSubview(caption_);

  const float top = phone ? 40 * ips_ : 170 * ipds_;
  colView_ = std::make_shared<ListView>(rect_make(0, top, frame.size.width, frame.size.height - top),
                                        ListLayout::HorizontalFlow);
  // The list starts invisible; reloadWithAlpha brings it to 1, at once or through a fade.
  colView_->setAlpha(0);
  colView_->setBackgroundColor(Color::clear());
  colView_->setSectionInset(phone ? EdgeInsets{50 * ips_, 20 * ips_, 0, 10 * ips_}
                                  : EdgeInsets{20 * ipds_, 90 * ipds_, 20 * ipds_, 80 * ipds_});
  colView_->registerCellClass<CareerScreenCell>(CareerScreenCell::kReuseIdentifier);
  colView_->registerCellClass<CareerScreenSeasonCell>(CareerScreenSeasonCell::kReuseIdentifier);
  // shared_from_this cannot be used inside a constructor, so self() is no help here. These
  // pointers lead to the screen but share ownership of alive_ alone, so they do not keep the
  // screen itself alive.
  colView_->setDataSource(
      std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  colView_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  // selected_season_index_ is still -1 at this point, so the list gets the season sizes.
  applyLevelLayout();
  addSubview(colView_);
}

CareerScreen::~CareerScreen() { LOG("career screen dealloc"); }

// Works only once a shared_ptr owns the screen, which is why the methods use it and the
// constructor does not.
std::shared_ptr<CareerScreen> CareerScreen::self() {
  return std::static_pointer_cast<CareerScreen>(shared_from_this());
}

void CareerScreen::show() { showWithEvent(nullptr, false); }

void CareerScreen::showWithEvent(const Json& event, bool showUnlock) {
  TDScreen::show();
  sound_start_effect(SOUND_UI_PASSES);
  sound_begin_music_cue(kCareerMusicCue);
  // Set before the sweep below, which reads it to decide whether to schedule announcements.
  show_unlock_ = showUnlock;
  LOG("career shown at %s", career_text(event, "event_key").c_str());
  shell_answer(&AppShell::hideTransition);
  shell_answer(&AppShell::showStatusBarAnimated, true);
  // The sweep runs first, as the argument, so the season flags built afterwards already take in
  // the championships it opened.
  updateSeasonsWithUnlockEvent(openDueChampionships(event));
  offer_unpaid_rally();
}

// Each due championship pushes the event held so far into `earlier` and takes its place. Opened on
// A with championships C0 and C1 due, `earlier` ends as A, C0 and the answer is C1. With nothing
// due the given event comes back unchanged, null included.
Json CareerScreen::openDueChampionships(const Json& event) {
  TDCareer& career = TDCareer::career();
  TDPlayer& player = TDPlayer::currentPlayer();
  // What is announced besides the event opened on, in the order the player should read them.
  std::vector<std::string> earlier;
  Json announced = event;
  const int seasonCount = career.seasons().is_array() ? static_cast<int>(career.seasons().size()) : 0;
  for (int i = 0; i < seasonCount; ++i) {
    if (!player.shouldUnlockChampionshipInSeason(i)) continue;
    const Json* championship = career.championshipsEventInSeason(i);
    if (!championship) continue;
    const std::string key = career_text(*championship, "event_key");
    // The unlock is saved before the career refreshes, and the notification goes out last, so an
    // observer runs after both refreshes.
    player.saveEventUnlock(key);
    career.refreshEventsUnlock();
    career.refreshSeasonsCompletion();
    center_.postNotificationName(kGameEventUnlockedNotification);
    // The value comes first and its key second. With several championships due, the last one stays
    // stored.
    settings_.setString(key, kLastVisitedEventKey);
    // An event replaced here keeps its own announcement.
    if (!announced.is_null()) earlier.push_back(career_text(announced, "event_key"));
    announced = *championship;
  }
  if (show_unlock_) {
    // Alerts stack: the last one added is read first, so the earliest unlock comes last, each 0.3 s
    // after the one before.
    const std::weak_ptr<CareerScreen> weak = self();
    for (size_t k = 0; k < earlier.size(); ++k) {
      // With A and C0 in `earlier`, A waits 0.3 * 3 = 0.9 s and C0 0.3 * 2 = 0.6 s. The slot at
      // 0.3 s is left to the answered event, which updateEventsWithUnlockEvent schedules.
      const double delay = kAnnouncementDelay * static_cast<double>(earlier.size() - k + 1);
      ui_run_loop().after(delay, weak, [weak, key = earlier[k]] {
        if (auto screen = weak.lock()) screen->delayedEventUnlock(key);
      });
    }
  }
  return announced;
}

void CareerScreen::updateSeasonsWithUnlockEvent(const Json& event) {
  TDCareer& career = TDCareer::career();
  *seasons_ = Json::array();
  if (career.seasons().is_array()) {
    for (const Json& season : career.seasons()) {
      // The flag goes into a copy, so the career's own seasons are not changed.
      Json copy = season;
      const Json* keys = json_member(season, "events");
      const Json* first = keys ? json_element(*keys, 0) : nullptr;
      // A season is unlocked when its first event is open; one with no events, or whose first key
      // is not a string, stays locked.
      copy["unlocked"] = first && first->is_string() && is_event_open(first->get<std::string>());
      seasons_->push_back(std::move(copy));
    }
  }
  if (!event.is_null()) {
    selectSeason(career.seasonIndexOfEvent(career_text(event, "event_key")), event);
    return;
  }
  // Without an event the level stays as it was, so at most the event list is rebuilt, and the
  // reload neither fades nor scrolls.
  if (onEventLevel()) updateEventsWithUnlockEvent(nullptr);
  reloadWithAlpha(false);
}

// The index is set first because the event list, the caption and the data source read it.
// last_selected_season_index_ survives back(), which lets the season list return to this card.
void CareerScreen::selectSeason(int seasonIndex, const Json& event) {
  selected_season_index_ = seasonIndex;
  last_selected_season_index_ = seasonIndex;
  updateEventsWithUnlockEvent(event);
  updateCaption();
  reloadWithAlpha(true);
}

void CareerScreen::updateEventsWithUnlockEvent(const Json& event) {
  TDCareer& career = TDCareer::career();
  TDPlayer& player = TDPlayer::currentPlayer();
  // The clamp keeps -1 from turning into a huge size_t; the first season is read in that case.
  const Json* season =
      json_element(career.seasons(), static_cast<size_t>(std::max(0, selected_season_index_)));
  const Json* keys = season ? json_member(*season, "events") : nullptr;
  *events_ = Json::array();
  show_item_index_ = 0;
  const std::optional<std::string> inProgress = player.getRallyEventInProgress();
  const std::string announcedKey = event.is_null() ? std::string() : career_text(event, "event_key");
  int scrollTo = 0;
  int n = 0;
  // The conditional yields a Json by value that lives as long as the loop, so the loop walks a
  // copy of the keys, and a missing or malformed list runs it zero times.
  for (const Json& keyValue : keys && keys->is_array() ? *keys : Json::array()) {
    const std::string key = keyValue.is_string() ? keyValue.get<std::string>() : std::string();
    Json* found = career_event(key);
    // A skipped key uses up no number: for keys a, x, c with x unknown, a gets index 0 and c index
    // 1, which keeps "index" equal to the position in events_.
    if (!found || !found->is_object()) continue;
    Json& entry = *found;
    entry["in_progress"] = inProgress && *inProgress == key;
    const bool unlocked = career_flag(entry, "unlocked");
    if (unlocked) entry["new"] = player.isEventNew(key);
    entry["index"] = n;
    const Json best = player.getRallyBestResult(key);
    entry["completed"] = !best.is_null();
    entry["best_result"] = json_int32(json_member(best, "position"));
    // This stores a copy, so the annotations have to be complete before it.
    events_->push_back(entry);

    // For the announced event the two other indices are cleared, or preferredItem would answer
    // them instead. With nothing announced, each unlocked event overwrites show_item_index_ and
    // the last one stays: open, open, locked gives 1.
    if (!announcedKey.empty() && announcedKey == key) {
      unlocked_event_index_path_item_ = n;
      show_item_index_ = -1;
      last_item_index_ = -1;
      scrollTo = n;
    } else if (announcedKey.empty() && unlocked) {
      show_item_index_ = n;
    }
    // The test is for the key, not the picture, so a null result is cached too and a picture not
    // found is looked for once. The sharp one comes first because the grey one is made from it.
    if (!sharpImages_.count(key)) sharpImages_[key] = imageForEvent(key);
    if (!greyImages_.count(key)) {
      const std::shared_ptr<UIImage>& sharp = sharpImages_[key];
      greyImages_[key] =
          sharp ? TDGUIHelper::sharedInstance().convertOriginalImageToBWImage(*sharp) : nullptr;
    }
    ++n;
  }
  if (announcedKey.empty()) return;
  const std::weak_ptr<CareerScreen> weak = self();
  // The timer fires after this method has returned, so it carries its own copy of the key.
  ui_run_loop().after(kAnnouncementDelay, weak, [weak, announcedKey] {
    if (auto screen = weak.lock()) screen->delayedEventUnlock(announcedKey);
  });
  colView_->scrollToItemAtIndexPath({0, scrollTo}, ListScrollPosition::Center, false);
}

// A phone uses one card size for both levels. A tablet gives events taller cards, 500 against 265,
// and gaps of 10, so the layout has to be applied again after the level changes.
void CareerScreen::applyLevelLayout() {
  if (career_phone_layout()) {
    colView_->setItemSize({170 * ips_, 220 * ips_});
    colView_->setMinimumLineSpacing(8);
    colView_->setMinimumInteritemSpacing(8);
    return;
  }
  const float spacing = onEventLevel() ? 10 : 0;
  colView_->setItemSize(onEventLevel() ? Size{420 * ipds_, 500 * ipds_} : Size{430 * ipds_, 265 * ipds_});
  colView_->setMinimumLineSpacing(spacing);
  colView_->setMinimumInteritemSpacing(spacing);
}

// The layout pass comes first so that the reloaded items have positions to scroll to. The answer
// is kept in scrolled_item_ because preferredItem gives out an announced position only once.
void CareerScreen::scrollToPreferredItem() {
  colView_->layoutIfNeeded();
  scrolled_item_ = preferredItem();
  colView_->scrollToItemAtIndexPath({0, scrolled_item_}, ListScrollPosition::Center, false);
}

void CareerScreen::reloadWithAlpha(bool faded) {
  // The unfaded reload takes a number as well, which stops a running fade. If a fade began as 5
  // and a plain reload then took 6, the fade's completion finds 6 and returns, and the plain
  // reload has already enabled input.
  const uint64_t generation = ++reload_generation_;
  if (!faded) {
    colView_->setAlpha(1);
    colView_->reloadData();
    ui_enabled_ = true;
    return;
  }
  // Taps and back() stay blocked through both halves, about 0.6 s, since the arrays already belong
  // to the new level while the old cards are still on view.
  ui_enabled_ = false;
  const std::weak_ptr<CareerScreen> weak = self();
  View::animateWithDuration(
      kFadeTime, 0, kAnimationBeginFromCurrentState, [this] { colView_->setAlpha(0); },
      [weak, generation](bool) {
        auto screen = weak.lock();
        if (!screen || screen->reload_generation_ != generation) return;
        // Sizes, items and scroll position change here, while the list is transparent. The scroll
        // comes last because it depends on the other two.
        screen->applyLevelLayout();
        screen->colView_->reloadData();
        screen->scrollToPreferredItem();
        View::animateWithDuration(
            kFadeTime, 0, kAnimationBeginFromCurrentState, [screen] { screen->colView_->setAlpha(1); },
            [weak, generation](bool) {
              auto shown = weak.lock();
              if (shown && shown->reload_generation_ == generation) shown->ui_enabled_ = true;
            });
      });
}

void CareerScreen::updateCaption() {
  const std::weak_ptr<CareerScreen> weak = self();
  View::animateWithDuration(
      kFadeTime, 0, kAnimationBeginFromCurrentState,
      [this] {
        caption_->setAlpha(0);
        captionBg_->setAlpha(0);
      },
      [weak](bool) {
        auto screen = weak.lock();
        if (!screen) return;
        TDGUIHelper& gui = TDGUIHelper::sharedInstance();
        // Read when the fade-out ends, not when it was requested, so a level changed in between
        // gets its own text. The fade-in uses this same value.
        const bool eventLevel = screen->onEventLevel();
        if (eventLevel) {
          const Json* season =
              json_element(*screen->seasons_, static_cast<size_t>(screen->selected_season_index_));
          const std::string title = season ? career_text(*season, "title") : std::string();
          screen->caption_->setText(text_uppercase(utils_format_string("%s Season", title.c_str())));
          screen->captionBg_->setColor(gui.primaryColorForSeason(screen->selected_season_index_));
          screen->caption_->setTextColor(gui.secondaryColorForSeason(screen->selected_season_index_));
        } else {
          screen->caption_->setText("RALLY CAREER");
          screen->caption_->setTextColor(Color::white(1, 1));
        }
        View::animateWithDuration(kFadeTime, 0, kAnimationBeginFromCurrentState, [screen, eventLevel] {
          screen->caption_->setAlpha(1);
          if (!eventLevel) return;
          // Fits the panel to the text. A text 120 wide on a phone with ips_ 1 gives 120 + 50 =
          // 170 along the top and 120 + 30 = 150 along the bottom, hence the slanted right end.
          const float textWidth = text_size(screen->caption_->text(), screen->caption_->font()).width;
          const bool phone = career_phone_layout();
          const float unit = phone ? screen->ips_ : screen->ipds_;
          const float height = screen->captionBg_->bounds().size.height;
          const float reach = (phone ? 50 : 80) * unit;
          const float slant = (phone ? 30 : 35) * unit;
          Rect frame = screen->captionBg_->frame();
          frame.size.width = textWidth + reach;
          screen->captionBg_->setFrame(frame);
          screen->captionBg_->setPoints(
              {{0, 0}, {textWidth + reach, 0}, {textWidth + slant, height}, {0, height}});
          screen->captionBg_->setAlpha(1);
        });
      });
}

void CareerScreen::delayedEventUnlock(const std::string& eventKey) {
  // Read when the timer fires, so showing the screen again without announcements silences those
  // still waiting.
  if (!show_unlock_) return;
  LOG("career announces %s", eventKey.c_str());
  shell_answer(&AppShell::showEventUnlockedAlert, eventKey);
}

void CareerScreen::hide() {
  TDScreen::hide();
  // Drops a position not yet answered, so it cannot steer a later visit.
  unlocked_event_index_path_item_ = 0;
}

bool CareerScreen::back() {
  if (!ui_enabled_) return true;
  if (!onEventLevel()) return false;
  // From here the data source answers seasons. The event card is forgotten so the next season does
  // not open at the same position.
  selected_season_index_ = -1;
  last_item_index_ = -1;
  updateCaption();
  reloadWithAlpha(true);
  return true;
}

void CareerScreen::showLockedAlert(const std::string& caption, const std::string& message) {
  ShellAlert alert;
  alert.message = message;
  alert.caption = caption;
  alert.cancelLabel = "OK";
  alert.figure = 1;
  alert.action = 0;
  shell_answer(&AppShell::showAlert, alert);
}

void CareerScreen::didSelectItem(int item) {
  if (!ui_enabled_) return;
  TDCareer& career = TDCareer::career();
  if (onEventLevel()) {
    const Json* event = json_element(*events_, static_cast<size_t>(item));
    if (!event) return;
    // Kept for locked cards too, so focus and the next scroll on this level return to the card
    // tapped.
    last_item_index_ = item;
    const std::string key = career_text(*event, "event_key");
    if (career_flag(*event, "unlocked")) {
      shell_answer(&AppShell::showEventDetail, *event);
      return;
    }
    const std::string type = career_text(*event, "type");
    if (type == "CH") {
      shell_answer(&AppShell::showChampionshipsScreen, career.seasonIndexOfEvent(key), Json(), Json());
      return;
    }
    std::string message;
    if (type == "R") {
      // A missing "unlocked_from" becomes a null Json because career_text needs a value, not a
      // pointer. If the career finds no event for the key, the general message is used.
      const Json* previous = career.event(
          career_text(json_member(*event, "unlocked_from") ? *json_member(*event, "unlocked_from") : Json(),
                      "event_key"));
      message = previous ? career.requirementMessageForEvent(*previous, false) : kLockedEventMessage;
    }
    showLockedAlert("RALLY LOCKED", message);
    return;
  }
  const Json* season = json_element(*seasons_, static_cast<size_t>(item));
  if (!season) return;
  if (career_flag(*season, "unlocked")) {
    selectSeason(item, nullptr);
    return;
  }
  showLockedAlert("SEASON LOCKED", career.requirementMessageForSeason(item).value_or(""));
}

int CareerScreen::preferredItem() {
  if (!onEventLevel()) return std::max(0, last_selected_season_index_);
  if (last_item_index_ >= 0) return last_item_index_;
  // A position of 3 is answered once, and the next call moves on to show_item_index_. A position
  // of 0 fails the test but still ends as 0, since show_item_index_ was set to -1 with it.
  if (unlocked_event_index_path_item_ > 0) {
    const int item = unlocked_event_index_path_item_;
    unlocked_event_index_path_item_ = -1;
    return item;
  }
  if (show_item_index_ >= 1) return show_item_index_;
  return 0;
}

int CareerScreen::numberOfItemsInSection(ListView& /*list*/, int /*section*/) {
  return static_cast<int>(onEventLevel() ? events_->size() : seasons_->size());
}

std::shared_ptr<ListCell> CareerScreen::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  const std::weak_ptr<CareerScreen> weak = self();
  const int item = path.item;
  auto press = [weak, item] {
    if (auto screen = weak.lock()) screen->didSelectItem(item);
  };
  if (onEventLevel()) {
    auto cell = list.dequeueReusableCell<CareerScreenCell>(CareerScreenCell::kReuseIdentifier);
    // The parent goes in before the event because setEvent fetches the picture through it. The
    // press action is replaced on each dequeue, as a reused cell still carries the one for its
    // former item.
    cell->setParent(weak);
    cell->setOnPress(press);
    if (const Json* event = json_element(*events_, static_cast<size_t>(item))) cell->setEvent(*event);
    return cell;
  }
  auto cell = list.dequeueReusableCell<CareerScreenSeasonCell>(CareerScreenSeasonCell::kReuseIdentifier);
  cell->setOnPress(press);
  if (const Json* season = json_element(*seasons_, static_cast<size_t>(item))) cell->setSeason(*season);
  return cell;
}

void CareerScreen::didSelectItemAtIndexPath(ListView& /*list*/, IndexPath path) { didSelectItem(path.item); }

std::shared_ptr<View> CareerScreen::preferredFocusedView() {
  const int item = onEventLevel() && last_item_index_ >= 0 ? last_item_index_ : scrolled_item_;
  // The cell's type decides, not the level, since the old cards stay in the list while a fade to
  // the other level runs. With no cell for the item both casts give null, and so does the method.
  std::shared_ptr<ListCell> cell = colView_->cellForItemAtIndexPath({0, item});
  if (auto event = std::dynamic_pointer_cast<CareerScreenCell>(cell)) return event->focus();
  if (auto season = std::dynamic_pointer_cast<CareerScreenSeasonCell>(cell)) return season->focus();
  return nullptr;
}

std::shared_ptr<UIImage> CareerScreen::imageForEvent(const std::string& eventKey) const {
  return TDImage::imageNamed(utils_format_string("event_thumb_%s", eventKey.c_str()), "jpg");
}

std::shared_ptr<UIImage> CareerScreen::imageForEventKey(const std::string& eventKey) const {
  // Reads only the cache updateEventsWithUnlockEvent fills; null means either a key not listed yet
  // or a picture not found.
  auto found = sharpImages_.find(eventKey);
  return found == sharpImages_.end() ? nullptr : found->second;
}

std::shared_ptr<UIImage> CareerScreen::greyImageForEventKey(const std::string& eventKey) const {
  auto found = greyImages_.find(eventKey);
  return found == greyImages_.end() ? nullptr : found->second;
}
