/*
 * Turns a press or slide over five stars into one rating and sends it to the game server. The
 * constructor lays a clear touch area over the stars; its press recogniser calls panRating, which
 * adds a pan recogniser on the first touch, and both then feed the same method. Lifting the finger
 * leads through endRating to uploadRating, which refuses the track or sends the request, and the
 * outcome comes back as a status text. Callbacks that may outlive the dialog test alive_ before
 * they touch it.
 */
#include "app/online/rating_alert.h"

#include <algorithm>

#include "app/online/rating_star.h"
#include "app/online/track_info.h"
#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "ui/label.h"
#include "ui/long_press_gesture_recognizer.h"
#include "ui/pan_gesture_recognizer.h"
#include "ui/view_animation.h"

namespace {

constexpr int kGreyStyle = 3;
// The row of stars: each star's side, the spacing of their centres, and the touch area around them.
constexpr float kStarSide = 35;
constexpr float kStarSpacing = 50;
constexpr float kTouchWidth = 250;
constexpr float kTouchHeight = 100;

std::string tracks_text(const char* key) {
  return Bundle::mainBundle().localizedStringForKey(key, "", "Tracks");
}

// The stars for a point along the touch area: one per 50 points from its left edge, at least 1.
int stars_at(float x, float scale) {
  // Truncation gives the band the point falls in: at scale 1, x = 0 to 49 gives 1 and x = 120
  // gives 3. The right edge, x = 250, gives 6, which the clamp brings back to 5.
  const int stars = static_cast<int>(x / (kStarSpacing * scale)) + 1;
  return std::clamp(stars, 1, RatingAlert::kStarCount);
}

}  // namespace

RatingAlert::RatingAlert(const Json& trackInfo)
    : TDAlert(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                        static_cast<float>(TorvandaController::h()))),
      trackId_(track_info_id(trackInfo)) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = bounds().size.width;
  const float h = bounds().size.height;
  const float s = ips_;
  beginDirtDialog("RATE THIS TRACK", 30, 50);
  captionLabel_->setCenter({w / 2, h / 2 - 70 * s});

  for (int i = 0; i < kStarCount; ++i) {
    auto star = std::make_shared<RatingStar>(rect_make(0, 0, kStarSide * s, kStarSide * s));
    // The centres lie at -100, -50, 0, 50 and 100 times s from the middle, so each star stands in
    // the middle of its own 50-point band of the 250-point touch area. stars_at relies on this
    // match.
    star->setCenter({w / 2 + static_cast<float>(i - kStarCount / 2) * kStarSpacing * s, h / 2});
    addSubview(star);
    stars_[static_cast<size_t>(i)] = star;
  }

  touchView_ = std::make_shared<View>(rect_make(w / 2 - kTouchWidth / 2 * s, h / 2 - kTouchHeight / 2 * s,
                                                kTouchWidth * s, kTouchHeight * s));
  touchView_->setBackgroundColor(Color::clear());
  touchView_->setUserInteractionEnabled(true);
  tapRecognizer_ = std::make_shared<LongPressGestureRecognizer>();
  // With no minimum duration the press counts from touch-down, so a quick tap rates as well as a
  // slide.
  tapRecognizer_->setMinimumPressDuration(0);
  tapRecognizer_->addTarget(alive_, [this](GestureRecognizer& recognizer) { panRating(recognizer); });
  tapRecognizer_->setDelegate(recognizerDelegate());
  touchView_->addGestureRecognizer(tapRecognizer_);
  addSubview(touchView_);

  statusLabel_ = gui.labelWithFrame(rect_make(0, 0, w - 40 * s, 30 * s), kRegularFont,
                                    static_cast<int>(13 * s), Color::white(1, 1), kNoShadow);
  statusLabel_->setTextAlignment(TextAlignment::Center);
  statusLabel_->setCenter({w / 2, h / 2 + 50 * s});
  addSubview(statusLabel_);

  cancelButton_ = makeButton(kGreyStyle, 0.7f * s, 220 * s, "CLOSE", &TDAlert::cancel);
  cancelButton_->setCenter({w / 2, h - 50 * s});
  addSubview(cancelButton_);
}

RatingAlert::~RatingAlert() = default;

std::weak_ptr<GestureRecognizerDelegate> RatingAlert::recognizerDelegate() {
  // Shares alive_'s ownership but points at this object, so the weak pointer expires together with
  // alive_, however the dialog itself is owned.
  return std::shared_ptr<GestureRecognizerDelegate>(alive_, static_cast<GestureRecognizerDelegate*>(this));
}

void RatingAlert::panRating(GestureRecognizer& recognizer) {
  // endRating resets panRecognizer_, so without this check a late event would build a new one and
  // change the rating again.
  if (inputOver_) return;
  if (!panRecognizer_) {
    panRecognizer_ = std::make_shared<PanGestureRecognizer>();
    panRecognizer_->setMaximumNumberOfTouches(1);
    panRecognizer_->addTarget(alive_, [this](GestureRecognizer& pan) { panRating(pan); });
    panRecognizer_->setDelegate(recognizerDelegate());
    touchView_->addGestureRecognizer(panRecognizer_);
    updateStatus(tracks_text("RatingStep2"));
  }
  const float width = touchView_->bounds().size.width;
  const float x = std::clamp(recognizer.locationInView(touchView_.get()).x, 0.0f, width);
  const int stars = stars_at(x, ips_);
  // Moves within one band are skipped, since setRating restarts the animation of all five stars.
  if (stars != rating_) setRating(stars);
  if (recognizer.state() == GestureRecognizerState::Ended) endRating();
}

void RatingAlert::setRating(int count) {
  for (int i = 0; i < kStarCount; ++i) {
    RatingStar& star = *stars_[static_cast<size_t>(i)];
    if (i < count) {
      star.show();
    } else {
      star.hide();
    }
  }
  rating_ = count;
}

void RatingAlert::endRating() {
  if (inputOver_) return;
  // Both recognisers can report the end of the same touch; the flag, set before anything else,
  // lets one submission through.
  inputOver_ = true;
  if (tapRecognizer_) touchView_->removeGestureRecognizer(*tapRecognizer_);
  if (panRecognizer_) touchView_->removeGestureRecognizer(*panRecognizer_);
  tapRecognizer_.reset();
  panRecognizer_.reset();
  uploadRating();
}

void RatingAlert::uploadRating() {
  Database& database = Database::sharedDatabase();
  if (!trackId_.empty() && database.checkRatingForTrack(trackId_)) {
    updateStatus(kAlreadyRatedText);
    return;
  }
  // An empty id skips the lookup above and is refused here, so no request goes out without a
  // track.
  if (trackId_.empty() || database.getRecordTimeOnTrack(trackId_, 1) <= 0) {
    updateStatus(kNotFinishedText);
    return;
  }
  TDPlayer& player = TDPlayer::currentPlayer();
  TorvandaClient* client = player.serverClient();
  if (!client) {
    LOG("track rating error: no game-server client");
    ratingAnswered(false);
    return;
  }
  updateStatus(tracks_text("RatingStep3"));
  // The reply may come after the dialog is gone, so the id and the stars are copied into the
  // callback, and the dialog is used only once alive has been tested.
  std::weak_ptr<int> alive = alive_;
  const std::string trackId = trackId_;
  const int stars = rating_;
  // The answer keeps an accepted rating even when the dialog has gone meanwhile.
  client->call(
      TorvandaClient::rating(player.serverIdentity(), trackId, stars), ServerReplyRule::CodeBelowOne,
      [this, alive, trackId, stars](const ServerReply& reply) {
        const bool accepted = reply.outcome == ServerOutcome::Succeeded;
        if (accepted) {
          Database& database = Database::sharedDatabase();
          // Looks again, as a rating for the track may have been stored while the request was
          // under way.
          if (!database.checkRatingForTrack(trackId)) database.insertRatingForTrack(trackId, stars);
          LOG("track rating result: %d %s", reply.code, reply.message.c_str());
        } else {
          LOG("track rating error: %d %s", reply.code, reply.message.c_str());
        }
        if (!alive.expired()) ratingAnswered(accepted);
      },
      [this, alive](const HttpError& error) {
        LOG("track rating error: %s", error.reason.c_str());
        if (!alive.expired()) ratingAnswered(false);
      });
  shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("track_rated"), Json());
}

void RatingAlert::ratingAnswered(bool accepted) {
  updateStatus(tracks_text(accepted ? "RatingSent" : "RatingNotSent"));
}

// The text is set in the completion, once the line has faded out, and is read from status_ rather
// than captured: if the RatingStep3 text follows RatingStep2 during the fade, both completions
// write the later one.
void RatingAlert::updateStatus(const std::string& text) {
  status_ = text;
  std::weak_ptr<int> alive = alive_;
  View::animateWithDuration(
      kStatusFadeSeconds, 0, kAnimationBeginFromCurrentState, [this] { statusLabel_->setAlpha(0); },
      [this, alive](bool) {
        if (alive.expired()) return;
        // The text asked for last wins over fades that were cut short.
        statusLabel_->setText(status_);
        View::animateWithDuration(kStatusFadeSeconds, [this] { statusLabel_->setAlpha(1); });
      });
}
