#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/online/track_info.h"
#include "app/toolkit/td_screen.h"
#include "platform/net/http_request_handle.h"
#include "ui/list_view.h"

class BrowserChrome;
class Button;
class ColoredQuad;
class Label;
class NotificationCenter;
class TDLoaderView;
class TDZoomingButton;
class TrackBrowserMenu;
struct ServerRequest;

// The kind of track list the browser shows. Any other number asks the server's general list.
enum ListType : int {
  kListUnset = -1,
  kListNewest = 1,
  kListPopular = 2,
  kListTopRated = 3,
  kListNearest = 4,
  kListHistory = 5,
  kListFavourites = 6,
  kListFriends = 7,
  kListFeatured = 8,
  kListPublished = 10,
};

// The browser of published tracks (screen id 13): one list at a time as a row of track cards under a
// caption naming it, and a menu button opening the list menu. The server lists (featured, newest,
// popular, top rated, the friends' and the player's own tracks) come from the game server, the
// featured one from the home screen's cache when it holds tracks; history and favourites from the
// local store. Blocked tracks are left out of every list and each card is marked visited when the
// player has a record on it. A card's tap opens the track's detail. The root controller makes it once
// and shows it again on each visit; the list survives. It reaches the controller through the
// AppShell, observes server reachability on `center` from its first show for its whole life, and
// sends through the current profile's game-server client. Main thread only.
class TrackBrowserScreen : public TDScreen, private ListViewDataSource, private ListViewDelegate {
 public:
  static constexpr int kScreenId = 13;
  static constexpr const char* kTrackCell = "trackCell";

  explicit TrackBrowserScreen(const Rect& frame);
  TrackBrowserScreen(const Rect& frame, NotificationCenter& center);
  ~TrackBrowserScreen() override;

  // The first show opens the featured list; later ones filter and mark the kept list again.
  void show() override;
  // Cancels this screen's own request.
  void hide() override;

  void setListType(int type);
  void reload() { loadTracks(); }
  void refresh() { reload(); }
  int listType() const { return list_type_; }

  // The menu button's actions.
  void menuDown();
  void menuUp();
  void showMenu();

  const std::shared_ptr<ListView>& colView() const { return colView_; }
  const std::shared_ptr<Label>& caption() const;
  const std::shared_ptr<ColoredQuad>& captionBg() const;
  const std::shared_ptr<TrackBrowserMenu>& menu() const { return menu_; }
  const std::shared_ptr<Button>& menuButton() const;
  const std::shared_ptr<ColoredQuad>& menuQuad() const;
  // Made on first use.
  const std::shared_ptr<TDLoaderView>& loader() const;
  const std::shared_ptr<Label>& emptyLabel() const;
  // The empty text's TRY AGAIN button after a failed load; null until first offered.
  const std::shared_ptr<TDZoomingButton>& retryButton() const;
  // The list as received; null while a load runs.
  const Json* loadedTracks() const { return loaded_tracks_.get(); }
  // The list shown; null while a load runs.
  const Json* filteredTracks() const { return filtered_tracks_.get(); }
  // Counts the loads begun; a reply of an earlier load is dropped.
  uint64_t loadGeneration() const { return generation_; }

 private:
  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  void didSelectItemAtIndexPath(ListView& list, IndexPath path) override;

  void loadTracks();
  // History and favourites: each row's cached track, flattened.
  void loadLocal(const Json& rows);
  void sendRequest(const ServerRequest& request);
  void changeData();
  void stopRequests();
  void showEmpty();
  void hideEmpty();
  void showLoader();
  void hideLoader();
  void updateCaption();
  std::string captionText() const;
  std::shared_ptr<TrackBrowserScreen> self();

  NotificationCenter& center_;
  float ips_ = 1;
  float ipds_ = 1;
  bool phone_ = true;
  bool observing_ = false;
  int list_type_ = kListUnset;
  uint64_t generation_ = 0;
  // The last server list could not be had: its text offers to try again.
  bool loadFailed_ = false;
  std::unique_ptr<BrowserChrome> chrome_;
  std::shared_ptr<ListView> colView_;
  std::shared_ptr<TrackBrowserMenu> menu_;
  std::unique_ptr<Json> loaded_tracks_;
  std::unique_ptr<Json> filtered_tracks_;
  // The request of the list being loaded, cancelled by another load and by hide.
  HttpRequestHandle request_;
  // The list's weak link to this screen as its data source and delegate dies with this token.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
