/*
 * Shows the screen after a race: the ranking table, RESTART and QUIT, and a column of round tools
 * that fades in after a delay. showWithSuccess stores the results, listens for the back
 * notification, fills the table and reports the finished race to the shell; showRaceTable then
 * starts the timer that ends in showTools. The race host is held weakly, so each action locks it
 * first and copes with its absence. The notification and the timer also hold this view weakly, and
 * restart cancels both before it removes the view.
 */
#include "app/results/race_post_race_view.h"

#include <cmath>

#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/race/race_view_controller.h"
#include "app/results/race_post_race_table.h"
#include "app/results/race_results_host.h"
#include "app/results/results_music.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/post_race_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/race_view/race_render.h"
#include "common/sound/sound.h"
#include "platform/base/json.h"
#include "platform/foundation/notification_center.h"
#include "ui/label.h"
#include "ui/ui_image.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr const char* kBackNotification = "navbarBackTap";
constexpr int kRestartAction = 1;
constexpr int kGreyStyle = 3;

// Adding and removing the back observer both go through here, because an observer can only be
// removed from the centre it was added to. The default centre stands in while there is no root
// controller.
NotificationCenter& back_center() {
  TorvandaController* root = TorvandaController::sharedInstance();
  return root ? root->notificationCenter() : NotificationCenter::defaultCenter();
}

// Centres are placed on whole points.
void place_on_whole_points(View& view, float x, float y) { view.setCenter({std::trunc(x), std::trunc(y)}); }

// The integer division drops the half point: 667 gives 333.
float half(int length) { return static_cast<float>(length / 2); }

// False for null, for arrays and for an empty object, so callers can treat a missing dictionary
// and an empty one alike.
bool has_entries(const Json& dictionary) { return dictionary.is_object() && !dictionary.empty(); }

std::shared_ptr<UIImage> snapshot_image(const RaceImage* still, float scale) {
  // The buffer must hold four bytes per pixel, so 2 by 2 needs at least 16. The sides are widened
  // to size_t before multiplying, as the product could overflow an int. A still that fails gives
  // null, which showSharing passes on.
  if (!still || still->width <= 0 || still->height <= 0 ||
      still->rgba.size() < static_cast<size_t>(still->width) * static_cast<size_t>(still->height) * 4)
    return nullptr;
  return UIImage::imageWithRGBA(still->rgba.data(), still->width, still->height, scale);
}

// A tool's icon, drawn in the button's tint.
std::shared_ptr<UIImage> template_icon(const char* name) {
  std::shared_ptr<UIImage> icon = TDImage::imageNamed(name);
  return icon ? icon->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr;
}

void play_results_music() {
  sound_start_effect(SOUND_UI_PASSES);
  results_music_begin();
}

}  // namespace

RacePostRaceView::RacePostRaceView(const Rect& frame)
    : View(frame), ips_(TorvandaController::iphone_scale()), raceResults_(std::make_unique<Json>()) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());

  caption_ = gui.labelWithFrame(rect_make(0, 0, 400 * s, 50 * s), kBoldFont, static_cast<int>(30 * s),
                                Color::white(1, 1), kNoShadow);
  caption_->setTextAlignment(TextAlignment::Center);
  caption_->setText("RESULTS");
  place_on_whole_points(*caption_, frame.size.width / 2, 55 * s);
  addSubview(caption_);

  // Builds, connects and adds one of the two bottom buttons; the caller places it afterwards,
  // since the position depends on the finished button's size.
  auto button = [&](int style, const char* title, void (RacePostRaceView::*action)()) {
    std::shared_ptr<TDZoomingButton> made = gui.buttonWithStyle(style, 0.6f * s, 150 * s);
    made->setTitle(title, kControlStateNormal);
    control_add_action(*made, this, action);
    addSubview(made);
    return made;
  };
  restartButton_ = button(kBlueStyle, "RESTART", &RacePostRaceView::restart);
  const Size size = restartButton_->frame().size;
  // The centre lies half a button and 5 points above the bottom edge: at scale 1, a height of 320
  // and a 40-point button give 295. QUIT takes the same y, and each button keeps 5 points from the
  // middle, leaving 10 between them.
  const float y = h - size.height / 2 - 5 * s;
  place_on_whole_points(*restartButton_, half(static_cast<int>(w)) + size.width / 2 + 5 * s, y);
  quitButton_ = button(kGreyStyle, "QUIT", &RacePostRaceView::quit);
  place_on_whole_points(*quitButton_, half(static_cast<int>(w)) - quitButton_->frame().size.width / 2 - 5 * s,
                        y);
}

// Drops a tools call that is still waiting when the view goes away.
RacePostRaceView::~RacePostRaceView() { toolsCall_.cancel(); }

void RacePostRaceView::stopObservingBack() { back_center().removeObserver(weak_from_this()); }

// Of the outcome arguments only didBeatRecord and results are used; the commented-out names have
// no effect on this screen.
void RacePostRaceView::showWithSuccess(bool /*success*/, bool /*didGetMedal*/, bool didBeatRecord,
                                       int /*coins*/, int /*cash*/, int /*fame*/, int /*tokens*/,
                                       int /*prevMedal*/, int /*newMedal*/,
                                       const Json& /*completedChallenges*/, const Json& results,
                                       const Json& /*challenge*/) {
  // Removing first keeps a second show from leaving two observers, which would run quit twice for
  // one back tap.
  stopObservingBack();
  std::weak_ptr<View> weak = weak_from_this();
  back_center().addObserver(weak, kBackNotification, nullptr, [weak](const Notification&) {
    auto view = std::static_pointer_cast<RacePostRaceView>(weak.lock());
    if (view) view->quit();
  });
  *raceResults_ = results;
  // showRaceTable reads this flag and raceResults_ instead of taking arguments, so both must be
  // set before the call.
  didBeatRecord_ = didBeatRecord;
  showRaceTable();
  play_results_music();
  shell_answer(&AppShell::showStatusBarAnimated, true);

  std::shared_ptr<RaceResultsHost> race = rc_.lock();
  // With the race gone the table and music are already running, and only the event is left out.
  if (!race) return;
  const std::string mode = race->getGameplayModeString();
  const Json* position = json_member(results, "playerPosition");
  // An empty mode and a missing position are sent as JSON null, so the keys are present in each
  // event.
  const Json metrics = {
      {"cd1", race->getControlSchemeString()},
      {"cd2", json_id_text_of(race->getActiveCar(), "car_key")},
      {"cd3", mode.empty() ? Json() : Json(mode)},
      {"cd4", "UGC"},
      {"cd5", race->getTrackId() + "-" + race->getTrackTitle()},
      {"cd6", position ? *position : Json()},
      {"cm10", race->getPlayersCount()},
      {"cm11", race->getRestartCount()},
  };
  shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("race_finished"),
               metrics);
}

void RacePostRaceView::showRaceTable() {
  const Json* sorted = json_member(*raceResults_, "sortedResults");
  // An empty ranking brings neither table nor tools, as the timer is started only further down.
  if (!sorted || !sorted->is_array() || sorted->empty()) return;
  const float s = ips_;
  // The table is created once and reused; a later show only rebuilds its rows.
  if (!resultsTable_) {
    resultsTable_ = std::make_shared<RacePostRaceTable>(rect_make(0, 0, 360 * s, 200 * s));
    place_on_whole_points(*resultsTable_, frame().size.width / 2, frame().size.height / 2 + 25 * s);
    addSubview(resultsTable_);
  }
  resultsTable_->showWithResults(*raceResults_, didBeatRecord_);
  // A repeated show restarts the wait, so that one pending call remains and showTools does not run
  // twice for it.
  toolsCall_.cancel();
  std::weak_ptr<View> weak = weak_from_this();
  toolsCall_ = ui_run_loop().after(kToolsDelay, weak, [weak] {
    if (auto view = std::static_pointer_cast<RacePostRaceView>(weak.lock())) view->showTools();
  });
}

// The tool is added at alpha 0 and stays invisible until showTools fades the whole column in. A
// radius of 20 on a side of 40 makes it round, and the insets of 5 leave 30 points for the icon.
std::shared_ptr<PostRaceButton> RacePostRaceView::addTool(const char* image, Point centre,
                                                          void (RacePostRaceView::*action)()) {
  const float s = ips_;
  auto tool = std::make_shared<PostRaceButton>(rect_make(0, 0, 40 * s, 40 * s));
  tool->setImageEdgeInsets({5 * s, 5 * s, 5 * s, 5 * s});
  tool->layer().cornerRadius = 20 * s;
  tool->setImage(template_icon(image), kControlStateNormal);
  tool->setHighlighted(false);
  place_on_whole_points(*tool, centre.x, centre.y);
  tool->setAlpha(0);
  control_add_action(*tool, this, action);
  addSubview(tool);
  return tool;
}

void RacePostRaceView::showTools() {
  std::shared_ptr<RaceResultsHost> race = rc_.lock();
  const bool careerStage = race && has_entries(race->getCareerStage());
  const float s = ips_;
  const float x = static_cast<float>(TorvandaController::w()) - 30 * s;
  const float middle = half(TorvandaController::h());
  float y = middle - 20 * s;
  // A career stage gets no star or heart, and the remaining tools start higher up. At scale 1 on a
  // height of 320 the four tools lie at 95, 143, 191 and 239, the two of a career stage at 140 and
  // 188.
  if (!careerStage) {
    rateButton_ = addTool("racen_icon_star", {x, middle - 65 * s}, &RacePostRaceView::showRating);
    favButton_ =
        addTool("racen_icon_heart", {x, rateButton_->center().y + 48 * s}, &RacePostRaceView::switchFavorite);
    // addTool gave the plain heart; this swaps in the selected one if the track is already a
    // favourite.
    updateFavorite();
    y = favButton_->center().y + 48 * s;
  }
  leaderboardButton_ = addTool("racen_icon_leaderboard", {x, y}, &RacePostRaceView::showLeaderboard);
  shareButton_ = addTool("racen_icon_share", {x, leaderboardButton_->center().y + 48 * s},
                         &RacePostRaceView::showSharing);
  // The list keeps the tools alive for the animation block. In a career stage the first two can be
  // null, hence the check in the loop.
  std::vector<std::shared_ptr<PostRaceButton>> tools = {rateButton_, favButton_, leaderboardButton_,
                                                        shareButton_};
  View::animateWithDuration(kToolsFade, [tools] {
    for (const auto& tool : tools) {
      if (tool) tool->setAlpha(1);
    }
  });
}

void RacePostRaceView::updateFavorite() {
  std::shared_ptr<RaceResultsHost> race = rc_.lock();
  if (!favButton_ || !race) return;
  // Asks the database each time instead of keeping a flag, so the heart follows what was actually
  // stored.
  const bool favourite = Database::sharedDatabase().checkFavouriteTrackForId(race->getTrackId());
  favButton_->setImage(template_icon(favourite ? "racen_icon_heart_sel" : "racen_icon_heart"),
                       kControlStateNormal);
}

void RacePostRaceView::switchFavorite() {
  std::shared_ptr<RaceResultsHost> race = rc_.lock();
  if (!race) return;
  Database& database = Database::sharedDatabase();
  // One id both ways: the track dictionary's "track_id", as text.
  const Json& track = race->getTrackDict();
  const std::string id = json_id_text_of(track, "track_id");
  // A track without an id can be neither looked up nor stored, so the tap does nothing.
  if (id.empty()) return;
  if (database.checkFavouriteTrackForId(id)) {
    database.deleteFavouriteTrackWithId(id);
  } else {
    // Author and title are stored beside the id; removal needs the id alone.
    database.insertFavouriteTrackWithId(id, json_id_text_of(track, "author"),
                                        json_id_text_of(track, "title"));
  }
  updateFavorite();
}

void RacePostRaceView::showRating() {
  std::shared_ptr<RaceResultsHost> race = rc_.lock();
  TorvandaController* root = TorvandaController::sharedInstance();
  if (race && root) root->showRatingAlert(race->getTrackDict());
}

// The track wins over the career stage when both have entries. Null means that there is neither or
// that the race is gone. The result is a copy, so it stays valid after the lock on the race is
// released.
Json RacePostRaceView::trackOrStage() const {
  std::shared_ptr<RaceResultsHost> race = rc_.lock();
  if (!race) return nullptr;
  if (has_entries(race->getTrackDict())) return race->getTrackDict();
  if (has_entries(race->getCareerStage())) return race->getCareerStage();
  return nullptr;
}

void RacePostRaceView::showLeaderboard() {
  const Json track = trackOrStage();
  TorvandaController* root = TorvandaController::sharedInstance();
  // Null opens no leaderboard here, whereas showSharing hands it on together with the picture and
  // the results.
  if (!track.is_null() && root) root->showLeaderboardForTrackInfo(track);
}

void RacePostRaceView::showSharing() {
  std::shared_ptr<RaceResultsHost> race = rc_.lock();
  TorvandaController* root = TorvandaController::sharedInstance();
  if (!race || !root) return;
  std::shared_ptr<UIImage> still = snapshot_image(race->snapshot().get(), UIImage::screenScale());
  root->showSharingAlertWithImage(still, trackOrStage(), *raceResults_);
}

void RacePostRaceView::restart() {
  toolsCall_.cancel();
  stopObservingBack();
  // The race is locked before the view leaves its parent, because that removal may release the
  // last reference to this view. After it only the local pointer is used, and the race is told
  // last.
  std::shared_ptr<RaceResultsHost> race = rc_.lock();
  removeFromSuperview();
  if (race) race->postRaceAction(kRestartAction);
}

// Reached from the button and from the back notification. Most races close at once; a test run
// from the editor first asks where to go, and the answer is not handled in this method, which ends
// once the alert is requested.
void RacePostRaceView::quit() {
  std::shared_ptr<RaceResultsHost> race = rc_.lock();
  if (!race) return;
  if (race->getRaceType() != kRaceEditorTest) return race->closeRace();
  shell_answer(&AppShell::showAlert, ShellAlert{"Do you want to return to editor or to the menu?", "",
                                                "EDITOR", "MENU", 0, TorvandaController::kAlertTestRaceExit});
}
