/*
 * Shows a leaderboard in one of two kinds: the scores of a career event, loaded through the local
 * player, or the times of a track, asked from the game server. For both, createUI builds the
 * views, update adds the texts and the loader, and loadLeaderboard sends the request, so
 * constructing the alert already starts the loading. The answer fills the table or puts a message
 * in the middle; a failed track request also offers a retry. The player's own line slides in at
 * the bottom, and bottomPanel_ keeps a second one from being added. Reply handlers test alive_
 * before they touch the alert.
 */
#include "app/online/leaderboard_alert.h"

#include <cmath>

#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/country_flag.h"
#include "app/toolkit/retry_button.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_loader_view.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr float kLoaderSide = 80;
constexpr const char* kCareerEmpty =
    "This leaderboard is empty. Here's a chance for you to be the first to finish this rally!";
constexpr const char* kTrackEmpty =
    "This leaderboard seems to be empty. If you just set the record, please standby for the leaderboard "
    "update.";
constexpr const char* kCareerError = "Sorry, there was an error loading this leaderboard.";

Rect full_screen() {
  return rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                   static_cast<float>(TorvandaController::h()));
}

// A missing key and a value that does not read as text both become an empty string, so the labels
// can take the result directly.
std::string text_of(const Json& dictionary, const char* key) {
  return json_text(json_member(dictionary, key)).value_or("");
}

// Whether every row is an object with a numeric "time": rows of any other shape make the whole
// reply unusable.
bool rows_usable(const Json& rows) {
  // An empty list passes; updateTrackLeaderboard then shows the message for an empty board.
  for (const Json& row : rows) {
    const Json* time = json_member(row, "time");
    if (!row.is_object() || !time || !time->is_number()) return false;
  }
  return true;
}

}  // namespace

// An identifier that is not a JSON string becomes an empty one. The event is copied, so the caller
// need not keep it.
LeaderboardAlert::LeaderboardAlert(const Json& leaderboard, const Json& event)
    : TDAlert(full_screen()),
      leaderboard_(leaderboard.is_string() ? leaderboard.get<std::string>() : std::string()),
      event_(std::make_unique<Json>(event)),
      trackInfo_(std::make_unique<Json>()),
      trackLeaderboard_(std::make_unique<Json>(Json::array())) {
  createUI();
}

LeaderboardAlert::LeaderboardAlert(const Json& trackInfo)
    : TDAlert(full_screen()),
      event_(std::make_unique<Json>()),
      trackInfo_(std::make_unique<Json>(trackInfo)),
      trackLeaderboard_(std::make_unique<Json>(Json::array())) {
  createUI();
}

LeaderboardAlert::~LeaderboardAlert() = default;

// update has to stay the last step: it sends the request, and the reply handlers use the table and
// caption made here.
void LeaderboardAlert::createUI() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = bounds().size.width;
  const float h = bounds().size.height;
  const float s = ips_;
  const bool phone = alert_layout_is_phone();
  showSound_ = false;
  setAlpha(0);
  TorvandaController* root = TorvandaController::sharedInstance();
  gui.addDarkBlurToView(*this, root ? root->view().get() : nullptr, 0.4f);
  auto dirt = std::make_shared<ImageView>(rect_make(0, 0, w, h));
  dirt->setImage(TDImage::imageNamed("race_dirt_aus2", "jpg"));
  dirt->setContentMode(ContentMode::ScaleAspectFill);
  dirt->setAlpha(0.35f);
  addSubview(dirt);

  caption_ = gui.labelWithFrame(rect_make(0, 0, w - 40 * s, 40 * s), 3, static_cast<int>(25 * s),
                                Color::white(1, 1), 0);
  caption_->setTextAlignment(TextAlignment::Center);
  caption_->setCenter({w / 2, 40 * s});
  addSubview(caption_);

  // On a phone a track's table starts 20 units lower than a career one, to leave room for the
  // subtitle. With s 1 the caption ends at 60 and the subtitle, centred at 75, spans 65 to 85,
  // just above the table's 90.
  Rect tableFrame;
  if (!phone) {
    tableFrame = rect_make(0, 90 * s, 700 * ipds_, h - 90 * s);
  } else if (isCareerKind()) {
    tableFrame = rect_make(0, 70 * s, w - 40 * s, h - 70 * s);
  } else {
    tableFrame = rect_make(0, 90 * s, w - 40 * s, h - 90 * s);
  }
  table_ = std::make_shared<ListView>(tableFrame, ListLayout::Table);
  // The frames above start at x 0; this centres the table across the screen and keeps its height
  // position.
  table_->setCenter({w / 2, table_->center().y});
  table_->setBackgroundColor(Color::clear());
  table_->setSeparatorColor(Color::clear());
  // The inset at the bottom lets the last rows scroll clear of the player's line, which rests over
  // the lower edge of the table.
  table_->setContentInset({0, 0, 50 * s, 0});
  table_->registerCellClass<LeaderboardCellUGC>(LeaderboardCellUGC::kReuseIdentifier);
  table_->registerCellClass<LeaderboardCellGK>(LeaderboardCellGK::kReuseIdentifier);
  table_->setDataSource(std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  table_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  addSubview(table_);

  closeButton_ = std::make_shared<TDIconButton>(rect_make(w - 40 * s, 0, 40 * s, 40 * s));
  // Insets of 10 units in a 40-unit button leave a 20-unit icon, while the larger square takes the
  // touch.
  closeButton_->setContentEdgeInsets({10 * s, 10 * s, 10 * s, 10 * s});
  std::shared_ptr<UIImage> icon = TDImage::imageNamed("editorn_icon_close");
  closeButton_->setImage(icon ? icon->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr,
                         kControlStateNormal);
  closeButton_->setTintColor(Color::white(1, 0.8f));
  closeButton_->addTarget(
      {}, [this](Control&) { close(); }, kControlEventTouchUpInside);
  addSubview(closeButton_);
  update();
}

void LeaderboardAlert::update() {
  const float w = bounds().size.width;
  const float s = ips_;
  if (isCareerKind()) {
    caption_->setText(
        text_uppercase(utils_format_string("%s leaderboard", text_of(*event_, "title").c_str())));
  } else {
    caption_->setText("TRACK LEADERBOARD");
    subtitle_ = TDGUIHelper::sharedInstance().labelWithFrame(rect_make(0, 0, w - 40 * s, 20 * s), 3,
                                                             static_cast<int>(15 * s), Color::white(1, 1), 0);
    subtitle_->setTextAlignment(TextAlignment::Center);
    subtitle_->setCenter({w / 2, caption_->frame().maxY() + 15 * s});
    subtitle_->setText(text_of(*trackInfo_, "title"));
    addSubview(subtitle_);
  }
  // Made once and kept, because a retry of a track leaderboard shows the same loader again.
  if (!loader_) {
    loader_ = std::make_shared<TDLoaderView>(rect_make(0, 0, kLoaderSide, kLoaderSide));
    loader_->setCenter({w / 2, bounds().size.height / 2});
  }
  addSubview(loader_);
  // Shown before the request is sent. The reply handler hides the loader, so an answer arriving
  // within the call would otherwise be followed by show and leave the loader up.
  loader_->show();
  loadLeaderboard();
}

void LeaderboardAlert::loadLeaderboard() {
  if (isCareerKind()) {
    loadCareerLeaderboard();
  } else {
    loadTrackLeaderboard();
  }
}

void LeaderboardAlert::loadCareerLeaderboard() {
  std::weak_ptr<int> alive = alive_;
  TDPlayer::currentPlayer().getLocalPlayer().loadScores(
      leaderboard_, [this, alive](const LeaderboardScores& scores, const GameCenterError& error) {
        // Tested before any member is used: the scores may arrive after the alert has been
        // destroyed.
        if (alive.expired()) return;
        hideLoader();
        if (error) {
          LOG("%s", error->c_str());
          showError();
          return;
        }
        // Stored before the reload, since the table reads its rows from here and addOwnScore takes
        // the leader's score from here. An empty list returns early, so no own line appears under
        // the message.
        leaderboardScores_ = scores.scores;
        if (leaderboardScores_.empty()) {
          showEmpty();
          return;
        }
        table_->reloadData();
        if (scores.localPlayerScore) addOwnScore(*scores.localPlayerScore);
      });
}

void LeaderboardAlert::loadTrackLeaderboard() {
  player_record_ = 0;
  const std::string stageKey = text_of(*trackInfo_, "stage_key");
  const Json* serverId = json_member(*trackInfo_, "server_id");
  // A track with a "server_id" uses the player's record kept under its stage key; one without it
  // is looked up in the local database by "id". The record is settled before the request because
  // the request carries it, and showPlayerPos uses the same value later.
  if (serverId && !serverId->is_null()) {
    player_record_ = TDPlayer::currentPlayer().getRecordForStageKey(stageKey);
  } else {
    player_record_ = saturate_int32(Database::sharedDatabase().getRecordTimeOnTrack(
        json_id_text(json_member(*trackInfo_, "id")).value_or(""), 1));
  }
  loadTrackLeaderboardWithParams(stageKey, json_id_text(json_member(*trackInfo_, "id")).value_or(""));
}

void LeaderboardAlert::loadTrackLeaderboardWithParams(const std::string& stageKey,
                                                      const std::string& trackId) {
  // On a retry the loader may have left the view after it was last hidden, so it is put back if it
  // has no parent.
  if (!loader_->superview()) addSubview(loader_);
  loader_->show();
  TorvandaClient* client = TDPlayer::currentPlayer().serverClient();
  // A missing client is treated like a failed request: same message, same retry button.
  if (!client) {
    LOG("no game-server client");
    hideLoader();
    showTrackFailure();
    return;
  }
  // Both handlers below clear request_, so a valid one is still under way. It is cancelled before
  // the handle is overwritten, otherwise two replies could fill the same table.
  if (request_.valid()) client->http().cancel(request_);
  std::weak_ptr<int> alive = alive_;
  request_ = client->call(
      TorvandaClient::trackLeaderboard(stageKey, trackId, player_record_), ServerReplyRule::CodeBelowOne,
      [this, alive](const ServerReply& reply) {
        if (alive.expired()) return;
        request_ = {};
        hideLoader();
        // The reply's object is read in this branch alone. The other outcomes differ in what they
        // log, while the player sees the same message and retry button.
        if (reply.outcome == ServerOutcome::Succeeded) {
          trackLeaderboardAnswered(*reply.object);
          return;
        }
        if (reply.outcome == ServerOutcome::Refused) {
          LOG("%s", reply.message.c_str());
        } else {
          LOG("the leaderboard reply is not a JSON object");
        }
        showTrackFailure();
      },
      [this, alive](const HttpError& error) {
        if (alive.expired()) return;
        request_ = {};
        hideLoader();
        LOG("%s", error.reason.c_str());
        showTrackFailure();
      });
}

// A missing or null "track_leaderboard" counts as an empty board. A value that is not an array, or
// one with an unusable row, counts as a failure and offers the retry. The player's position is
// handled after the rows and can appear even when the board is empty.
void LeaderboardAlert::trackLeaderboardAnswered(const Json& reply) {
  const Json* rows = json_member(reply, "track_leaderboard");
  if (rows && !rows->is_null() && (!rows->is_array() || !rows_usable(*rows))) {
    // The log takes at most the first 200 characters of the rows.
    LOG("the leaderboard rows are not rows with a time: %s", rows->dump().substr(0, 200).c_str());
    showTrackFailure();
    return;
  }
  const Json noRows = Json::array();
  updateTrackLeaderboard(rows && rows->is_array() ? *rows : noRows);
  const Json* position = json_member(reply, "player_position");
  if (position && position->is_object()) showPlayerPos(*position, rows && rows->is_array() ? *rows : noRows);
}

// Rows are used in the order received: the first one is the leader for the margins, and ties are
// found between neighbours. Times of 100, 100 and 105 give positions 1, 1 and 3 and margins 0, 0
// and 5.
void LeaderboardAlert::updateTrackLeaderboard(const Json& rows) {
  if (rows.empty()) {
    showEmpty();
    return;
  }
  Json built = Json::array();
  const int top = json_int32(json_member(rows[0], "time"));
  int previousTime = 0;
  int previousPosition = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Json& row = rows[i];
    const int time = json_int32(json_member(row, "time"));
    // The test for i > 0 matters because previousTime starts at 0: a first row with time 0 would
    // otherwise count as a tie and get position 0.
    const int position = i > 0 && time == previousTime ? previousPosition : static_cast<int>(i) + 1;
    built.push_back({{"position", position},
                     {"time", time},
                     {"player_alias", text_of(row, "player_alias")},
                     {"player_country", text_of(row, "player_country")},
                     {"margin", time - top}});
    previousTime = time;
    previousPosition = position;
  }
  *trackLeaderboard_ = std::move(built);
  // The full reload brings the row count in line with the new data; the visible rows are then
  // reloaded once more to get the fade.
  table_->reloadData();
  std::vector<IndexPath> visible = table_->indexPathsForVisibleItems();
  table_->reloadItemsAtIndexPaths(visible, ListItemAnimation::Fade);
}

void LeaderboardAlert::showPlayerPos(const Json& position, const Json& rows) {
  // A retry can bring a second answer; the line already on screen stays.
  if (bottomPanel_) return;
  TDPlayer& player = TDPlayer::currentPlayer();
  // With no rows there is no leader to trail: no gap.
  const int top = rows.empty() ? player_record_ : json_int32(json_member(rows[0], "time"));
  auto panel = std::make_shared<LeaderboardRowView>(LeaderboardLine::PlayerPosition);
  // The gap is the player's record less the leader's time: a record of 5300 against 5000 shows
  // 300. With no rows top equals the record, which gives 0.
  panel->setValues(json_int32(json_member(position, "position")),
                   country_flag_name(player.country().value_or("")), player.playerAlias(), player_record_,
                   player_record_ - top);
  slideInBottomPanel(panel);
}

void LeaderboardAlert::addOwnScore(const LeaderboardScore& score) {
  // The check for an empty list protects the call to front below, which needs at least one score.
  if (bottomPanel_ || leaderboardScores_.empty()) return;
  auto panel = std::make_shared<LeaderboardRowView>(LeaderboardLine::OwnScore);
  // The gap is subtracted first and narrowed afterwards, so clamping a very large score does not
  // distort the difference.
  panel->setValues(static_cast<int>(score.rank), "", score.alias, saturate_int32(score.value),
                   saturate_int32(score.value - leaderboardScores_.front().value));
  slideInBottomPanel(panel);
}

// The panel starts just below the screen and rises until its centre is 15 units above the edge.
// With s 1, a height of 320 and a panel 30 high, the centre moves from 335 to 305. The animation
// holds the panel and copies of the numbers, not the alert, so it needs no check of alive_.
void LeaderboardAlert::slideInBottomPanel(const std::shared_ptr<LeaderboardRowView>& panel) {
  const float w = bounds().size.width;
  const float h = bounds().size.height;
  const float height = panel->bounds().size.height;
  panel->setCenter({w / 2, h + height / 2});
  addSubview(panel);
  bottomPanel_ = panel;
  View::animateWithDuration(kPanelSeconds, [panel, w, h, s = ips_] {
    panel->setCenter({w / 2, h - 15 * s});
  });
}

void LeaderboardAlert::showEmpty() { showMessage(isCareerKind() ? kCareerEmpty : kTrackEmpty); }

void LeaderboardAlert::showError() { showMessage(kCareerError); }

// showMessage must run first: it creates messageLabel_ and gives it its final frame, from which
// the button is placed. With s 1, a message ending at 185 and a button 30 high, the button's
// centre is at 185 + 10 + 15 = 210.
void LeaderboardAlert::showTrackFailure() {
  showMessage(kServerUnreachableMessage);
  if (!retryButton_) {
    retryButton_ = make_retry_button(ips_);
    retryButton_->addTarget(
        alive_, [this](Control&) { retryTrackLeaderboard(); }, kControlEventTouchUpInside);
  }
  const Rect message = messageLabel_->frame();
  retryButton_->setCenter(
      {message.midX(), std::floor(message.maxY() + 10 * ips_ + retryButton_->frame().size.height / 2)});
  retryButton_->setHidden(false);
  addSubview(retryButton_);
}

// Goes straight to loading instead of through update, which would add another subtitle for a
// track. The label and button are put away but kept, and the next failure reuses them.
void LeaderboardAlert::retryTrackLeaderboard() {
  if (messageLabel_) messageLabel_->removeFromSuperview();
  if (retryButton_) retryButton_->setHidden(true);
  loadTrackLeaderboard();
}

// One label serves the empty and error messages; a later call replaces its text and measures it
// again.
void LeaderboardAlert::showMessage(const std::string& text) {
  const float s = ips_;
  if (!messageLabel_) {
    messageLabel_ = TDGUIHelper::sharedInstance().labelWithFrame(
        rect_make(0, 0, 400 * s, 50 * s), 2, static_cast<int>(15 * s), Color::white(1, 1), 0);
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setBackgroundColor(Color::rgba(0, 0, 0, 0.4f));
    messageLabel_->layer().cornerRadius = 5;
    messageLabel_->setClipsToBounds(true);
  }
  messageLabel_->setText(text);
  // Room for every line of the text with a margin.
  const float textHeight = messageLabel_->sizeThatFits({400 * s - 20 * s, 0}).height;
  // The text is measured at 380 units, the width less a 10-unit margin on both sides. With s 1, a
  // text 18 high gives 38 and so the minimum of 50, while one 54 high gives a label of 74.
  messageLabel_->setFrame(rect_make(0, 0, 400 * s, std::max(50 * s, textHeight + 20 * s)));
  messageLabel_->setCenter({bounds().size.width / 2, bounds().size.height / 2});
  addSubview(messageLabel_);
}

void LeaderboardAlert::hideLoader() {
  if (loader_) loader_->hide();
}

void LeaderboardAlert::close() { hide(false); }

// The count and the cells must come from the same list, because cellForItemAtIndexPath indexes it
// without a range check. Whoever changes either list has to reload the table as well.
int LeaderboardAlert::numberOfItemsInSection(ListView&, int) {
  return isCareerKind() ? static_cast<int>(leaderboardScores_.size())
                        : static_cast<int>(trackLeaderboard_->size());
}

std::shared_ptr<ListCell> LeaderboardAlert::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  const auto row = static_cast<size_t>(path.item);
  if (isCareerKind()) {
    auto cell = list.dequeueReusableCell<LeaderboardCellGK>(LeaderboardCellGK::kReuseIdentifier);
    // The leader's score goes along with the row's own. A row is asked for when the list has
    // entries, so front has something to return.
    cell->setScore(leaderboardScores_[row], leaderboardScores_.front());
    return cell;
  }
  auto cell = list.dequeueReusableCell<LeaderboardCellUGC>(LeaderboardCellUGC::kReuseIdentifier);
  cell->setRowData((*trackLeaderboard_)[row]);
  return cell;
}

float LeaderboardAlert::heightForRowAtIndexPath(ListView&, IndexPath) { return 32 * ips_; }

std::shared_ptr<Control> LeaderboardAlert::escapeButton() const { return closeButton_; }
