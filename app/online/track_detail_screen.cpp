/*
 * The constructor builds the whole screen from the track's listing, and show() then makes the
 * track raceable: a cached one enables START NOW at once, any other is fetched, read, written to
 * the cache and read back first. The toolbar waits below the screen's edge and slides in when the
 * cache check passes or when the loader panel has slid away, so it also comes after a failed
 * download, with START NOW left as it was. The length line and the surface shares arrive
 * separately but share one label, which is refilled whole from both. Callbacks of the download
 * check a weak token before they touch the screen.
 */
#include "app/online/track_detail_screen.h"

#include <cmath>
#include <utility>

#include "app/online/track_detail_button.h"
#include "app/online/track_download.h"
#include "app/options/country_names.h"
#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/theme_colors.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/td_loader_view.h"
#include "app/toolkit/td_padded_label.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "common/track_document/track_document.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr int kTracksMusicCue = 3;
constexpr int kDownloadedTrack = 2;
constexpr int kSingleRace = 2;
constexpr int kForwardDirection = 1;
constexpr int kStarCount = 5;
constexpr float kToolbarHeight = 70;
constexpr float kLoaderHeight = 36;
constexpr const char* kLoadingCaption = "Loading track details...";
constexpr const char* kConnectionMessage = "Please check your connection and try again.";

// Template rendering draws the picture in the view's tint, so one star picture serves lit and
// unlit. A picture that is not found gives null.
std::shared_ptr<UIImage> template_image(const char* name) {
  std::shared_ptr<UIImage> image = TDImage::imageNamed(name);
  return image ? image->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr;
}

// An icon that lets touches through to its button, centred on `centre`.
std::shared_ptr<ImageView> icon_view(const char* name, Size size, Point centre, const Color& tint) {
  auto icon = std::make_shared<ImageView>(rect_make(0, 0, size.width, size.height));
  icon->setImage(template_image(name));
  icon->setTintColor(tint);
  icon->setCenter(centre);
  icon->setUserInteractionEnabled(false);
  return icon;
}

// "City, COUNTRY" of the parts the track has.
std::string location_text(const TrackInfo& track) {
  const std::string city = json_text_of(track, "city");
  const std::string country = text_uppercase(json_text_of(track, "country"));
  // With one part missing the plain join is just the other part, so no comma is left over; with
  // both missing the text is empty, which later hides the label.
  return city.empty() || country.empty() ? city + country : city + ", " + country;
}

// Cuts the fraction off for the helpers' whole sizes: 16 at a scale of 1.3 is 20.8 and becomes 20.
int whole(float points) { return static_cast<int>(points); }

}  // namespace

TrackDetailScreen::TrackDetailScreen(const TrackInfo& track)
    : TDScreen(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                         static_cast<float>(TorvandaController::h()))),
      trackInfo_(std::make_shared<const TrackInfo>(track)),
      trackId_(json_id_text(json_member(track, "id")).value_or("")),
      ips_(TorvandaController::iphone_scale()),
      phone_(isPhoneEarly || isPhoneMid || isPhoneLate) {
  // A track without an id keeps an empty trackId_: it is no favourite, never counts as cached and
  // is not asked for from the server.
  isFavorite_ = !trackId_.empty() && Database::sharedDatabase().checkFavouriteTrackForId(trackId_);
  setScreenId(kScreenId);
  themeIndex_ = track_info_theme_number(json_member(track, "theme"));
  backgroundName_ = themeIndex_ == 2   ? "track_detail_bg_winter"
                    : themeIndex_ == 3 ? "track_detail_bg_outback"
                                       : "track_detail_bg_forest";
  // Only winter has a bar of its own; the outback shares the forest's.
  barName_ = themeIndex_ == 2 ? "track_detail_bar_winter" : "track_detail_bar_forest";
  // Points at the helper's own colours instead of copying them. The build calls below read through
  // it, so it is set before them.
  colors_ = &TDGUIHelper::sharedInstance().colorsForTheme(themeIndex_);
  background_ = std::make_shared<ImageView>(bounds());
  background_->setImage(TDImage::imageNamed(backgroundName_, "jpg"));
  addSubview(background_);
  // Later subviews lie above earlier ones, so the toolbar is built last to cover the information
  // where they meet.
  buildInformation();
  buildToolbar();
}

TrackDetailScreen::~TrackDetailScreen() {
  // For a screen destroyed without hide() while its download runs. After hide() the handle is
  // empty and there is nothing left to cancel.
  if (!request_.valid()) return;
  if (TorvandaClient* client = TDPlayer::currentPlayer().serverClient()) client->http().cancel(request_);
}

void TrackDetailScreen::buildInformation() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  const Color& text = colors_->rallyTextColor;
  const Color shade = Color::rgba(0, 0, 0, 0.5f);

  authorLabel_ =
      gui.labelWithFrame(rect_make(20 * s, 81 * s, 0, 20 * s), 3, whole(16 * s), colors_->titleTextColor, 0);
  authorLabel_->setBackgroundColor(colors_->titleBgColor);
  authorLabel_->setText(json_text_of(*trackInfo_, "author"));
  gui.updateLabelFrame(*authorLabel_, whole(15 * s), whole(70 * s), whole(200 * s));
  addSubview(authorLabel_);

  locationLabel_ = gui.paddedLabelWithFrame(rect_make(20 * s, 118 * s, 0, 22 * s), 2, whole(12 * s), text, 0);
  locationLabel_->setLeftPadding(30 * s);
  locationLabel_->setBackgroundColor(shade);
  locationLabel_->setText(location_text(*trackInfo_));
  Rect place = locationLabel_->frame();
  // 30 of the 35 is the left padding, which starts the text at 50, clear of the flag that ends at
  // 46; the other 5 is room at the right. At scale 1 a text 80 wide makes a label of 115.
  place.size.width = text_size(locationLabel_->text(), locationLabel_->font()).width + 35 * s;
  locationLabel_->setFrame(place);
  // An empty text would still leave a shaded strip 35 wide.
  locationLabel_->setHidden(locationLabel_->text().empty());
  addSubview(locationLabel_);
  flag_ = std::make_shared<ImageView>(rect_make(22 * s, 120 * s, 24 * s, 18 * s));
  flag_->setContentMode(ContentMode::ScaleAspectFit);
  flag_->setImage(country_flag_image(json_text_of(*trackInfo_, "country")));
  addSubview(flag_);

  detailsLabel_ =
      gui.paddedLabelWithFrame(rect_make(20 * s, 145 * s, 150 * s, 70 * s), 2, whole(12 * s), text, 0);
  detailsLabel_->setLeftPadding(10 * s);
  detailsLabel_->setNumberOfLines(0);
  detailsLabel_->setBackgroundColor(shade);
  addSubview(detailsLabel_);

  // The order matters: the outline reports its surfaces into detailsLabel_, which must exist by
  // then, and showLength asks the outline for its measured length.
  buildPreview();
  showLength();

  titleLabel_ =
      gui.labelWithFrame(rect_make(20 * s, 40 * s, 0, 40 * s), 3, whole(22 * s), colors_->titleTextColor, 0);
  titleLabel_->setBackgroundColor(colors_->titleBgColor);
  titleLabel_->setText(json_text_of(*trackInfo_, "title"));
  gui.updateLabelFrame(*titleLabel_, whole(15 * s), whole(70 * s), whole(380 * s));
  addSubview(titleLabel_);
}

void TrackDetailScreen::buildPreview() {
  const float s = ips_;
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  // A phone's outline has a fixed height. A tablet's runs from 65 down to h - 100 (65 + h - 165),
  // which ends 30 above the toolbar once that has slid in, all in scaled lengths.
  previewView_ =
      std::make_shared<PreviewView>(rect_make(w - 245 * s, 65 * s, 240 * s, phone_ ? 170 * s : h - 165 * s));
  previewView_->setPadding(5 * s);
  previewView_->setStyle(1);
  previewView_->setRenderCheckpoints(false);
  previewView_->setLineColor(colors_->titleTextColor);
  previewView_->setLineWidth(phone_ ? 3 : 4);
  previewView_->setIconsScale(phone_ ? 0.8f * s : 1.0f);
  previewView_->setUserInteractionEnabled(false);
  // Set before the roads go in, so that no report of surfaces comes without a receiver.
  previewView_->setDelegate(this);
  const std::optional<Json> roads = track_info_roads(json_member(*trackInfo_, "road_data"));
  // A listing without readable roads leaves the outline empty until takeCachedRoads fills it.
  if (roads) previewView_->updateRoad(*roads, track_listing_theme_name(json_member(*trackInfo_, "theme")));
  addSubview(previewView_);
}

// Adds a button of the toolbar's full height to toolbar_, which must exist already. The caller
// puts the icon in and moves x on by the button's width.
std::shared_ptr<TrackDetailButton> TrackDetailScreen::addToolbarButton(float x, float width,
                                                                       void (TrackDetailScreen::*action)()) {
  auto button = std::make_shared<TrackDetailButton>(rect_make(x, 0, width, kToolbarHeight * ips_));
  control_add_action(*button, this, action);
  toolbar_->addSubview(button);
  return button;
}

void TrackDetailScreen::buildToolbar() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  const float height = kToolbarHeight * s;
  // Its top edge starts at the screen's bottom, out of sight; showToolbar brings it in.
  toolbar_ = std::make_shared<View>(rect_make(0, h, w, height));
  auto bar = std::make_shared<ImageView>(rect_make(0, 0, w, height));
  bar->setImage(TDImage::imageNamed(barName_));
  gui.addDropShadowToView(*bar, 4, 0.7f);
  toolbar_->addSubview(bar);

  startButton_ = gui.buttonWithStyle(1, 0.6f * s, 160 * s);
  startButton_->setTitle("START NOW", kControlStateNormal);
  // The size as seen, from the same 0.6 * s the button was made with, so that the margin at the
  // right and bottom is 10 * s. At scale 1, bounds of 200 by 80 show as 120 by 48; on a bar 800 by
  // 70 the centre is then (730, 36).
  const Size shown = {startButton_->bounds().size.width * 0.6f * s,
                      startButton_->bounds().size.height * 0.6f * s};
  startButton_->setCenter(
      {std::floor(w - 10 * s - shown.width / 2), std::floor(height - 10 * s - shown.height / 2)});
  // Stays off until the track is known to be in the cache.
  startButton_->setEnabled(false);
  control_add_action(*startButton_, this, &TrackDetailScreen::startRace);
  toolbar_->addSubview(startButton_);

  // The narrower first two buttons take the row from 365 to 305 scaled points, leaving more of a
  // small screen to START NOW.
  const bool smallest = isPhoneEarly != 0;
  const Color dim = Color::white(1, 0.5f);
  float x = 0;
  reportButton_ = addToolbarButton(x, (smallest ? 60 : 80) * s, &TrackDetailScreen::showProblem);
  // The button's centre is in the toolbar's coordinates and the icon's in the button's. They agree
  // only because this button starts at x = 0; the others take the middle of their bounds.
  reportButton_->addSubview(icon_view("icon_problem", {25 * s, 25 * s}, reportButton_->center(), dim));
  x += reportButton_->bounds().size.width;
  favoriteButton_ = addToolbarButton(x, (smallest ? 40 : 80) * s, &TrackDetailScreen::switchFavorite);
  updateFavorite();
  x += favoriteButton_->bounds().size.width;
  ratingButton_ = addToolbarButton(x, 125 * s, &TrackDetailScreen::showRating);
  const int rating = json_int32(json_member(*trackInfo_, "rating"));
  const Point middle = {ratingButton_->bounds().size.width / 2, height / 2};
  for (int i = 0; i < kStarCount; ++i) {
    // A rating of 3 lights the stars 0, 1 and 2.
    const Color tint = i < rating ? Color::white(1, 0.9f) : Color::rgba(0, 0, 0, 0.5f);
    // The 2 is the index of the middle one of five stars, so it has to follow kStarCount. At scale
    // 1 the centres lie at -40, -20, 0, 20 and 40 from the middle, with gaps of 6 between stars 14
    // wide.
    const Point centre = {middle.x + static_cast<float>(i - 2) * 20 * s, middle.y};
    ratingButton_->addSubview(icon_view("icon_star", {14 * s, 14 * s}, centre, tint));
  }
  x += ratingButton_->bounds().size.width;
  leaderboardButton_ = addToolbarButton(x, 80 * s, &TrackDetailScreen::showLeaderboard);
  const Point centre = {leaderboardButton_->bounds().size.width / 2, height / 2};
  leaderboardButton_->addSubview(icon_view("icon_leaderboard", {50 * s, 20 * s}, centre, dim));
  addSubview(toolbar_);
}

void TrackDetailScreen::show() {
  TDScreen::show();
  shell_answer(&AppShell::hideTransition);
  shell_answer(&AppShell::showStatusBarAnimated, true);
  shell_answer(&AppShell::showStatusBarBack);
  loadTrackFromServer();
  updatePB();
  updateFavorite();
  sound_start_effect(SOUND_UI_PASSES);
  sound_begin_music_cue(kTracksMusicCue);
}

void TrackDetailScreen::hide() {
  hideToolbar();
  if (TorvandaClient* client = TDPlayer::currentPlayer().serverClient()) client->http().cancel(request_);
  // Emptied so that the next show() can start a new download; loadTrackFromServer does nothing
  // while the handle is valid.
  request_ = {};
  // A download cancelled here never ends: its panel goes with it.
  if (loaderView_) loaderView_->removeFromSuperview();
  loaderView_.reset();
  loader_.reset();
  TDScreen::hide();
}

// Reads the database at each call. A row without a "data" text does not count, so such a track is
// downloaded again.
bool TrackDetailScreen::trackCached() const {
  return !trackId_.empty() &&
         json_text(json_member(Database::sharedDatabase().getCachedTrackForId(trackId_), "data")).has_value();
}

void TrackDetailScreen::showLength() {
  const std::optional<float> metres = track_info_metres(*trackInfo_, previewView_->drivenLength());
  // One decimal: 4260 metres read "4.3 km". With no length the line is empty and takes no row in
  // the details.
  lengthLine_ = metres ? utils_format_string("%.1f km", static_cast<double>(*metres) / 1000.0) : "";
  fillDetails();
}

void TrackDetailScreen::fillDetails() {
  std::string text = lengthLine_;
  // The line break goes only between parts, so without a length the first share starts the text
  // instead of following a blank line.
  for (const std::string& share : materials_) text = text.empty() ? share : text + "\n" + share;
  detailsLabel_->setText(text);
}

void TrackDetailScreen::takeCachedRoads() {
  // An outline that can already be measured keeps the roads it has.
  if (previewView_->drivenLength()) return;
  const std::optional<TrackInfo> cached =
      track_info_from_cache_row(Database::sharedDatabase().getCachedTrackForId(trackId_));
  const std::optional<Json> roads =
      cached ? track_info_roads(json_member(*cached, "road_data")) : std::nullopt;
  if (!roads) return;
  // Theme and roads both come from the cached row, so they belong together.
  previewView_->updateRoad(*roads, track_listing_theme_name(json_member(*cached, "theme")));
  // The new roads may give a length where the listing had none.
  showLength();
}

void TrackDetailScreen::loadTrackFromServer() {
  if (trackCached()) {
    takeCachedRoads();
    startButton_->setEnabled(true);
    showToolbar();
    return;
  }
  // One download at a time: a second call during it leaves the request and its panel alone.
  if (request_.valid()) return;
  // Shown before the checks below, so that their failures also leave through hideLoader, whose end
  // brings in the toolbar.
  showLoader();
  TDPlayer& player = TDPlayer::currentPlayer();
  TorvandaClient* client = player.serverClient();
  if (!client || trackId_.empty()) {
    LOG("track load failed: %s", client ? "the track has no id" : "no game-server client");
    downloadFailed(kTrackDownloadFailedMessage);
    return;
  }
  // The callbacks hold `this` bare. The token dies with the screen, so they test it before
  // touching a member.
  const std::weak_ptr<int> owner = alive_;
  request_ = client->call(
      TorvandaClient::trackGet(player.serverIdentity(), trackId_), ServerReplyRule::CodeBelowOne,
      [this, owner](const ServerReply& reply) {
        if (owner.expired()) return;
        // Emptied before the reply is handled: the request is over, and a download that turns out
        // unusable can be tried again.
        request_ = {};
        trackArrived(reply);
      },
      [this, owner](const HttpError& error) {
        if (owner.expired()) return;
        request_ = {};
        LOG("track load failed %s", error.reason.c_str());
        downloadFailed(kConnectionMessage);
      });
}

void TrackDetailScreen::trackArrived(const ServerReply& reply) {
  const TrackDownload download = track_download_read(reply);
  if (!download.accepted) {
    downloadFailed(download.message);
    return;
  }
  Database& database = Database::sharedDatabase();
  database.insertCachedTrackWithId(trackId_, download.data, download.author,
                                   json_text_of(*trackInfo_, "title"));
  // Read back instead of trusting the insert, because startRace makes the same check and would
  // otherwise do nothing behind an enabled button.
  if (!trackCached()) {
    LOG("track load failed: the track cache did not take it");
    downloadFailed(kTrackDownloadFailedMessage);
    return;
  }
  if (download.record) {
    LOG("updating normal record");
    updatePlayerRecord(*download.record, kForwardDirection);
  }
  takeCachedRoads();
  // Enabled before the panel leaves, so the toolbar slides in with START NOW ready.
  startButton_->setEnabled(true);
  hideLoader();
}

// Hiding the loader brings the toolbar in, so reporting, rating, favourite and leaderboard stay in
// reach without the track.
void TrackDetailScreen::downloadFailed(const std::string& message) {
  shell_answer(&AppShell::showErrorMessage, message);
  hideLoader();
}

void TrackDetailScreen::updatePlayerRecord(const Json& values, int direction) {
  Database::sharedDatabase().setRecordOnTrack(trackId_, values, direction, true);
}

void TrackDetailScreen::updatePB() {
  if (pbView_ || trackId_.empty()) return;
  const int64_t time = Database::sharedDatabase().getRecordTimeOnTrack(trackId_, kForwardDirection);
  // Zero or less counts as no record, and a later call may still build the panel.
  if (time <= 0) return;
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  // The details end at 215 (145 + 70), so the panel sits 5 below them.
  pbView_ = std::make_shared<View>(rect_make(20 * s, 220 * s, 150 * s, 20 * s));
  pbView_->setBackgroundColor(Color::rgba(0, 0, 0, 0.5f));
  pbCaption_ =
      gui.labelWithFrame(rect_make(5 * s, 0, 40 * s, 20 * s), 2, whole(12 * s), colors_->rallyTextColor, 0);
  pbCaption_->setText("PB:");
  pbLabel_ =
      gui.labelWithFrame(rect_make(50 * s, 0, 90 * s, 20 * s), 3, whole(12 * s), colors_->rallyTextColor, 0);
  // The stored time has 64 bits; one beyond the 32-bit range is held at its limit instead of
  // wrapping round.
  pbLabel_->setText(utils_make_time_string(saturate_int32(time)));
  pbView_->addSubview(pbCaption_);
  pbView_->addSubview(pbLabel_);
  // Built after the toolbar, so a plain addSubview would lay it on top of it.
  insertSubviewBelowSubview(pbView_, *toolbar_);
}

void TrackDetailScreen::updateFavorite() {
  const float s = ips_;
  // Walks a copy, since removing a subview changes the button's own list during the loop.
  for (const auto& subview : std::vector<std::shared_ptr<View>>(favoriteButton_->subviews())) {
    // Takes out the old heart but spares the image view the button itself owns; without this the
    // hearts would pile up with each call.
    if (std::dynamic_pointer_cast<ImageView>(subview) && subview != favoriteButton_->imageView())
      subview->removeFromSuperview();
  }
  const Point centre = {favoriteButton_->bounds().size.width / 2, favoriteButton_->bounds().size.height / 2};
  favoriteButton_->addSubview(icon_view(isFavorite_ ? "racen_icon_heart_sel" : "racen_icon_heart",
                                        {50 * s, 50 * s}, centre,
                                        isFavorite_ ? Color::white(1, 1) : Color::white(1, 0.5f)));
}

void TrackDetailScreen::switchFavorite() {
  if (trackId_.empty()) return;
  Database& database = Database::sharedDatabase();
  if (isFavorite_) {
    database.deleteFavouriteTrackWithId(trackId_);
  } else {
    database.insertFavouriteTrackWithId(trackId_, json_text_of(*trackInfo_, "author"),
                                        json_text_of(*trackInfo_, "title"));
  }
  // The flag is flipped here and not read back, and the heart is then redrawn from it.
  isFavorite_ = !isFavorite_;
  updateFavorite();
}

void TrackDetailScreen::slideToolbar(float centreY) {
  // The animation holds the toolbar itself and not the screen.
  const std::shared_ptr<View> toolbar = toolbar_;
  // A centre at half a point goes to a whole one: a screen 667 wide gives 333.5, rounded to 334.
  const float x = std::round(toolbar->center().x);
  View::animateWithDuration(kSlideSeconds, [toolbar, x, centreY] { toolbar->setCenter({x, centreY}); });
}

void TrackDetailScreen::showToolbar() {
  // With a screen 320 high and a toolbar of 70 the centre is 285 when shown and 355 when hidden,
  // just past the edge.
  slideToolbar(static_cast<float>(TorvandaController::h()) - toolbar_->bounds().size.height / 2);
}

void TrackDetailScreen::hideToolbar() {
  slideToolbar(static_cast<float>(TorvandaController::h()) + toolbar_->bounds().size.height / 2);
}

void TrackDetailScreen::showLoader() {
  const float s = ips_;
  const float h = static_cast<float>(TorvandaController::h());
  // A panel still there is used again; a new one starts with its top at the screen's bottom edge,
  // so it slides in from below.
  if (!loaderView_) {
    loaderView_ = std::make_shared<View>(rect_make(25 * s, h, 200 * s, kLoaderHeight * s));
    loaderView_->setBackgroundColor(Color::rgba(0, 0, 0, 0.5f));
    // Half the panel's height of 36, which makes its ends round; the spinner is centred on the
    // left one.
    loaderView_->layer().cornerRadius = 18 * s;
    auto caption = TDGUIHelper::sharedInstance().labelWithFrame(
        rect_make(40 * s, 0, 160 * s, kLoaderHeight * s), 2, whole(12 * s), Color::white(1, 1), 0);
    caption->setText(kLoadingCaption);
    loaderView_->addSubview(caption);
    loader_ = std::make_shared<TDLoaderView>(rect_make(0, 0, 60 * s, 60 * s));
    loader_->setTransform(AffineTransform::scale(0.7f, 0.7f));
    loader_->setCenter({18 * s, 18 * s});
    loaderView_->addSubview(loader_);
    addSubview(loaderView_);
  }
  loader_->show();
  const std::shared_ptr<View> panel = loaderView_;
  // Leaves 30 * s under the panel: with a screen 320 high at scale 1 the centre is 320 - 18 - 30 =
  // 272.
  const float centreY = h - panel->bounds().size.height / 2 - 30 * s;
  View::animateWithDuration(kSlideSeconds, [panel, centreY] {
    panel->setCenter({panel->center().x, centreY});
  });
}

void TrackDetailScreen::hideLoader() {
  if (!loaderView_) {
    // With no panel to wait for, the toolbar comes at once.
    showToolbar();
    return;
  }
  const std::shared_ptr<View> panel = loaderView_;
  const float centreY = static_cast<float>(TorvandaController::h()) + panel->bounds().size.height / 2;
  const std::weak_ptr<int> owner = alive_;
  // The slide's end holds the panel weakly: the panel holds its slide until then.
  const std::weak_ptr<View> weak_panel = panel;
  View::animateWithDuration(
      kSlideSeconds,
      [panel, centreY] {
        panel->setCenter({panel->center().x, centreY});
      },
      [this, owner, weak_panel](bool) {
        const std::shared_ptr<View> panel = weak_panel.lock();
        // Done before the owner check, as it needs only the panel and not the screen.
        if (panel) panel->removeFromSuperview();
        if (owner.expired()) return;
        // hide() may have dropped this panel and a later showLoader built another; the new one
        // must not be cleared by the old one's slide.
        if (panel && loaderView_ == panel) {
          loaderView_.reset();
          loader_.reset();
        }
        // Waits for the end of the panel's slide, so the two do not cross at the bottom of the
        // screen.
        showToolbar();
      });
}

// The root controller puts up the alert from the listing; without a root the touch does nothing.
// The next two actions work the same way.
void TrackDetailScreen::showRating() {
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->showRatingAlert(*trackInfo_);
}

void TrackDetailScreen::showProblem() {
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->showProblemAlert(*trackInfo_);
}

void TrackDetailScreen::showLeaderboard() {
  if (TorvandaController* root = TorvandaController::sharedInstance())
    root->showLeaderboardForTrackInfo(*trackInfo_);
}

void TrackDetailScreen::startRace() {
  // Checked again at the press, since the row may have gone after the button was enabled.
  if (!trackCached()) return;
  // Only the id names the track; its data does not travel with the options.
  const Json options = {{"track_id", trackId_},
                        {"track_type", kDownloadedTrack},
                        {"race_direction", kForwardDirection},
                        {"race_type", kSingleRace}};
  // The garage comes before the race, so the race's options are nested under a key of their own.
  shell_answer(&AppShell::showGarageWithOptions, Json{{"race_options", options}});
}

void TrackDetailScreen::previewViewAddMaterials(const std::vector<std::string>& materials) {
  // Every drawing pass reports the whole list.
  materials_ = materials;
  fillDetails();
}
