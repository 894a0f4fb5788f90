/*
 * Loads one kind of track list at a time and shows it as a row of cards. loadTracks drops the old
 * list and fills `loaded_tracks_` from the featured cache, the local database or a server reply.
 * changeData then derives `filtered_tracks_`, which the list view reads, and fades the new cards
 * in. A null `loaded_tracks_` means that no list has arrived, while an empty array is a finished
 * load with nothing in it; show relies on that difference. Late replies are held off by `alive_`
 * and `generation_`.
 */
#include "app/online/track_browser_screen.h"

#include <set>
#include <utility>

#include "app/online/track_browser_cell.h"
#include "app/online/track_browser_menu.h"
#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/browser_chrome.h"
#include "app/toolkit/retry_button.h"
#include "app/toolkit/td_ui_sounds.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/notification_center.h"
#include "ui/label.h"

namespace {

constexpr int kTracksMusicCue = 3;
constexpr double kListFadeOut = 0.2;
constexpr double kListFadeIn = 0.3;
constexpr const char* kReachabilityChanged = "kServerReachabilityChangedNotification";
constexpr const char* kConnectionMessage = "Please check your connection and try again.";
constexpr const char* kNoFriendsTracksMessage = "It seems your friends haven't raced on any tracks yet.";
constexpr const char* kPublishedCaption = "Your tracks";

std::string tracks_text(const char* key) {
  return Bundle::mainBundle().localizedStringForKey(key, "", "Tracks");
}

std::string editor_browser_text(const char* key) {
  return Bundle::mainBundle().localizedStringForKey(key, "", "EditorBrowser");
}

bool network_reachable() { return shell_answer(&AppShell::getNetworkReachable); }

// The social ids of the player's friends who play too.
std::vector<std::string> registered_friends(TDPlayer& player) {
  std::vector<std::string> ids;
  const Json& friends = player.facebook_friends_registered();
  if (!friends.is_object()) return ids;
  // The ids are the object's keys; the entries themselves are not needed.
  for (const auto& [id, entry] : friends.items()) ids.push_back(id);
  return ids;
}

// Whether a list's reply failed it: a refusal, a body that is no object, or a "tracks" that is no
// list. An accepted reply without "tracks" is an empty list.
bool list_load_failed(const ServerReply& reply) {
  if (reply.outcome != ServerOutcome::Succeeded || !reply.object) return true;
  const Json* tracks = json_member(*reply.object, "tracks");
  return tracks && !tracks->is_null() && !tracks->is_array();
}

}  // namespace

TrackBrowserScreen::TrackBrowserScreen(const Rect& frame)
    : TrackBrowserScreen(frame, NotificationCenter::defaultCenter()) {}

// `center` is kept by reference and used again in the destructor, so it must outlive the screen.
TrackBrowserScreen::TrackBrowserScreen(const Rect& frame, NotificationCenter& center)
    : TDScreen(frame),
      center_(center),
      ips_(TorvandaController::iphone_scale()),
      ipds_(TorvandaController::ipad_scale()),
      phone_(isPhoneEarly || isPhoneMid || isPhoneLate) {
  setScreenId(kScreenId);
  addHomeBackground(5 * ips_, 0.4f);
  chrome_ = std::make_unique<BrowserChrome>(*this, phone_, ips_, ipds_);
  colView_ = chrome_->makeCardRow(0);
  colView_->registerCellClass<TrackBrowserCell>(kTrackCell);
  // These pointers share the count of `alive_` but point at the screen. The screen cannot hand out
  // a pointer to itself here, as shared_from_this does not work inside a constructor.
  colView_->setDataSource(
      std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  colView_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  chrome_->wireMenuButton(
      alive_, [this] { menuDown(); }, [this] { menuUp(); }, [this] { showMenu(); });
  addSubview(chrome_->menuButton());
  menu_ = std::make_shared<TrackBrowserMenu>(rect_make(0, 0, frame.size.width, frame.size.height));
}

// A request still out answers into nothing: its handlers hold the screen's token weakly.
TrackBrowserScreen::~TrackBrowserScreen() { center_.removeObserver(alive_); }

// Needs a shared_ptr that already owns the screen, so neither the constructor nor the destructor
// may call it, directly or through changeData or showMenu.
std::shared_ptr<TrackBrowserScreen> TrackBrowserScreen::self() {
  return std::static_pointer_cast<TrackBrowserScreen>(shared_from_this());
}

const std::shared_ptr<Label>& TrackBrowserScreen::caption() const { return chrome_->caption(); }
const std::shared_ptr<ColoredQuad>& TrackBrowserScreen::captionBg() const { return chrome_->captionBg(); }
const std::shared_ptr<Button>& TrackBrowserScreen::menuButton() const { return chrome_->menuButton(); }
const std::shared_ptr<ColoredQuad>& TrackBrowserScreen::menuQuad() const { return chrome_->menuQuad(); }
const std::shared_ptr<TDLoaderView>& TrackBrowserScreen::loader() const { return chrome_->loader(); }
const std::shared_ptr<Label>& TrackBrowserScreen::emptyLabel() const { return chrome_->emptyLabel(); }

const std::shared_ptr<TDZoomingButton>& TrackBrowserScreen::retryButton() const {
  return chrome_->retryButton();
}

void TrackBrowserScreen::show() {
  TDScreen::show();
  shell_answer(&AppShell::hideTransition);
  shell_answer(&AppShell::showStatusBarAnimated, true);
  shell_answer(&AppShell::showStatusBarBack);
  if (list_type_ == kListUnset) {
    setListType(kListFeatured);
  } else if (loaded_tracks_) {
    // The list is kept but filtered again, because blocked tracks and records may have changed
    // since the last visit.
    changeData();
  } else {
    // The load was cancelled when the screen was left: the list would stay empty.
    loadTracks();
  }
  if (!observing_) {
    // One registration for the screen's life: a change reloads the list also while it is hidden.
    observing_ = true;
    const std::weak_ptr<int> owner = alive_;
    center_.addObserver(alive_, kReachabilityChanged, nullptr, [this, owner](const Notification&) {
      // The token is tested before refresh touches the screen through the captured `this`.
      if (!owner.expired()) refresh();
    });
  }
  sound_start_effect(SOUND_UI_PASSES);
  sound_begin_music_cue(kTracksMusicCue);
}

// A load cut off here leaves `loaded_tracks_` null, which is how the next show knows to start it
// again.
void TrackBrowserScreen::hide() {
  stopRequests();
  TDScreen::hide();
}

// Choosing the list already shown loads it afresh.
void TrackBrowserScreen::setListType(int type) {
  list_type_ = type;
  loadTracks();
  updateCaption();
}

std::string TrackBrowserScreen::captionText() const {
  switch (list_type_) {
    case kListPopular:
      return tracks_text("CaptionTopTracksPopular");
    case kListTopRated:
      return tracks_text("CaptionTopTracksRanked");
    case kListHistory:
      return tracks_text("CaptionTopTracksHistory");
    case kListFavourites:
      return tracks_text("CaptionTopTracksFavourite");
    case kListFriends:
      return tracks_text("CaptionTopTracksFriends");
    case kListFeatured:
      return tracks_text("CaptionTopTracksFeatured");
    case kListPublished:
      return kPublishedCaption;
    // Covers the newest list and any number without a caption of its own, such as kListNearest.
    default:
      return tracks_text("CaptionTopTracksNewest");
  }
}

void TrackBrowserScreen::updateCaption() { chrome_->updateCaption(captionText()); }

// Ends in one of three ways: changeData at once for cached and local lists, a request whose reply
// calls changeData later, or the empty text when there is nothing to ask. In the last case
// `loaded_tracks_` stays null, so the next show tries again, for instance after a sign-in.
void TrackBrowserScreen::loadTracks() {
  stopRequests();
  // Cancelling may come too late for a reply already on its way. With the count raised from 4 to
  // 5, a handler that remembers 4 finds itself outdated and returns.
  ++generation_;
  loadFailed_ = false;
  loaded_tracks_.reset();
  filtered_tracks_.reset();
  hideEmpty();
  // Both lists are null now, so the view reloads to no items and the old cards vanish while the
  // new list loads.
  colView_->reloadData();

  TDPlayer& player = TDPlayer::currentPlayer();
  if (list_type_ == kListPublished && !player.isFacebookSignedIn()) {
    hideLoader();
    showEmpty();
    return;
  }
  if (list_type_ == kListFeatured) {
    const Json featured = shell_answer(&AppShell::featuredTracks);
    // With no cached featured tracks the code falls through to the server request below.
    if (featured.is_array() && !featured.empty()) {
      loaded_tracks_ = std::make_unique<Json>(Json::array());
      for (const Json& entry : featured) {
        // Entries that cannot be turned into a track are left out.
        if (std::optional<TrackInfo> track = track_info_from_entry(entry)) loaded_tracks_->push_back(*track);
      }
      changeData();
      return;
    }
  }
  Database& database = Database::sharedDatabase();
  if (list_type_ == kListFavourites) {
    loadLocal(database.getFavouriteTracks());
    return;
  }
  if (list_type_ == kListHistory) {
    loadLocal(database.getCachedTracks());
    return;
  }

  const PlayerIdentity identity = player.serverIdentity();
  const bool friendsAsked = list_type_ == kListFriends;
  // Only the friends list sends the ids; for the others the vector is empty.
  const std::vector<std::string> friends =
      friendsAsked ? registered_friends(player) : std::vector<std::string>();
  const std::optional<ServerRequest> request =
      (friendsAsked || list_type_ == kListPublished) && !player.isFacebookSignedIn()
          ? std::nullopt
          : TorvandaClient::trackList(list_type_, identity, player.trackFilterOptions(), friends);
  if (!request) {
    // Nothing the server could answer: friends or own tracks without a sign-in, a token or friends.
    hideLoader();
    showEmpty();
    return;
  }
  // Shown before sending, since sendRequest may finish at once when there is no client, and its
  // changeData must be the one to hide the loader last.
  showLoader();
  sendRequest(*request);
}

// The rows serve only for their ids and order. Each track is looked up again by id, and rows
// without an id or without a usable cached track are skipped.
void TrackBrowserScreen::loadLocal(const Json& rows) {
  loaded_tracks_ = std::make_unique<Json>(Json::array());
  if (rows.is_array()) {
    const Database& database = Database::sharedDatabase();
    for (const Json& row : rows) {
      const std::optional<std::string> id = json_id_text(json_member(row, "id"));
      if (!id) continue;
      const std::optional<TrackInfo> entry = track_info_from_cache_row(database.getCachedTrackForId(*id));
      if (entry) loaded_tracks_->push_back(*entry);
    }
  }
  changeData();
}

// Every outcome that is still current, good or bad, stores a list and calls changeData.
// `loadFailed_` is set before that call because showEmpty reads it to choose the text.
void TrackBrowserScreen::sendRequest(const ServerRequest& request) {
  TorvandaClient* client = TDPlayer::currentPlayer().serverClient();
  if (!client) {
    LOG("track load failed: no game-server client");
    loadFailed_ = true;
    // An empty list, not null: the load counts as finished. A later show therefore repeats the
    // failure text, and a new load comes from the retry button, the menu or a change in
    // reachability.
    loaded_tracks_ = std::make_unique<Json>(Json::array());
    changeData();
    return;
  }
  const std::weak_ptr<int> owner = alive_;
  const uint64_t generation = generation_;
  // The token is tested first, since reading `generation_` goes through `this`, which may be gone.
  auto current = [this, owner, generation] { return !owner.expired() && generation == generation_; };
  request_ = client->call(
      request, ServerReplyRule::CodeBelowOne,
      [this, current](const ServerReply& reply) {
        if (!current()) return;
        // The request is finished, so a later stopRequests has nothing left to cancel.
        request_ = {};
        if (reply.outcome == ServerOutcome::Refused) LOG("%s", reply.message.c_str());
        if (reply.outcome == ServerOutcome::Ignored) LOG("track load failed: the reply is not a JSON object");
        const TrackListAnswer answer = track_infos_from_reply(reply);
        // A failed reply and an accepted empty one can both leave no cards; this flag is what
        // tells them apart.
        loadFailed_ = list_load_failed(reply);
        loaded_tracks_ = std::make_unique<Json>(*answer.tracks);
        changeData();
      },
      [this, current](const HttpError& error) {
        if (!current()) return;
        request_ = {};
        LOG("track load failed %s", error.reason.c_str());
        loadFailed_ = true;
        loaded_tracks_ = std::make_unique<Json>(Json::array());
        changeData();
      });
}

void TrackBrowserScreen::stopRequests() {
  TorvandaClient* client = TDPlayer::currentPlayer().serverClient();
  // The exchange empties `request_` before cancel runs, so the handle is passed on once only.
  if (client) client->http().cancel(std::exchange(request_, {}));
  // Still needed when there is no client, where the exchange above does not happen.
  request_ = {};
  hideLoader();
}

// Builds the shown list from `loaded_tracks_` without altering it, so it can be run again on the
// same list. Tracks that have no id or are blocked drop out.
void TrackBrowserScreen::changeData() {
  hideLoader();
  TDPlayer& player = TDPlayer::currentPlayer();
  const Database& database = Database::sharedDatabase();
  std::set<std::string> blocked;
  const Json blockedIds = player.getBlockedTracks();
  if (blockedIds.is_array()) {
    for (const Json& id : blockedIds) {
      // Ids on both sides go through json_id_text, so they are compared in the same form.
      if (std::optional<std::string> text = json_id_text(&id)) blocked.insert(std::move(*text));
    }
  }
  filtered_tracks_ = std::make_unique<Json>(Json::array());
  if (loaded_tracks_) {
    for (const Json& track : *loaded_tracks_) {
      const std::optional<std::string> id = json_id_text(json_member(track, "id"));
      if (!id || blocked.count(*id) > 0) continue;
      Json shown = track;
      // A record time of 0 stands for no record. The card reads this member to decide on its NEW
      // badge.
      shown["visited"] = database.getRecordTimeOnTrack(*id, 1) != 0;
      filtered_tracks_->push_back(std::move(shown));
    }
  }
  if (filtered_tracks_->empty()) {
    showEmpty();
  } else {
    hideEmpty();
  }
  // Held weakly so that a fade still running does not keep the screen alive.
  const std::weak_ptr<TrackBrowserScreen> weak = self();
  View::animateWithDuration(
      kListFadeOut, [this] { colView_->setAlpha(0); },
      [weak](bool) {
        std::shared_ptr<TrackBrowserScreen> screen = weak.lock();
        if (!screen) return;
        // Reloading waits until the old cards have faded out, so the change of contents is not
        // seen.
        screen->colView_->reloadData();
        View::animateWithDuration(kListFadeIn, [screen] { screen->colView_->setAlpha(1); });
      });
}

// The first test that holds decides. A missing network comes before a failed load, so offline the
// text is about the connection and has no retry button.
void TrackBrowserScreen::showEmpty() {
  const bool signedIn = TDPlayer::currentPlayer().isFacebookSignedIn();
  std::string text;
  if (!network_reachable()) {
    text = kConnectionMessage;
  } else if (loadFailed_) {
    chrome_->showEmpty(kServerUnreachableMessage, [this] { loadTracks(); });
    return;
  } else if (!signedIn && list_type_ == kListFriends) {
    // Has to come before the general friends case below, which would otherwise tell a signed-out
    // player that the friends have no tracks.
    text = tracks_text("EmptyTopTracksLabelUnsigned");
  } else if (list_type_ == kListFavourites) {
    text = tracks_text("EmptyFavouriteTracksLabel");
  } else if (list_type_ == kListPublished) {
    text = editor_browser_text(signedIn ? "PublishedEmptyTracks" : "PublishedLoginRequired");
  } else if (list_type_ == kListFriends) {
    text = kNoFriendsTracksMessage;
  } else {
    text = tracks_text("EmptyTopTracksLabel");
  }
  chrome_->showEmpty(text);
}

void TrackBrowserScreen::hideEmpty() { chrome_->hideEmpty(); }

void TrackBrowserScreen::showLoader() { chrome_->showLoader(); }

void TrackBrowserScreen::hideLoader() { chrome_->hideLoader(); }

int TrackBrowserScreen::numberOfItemsInSection(ListView&, int) {
  return filtered_tracks_ ? static_cast<int>(filtered_tracks_->size()) : 0;
}

std::shared_ptr<ListCell> TrackBrowserScreen::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  auto cell = list.dequeueReusableCell<TrackBrowserCell>(kTrackCell);
  // changeData replaces the list before the view reloads at the end of the fade, so a path may
  // still belong to a longer, older list. Such a cell is returned without a track being set.
  if (filtered_tracks_ && static_cast<size_t>(path.item) < filtered_tracks_->size()) {
    cell->setTrack((*filtered_tracks_)[static_cast<size_t>(path.item)], path.item);
  }
  return cell;
}

void TrackBrowserScreen::didSelectItemAtIndexPath(ListView&, IndexPath path) {
  const size_t item = static_cast<size_t>(path.item);
  if (filtered_tracks_ && item < filtered_tracks_->size()) {
    shell_answer(&AppShell::showTrackDetail, (*filtered_tracks_)[item]);
  }
}

void TrackBrowserScreen::menuDown() {
  TDUiSounds::smallButtonDown();
  chrome_->setMenuPressed(true);
}

void TrackBrowserScreen::menuUp() { chrome_->setMenuPressed(false); }

void TrackBrowserScreen::showMenu() {
  // Set at each opening because self() was not available in the constructor, where the menu is
  // made.
  menu_->setBrowser(self());
  shell_answer(&AppShell::addAlert, std::static_pointer_cast<View>(menu_));
  menu_->showWithActiveBrowser(list_type_);
}
