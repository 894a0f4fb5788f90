/*
 * Lays out the panels and buttons of a hot-seat race's pauses and switches between their faces.
 * The constructor builds the widgets and waits for a notification that runs show, while
 * showWithResult presents a turn just driven. Both read the shared PartyPlay session and finish by
 * reloading the table and rebinding the back button. NEXT PLAYER and a confirmed skip change that
 * session and call show again, whereas START NOW, CLOSE RACE and a confirmed quit end at the race
 * host. raceFinished_ selects the table's order and whether going back asks first. The alive_
 * token registers the observers and lets late callbacks notice that the view is gone.
 */
#include "app/results/race_hot_seat_pre_race_view.h"

#include <cmath>
#include <numbers>

#include "app/multiplayer/hot_seat_stages.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/results/race_results_host.h"
#include "app/results/results_music.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/td_ui_sounds.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"
#include "ui/color.h"
#include "ui/emitter_view.h"
#include "ui/label.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr const char* kTransitionWillHideNotification = "kGameTransitionWillHideNotification";
constexpr const char* kBackNotification = "navbarBackTap";
constexpr const char* kWinnerFanfare = "{98744419-598b-4dea-8f91-ae84ca74c3f4}";
// Said of a turn, and of a race nobody finished.
constexpr const char* kNoTimeText = "DNF";
constexpr int kDarkShadow = 3;
constexpr int kGreyStyle = 3;
// The current player index of a session whose race is over. It has to be told apart from a missing
// player, which leads to a different face.
constexpr int kHotSeatRaceSettled = -1;
const Color kLilac = colorWithHex(0xAA87EB);
const Color kPurple = colorWithHex(0x8D58E8);

// Observers are added and removed through this same lookup, so both reach the controller's centre
// when there is one and the default centre otherwise.
NotificationCenter& root_center() {
  TorvandaController* root = TorvandaController::sharedInstance();
  return root ? root->notificationCenter() : NotificationCenter::defaultCenter();
}

// An empty player yields empty text instead of being dereferenced, which lets show blank the name
// when there is no winner.
std::string alias_of(const PartyPlayer& player) { return player ? json_id_text_of(*player, "alias") : ""; }

int whole_of(const Json& dictionary, const char* key) { return json_int32(json_member(dictionary, key)); }

// Centres are placed on whole points.
void place(View& view, float x, float y) { view.setCenter({std::trunc(x), std::trunc(y)}); }

// The fraction goes before the integer division: 667.5 becomes 667 and then 333, so panel edges
// land on whole points.
float half(float length) { return static_cast<float>(static_cast<int>(length) / 2); }

// Each value is cut on its own, so the right edge can move too: x 10.6 with width 20.6 ends at 30,
// not 31.2.
Rect whole_rect(float x, float y, float width, float height) {
  return rect_make(std::trunc(x), std::trunc(y), std::trunc(width), std::trunc(height));
}

// Font sizes are whole numbers here; a scaled 12.9 is cut to 12, not rounded up.
std::shared_ptr<Label> make_label(const Rect& frame, int font, float size, const Color& color, int shadow) {
  return TDGUIHelper::sharedInstance().labelWithFrame(frame, font, static_cast<int>(size), color, shadow);
}

void play_winner_sounds() {
  TDUiSounds::startEventWithGUID(kWinnerFanfare);
  sound_start_effect(SOUND_CHEER);
  results_music_begin();
}

}  // namespace

// Both layouts fill the same four labels, so setMode needs no device check. The points label
// starts hidden, and setMode reveals it for race results.
RacePartyPlayerCell::RacePartyPlayerCell() {
  const bool phone = is_phone();
  const float s = TorvandaController::iphone_scale();
  const float t = TorvandaController::ipad_scale();
  const Color white = Color::white(1, 1);
  if (phone) {
    rankLabel_ = make_label(whole_rect(0, 0, 20 * s, 20 * s), kBoldFont, 12 * s, white, kNoShadow);
    // Half of the label's side as radius turns the square into a disc: with s = 1.5 the side is 30
    // and the radius 15.
    rankLabel_->layer().cornerRadius = 10 * s;
    nameLabel_ = make_label(whole_rect(30 * s, 0, 120 * s, 20 * s), kMediumFont, 10 * s, white, kNoShadow);
    timeLabel_ = make_label(whole_rect(150 * s, 0, 50 * s, 20 * s), kBoldFont, 10 * s, white, kNoShadow);
    pointsLabel_ = make_label(whole_rect(200 * s, 0, 40 * s, 20 * s), kBoldFont, 9 * s,
                              colorWithHex(0xAC8CEE), kNoShadow);
  } else {
    rankLabel_ = make_label(whole_rect(0, 3 * t, 24 * t, 24 * t), kBoldFont, 20 * t, white, kNoShadow);
    rankLabel_->layer().cornerRadius = 12 * t;
    nameLabel_ = make_label(whole_rect(40 * t, 0, 180 * t, 30 * t), kMediumFont, 16 * t, white, kNoShadow);
    timeLabel_ = make_label(whole_rect(230 * t, 0, 80 * t, 30 * t), kBoldFont, 14 * t, white, kNoShadow);
    pointsLabel_ = make_label(whole_rect(320 * t, 0, 100 * t, 30 * t), kBoldFont, 14 * t,
                              colorWithHex(0xAC8CEE), kNoShadow);
  }
  rankLabel_->setTextAlignment(TextAlignment::Center);
  pointsLabel_->setHidden(true);
  setBackgroundColor(Color::clear());
  for (const auto& label : {rankLabel_, nameLabel_, timeLabel_, pointsLabel_}) addSubview(label);
}

// Reads player_, so setPlayer has to run first. Cells are reused, which is why text, colours and
// the hidden flag are written again on each call; otherwise a row would keep the look of its
// previous player. In the order of play, row 2 shows "3"; in the results the number is the
// player's stored "place".
void RacePartyPlayerCell::setMode(int mode, int index, bool /*isFinal*/) {
  mode_ = mode;
  // A named local, because player below is a reference that may bind to it and must stay valid
  // until the method ends.
  const Json none;
  const Json& player = player_ ? *player_ : none;
  const bool result = mode == kRaceResult;
  const int place = whole_of(player, "place");
  rankLabel_->setText(std::to_string(result ? place : index + 1));
  // The player whose turn it is and the winner stand out; the others sit on a faint disc.
  const bool marked = mode == kCurrentPlayer || (result && place == 1);
  rankLabel_->setBackgroundColor(marked ? kPurple : Color::white(1, 0.2f));
  nameLabel_->setText(json_id_text_of(player, "alias"));
  nameLabel_->setTextColor(mode == kCurrentPlayer ? kLilac : Color::white(1, 1));
  const int time = whole_of(player, "time");
  // A time under 1 counts as no time, the same threshold that showWithResult and nextPlayer use.
  timeLabel_->setText(time >= 1 ? utils_make_time_string(time) : std::string("--"));
  pointsLabel_->setHidden(!result);
  pointsLabel_->setText("+" + std::to_string(whole_of(player, "score_increment")) + " pts");
}

RaceHotSeatPreRaceView::RaceHotSeatPreRaceView(const Rect& frame)
    : View(frame), stage_(std::make_unique<Json>()), raceResult_(std::make_unique<Json>()) {
  const bool phone = is_phone();
  // Exactly one of the two scales is set for the device and the other stays 0; placeCaptions later
  // recognises a phone by ips_ > 0.
  ips_ = phone ? TorvandaController::iphone_scale() : 0;
  ipds_ = phone ? 0 : TorvandaController::ipad_scale();
  container_ = std::make_shared<View>(bounds());
  addSubview(container_);
  // Panels come first: on phones buildButtons puts its buttons into playerContainer_, which
  // buildPanels creates.
  buildPanels(phone);
  buildButtons(phone);
  // Shown once the cover of the screen switch starts to fade.
  std::weak_ptr<int> alive = alive_;
  // Registered under alive_, so the destructor can remove it by the same token; the weak copy
  // guards the call to show.
  root_center().addObserver(alive_, kTransitionWillHideNotification, nullptr,
                            [this, alive](const Notification&) {
                              if (!alive.expired()) show();
                            });
}

RaceHotSeatPreRaceView::~RaceHotSeatPreRaceView() {
  // The burst's delayed stop and the observers both point back at this view, so they are withdrawn
  // before its members go.
  stopEmittingCall_.cancel();
  root_center().removeObserver(WeakOwner(alive_));
}

// Works only once a shared_ptr owns the view, so the constructor and the build methods must not
// call it.
std::shared_ptr<RaceHotSeatPreRaceView> RaceHotSeatPreRaceView::self() {
  return std::static_pointer_cast<RaceHotSeatPreRaceView>(shared_from_this());
}

// On a phone t is 0 and on a tablet s is 0. Each side of the conditionals must therefore use its
// own scale, or frames would collapse to nothing.
void RaceHotSeatPreRaceView::buildPanels(bool phone) {
  const float s = ips_;
  const float t = ipds_;
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  const Color white = Color::white(1, 1);

  eventCaption_ =
      phone ? make_label(whole_rect(25, 35 * s, 150 * s, 17 * s), kBoldFont, 11 * s, white, kNoShadow)
            : make_label(whole_rect(30 * t, 150 * t, 200 * t, 35 * t), kBoldFont, 15 * t, white, kNoShadow);
  eventCaption_->setBackgroundColor(kLilac);
  eventCaption_->setTextAlignment(TextAlignment::Center);
  eventCaption_->setText("HOT SEAT");
  container_->addSubview(eventCaption_);
  stageCaption_ =
      phone
          ? make_label(whole_rect(25, 52 * s, 380 * s, 40 * s), kBoldFont, 30, white, kDarkShadow)
          : make_label(whole_rect(30 * t, 170 * t, 800 * t, 100 * t), kBoldFont, 70 * t, white, kDarkShadow);
  stageCaption_->setAdjustsFontSizeToFitWidth(true);
  stageCaption_->setMinimumScaleFactor(0.6f);
  container_->addSubview(stageCaption_);

  const Rect left = phone ? whole_rect(0, 120 * s, half(w), h - 120 * s)
                          : whole_rect(0, 300 * t, half(bounds().size.width), 340 * t);
  tableContainer_ = std::make_shared<View>(left);
  tableContainer_->setBackgroundColor(Color::white(0, phone ? 0.5f : 0.6f));
  container_->addSubview(tableContainer_);
  // Starts one point past the left half and gives that point back in width: for w = 800 the left
  // panel ends at 400 and this one spans 401 to 800, leaving a thin gap.
  const Rect right = phone ? whole_rect(half(w) + 1, 120 * s, half(w) - 1, h - 120 * s)
                           : whole_rect(half(w) + 1, 300 * t, half(w) - 1, 340 * t);
  playerContainer_ = std::make_shared<View>(right);
  playerContainer_->setBackgroundColor(Color::white(0, 0.5f));
  container_->addSubview(playerContainer_);

  const auto caption = [&](const char* text) {
    auto label =
        phone ? make_label(whole_rect(25, 15, 200 * s, 20 * s), kBoldFont, 15 * s, kLilac, kNoShadow)
              : make_label(whole_rect(30 * t, 30 * t, 400 * t, 25 * t), kBoldFont, 20 * t, kLilac, kNoShadow);
    label->setText(text);
    return label;
  };
  tableCaption_ = caption("ORDER OF PLAY");
  tableContainer_->addSubview(tableCaption_);
  const Size panel = left.size;
  table_ =
      std::make_shared<ListView>(phone ? whole_rect(25, 50 * s, panel.width - 50, panel.height - 50 * s)
                                       : whole_rect(30 * t, 70 * t, panel.width - 50 * t, panel.height - 70));
  table_->setBackgroundColor(Color::clear());
  table_->setSeparatorColor(Color::clear());
  table_->setRowHeight(std::trunc(phone ? 25 * s : 34 * t));
  table_->registerCellClass<RacePartyPlayerCell>(RacePartyPlayerCell::kReuseIdentifier);
  // This pointer shares alive_'s count but points at the view. It is needed because
  // shared_from_this is not usable during construction, and it gives the table its source without
  // owning the view, so no ownership cycle arises.
  table_->setDataSource(std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  table_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  tableContainer_->addSubview(table_);

  playerCaption_ = caption("NOW PLAYING");
  playerContainer_->addSubview(playerCaption_);
  const float pw = right.size.width;
  playerLabel_ =
      phone ? make_label(whole_rect(25, 70 * s, pw - 50, 40 * s), kBoldFont, 30 * s, white, kDarkShadow)
            : make_label(whole_rect(30 * t, 120 * t, pw - 60 * t, 60 * t), kBoldFont, 45 * t, white,
                         kDarkShadow);
  playerLabel_->setTextAlignment(TextAlignment::Center);
  // The name's centre anchors its neighbours: the winner label is placed above it and the time
  // label below.
  const Point name = playerLabel_->center();

  // The emitter joins the panel before the name label, so the burst lies beneath the name in
  // subview order, and it takes no touches.
  emitterView_ = std::make_shared<EmitterView>(playerLabel_->frame());
  emitterView_->setUserInteractionEnabled(false);
  playerContainer_->addSubview(emitterView_);
  playerContainer_->addSubview(playerLabel_);

  winnerLabel_ = phone ? make_label(whole_rect(0, 0, 250 * s, 30 * s), kBoldFont, 20 * s, white, kNoShadow)
                       : make_label(whole_rect(0, 0, 400 * t, 40 * t), kBoldFont, 30 * t, white, kNoShadow);
  winnerLabel_->setBackgroundColor(kPurple);
  winnerLabel_->setTextAlignment(TextAlignment::Center);
  winnerLabel_->setText("WINNER");
  // The order matters: the text is set, then the frame is fitted to it, and only then is the label
  // centred, since fitting changes the size that centring relies on.
  TDGUIHelper::sharedInstance().updateLabelFrame(*winnerLabel_, phone ? 10 : static_cast<int>(20 * t),
                                                 static_cast<int>(phone ? 200 * s : 250 * t));
  place(*winnerLabel_, name.x, name.y - (phone ? 40 * s : 50 * t));
  winnerLabel_->setHidden(true);
  playerContainer_->addSubview(winnerLabel_);

  timeLabel_ = phone ? make_label(whole_rect(0, 0, 150 * s, 30 * s), kBoldFont, 20 * s, kLilac, kDarkShadow)
                     : make_label(whole_rect(0, 0, 250 * t, 40 * t), kBoldFont, 30 * t, kLilac, kDarkShadow);
  timeLabel_->setTextAlignment(TextAlignment::Center);
  place(*timeLabel_, name.x, name.y + (phone ? 35 * s : 55 * t));
  timeLabel_->setHidden(true);
  playerContainer_->addSubview(timeLabel_);
}

void RaceHotSeatPreRaceView::buildButtons(bool phone) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  const float t = ipds_;
  // On a phone the buttons sit in the right-hand panel; on a tablet they sit in the whole view's
  // corner. The area measured below must be that of the same holder.
  View& holder = phone ? *playerContainer_ : *container_;
  const auto button = [&](int style, const char* title, void (RaceHotSeatPreRaceView::*action)()) {
    std::shared_ptr<TDZoomingButton> made =
        phone ? gui.buttonWithStyle(style, 0.6f * s, 150) : gui.buttonWithStyle(style, 1.0f, 220 * t);
    made->setTitle(title, kControlStateNormal);
    control_add_action(*made, this, action);
    holder.addSubview(made);
    return made;
  };
  startButton_ = button(kBlueStyle, "START NOW", &RaceHotSeatPreRaceView::startRace);
  skipButton_ = button(kGreyStyle, "SKIP PLAYER", &RaceHotSeatPreRaceView::showSkip);
  nextPlayerButton_ = button(kBlueStyle, "NEXT PLAYER", &RaceHotSeatPreRaceView::nextPlayer);
  nextRaceButton_ = button(kBlueStyle, "NEXT RACE", &RaceHotSeatPreRaceView::nextRace);
  closeButton_ = button(kGreyStyle, "CLOSE RACE", &RaceHotSeatPreRaceView::closeRace);

  const Size area = holder.bounds().size;
  const Size size = startButton_->frame().size;
  const float margin = phone ? 10 * s : 15 * t;
  const Point start = {area.width - size.width / 2 - margin, area.height - size.height / 2 - margin};
  // Both centres are measured from the right. With an area 400 wide, buttons 150 wide and a margin
  // of 10, start.x is 400 - 75 - 10 = 315 and skipX is 315 - 75 - 10 - 75 = 155, which leaves 10
  // points between the buttons.
  const float skipX = start.x - size.width / 2 - margin - skipButton_->frame().size.width / 2;
  // The three main buttons share one spot and the two grey ones another, so a face must hide the
  // siblings of what it shows or they would overlap.
  for (const auto& right : {startButton_, nextPlayerButton_, nextRaceButton_})
    place(*right, start.x, start.y);
  for (const auto& left : {skipButton_, closeButton_}) place(*left, skipX, start.y);
  for (const auto& hidden : {startButton_, skipButton_, nextPlayerButton_, nextRaceButton_, closeButton_}) {
    hidden->setHidden(true);
  }
}

// Stores a copy. The title is read when a face is shown, so the stage has to be set before show or
// showWithResult runs.
void RaceHotSeatPreRaceView::setStage(const Json& stage) { *stage_ = stage; }

// Takes the first main button that is visible. Before a face has been shown they are all hidden,
// and the close button is returned even though it is hidden as well.
std::shared_ptr<View> RaceHotSeatPreRaceView::preferredFocusedView() {
  for (const auto& main : {startButton_, nextPlayerButton_, nextRaceButton_}) {
    if (!main->isHidden()) return main;
  }
  return closeButton_;
}

void RaceHotSeatPreRaceView::placeCaptions() {
  const bool phone = ips_ > 0;
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  // The vertical middle is read before fitting changes the frame. Afterwards the caption is put
  // back around it: a middle of 60 and a fitted height of 20 give a top of 50.
  const float middle = eventCaption_->center().y;
  gui.updateLabelFrame(*eventCaption_, static_cast<int>(phone ? 10 * ips_ : 20 * ipds_),
                       static_cast<int>(phone ? 50 * ips_ : 100 * ipds_));
  const Rect fitted = eventCaption_->frame();
  eventCaption_->setFrame(rect_make(phone ? 20 : std::trunc(30 * ipds_), middle - fitted.size.height / 2,
                                    fitted.size.width, fitted.size.height));
  stageCaption_->setText(json_id_text_of(*stage_, "title"));
}

int RaceHotSeatPreRaceView::partySize() const {
  return static_cast<int>(PartyPlay::sharedInstance().players().size());
}

// True while someone is still to drive after the current player: in a party of three, indexes 0
// and 1 pass and 2 does not. The settled index -1 passes too, so alertConfirmed checks the session
// separately.
bool RaceHotSeatPreRaceView::skipAvailable() const {
  return PartyPlay::sharedInstance().getCurrentPlayerIndex() < partySize() - 1;
}

// Removing by token also drops the observer that first triggered show, so a later screen switch
// does not run it again. Repeated calls leave a single back observer instead of stacking them.
void RaceHotSeatPreRaceView::observeBackOnly() {
  NotificationCenter& center = root_center();
  center.removeObserver(WeakOwner(alive_));
  std::weak_ptr<int> alive = alive_;
  center.addObserver(alive_, kBackNotification, nullptr, [this, alive](const Notification&) {
    if (!alive.expired()) back();
  });
}

// Setting raceFinished_ makes back leave without a question and makes updatePlayers list the
// results, while the cleared uiEnabled_ keeps startRace from acting. The time label is hidden
// again because showWithResult has already revealed it by then.
void RaceHotSeatPreRaceView::showClosingOnly() {
  for (const auto& button : {startButton_, skipButton_, nextPlayerButton_, nextRaceButton_}) {
    button->setHidden(true);
  }
  closeButton_->setHidden(false);
  closeButton_->setAlpha(1);
  winnerLabel_->setHidden(true);
  timeLabel_->setHidden(true);
  playerLabel_->setText("");
  uiEnabled_ = false;
  raceFinished_ = true;
}

// Chooses the face from the session alone: nobody to drive, race settled, or a turn to come. It
// may run again on the same view after NEXT PLAYER or a skip, so it first hides what an earlier
// face may have left visible. The name starts transparent at double size and grows into place in
// every case.
void RaceHotSeatPreRaceView::show() {
  PartyPlay& party = PartyPlay::sharedInstance();
  placeCaptions();
  playerLabel_->setAlpha(0);
  playerLabel_->setTransform(AffineTransform::scale(2, 2));
  // The element type is spelled out because labels and buttons are different classes and a plain
  // braced list could not settle on one pointer type.
  for (View* hidden : std::initializer_list<View*>{timeLabel_.get(), closeButton_.get(),
                                                   nextRaceButton_.get(), nextPlayerButton_.get()}) {
    hidden->setHidden(true);
  }
  const std::weak_ptr<int> alive = alive_;
  // The settled index is excluded from the missing-player test, so a finished race without a
  // current player still reaches the results below.
  if (partySize() == 0 ||
      (party.getCurrentPlayerIndex() != kHotSeatRaceSettled && !party.getCurrentPlayer())) {
    // Nobody is left to drive: no turn of a missing player, only the way out.
    showClosingOnly();
  } else if (party.getCurrentPlayerIndex() == kHotSeatRaceSettled) {
    LOG("hot seat: the race is over");
    // Set here as well as in nextPlayer, because a newly made view starts with false;
    // updatePlayers at the end needs it to pick the results order.
    raceFinished_ = true;
    skipButton_->setHidden(true);
    startButton_->setHidden(true);
    // With no time at all there is no winner to name or cheer: the panel says DNF instead.
    const PartyPlayer winner = party.getBestPlayerByTime();
    playerLabel_->setText(alias_of(winner));
    // A visible winner label doubles as the signal for the celebration when the name animation
    // completes.
    winnerLabel_->setHidden(!winner);
    if (!winner) {
      timeLabel_->setText(kNoTimeText);
      timeLabel_->setHidden(false);
    }
    playerCaption_->setHidden(true);
    closeButton_->setHidden(false);
    nextRaceButton_->setHidden(false);
  } else {
    LOG("hot seat: turn %d of %d", party.getCurrentPlayerIndex() + 1, partySize());
    playerLabel_->setText(alias_of(party.getCurrentPlayer()));
    for (const auto& button : {skipButton_, startButton_}) {
      button->setHidden(false);
      button->setAlpha(0);
    }
    // startRace ignores taps while uiEnabled_ is false, and the end of this fade turns it on. The
    // completion does not look at its finished flag, so a fade cut short still unlocks the button.
    animateWithDuration(
        kButtonsFade,
        [this] {
          skipButton_->setAlpha(1);
          startButton_->setAlpha(1);
        },
        [this, alive](bool) {
          if (!alive.expired()) uiEnabled_ = true;
        });
  }
  // Here the finished flag does count: an interrupted name animation brings no fanfare. The weak
  // token is tested first, since the members may be gone.
  animateWithDuration(
      kNameGrow,
      [this] {
        playerLabel_->setTransform(AffineTransform::identity());
        playerLabel_->setAlpha(1);
      },
      [this, alive](bool finished) {
        if (!alive.expired() && finished && !winnerLabel_->isHidden()) celebrateWinner();
      });
  updatePlayers();
  shell_answer(&AppShell::showStatusBarAnimated, true);
  observeBackOnly();
}

void RaceHotSeatPreRaceView::celebrateWinner() {
  animateParticles();
  play_winner_sounds();
  const std::weak_ptr<int> alive = alive_;
  // The animated block leaves the transform at 1.1, so the completion sets the identity again to
  // bring the name back to its normal size.
  animateWithDuration(
      kButtonsFade, 0, kAnimationAutoreverse,
      [this] { playerLabel_->setTransform(AffineTransform::scale(1.1f, 1.1f)); },
      [this, alive](bool) {
        if (!alive.expired()) playerLabel_->setTransform(AffineTransform::identity());
      });
}

// The result is only kept in raceResult_ at this point. nextPlayer hands it to the session, so
// until that button is pressed the turn has not been saved.
void RaceHotSeatPreRaceView::showWithResult(const Json& result) {
  PartyPlay& party = PartyPlay::sharedInstance();
  sound_start_effect(SOUND_UI_PASSES);
  placeCaptions();
  *raceResult_ = result;
  timeLabel_->setHidden(false);
  const int time = whole_of(result, "time");
  // Both a null result and a time of 0 read DNF.
  timeLabel_->setText(result.is_object() && time >= 1 ? utils_make_time_string(time)
                                                      : std::string(kNoTimeText));
  if (!party.getCurrentPlayer()) {
    showClosingOnly();
  } else {
    playerLabel_->setText(alias_of(party.getCurrentPlayer()));
    nextPlayerButton_->setHidden(false);
    for (const auto& button : {closeButton_, nextRaceButton_, skipButton_, startButton_})
      button->setHidden(true);
    skipAvailable_ = skipAvailable();
    // With three players the third turn has index 2 and nobody follows, so the same button now
    // ends the session; nextPlayer makes that decision again from the index.
    if (!skipAvailable_) nextPlayerButton_->setTitle("FINISH SESSION", kControlStateNormal);
    uiEnabled_ = true;
  }
  updatePlayers();
  shell_answer(&AppShell::showStatusBarAnimated, true);
  observeBackOnly();
}

// Saves the turn, moves the session on and lets show pick the next face. The saving comes first
// because it applies to the current player, who changes with the switch.
void RaceHotSeatPreRaceView::nextPlayer() {
  PartyPlay& party = PartyPlay::sharedInstance();
  if (!party.getCurrentPlayer()) return;
  sound_start_effect(SOUND_UI_CHALLENGE_ALERT);
  sound_start_effect(SOUND_UI_CAR_REV);
  const Json& result = *raceResult_;
  // A turn without a time is not saved, yet the session still moves on, so a DNF does not hold up
  // the party.
  if (result.is_object() && whole_of(result, "time") >= 1) {
    party.saveTimeForCurrentPlayer(static_cast<float>(whole_of(result, "time")),
                                   result.value("checkpoints", Json()), json_id_text_of(result, "replay"),
                                   result.value("car_data", Json()));
  }
  // Index 2 of three players finishes the session, while index 1 passes the turn to the next
  // player.
  if (party.getCurrentPlayerIndex() == partySize() - 1) {
    party.finishRaceSession();
    TDPlayer::currentPlayer().evaluateAchievementsAfterHotSeatRace();
    const Json metrics = {{"cd2", TDPlayer::currentPlayer().getActiveCar()},
                          {"cd3", "multi"},
                          {"cm10", partySize()},
                          {"cd4", json_id_text_of(*stage_, "event_key")},
                          {"cd5", json_id_text_of(*stage_, "stage_key")}};
    shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("race_finished"),
                 metrics);
    raceFinished_ = true;
  } else {
    party.switchToNextPlayer();
  }
  show();
}

void RaceHotSeatPreRaceView::startRace() {
  if (!uiEnabled_) return;
  // Cleared before the host is called, so a second tap cannot start the race twice.
  uiEnabled_ = false;
  // The host may drop its reference and removal from the parent drops another; this local one
  // keeps the view alive until the method returns.
  const std::shared_ptr<View> keep = shared_from_this();
  if (std::shared_ptr<RaceResultsHost> race = delegate_.lock()) race->hotseatStartRace();
  removeFromSuperview();
}

void RaceHotSeatPreRaceView::showSkip() {
  TorvandaController* root = TorvandaController::sharedInstance();
  // One question at a time: alertAction_ stays set until the alert is confirmed or dismissed.
  if (!root || alertAction_ != kNoAlert) return;
  // Stored for alertConfirmed, which uses it to choose between passing the turn and finishing.
  // show does not refresh it, so it is computed when the question is asked.
  skipAvailable_ = skipAvailable();
  // The alias is text of the message, never a format.
  auto question = std::make_shared<TDAlert>(
      TDAlert::Content{.message = "Are you sure you wish to skip player " +
                                  alias_of(PartyPlay::sharedInstance().getCurrentPlayer()) + "?",
                       .caption = "Really skip?",
                       .cancelLabel = "Cancel",
                       .confirmLabel = "Skip",
                       .figure = 0});
  alertAction_ = kSkipAlert;
  // The delegate is passed weakly, so an open alert does not keep this view alive.
  root->showAlert(question, std::weak_ptr<TDAlertDelegate>(self()));
}

void RaceHotSeatPreRaceView::back() {
  TorvandaController* root = TorvandaController::sharedInstance();
  if (root && root->transitionActive()) return;
  // Tested ahead of the alert check and the missing controller, so a finished race can be left in
  // either case and without a question.
  if (raceFinished_) return closeRace();
  if (!root || alertAction_ != kNoAlert) return;
  auto question =
      std::make_shared<TDAlert>(TDAlert::Content{.message = "You will lose all results from this race.",
                                                 .caption = "Really quit?",
                                                 .cancelLabel = "Cancel",
                                                 .confirmLabel = "Quit",
                                                 .figure = 0});
  alertAction_ = kQuitAlert;
  root->showAlert(question, std::weak_ptr<TDAlertDelegate>(self()));
}

void RaceHotSeatPreRaceView::alertConfirmed(TDAlert&) {
  // closeRace below may lead the host to release the view, and the method still has work to do
  // afterwards.
  const std::shared_ptr<View> keep = shared_from_this();
  const int action = alertAction_;
  // The pending action is copied and cleared before acting, so the steps below run with no
  // question open.
  alertAction_ = kNoAlert;
  PartyPlay& party = PartyPlay::sharedInstance();
  // Checked again at the answer: if the race has settled since the question was asked, confirming
  // changes nothing and only reports the alert as hidden.
  const bool inSession = party.getCurrentPlayerIndex() != kHotSeatRaceSettled && !raceFinished_;
  if (action == kQuitAlert && inSession) {
    // Nothing of this race counts: the scores stay as they were before it.
    LOG("hot seat: the race is quit");
    party.abortRaceSession();
    closeRace();
  } else if (action == kSkipAlert && inSession) {
    // The skipped player gets no saved time. Of three players, skipping index 1 moves to the
    // third, while skipping index 2 finishes the session and show presents the results.
    if (skipAvailable_) {
      sound_start_effect(SOUND_UI_GARAGE_GEARS);
      party.switchToNextPlayer();
    } else {
      party.finishRaceSession();
      raceFinished_ = true;
    }
    // show turns this on again when its buttons have faded in, so START NOW waits for the new
    // turn's face.
    uiEnabled_ = false;
    show();
  }
  // Reached after either action and also when nothing was done, so the controller is told that the
  // alert is gone.
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->alertHidden();
}

void RaceHotSeatPreRaceView::alertDismissed(TDAlert&) {
  // Without this reset, back and SKIP PLAYER would refuse to ask again after a cancel.
  alertAction_ = kNoAlert;
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->alertHidden();
}

void RaceHotSeatPreRaceView::nextRace() {
  TorvandaController* root = TorvandaController::sharedInstance();
  // A dialog that still has a superview is on screen, so another tap is ignored. This dialog is
  // tracked by its superview and not by alertAction_.
  if (!root || (randomStageAlert_ && randomStageAlert_->superview())) return;
  if (randomStageAlert_) randomStageAlert_->removeFromSuperview();
  randomStageAlert_ = std::make_shared<RandomStageAlert>(nullptr);
  randomStageAlert_->setRsdelegate(std::weak_ptr<RandomStageAlertDelegate>(self()));
  root->showAlert(randomStageAlert_, 0);
}

// Passes the chosen stage to the garage as hot-seat options; the session itself is not touched
// here.
void RaceHotSeatPreRaceView::randomStageAlertStartStage(const Json& stage) {
  shell_answer(&AppShell::showGarageWithOptions, hot_seat_race_options(stage));
}

// Does nothing once the host is gone. The local reference covers a host that releases the view
// during the call.
void RaceHotSeatPreRaceView::closeRace() {
  const std::shared_ptr<View> keep = shared_from_this();
  if (std::shared_ptr<RaceResultsHost> race = delegate_.lock()) race->closeRace();
}

// players_ is the table's only source, so it is replaced and reloaded together; changing it alone
// would leave the rows out of step with it.
void RaceHotSeatPreRaceView::updatePlayers() {
  PartyPlay& party = PartyPlay::sharedInstance();
  if (raceFinished_) {
    tableCaption_->setText("RACE RESULTS");
    players_ = party.getPlayersOrderedByPlace();
  } else {
    tableCaption_->setText("ORDER OF PLAY");
    // The flag is false for kBestPlayerFirst and true for other rules. The list must come out in
    // turn order, because the row of the current player is found by index.
    players_ =
        party.getPlayersOrderedByScoreAscending(party.getPlayOrderRule() != PartyPlay::kBestPlayerFirst);
  }
  table_->reloadData();
}

int RaceHotSeatPreRaceView::numberOfItemsInSection(ListView&, int) {
  return static_cast<int>(players_.size());
}

// setPlayer precedes setMode, which reads the player. The row is used unchecked, so it has to stay
// below the count given by numberOfItemsInSection.
std::shared_ptr<ListCell> RaceHotSeatPreRaceView::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  auto cell = std::static_pointer_cast<RacePartyPlayerCell>(
      list.dequeueReusableCell(RacePartyPlayerCell::kReuseIdentifier));
  const int row = path.item;
  cell->setPlayer(players_[static_cast<size_t>(row)]);
  // In the results no row is marked as current; before that, the row equal to the session's
  // current index is.
  const int mode = raceFinished_ ? RacePartyPlayerCell::kRaceResult
                   : row == PartyPlay::sharedInstance().getCurrentPlayerIndex()
                       ? RacePartyPlayerCell::kCurrentPlayer
                       : RacePartyPlayerCell::kOrderOfPlay;
  cell->setMode(mode, row, false);
  return cell;
}

void RaceHotSeatPreRaceView::animateParticles() {
  // Follows the name label's present frame, which is why this runs after the name has grown to its
  // normal size.
  emitterView_->setFrame(playerLabel_->frame());
  const Size size = emitterView_->bounds().size;
  // The position is in the emitter's own coordinates: bounds of 300 by 60 put the source at 150,
  // 30.
  emitterView_->setEmitterPosition({size.width / 2, size.height / 2});
  emitterView_->setEmitterSize({15, 15});
  emitterView_->setEmitterShape(EmitterShape::Circle);
  emitterView_->setBirthRate(13);
  particle_ = std::make_shared<EmitterCell>();
  particle_->name = "dust";
  particle_->contents = TDImage::imageNamed("particle");
  particle_->color = colorWithHex(0x9C79DC);
  particle_->lifetime = 0.8f;
  particle_->lifetimeRange = 0.1f;
  particle_->velocity = 490;
  particle_->velocityRange = 100;
  particle_->alphaRange = 0.7f;
  particle_->alphaSpeed = -2;
  particle_->spin = -0.5f;
  particle_->spinRange = 1;
  particle_->yAcceleration = -120;
  particle_->emissionLongitude = 0;
  // A range of two pi radians is a full circle, so particles leave in all directions.
  particle_->emissionRange = 2 * std::numbers::pi_v<float>;
  particle_->scale = 0.8f;
  particle_->scaleSpeed = -0.5f;
  particle_->scaleRange = 1.9f;
  particle_->birthRate = 10;
  emitterView_->setEmitterCells({particle_});
  // A stop still pending from an earlier burst would cut this one short, so it is cancelled before
  // a new one is scheduled.
  stopEmittingCall_.cancel();
  const std::weak_ptr<int> alive = alive_;
  stopEmittingCall_ = ui_run_loop().after(kBurstSeconds, alive_, [this, alive] {
    if (!alive.expired()) stopEmitting();
  });
}

// Zeroes the rate on both the emitter and its cell. particle_ is null until the first burst, hence
// the check.
void RaceHotSeatPreRaceView::stopEmitting() {
  emitterView_->setBirthRate(0);
  if (particle_) particle_->birthRate = 0;
}
