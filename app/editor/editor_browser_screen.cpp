/*
 * Runs the player's own-track browser: a panel to start a new track, the tracks under construction
 * from the local database and the published ones from the server. setListType switches between
 * them by setting list_type_, which the list's data source, the caption and the empty notice all
 * consult. The constructor builds the views, show opens the first list and watches the network,
 * and hide stops watching and cancels a running request. Handlers that may outlive the screen hold
 * alive_ or the screen itself weakly and check it before touching members.
 */
#include "app/editor/editor_browser_screen.h"

#include <cmath>
#include <utility>

#include "app/editor/editor_browser_cell.h"
#include "app/editor/editor_browser_menu.h"
#include "app/editor/editor_screens.h"
#include "app/online/track_browser_cell.h"
#include "app/online/track_info.h"
#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/browser_chrome.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/td_loader_view.h"
#include "app/toolkit/td_ui_sounds.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "common/utils/device.h"
#include "common/utils/json.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/notification_center.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr double kFadeTime = 0.3;
constexpr double kListSlideTime = 0.5;
constexpr float kListSlide = 40;
// Area sizes are kept in cells and multiplied by this only for display: 2 by 3 cells read "800 x
// 1200".
constexpr int kAreaCellMetres = 400;
constexpr uint32_t kGlowColor = 0x2DD8FD;
constexpr const char* kReachabilityChanged = "kServerReachabilityChangedNotification";
constexpr const char* kConnectionMessage = "Please check your connection and try again.";
constexpr const char* kPublishedFailedMessage =
    "Your published tracks could not be loaded. Please try again later.";
constexpr const char* kOwnTracksUnreadableMessage =
    "Your tracks could not be read. They are kept as they are; please try again later.";

std::string browser_text(const char* key) {
  return Bundle::mainBundle().localizedStringForKey(key, "", "EditorBrowser");
}

// No tutorial instance counts as no tutorial running.
bool tutorial_running() {
  std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance();
  return tutorial && tutorial->isActive();
}

// Steps an index through `count` entries, wrapping both ways.
int wrapped(int index, int increment, int count) {
  if (count <= 0) return 0;
  // The remainder of a negative number is negative in C++, hence the added count: index 0 stepped
  // by -1 among 5 gives -1, then 4, and index 4 stepped by 1 gives 0.
  return ((index + increment) % count + count) % count;
}

// One track under construction as the browser lists it: the row with its relative date, and the
// theme and roads of its document when the document can be read.
Json construction_entry(const Json& row) {
  Json entry = row;
  entry["localizedDateString"] = utils_make_date_string(json_int32(json_member(row, "date_updated")));
  // The full record is fetched by id for its "data", which is the track document as JSON text
  // inside the JSON. If the record, the text or the parse fails, the entry keeps just the row's
  // fields and the date.
  const Json full = Database::sharedDatabase().getConstructionTrackForId(json_int32(json_member(row, "id")));
  const Json* data = full.is_object() ? json_member(full, "data") : nullptr;
  const std::optional<Json> document =
      data && data->is_string() ? utils_json_from_string(data->get<std::string>()) : std::nullopt;
  if (document && document->is_object()) {
    if (const Json* theme = json_member(*document, "theme")) entry["theme"] = *theme;
    // Renamed on the way: the document calls it "road", the cell reads "road_data".
    if (const Json* road = json_member(*document, "road")) entry["road_data"] = *road;
  }
  return entry;
}

}  // namespace

EditorBrowserScreen::EditorBrowserScreen(const Rect& frame)
    : EditorBrowserScreen(frame, NotificationCenter::defaultCenter()) {}

EditorBrowserScreen::EditorBrowserScreen(const Rect& frame, NotificationCenter& center)
    : TDScreen(frame),
      center_(center),
      ips_(TorvandaController::iphone_scale()),
      ipds_(TorvandaController::ipad_scale()),
      phone_(isPhoneEarly || isPhoneMid || isPhoneLate),
      constructionTracks_(std::make_unique<Json>(Json::array())),
      loaded_tracks_(std::make_unique<Json>(Json::array())) {
  setScreenId(kScreenId);
  addHomeBackground(5 * ips_, 0.3f);
  // Must exist before buildList and buildMenuButton, which both work through it.
  chrome_ = std::make_unique<BrowserChrome>(*this, phone_, ips_, ipds_);
  buildList();
  buildNewPanel();
  buildMenuButton();
  menu_ = std::make_shared<EditorBrowserMenu>(rect_make(0, 0, frame.size.width, frame.size.height));
  // A step of 0 keeps the first choice and only writes its text, so this has to follow
  // buildNewPanel, which creates the choosers.
  changeTheme(0);
  changeArea(0);
}

// A request still out answers into nothing: its handlers hold the screen's token weakly.
EditorBrowserScreen::~EditorBrowserScreen() = default;

// Works only once a shared_ptr owns the screen, so it cannot be used during construction; code run
// from the constructor relies on alive_ instead.
std::shared_ptr<EditorBrowserScreen> EditorBrowserScreen::self() {
  return std::static_pointer_cast<EditorBrowserScreen>(shared_from_this());
}

void EditorBrowserScreen::buildList() {
  colView_ = chrome_->makeCardRow(10 * ipds_);
  colView_->registerCellClass<EditorBrowserCell>(kConstructionCell);
  colView_->registerCellClass<TrackBrowserCell>(kTrackCell);
  // This shared_ptr points at the screen but shares the ownership of alive_, so handing it out
  // does not make the list an owner of the screen. The delegate below and the choosers' delegates
  // are passed the same way.
  colView_->setDataSource(
      std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  colView_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
}

// Adds one captioned chooser to the panel. The chooser comes back through `select` and the row as
// the result, so the caller can place the next row below it. newContainer_ must already exist.
std::shared_ptr<View> EditorBrowserScreen::addNewPanelRow(float y, const char* captionKey,
                                                          std::shared_ptr<TDSelect>& select) {
  const float w = bounds().size.width;
  const float s = ips_;
  auto row = std::make_shared<View>(phone_ ? rect_make(20 * s, y, w - 40 * s, 70 * s)
                                           : rect_make(80 * s, y, w - 160 * s, 70 * s));
  row->setBackgroundColor(Color::rgba(0, 0, 0, 0.3f));
  row->layer().cornerRadius = 5 * s;
  const float height = row->bounds().size.height;
  auto caption = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(20 * s, 0, 100 * s, height), 3, static_cast<int>(14 * s), Color::white(1, 1), 0);
  caption->setTextAlignment(TextAlignment::Right);
  caption->setText(browser_text(captionKey));
  row->addSubview(caption);
  // The chooser has a fixed height of 49 and is centred on a whole point: in a row of 70 the
  // offset is 10.5, floored to 10.
  select = std::make_shared<TDSelect>(rect_make(135 * s, std::floor((height - 49) / 2), 260 * s, 49));
  select->setDelegate(std::shared_ptr<TDSelectDelegate>(alive_, static_cast<TDSelectDelegate*>(this)));
  row->addSubview(select);
  newContainer_->addSubview(row);
  return row;
}

void EditorBrowserScreen::buildNewPanel() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = bounds().size.width;
  const float h = bounds().size.height;
  const float s = ips_;
  newContainer_ = std::make_shared<View>(rect_make(0, 0, w, h));
  // The panel starts invisible; showNew fades it in, and hideNew takes an alpha of 0 to mean there
  // is nothing to hide.
  newContainer_->setAlpha(0);
  addSubview(newContainer_);

  std::shared_ptr<View> themeRow =
      addNewPanelRow(phone_ ? 90 * s : 175 * s, "NewTrackThemeCaption", themeSelect_);
  // Placed from the first row's bottom edge: on a phone at scale 1 the first row spans 90 to 160,
  // so this one starts at 170.
  std::shared_ptr<View> areaRow =
      addNewPanelRow(themeRow->frame().maxY() + 10 * s, "NewTrackAreaCaption", areaSelect_);
  // Stands to the right of the area chooser; changeArea writes the unit here on tablets and leaves
  // it empty on phones.
  areaInfo_ = gui.labelWithFrame(
      rect_make(areaSelect_->frame().origin.x + 270 * s, 0, 130 * s, areaRow->bounds().size.height), 2,
      static_cast<int>(11 * s), Color::white(1, 1), 0);
  areaRow->addSubview(areaInfo_);

  const std::weak_ptr<int> owner = alive_;
  // Makes a button handler from a member function. `this` is captured as a plain pointer, so the
  // token has to be checked before the call.
  auto act = [this, owner](void (EditorBrowserScreen::*action)()) {
    return [this, owner, action](Control&) {
      if (!owner.expired()) (this->*action)();
    };
  };
  startButton_ = gui.buttonWithStyle(1, 0.7f * s, 180 * s);
  startButton_->setTitle("CREATE", kControlStateNormal);
  const Size start = startButton_->bounds().size;
  startButton_->setCenter(
      {std::floor(w - start.width / 2 - 10 * s), std::floor(h - start.height / 2 - 10 * s)});
  startButton_->addTarget(alive_, act(&EditorBrowserScreen::buildTrack), kControlEventTouchUpInside);
  newContainer_->addSubview(startButton_);

  tutorialButton_ = gui.buttonWithStyle(0, 0.7f * s, 180 * s);
  tutorialButton_->setTitle("TUTORIAL", kControlStateNormal);
  const Size tutorial = tutorialButton_->bounds().size;
  tutorialButton_->setCenter(
      {std::floor(tutorial.width / 2 + 40 * s), std::floor(h - tutorial.height / 2 - 10 * s)});
  tutorialButton_->addTarget(alive_, act(&EditorBrowserScreen::startTutorial), kControlEventTouchUpInside);
  newContainer_->addSubview(tutorialButton_);

  builder_ = std::make_shared<ImageView>(rect_make(0, h - 87 * s, 84 * s, 87 * s));
  builder_->setImage(TDImage::imageNamed("editor_tutorial_figure"));
  builder_->setContentMode(ContentMode::ScaleAspectFit);
  // The figure is added after the tutorial button and overlaps its left part, so it must let
  // touches through to the button.
  builder_->setUserInteractionEnabled(false);
  newContainer_->addSubview(builder_);
}

void EditorBrowserScreen::buildMenuButton() {
  chrome_->wireMenuButton(
      alive_, [this] { menuDown(); }, [this] { menuUp(); }, [this] { showMenu(); });
  addSubview(chrome_->menuButton());
}

void EditorBrowserScreen::show() {
  TDScreen::show();
  shell_answer(&AppShell::hideTransition);
  shell_answer(&AppShell::showStatusBarAnimated, true);
  shell_answer(&AppShell::showStatusBarBack);
  // The first appearance opens the New panel. Coming back to the construction list reads it again,
  // since a track may have changed meanwhile; a published list is left as it is.
  if (list_type_ == kOwnTrackListUnset) {
    setListType(kOwnTrackListNew);
  } else if (list_type_ == kOwnTrackListConstruction) {
    loadConstruction();
  }
  // Removed before it is added, so that a second show without a hide does not leave two observers.
  center_.removeObserver(alive_, kReachabilityChanged);
  const std::weak_ptr<int> owner = alive_;
  center_.addObserver(alive_, kReachabilityChanged, nullptr, [this, owner](const Notification&) {
    // Only the published list depends on the network; the tutorial must not be asked to quit by it.
    if (!owner.expired() && list_type_ == kOwnTrackListPublished && !tutorial_running()) refresh();
  });
}

void EditorBrowserScreen::hide() {
  TDScreen::hide();
  center_.removeObserver(alive_);
  if (TorvandaClient* client = TDPlayer::currentPlayer().serverClient()) {
    // The exchange empties the stored handle while cancelling, so a later load does not cancel the
    // same request again.
    client->http().cancel(std::exchange(publishedRequest_, {}));
  }
  // Taken down here and not left to the reply handlers, as the request has just been cancelled.
  hideLoader();
}

// Switches the visible list. While the tutorial runs, a choice only tells the tutorial to quit and
// the current list stays; the player has to choose again afterwards.
void EditorBrowserScreen::setListType(int type) {
  // The first list is shown whatever runs: before it the screen would be empty.
  if (list_type_ != kOwnTrackListUnset && tutorial_running()) {
    EditorTutorial::sharedInstance()->quitTutorial();
    return;
  }
  // Set before the loads below, because showEmpty and the data source methods pick their text and
  // rows by it.
  list_type_ = type;
  if (type == kOwnTrackListNew) {
    showNew();
  } else {
    hideNew();
  }
  if (list_type_ == kOwnTrackListConstruction) loadConstruction();
  if (list_type_ == kOwnTrackListPublished) loadPublished();
  updateCaption();
}

void EditorBrowserScreen::showNew() {
  hideEmpty();
  // startTutorial hides the figure and its button, so opening the panel brings both back.
  builder_->setHidden(false);
  tutorialButton_->setHidden(false);
  View::animateWithDuration(kFadeTime, [this] {
    colView_->setAlpha(0);
    newContainer_->setAlpha(1);
  });
}

void EditorBrowserScreen::hideNew() {
  if (newContainer_->alpha() == 0) return;
  View::animateWithDuration(kFadeTime, [this] { newContainer_->setAlpha(0); });
}

void EditorBrowserScreen::updateCaption() {
  const char* key = list_type_ == kOwnTrackListConstruction ? "CaptionConstruction"
                    : list_type_ == kOwnTrackListNew        ? "CaptionNew"
                                                            : "MenuPublished";
  chrome_->updateCaption(browser_text(key));
}

void EditorBrowserScreen::loadConstruction() {
  *constructionTracks_ = Json::array();
  hideEmpty();
  const Json rows = Database::sharedDatabase().getConstructionTracks();
  // A store that cannot be read answers no list at all: the tracks are not gone.
  if (!rows.is_array()) {
    // A message of its own replaces the usual empty text, which would tell the player there are no
    // tracks.
    showEmpty(kOwnTracksUnreadableMessage);
  } else {
    if (rows.empty()) showEmpty();
    // Each row costs another database read and a parse of its document, all before the list
    // appears.
    for (const Json& row : rows) constructionTracks_->push_back(construction_entry(row));
  }
  // Runs in the failed and empty cases too, so that cards of an earlier load disappear.
  updateCollectionView();
}

// Reloads the row while it is invisible, then fades it in as it slides into place. The frame is
// moved right by 40 and the animation takes the same 40 off again, so the two shifts must stay
// equal or the row drifts with every load.
void EditorBrowserScreen::updateCollectionView() {
  colView_->setAlpha(0);
  Rect frame = colView_->frame();
  frame.origin.x += kListSlide;
  colView_->setFrame(frame);
  colView_->reloadData();
  View::animateWithDuration(kListSlideTime, [this] {
    Rect back = colView_->frame();
    back.origin.x -= kListSlide;
    colView_->setFrame(back);
    colView_->setAlpha(1);
  });
}

void EditorBrowserScreen::loadPublished() {
  TDPlayer& player = TDPlayer::currentPlayer();
  TorvandaClient* client = player.serverClient();
  // Signing in, network and client are all needed; showEmpty without a message then works out
  // which of the first two to mention.
  if (!player.isFacebookSignedIn() || !shell_answer(&AppShell::getNetworkReachable) || !client) {
    showEmpty();
    *loaded_tracks_ = Json::array();
    colView_->reloadData();
    return;
  }
  const PlayerIdentity identity = player.serverIdentity();
  const std::optional<ServerRequest> request = TorvandaClient::trackList(10, identity, nullptr, {});
  if (!request || identity.serverID.empty()) {
    // The server cannot tell whose tracks to list: the player must sign in again.
    LOG("tracks load skipped: the player has no server id or access token");
    showEmpty(browser_text("PublishedLoginRequired"));
    *loaded_tracks_ = Json::array();
    colView_->reloadData();
    return;
  }
  hideEmpty();
  // The array is not cleared first, so tracks of an earlier load can stay listed while the request
  // is out.
  colView_->reloadData();
  showLoader();
  // Only one request may be out, since publishedRequest_ holds a single handle and both answers
  // would write the same array.
  client->http().cancel(publishedRequest_);
  const std::weak_ptr<int> owner = alive_;
  publishedRequest_ = client->call(
      *request, ServerReplyRule::CodeBelowOne,
      [this, owner](const ServerReply& reply) {
        if (owner.expired()) return;
        // The request is finished, so its handle is dropped before hide or another load could
        // cancel it.
        publishedRequest_ = {};
        hideLoader();
        if (reply.outcome == ServerOutcome::Refused) {
          LOG("%s", reply.message.c_str());
          return;
        }
        const TrackListAnswer answer = track_infos_from_reply(reply);
        // Tells a reply without any list, which is a failure, from a valid list with no tracks,
        // which changeData shows as empty.
        if (!answer.listed) {
          LOG("tracks load failed: the reply holds no track list");
          publishedListFailed();
          return;
        }
        *loaded_tracks_ = *answer.tracks;
        changeData();
      },
      [this, owner](const HttpError& error) {
        if (owner.expired()) return;
        publishedRequest_ = {};
        LOG("tracks load failed %s", error.reason.c_str());
        publishedListFailed();
        hideLoader();
      });
}

// Empties the list before the notice goes up, so that the message does not stand over old cards.
void EditorBrowserScreen::publishedListFailed() {
  *loaded_tracks_ = Json::array();
  colView_->reloadData();
  showEmpty(kPublishedFailedMessage);
}

void EditorBrowserScreen::changeData() {
  hideLoader();
  if (loaded_tracks_->empty()) {
    showEmpty();
  } else {
    hideEmpty();
  }
  const std::weak_ptr<EditorBrowserScreen> weak = self();
  // The reload waits until the row has faded out, so the cards are not seen changing. The
  // completion runs later, when the screen may be gone, and so locks a weak pointer first.
  View::animateWithDuration(
      0.2, [this] { colView_->setAlpha(0); },
      [weak](bool) {
        std::shared_ptr<EditorBrowserScreen> screen = weak.lock();
        if (!screen) return;
        screen->colView_->reloadData();
        View::animateWithDuration(kFadeTime, [screen] { screen->colView_->setAlpha(1); });
      });
}

// Shows `failure` if there is one, else a text fitting the list. Construction comes first because
// it needs neither account nor network; for the published list a missing sign-in outranks a
// missing connection, and "no tracks" is claimed only when both are in order.
void EditorBrowserScreen::showEmpty(const std::string& failure) {
  std::string text = failure;
  if (text.empty()) {
    if (list_type_ == kOwnTrackListConstruction) {
      text = browser_text("ConstructionEmptyTracks");
    } else if (!TDPlayer::currentPlayer().isFacebookSignedIn()) {
      text = browser_text("PublishedLoginRequired");
    } else if (shell_answer(&AppShell::getNetworkReachable)) {
      text = browser_text("PublishedEmptyTracks");
    } else {
      text = kConnectionMessage;
    }
  }
  chrome_->showEmpty(text);
}

void EditorBrowserScreen::hideEmpty() { chrome_->hideEmpty(); }

void EditorBrowserScreen::showLoader() { chrome_->showLoader(); }

void EditorBrowserScreen::hideLoader() { chrome_->hideLoader(); }

int EditorBrowserScreen::numberOfItemsInSection(ListView&, int) {
  if (list_type_ == kOwnTrackListPublished) return static_cast<int>(loaded_tracks_->size());
  if (list_type_ == kOwnTrackListConstruction) return static_cast<int>(constructionTracks_->size());
  // The New panel and the unset state have no cards.
  return 0;
}

std::shared_ptr<ListCell> EditorBrowserScreen::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  const size_t item = static_cast<size_t>(path.item);
  if (list_type_ == kOwnTrackListConstruction) {
    // The cell class has to match the one registered under this identifier in buildList.
    auto cell = list.dequeueReusableCell<EditorBrowserCell>(kConstructionCell);
    cell->setTrack((*constructionTracks_)[item], path.item);
    return cell;
  }
  auto cell = list.dequeueReusableCell<TrackBrowserCell>(kTrackCell);
  cell->setTrack((*loaded_tracks_)[item], path.item);
  return cell;
}

void EditorBrowserScreen::didSelectItemAtIndexPath(ListView&, IndexPath path) {
  const size_t item = static_cast<size_t>(path.item);
  if (list_type_ == kOwnTrackListConstruction) {
    // The index is checked because the arrays can change before the list reloads: changeData, for
    // one, reloads only after a fade of 0.2 seconds, and a tap can fall in between.
    if (item < constructionTracks_->size())
      shell_answer(&AppShell::showEditorDetail, (*constructionTracks_)[item]);
    return;
  }
  if (item < loaded_tracks_->size()) shell_answer(&AppShell::showTrackDetail, (*loaded_tracks_)[item]);
}

void EditorBrowserScreen::selectDidChangeValue(TDSelect& select, int increment) {
  // Both choosers report to this screen, so the sender's address tells them apart.
  if (&select == areaSelect_.get()) {
    changeArea(increment);
  } else if (&select == themeSelect_.get()) {
    changeTheme(increment);
  }
}

void EditorBrowserScreen::changeTheme(int increment) {
  const int count = static_cast<int>(theme_list.size);
  if (count == 0) return;
  selectedThemeIndex_ = wrapped(selectedThemeIndex_, increment, count);
  // The description is for the player; buildTrack passes on the theme's name instead.
  themeSelect_->updateText(theme_list[static_cast<uint32_t>(selectedThemeIndex_)]->desc);
}

void EditorBrowserScreen::changeArea(int increment) {
  // The shorter of the two tables sets the count, so one index is valid in both.
  const int count = static_cast<int>(std::min(area_widths.size, area_heights.size));
  if (count == 0) return;
  selectedArea_ = wrapped(selectedArea_, increment, count);
  const int width = static_cast<int>(area_widths[static_cast<uint32_t>(selectedArea_)]);
  const int height = static_cast<int>(area_heights[static_cast<uint32_t>(selectedArea_)]);
  const std::string metres = browser_text("NewTrackAreaUnitMeters");
  // Every device shows metres; a tablet puts the unit beside the chooser.
  if (phone_) {
    areaSelect_->updateText(
        utils_format_string("%d x %d %s", width * kAreaCellMetres, height * kAreaCellMetres, metres.c_str()));
  } else {
    areaSelect_->updateText(
        utils_format_string("%d x %d", width * kAreaCellMetres, height * kAreaCellMetres));
    areaInfo_->setText(metres);
  }
}

void EditorBrowserScreen::buildTrack() {
  const int count = static_cast<int>(theme_list.size);
  // The indexes below rely on these tables having entries, as changeTheme and changeArea leave the
  // selection at its old value when there is nothing to choose from.
  if (count == 0 || area_widths.size == 0) return;
  const std::string theme = theme_list[static_cast<uint32_t>(selectedThemeIndex_)]->name;
  // The tutorial's steps are written for the summer themes.
  if (tutorial_running() && theme == "theme2") {
    ShellAlert alert;
    alert.message = "Please choose any theme except from Winter theme for tutorial.";
    alert.caption = text_uppercase("Winter not in tutorial");
    alert.cancelLabel = "OK";
    alert.figure = 1;
    shell_answer(&AppShell::showAlert, alert);
    return;
  }
  // The size is passed in cells, not in the metres shown on the panel.
  shell_answer(&AppShell::editorBrowserStartEditorWithAreaWidth,
               static_cast<int>(area_widths[static_cast<uint32_t>(selectedArea_)]),
               static_cast<int>(area_heights[static_cast<uint32_t>(selectedArea_)]), theme);
}

// Points the player to the CREATE button and starts the tutorial. The figure and the tutorial
// button stay hidden until showNew runs again.
void EditorBrowserScreen::startTutorial() {
  TDGUIHelper::sharedInstance().highlightView(startButton_, colorWithHex(kGlowColor), 0.8);
  if (std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance()) tutorial->startTutorial();
  builder_->setHidden(true);
  tutorialButton_->setHidden(true);
}

void EditorBrowserScreen::menuDown() {
  TDUiSounds::smallButtonDown();
  chrome_->setMenuPressed(true);
}

void EditorBrowserScreen::menuUp() { chrome_->setMenuPressed(false); }

void EditorBrowserScreen::showMenu() {
  // The menu gets its browser here and not where it is created, because self() is not available in
  // the constructor.
  menu_->setBrowser(self());
  shell_answer(&AppShell::addAlert, std::static_pointer_cast<View>(menu_));
  // The current list type goes along so that the menu knows which list is active.
  menu_->showWithActiveBrowser(list_type_);
}
