#pragma once

#include <memory>
#include <string>

#include "app/toolkit/browser_chrome.h"
#include "app/toolkit/td_screen.h"
#include "app/toolkit/td_select.h"
#include "platform/foundation/json_fwd.h"
#include "platform/net/http_request_handle.h"
#include "ui/list_view.h"

class Button;
class ColoredQuad;
class EditorBrowserMenu;
class ImageView;
class Label;
class NotificationCenter;
class TDLoaderView;
class TDZoomingButton;

// Which list the own-track browser shows; Unset before its first show.
enum OwnTrackListType : int {
  kOwnTrackListUnset = -1,
  kOwnTrackListNew = 1,
  kOwnTrackListConstruction = 2,
  kOwnTrackListPublished = 3,
};

// The browser of the player's own tracks (screen id 15): the panel that starts a new track (theme,
// area, CREATE, TUTORIAL), the tracks under construction from the local store, newest first, and
// the tracks the player published, asked of the game server. A menu sliding in from the right
// switches between them. The root controller makes it once and shows it again on each visit; the
// list and the chosen theme and area survive between visits. It reaches the controller through the
// AppShell, observes server reachability on `center`, and sends through the current profile's
// game-server client. Main thread only.
class EditorBrowserScreen : public TDScreen,
                            public TDSelectDelegate,
                            private ListViewDataSource,
                            private ListViewDelegate {
 public:
  static constexpr int kScreenId = 15;
  static constexpr const char* kConstructionCell = "constructionCell";
  static constexpr const char* kTrackCell = "trackCell";

  explicit EditorBrowserScreen(const Rect& frame);
  EditorBrowserScreen(const Rect& frame, NotificationCenter& center);
  ~EditorBrowserScreen() override;

  // The first show opens the New panel; showing the tracks under construction reads them again.
  void show() override;
  // Stops observing and cancels this screen's own published-list request.
  void hide() override;

  // Switches the list; once a list is shown, refused (the tutorial is asked to quit) while the
  // tutorial runs.
  void setListType(int type);
  // The current list again (the New panel before the first show).
  void refresh() { setListType(list_type_ == kOwnTrackListUnset ? kOwnTrackListNew : list_type_); }
  int listType() const { return list_type_; }

  void selectDidChangeValue(TDSelect& select, int increment) override;

  // The buttons' actions.
  void buildTrack();
  void startTutorial();
  void menuDown();
  void menuUp();
  void showMenu();

  void loadConstruction();
  void loadPublished();
  void changeTheme(int increment);
  void changeArea(int increment);

  const std::shared_ptr<ListView>& colView() const { return colView_; }
  const std::shared_ptr<Label>& caption() const { return chrome_->caption(); }
  const std::shared_ptr<ColoredQuad>& captionBg() const { return chrome_->captionBg(); }
  const std::shared_ptr<EditorBrowserMenu>& menu() const { return menu_; }
  const std::shared_ptr<Button>& menuButton() const { return chrome_->menuButton(); }
  const std::shared_ptr<View>& newContainer() const { return newContainer_; }
  const std::shared_ptr<TDSelect>& themeSelect() const { return themeSelect_; }
  const std::shared_ptr<TDSelect>& areaSelect() const { return areaSelect_; }
  const std::shared_ptr<Label>& areaInfo() const { return areaInfo_; }
  const std::shared_ptr<TDZoomingButton>& startButton() const { return startButton_; }
  const std::shared_ptr<TDZoomingButton>& tutorialButton() const { return tutorialButton_; }
  const std::shared_ptr<ImageView>& builder() const { return builder_; }
  const std::shared_ptr<TDLoaderView>& loader() const { return chrome_->loader(); }
  const std::shared_ptr<Label>& emptyLabel() const { return chrome_->emptyLabel(); }
  const Json& constructionTracks() const { return *constructionTracks_; }
  const Json& loadedTracks() const { return *loaded_tracks_; }
  int selectedThemeIndex() const { return selectedThemeIndex_; }
  int selectedArea() const { return selectedArea_; }

 private:
  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  void didSelectItemAtIndexPath(ListView& list, IndexPath path) override;

  void buildList();
  void buildNewPanel();
  void buildMenuButton();
  // One row of the New panel: the caption by key and a chooser; answers the row.
  std::shared_ptr<View> addNewPanelRow(float y, const char* captionKey, std::shared_ptr<TDSelect>& select);
  void changeData();
  void updateCollectionView();
  // The empty message of the current list; a failed published list shows `failure` instead.
  void showEmpty(const std::string& failure = "");
  void hideEmpty();
  void showLoader();
  void hideLoader();
  void showNew();
  void hideNew();
  void updateCaption();
  // The published list could not be read: the failure text of ours, the list emptied.
  void publishedListFailed();
  std::shared_ptr<EditorBrowserScreen> self();

  NotificationCenter& center_;
  float ips_ = 1;
  float ipds_ = 1;
  bool phone_ = true;
  std::unique_ptr<BrowserChrome> chrome_;
  std::shared_ptr<ListView> colView_;
  int list_type_ = kOwnTrackListUnset;
  std::shared_ptr<EditorBrowserMenu> menu_;
  std::shared_ptr<View> newContainer_;
  std::shared_ptr<TDSelect> themeSelect_;
  std::shared_ptr<TDSelect> areaSelect_;
  int selectedThemeIndex_ = 0;
  int selectedArea_ = 0;
  std::shared_ptr<Label> areaInfo_;
  std::shared_ptr<TDZoomingButton> startButton_;
  std::shared_ptr<TDZoomingButton> tutorialButton_;
  std::shared_ptr<ImageView> builder_;
  std::unique_ptr<Json> constructionTracks_;
  std::unique_ptr<Json> loaded_tracks_;
  // The published-list request of this screen, cancelled by hide.
  HttpRequestHandle publishedRequest_;
  // The list's weak link to this screen as its data source and delegate dies with this token.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
