/*
 * Lays out the hot-seat lobby and routes its taps: to the player, rules and reset dialogs, or to
 * the two stage dialogs whose choice opens the garage. The players are not kept here; each table
 * callback reads them again from the shared PartyPlay, and a change notification between show and
 * hide triggers a reload. The constructor takes the stage list once and builds the table before
 * the buttons, since phone positions depend on it. Dialogs answer through weak delegates, so an
 * open dialog does not keep the lobby alive.
 */
#include "app/multiplayer/hot_seat_view.h"

#include <cmath>

#include "app/multiplayer/hot_seat_dialog_look.h"
#include "app/multiplayer/hot_seat_player_alert.h"
#include "app/multiplayer/hot_seat_rules_alert.h"
#include "app/multiplayer/hot_seat_stages.h"
#include "app/multiplayer/hot_seat_view_cells.h"
#include "app/multiplayer/party_play.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/device.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr int kStageButtonStyle = 1;
constexpr int kRedConfirmType = 2;
constexpr uint32_t kCaptionPurple = 0x8E5BEC;

TorvandaController* root() { return TorvandaController::sharedInstance(); }

}  // namespace

// Subviews are added from back to front: the car, the half-transparent dirt over it, then the
// table, the captions and the buttons. Phone sizes are multiplied by one scale and tablet sizes by
// the other, so a new element needs both variants.
HotSeatView::HotSeatView(const Rect& frame)
    : View(frame),
      ips_(TorvandaController::iphone_scale()),
      ipds_(TorvandaController::ipad_scale()),
      stages_(std::make_shared<const Json>(hot_seat_unlocked_stages())) {
  const bool phone = hot_seat_lobby_is_phone();
  const float s = ips_, t = ipds_;
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  const float H = frame.size.height;

  const Size car = phone ? Size{370.2f * s, 194.1f * s} : Size{740.4f * t, 388.2f * t};
  // Subtracting the picture's own size from the width and height puts the car in the bottom right
  // corner.
  auto carView = std::make_shared<ImageView>(rect_make(w - car.width, H - car.height, car.width, car.height));
  carView->setImage(TDImage::imageNamed("hot_seat_car"));
  carView_ = carView;
  addSubview(carView_);
  auto dirt = std::make_shared<ImageView>(rect_make(0, 0, w, H));
  dirt->setImage(TDImage::imageNamed("alert_dirt_bg", "jpg"));
  // A horizontal scale of -1 mirrors the texture without changing its size.
  dirt->setTransform(AffineTransform::scale(-1, 1));
  dirt->setAlpha(0.5f);
  addSubview(dirt);

  table_ = std::make_shared<ListView>(phone ? rect_make(15 * s, 100 * s, 210 * s, H - 100 * s)
                                            : rect_make(40 * t, 200 * t, 500 * t, h - 200 * t),
                                      ListLayout::Table);
  table_->setAllowsSelection(true);
  table_->setSeparatorColor(Color::clear());
  table_->setBackgroundColor(Color::clear());
  table_->registerCellClass<HotSeatScreenEmptyCell>(HotSeatScreenEmptyCell::kReuseIdentifier);
  table_->registerCellClass<HotSeatScreenVoidCell>(HotSeatScreenVoidCell::kReuseIdentifier);
  table_->registerCellClass<HotSeatScreenPlayerCell>(HotSeatScreenPlayerCell::kReuseIdentifier);
  // These aliasing pointers share the count of alive_ but point at this view, so the table gets
  // its source and delegate without owning the view that owns the table. A pointer from self() is
  // no option here, as shared_from_this does not work inside a constructor.
  table_->setDataSource(std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  table_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  addSubview(table_);

  buildCaption(phone);
  // The table must exist by now, because on phones the menu buttons take their position from its
  // frame.
  buildButtons(phone);
  // The page stays invisible until show fades it in.
  setAlpha(0);
}

HotSeatView::~HotSeatView() { LOG("hot seat screen dealloc"); }

void HotSeatView::buildCaption(bool phone) {
  const float s = ips_, t = ipds_;
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  auto box = std::make_shared<ColoredQuad>(phone ? rect_make(20 * s, 40 * s, 240 * s, 30 * s)
                                                 : rect_make(40 * t, 80 * t, 600 * t, 80 * t));
  box->setColor(colorWithHex(kCaptionPurple));
  std::shared_ptr<Label> caption =
      phone ? gui.labelWithFrame(rect_make(10, 0, 210 * s, 30 * s), kBoldFont, static_cast<int>(20 * s),
                                 Color::white(1, 1), kNoShadow)
            : gui.labelWithFrame(rect_make(20 * t, 0, 500 * t, 80 * t), kBoldFont, static_cast<int>(40 * t),
                                 Color::white(1, 1), kNoShadow);
  // The text has to be set before it is measured below, since the box is cut to the width of the
  // capitals.
  caption->setText(text_uppercase("Multiplayer"));
  // The box's right edge slants inwards below the end of the caption.
  const float c = text_size(caption->text(), caption->font()).width;
  const float q = box->frame().size.height;
  // With a caption 100 wide, a scale of 1 and a box 30 high, the corners are (0,0), (140,0),
  // (120,30) and (0,30), so the lower edge is 20 shorter than the upper one.
  box->setPoints({{0, 0}, {c + 40 * s, 0}, {c + 20 * s, q}, {0, q}});
  box->addSubview(caption);
  captionBox_ = box;
  addSubview(captionBox_);

  std::shared_ptr<Label> players =
      phone ? gui.labelWithFrame(rect_make(20 * s, 75 * s, 150 * s, 20 * s), kBoldFont,
                                 static_cast<int>(14 * s), Color::white(1, 1), kNoShadow)
            : gui.labelWithFrame(rect_make(40 * t, 165 * t, 600 * t, 30 * t), kBoldFont,
                                 static_cast<int>(20 * t), Color::white(1, 1), kNoShadow);
  players->setText(text_uppercase("Players"));
  addSubview(players);
}

// Places the two stage buttons from the bottom right corner leftwards, then the three menu
// buttons. The random button comes first because the stage button and, on tablets, the whole menu
// row are aligned to it.
void HotSeatView::buildButtons(bool phone) {
  const float s = ips_, t = ipds_;
  const float w = static_cast<float>(TorvandaController::w());
  const float H = frame().size.height;
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float width = isPhoneEarly ? 110 * s : 140 * s;
  randomButton_ = gui.buttonWithStyle(kStageButtonStyle, 0.6f * s, width);
  randomButton_->setTitle(isPhoneEarly ? "RANDOM" : "RANDOM STAGE", kControlStateNormal);
  // This size also serves for the stage button, which is made with the same style, scale and
  // width.
  const Size size = randomButton_->frame().size;
  // Truncating puts the centre on whole coordinates. With a screen 1000 wide, a button 140 wide
  // and a scale of 1, the centre is at 920 and the left edge at 850; the stage button's centre
  // then falls at 770, which leaves a gap of 10 between them.
  randomButton_->setCenter(
      {std::trunc(w - size.width / 2 - 10 * s), std::trunc(H - size.height / 2 - 10 * s)});
  addSubview(randomButton_);
  stageButton_ = gui.buttonWithStyle(kStageButtonStyle, 0.6f * s, width);
  stageButton_->setTitle(isPhoneEarly ? "CHOOSE" : "CHOOSE STAGE", kControlStateNormal);
  stageButton_->setCenter(
      {std::trunc(randomButton_->frame().minX() - size.width / 2 - 10 * s), randomButton_->center().y});
  addSubview(stageButton_);

  const Size menuSize = phone ? Size{150 * s, 44 * s} : Size{170 * t, 50 * t};
  // Gives the centre of a menu slot counted from 0. Phones stack the slots in a column to the
  // right of the table: the step of 48 against a height of 44 leaves a gap of 4. Tablets put them
  // in a row level with the random button: at a scale of 1, slot 2 is centred at 40 + 2 * 175 + 85
  // = 475.
  const auto menuCenter = [&](int slot) -> Point {
    if (phone) {
      const Rect table = table_->frame();
      return {table.maxX() + 20 * s + menuSize.width / 2, table.minY() + slot * 48 * s + menuSize.height / 2};
    }
    return {40 * t + slot * (menuSize.width + 5 * t) + menuSize.width / 2, randomButton_->center().y};
  };
  // Takes the handler as a member pointer, so the three buttons share their creation and differ
  // only in title, slot and action.
  const auto menuButton = [&](const char* title, int slot, void (HotSeatView::*action)()) {
    std::shared_ptr<TDBlurredButton> button = hot_seat_dialog_button(menuSize, menuCenter(slot), s);
    button->setTitle(title, kControlStateNormal);
    button->addTarget(
        alive_, [this, action](Control&) { (this->*action)(); }, kControlEventTouchUpInside);
    addSubview(button);
    return button;
  };
  rulesButton_ = menuButton("RULES", 0, &HotSeatView::showRules);
  resetButton_ = menuButton("RESET", 1, &HotSeatView::showResetScore);
  addPlayerButton_ = menuButton("ADD PLAYER", 2, &HotSeatView::showAddPlayer);
}

// Works only once a shared_ptr owns the view, so it must not be called from the constructor. The
// callers turn the result into a weak pointer before handing it to a dialog.
std::shared_ptr<HotSeatView> HotSeatView::self() {
  return std::static_pointer_cast<HotSeatView>(shared_from_this());
}

void HotSeatView::show() {
  animateWithDuration(kFadeSeconds, [this] { setAlpha(1); });
  // The party is not observed while the lobby is hidden, so this call picks up whatever changed in
  // the meantime.
  reload();
  // A second show without a hide between must not make every change reload twice.
  NotificationCenter& center = PartyPlay::sharedInstance().notificationCenter();
  center.removeObserver(alive_, kGamePartyPlayChangedNotification);
  center.addObserver(alive_, kGamePartyPlayChangedNotification, nullptr,
                     [this](const Notification&) { reload(); });
}

// Stops following the party and fades out, but the view stays in its parent with its table and
// buttons, ready for the next show.
void HotSeatView::hide() {
  PartyPlay::sharedInstance().notificationCenter().removeObserver(alive_, kGamePartyPlayChangedNotification);
  animateWithDuration(kFadeSeconds, [this] { setAlpha(0); });
}

// Runs on show and on each party change, so it has to give the same result however often it is
// repeated.
void HotSeatView::reload() {
  table_->reloadData();
  const bool enough = PartyPlay::sharedInstance().players().size() > 1;
  stageButton_->setEnabled(enough);
  randomButton_->setEnabled(enough);
  // Taking the actions away first keeps one of each however often the lobby reloads.
  stageButton_->removeTarget(alive_, kControlEventTouchUpInside);
  randomButton_->removeTarget(alive_, kControlEventTouchUpInside);
  // With no player or just one, the buttons are left both disabled and without an action.
  if (!enough) return;
  stageButton_->addTarget(
      alive_, [this](Control&) { showEvents(); }, kControlEventTouchUpInside);
  randomButton_->addTarget(
      alive_, [this](Control&) { showRandom(); }, kControlEventTouchUpInside);
}

// An empty party still gets one row, for the request to add players. Below the limit there is one
// row more than players, so 3 players give 4 rows; a full party loses the extra hint row.
int HotSeatView::numberOfItemsInSection(ListView&, int) {
  const int n = static_cast<int>(PartyPlay::sharedInstance().players().size());
  return n < PartyPlay::kMaxPlayers ? n + 1 : n;
}

std::shared_ptr<ListCell> HotSeatView::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  PartyPlay& party = PartyPlay::sharedInstance();
  const int n = static_cast<int>(party.players().size());
  // This test has to come before the next one: in an empty party row 0 also equals the player
  // count and would be taken for the hint row.
  if (n == 0) return list.dequeueReusableCell(HotSeatScreenEmptyCell::kReuseIdentifier);
  if (n < PartyPlay::kMaxPlayers && path.item == n)
    return list.dequeueReusableCell(HotSeatScreenVoidCell::kReuseIdentifier);
  auto cell = list.dequeueReusableCell<HotSeatScreenPlayerCell>(HotSeatScreenPlayerCell::kReuseIdentifier);
  // showPlayerAtRow sorts with the same call and argument, so that a row opens the player it
  // displays. Change both together.
  const std::vector<PartyPlayer> ordered = party.getPlayersOrderedByScoreAscending(false);
  if (path.item >= 0 && path.item < static_cast<int>(ordered.size()))
    cell->setPlayer(ordered[path.item], path.item);
  // The keyboard's and a controller's way to a player; the cell lives in the lobby's table.
  cell->setOnPress([this, row = path.item] { showPlayerAtRow(row); });
  return cell;
}

// Slightly more than the height of a player's box, which leaves a gap between rows: 41 against 40
// on phones, 52 against 50 on tablets.
float HotSeatView::heightForRowAtIndexPath(ListView&, IndexPath) {
  return hot_seat_lobby_is_phone() ? 41 * ips_ : 52 * ipds_;
}

// Only player rows react to touch. With 3 players, rows 0 to 2 highlight and the hint in row 3
// does not.
bool HotSeatView::shouldHighlightItemAtIndexPath(ListView&, IndexPath path) {
  return path.item < static_cast<int>(PartyPlay::sharedInstance().players().size());
}

void HotSeatView::didSelectItemAtIndexPath(ListView&, IndexPath path) { showPlayerAtRow(path.item); }

void HotSeatView::showPlayerAtRow(int row) {
  const std::vector<PartyPlayer> ordered =
      PartyPlay::sharedInstance().getPlayersOrderedByScoreAscending(false);
  // The hint row and the row of an empty party have an index at or past the player count, so
  // selecting them ends here. The same check stops a press on a row whose player has gone since
  // the table was filled.
  if (row < 0 || row >= static_cast<int>(ordered.size())) return;
  showPlayer(ordered[row]);
}

template <class Dialog>
bool HotSeatView::mayOpen(std::shared_ptr<Dialog>& last) {
  // A dialog that still has a parent view counts as being on screen.
  if (last && last->superview()) return false;
  // Lets go of the closed dialog before the caller builds its successor.
  last.reset();
  return true;
}

// A null player comes from showAddPlayer, a real one from a table row. Both uses share
// playerAlert_, so adding and editing cannot be open at the same time.
void HotSeatView::showPlayer(std::shared_ptr<Json> player) {
  if (!root() || !mayOpen(playerAlert_)) return;
  playerAlert_ = std::make_shared<HotSeatPlayerAlert>(std::move(player));
  root()->showAlert(playerAlert_, 0);
}

void HotSeatView::showAddPlayer() {
  if (!root()) return;
  // A full party gets a plain message in place of the player dialog.
  if (static_cast<int>(PartyPlay::sharedInstance().players().size()) >= PartyPlay::kMaxPlayers) {
    root()->showAlert(
        std::make_shared<TDAlert>(TDAlert::Content{.message = kMaxPlayersMessage, .cancelLabel = "OK"}), 0);
    return;
  }
  showPlayer(nullptr);
}

// Only asks the question. Nothing is reset until the answer comes back through alertConfirmed.
void HotSeatView::showResetScore() {
  if (!root()) return;
  auto question =
      std::make_shared<TDAlert>(TDAlert::Content{.message = "Do you wish to reset multiplayer score?",
                                                 .caption = "Reset score?",
                                                 .cancelLabel = "Cancel",
                                                 .confirmLabel = "Reset",
                                                 .figure = 0,
                                                 .confirmType = kRedConfirmType});
  root()->showAlert(question, std::weak_ptr<TDAlertDelegate>(self()));
}

void HotSeatView::showRules() {
  if (!root() || !mayOpen(rulesAlert_)) return;
  rulesAlert_ = std::make_shared<HotSeatRulesAlert>(bounds());
  root()->showAlert(rulesAlert_, 0);
}

void HotSeatView::showEvents() {
  if (!root() || !mayOpen(stagePickerAlert_)) return;
  stagePickerAlert_ = std::make_shared<StagePickerAlert>(bounds());
  stagePickerAlert_->setSpdelegate(std::weak_ptr<StagePickerAlertDelegate>(self()));
  root()->showAlert(stagePickerAlert_, 0);
}

void HotSeatView::showRandom() {
  if (!root() || !mayOpen(randomStageAlert_)) return;
  // The dialog shares the constant stage list made in the constructor, so opening it does not
  // collect the stages again.
  randomStageAlert_ = std::make_shared<RandomStageAlert>(stages_, random_);
  randomStageAlert_->setRsdelegate(std::weak_ptr<RandomStageAlertDelegate>(self()));
  root()->showAlert(randomStageAlert_, std::weak_ptr<TDAlertDelegate>(self()));
}

// Both stage dialogs end here through their delegate callbacks. The race is not started directly:
// the garage receives the options and takes over.
void HotSeatView::selectStage(const Json& stage) {
  shell_answer(&AppShell::showGarageWithOptions, hot_seat_race_options(stage));
}

void HotSeatView::alertConfirmed(TDAlert&) {
  if (root()) root()->alertHidden();
  PartyPlay::sharedInstance().resetScore();
}

// Leaves the scores alone and only tells the controller that the alert is gone.
void HotSeatView::alertDismissed(TDAlert&) {
  if (root()) root()->alertHidden();
}
