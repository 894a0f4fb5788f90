/*
 * Builds the full-screen rating question with its parts transparent, then brings them in by a
 * chain of animations. show fades in the dialog, showCaption moves the caption down and reveals
 * the picture and the question, and showButtons raises the buttons; each step is started by the
 * completion of the one before. The button handlers report the answer under trigger_ and close the
 * dialog as confirmed or dismissed. The chain holds the dialog weakly between steps, so it ends
 * quietly if the dialog goes.
 */
#include "app/online/rating_prompt_alert.h"

#include "app/online/rating_prompt.h"
#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/base/json.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_image.h"

namespace {

constexpr double kBlackOpacity = 0.6;
constexpr float kDirtAlpha = 0.7f;
constexpr float kMotiveWidth = 1319;
constexpr double kMotiveSeconds = 0.6;
constexpr int kGreyStyle = 3;
const Color kLabelBackground = Color::white(0.05f, 0.9f);

}  // namespace

RatingPromptAlert::RatingPromptAlert()
    : TDAlert(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                        static_cast<float>(TorvandaController::h())),
              kBlackOpacity) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  const float s = ips_;
  setAlpha(0);

  addScreenPicture(TDImage::imageNamed("race_dirt_aus1", "jpg"), kDirtAlpha, Color::white(0.05f, 1));

  motive_ = std::make_shared<ImageView>(Rect{});
  std::shared_ptr<UIImage> motive = TDImage::imageNamed("rating_prompt_motive");
  motive_->setImage(motive);
  // Without the picture the size falls back to the reference width and no height, so the frame
  // stays valid but empty. The factor maps 1319 picture points to the screen width: at w = 1319 a
  // picture 1000 wide keeps its size and starts at x = 159.5.
  const Size size = motive ? motive->size() : Size{kMotiveWidth, 0};
  const float factor = w / kMotiveWidth;
  motive_->setFrame(rect_make((w - size.width * factor) / 2, 0, size.width * factor, size.height * factor));
  motive_->setAlpha(0);
  addSubview(motive_);

  captionLabel_ = gui.labelWithFrame(rect_make(0, 0, 300 * s, 40 * s), kBoldFont, static_cast<int>(22 * s),
                                     Color::white(1, 1), kNoShadow);
  captionLabel_->setBackgroundColor(kLabelBackground);
  captionLabel_->setTextAlignment(TextAlignment::Center);
  captionLabel_->setText("Thanks for playing Dustrek!");
  gui.updateLabelFrame(*captionLabel_, 15, static_cast<int>(300 * s));
  // Uses the label's height, so updateLabelFrame has to run first. The caption's top edge starts
  // 90 * s above the middle of the screen.
  captionLabel_->setCenter({w / 2, h / 2 + captionLabel_->frame().size.height / 2 - 90 * s});
  captionLabel_->setAlpha(0);
  addSubview(captionLabel_);

  subcaption_ = gui.labelWithFrame(rect_make(0, 0, 200 * s, 25 * s), kRegularFont, static_cast<int>(16 * s),
                                   Color::white(1, 0.65f), kNoShadow);
  subcaption_->setBackgroundColor(kLabelBackground);
  subcaption_->setTextAlignment(TextAlignment::Center);
  subcaption_->setText("Why not rate us in the store?");
  gui.updateLabelFrame(*subcaption_, 15, static_cast<int>(200 * s));
  subcaption_->setCenter({w / 2, captionLabel_->frame().maxY() + s + subcaption_->frame().size.height / 2});
  subcaption_->setAlpha(0);
  addSubview(subcaption_);

  const struct {
    std::shared_ptr<TDZoomingButton>* button;
    int style;
    const char* title;
    float x;
    void (RatingPromptAlert::*action)();
  } buttons[] = {{&neverButton_, kGreyStyle, "NEVER", w / 2 - 150 * s, &RatingPromptAlert::rateNever},
                 {&laterButton_, kGreyStyle, "LATER", w / 2, &RatingPromptAlert::rateLater},
                 {&nowButton_, kBlueStyle, "RATE NOW", w / 2 + 150 * s, &RatingPromptAlert::rateNow}};
  for (const auto& entry : buttons) {
    std::shared_ptr<TDZoomingButton> button = gui.buttonWithStyle(entry.style, 0.6f * s, 140 * s);
    button->setTitle(entry.title, kControlStateNormal);
    // The top edge lies on the screen's bottom edge, so the button waits just out of sight until
    // showButtons.
    button->setCenter({entry.x, h + button->frame().size.height / 2});
    button->setAlpha(0);
    control_add_action(*button, this, entry.action);
    addSubview(button);
    *entry.button = button;
  }
}

void RatingPromptAlert::showWithTrigger(const std::string& trigger) {
  trigger_ = trigger;
  show();
}

void RatingPromptAlert::show() {
  setHidden(false);
  // weak_from_this yields an empty pointer unless a shared_ptr owns the dialog, and then the chain
  // would stop after the fade.
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kStepSeconds, [this] { setAlpha(1); },
      [weak](bool) {
        if (auto alert = std::static_pointer_cast<RatingPromptAlert>(weak.lock())) alert->showCaption();
      });
}

void RatingPromptAlert::showCaption() {
  const float h = static_cast<float>(TorvandaController::h());
  const float s = ips_;
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kStepSeconds,
      [this, h, s] {
        captionLabel_->setAlpha(1);
        // Puts the top edge 15 * s below the middle, a slide of 105 * s down from the starting
        // place.
        captionLabel_->setCenter(
            {captionLabel_->center().x, h / 2 + captionLabel_->frame().size.height / 2 + 15 * s});
      },
      [weak](bool) {
        auto alert = std::static_pointer_cast<RatingPromptAlert>(weak.lock());
        if (!alert) return;
        std::shared_ptr<ImageView> motive = alert->motive_;
        // The picture takes 0.6 seconds beside the question's 0.3, so it is still fading in when
        // the buttons start.
        View::animateWithDuration(kMotiveSeconds, [motive] { motive->setAlpha(1); });
        RatingPromptAlert* raw = alert.get();
        View::animateWithDuration(
            kStepSeconds,
            [raw] {
              // The frame is read here, after the caption's move, so the question follows it to
              // the new place.
              const Rect caption = raw->captionLabel_->frame();
              raw->subcaption_->setAlpha(1);
              raw->subcaption_->setCenter(
                  {raw->subcaption_->center().x,
                   caption.maxY() + raw->ips() + raw->subcaption_->frame().size.height / 2});
            },
            [weak](bool) {
              if (auto shown = std::static_pointer_cast<RatingPromptAlert>(weak.lock())) shown->showButtons();
            });
      });
}

void RatingPromptAlert::showButtons() {
  const float h = static_cast<float>(TorvandaController::h());
  const float s = ips_;
  // Each button ends with its bottom edge 10 * s above the screen's, having risen by its own
  // height plus that gap.
  View::animateWithDuration(kStepSeconds, [this, h, s] {
    for (const auto* button : {&neverButton_, &laterButton_, &nowButton_}) {
      (*button)->setAlpha(1);
      (*button)->setCenter({(*button)->center().x, h - (*button)->frame().size.height / 2 - 10 * s});
    }
  });
}

void RatingPromptAlert::rateNow() {
  // A press while the dialog is already closing is ignored, so one answer is reported.
  if (isClosing()) return;
  RatingPrompt::sharedInstance().openRateURL();
  reportEventWithResponse(trigger_ + "Rate");
  hide(true);
}

void RatingPromptAlert::rateLater() {
  if (isClosing()) return;
  reportEventWithResponse(trigger_ + "NotNow");
  hide(false);
}

void RatingPromptAlert::rateNever() {
  if (isClosing()) return;
  reportEventWithResponse(trigger_ + "Never");
  // hide(false) is also how LATER closes, so the refusal has to be recorded separately here.
  RatingPrompt::sharedInstance().declineForever();
  hide(false);
}

void RatingPromptAlert::reportEventWithResponse(const std::string& response) {
  const TDPlayer& player = TDPlayer::currentPlayer();
  const Json variables = {{"rallies_completed", player.getRalliesCompletedCount()},
                          {"total_sessions", player.getRetentionTotal()},
                          {"ugc_tracks_played", Database::sharedDatabase().getRecordsCount()}};
  shell_answer(&AppShell::logNamedEvent, std::string("Rate App"), std::string("Rate App Reponse"), response,
               variables);
}

// LATER stores nothing, so leaving this way keeps the question open for the next trigger event.
std::shared_ptr<Control> RatingPromptAlert::escapeButton() const { return laterButton_; }
