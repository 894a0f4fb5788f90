/*
 * Builds a sign-in invitation whose texts appear one after another and which ends through one of
 * two buttons. show fades the dialog in and then starts animateNext, a chain in which the end of
 * one fade advances animationIndex_ and calls the method again until the privacy note is reached.
 * signIn and hide differ in what they ask of the root controller, and both finish in close, which
 * fades out, removes the view and tells the shell. The completions hold weak handles to the alert,
 * so it must be owned by a shared_ptr before show is called, or the reveal stops after the first
 * fade.
 */
#include "app/online/facebook_upsell_alert.h"

#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "platform/services/social_sign_in.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_image.h"

namespace {

constexpr double kBlackOpacity = 0.5;
constexpr float kBackdropAlpha = 0.5f;
constexpr int kShadowBelow = 3;
constexpr int kGreyStyle = 3;

// The constructor walks this list with a fixed count of three beside its own list of heights, so
// adding or removing a line means changing both there too.
constexpr const char* kBenefits[] = {
    "Share (and see your friends\u2019) results in online leaderboards",
    "Race against your friends\u2019 best times on user generated tracks",
    "Create and share your own rally tracks",
};
constexpr const char* kPrivacyNote =
    "By signing in with your social account, you will share your game centre name with your social "
    "account friends and your social account profile picture will be visible in game to friends only.";

}  // namespace

FacebookUpsellAlert::FacebookUpsellAlert(const Rect& frame) : TDAlert(frame, kBlackOpacity) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  const float s = ips_;
  showSound_ = false;

  addScreenPicture(TDImage::imageNamed("race_dirt_aus1", "jpg"), kBackdropAlpha, Color::white(0.05f, 1));

  motive_ = std::make_shared<ImageView>(rect_make(0, 0, 509 * s, 208 * s));
  motive_->setImage(TDImage::imageNamed("expert_champ"));
  motive_->setCenter({w / 2, 58 * s});
  addSubview(motive_);

  captionLabel_ = gui.labelWithFrame(rect_make(0, 0, 440 * s, 40 * s), kMediumFont, static_cast<int>(30 * s),
                                     Color::white(1, 1), kNoShadow);
  captionLabel_->setBackgroundColor(Color::white(0, 0.8f));
  captionLabel_->setTextAlignment(TextAlignment::Center);
  captionLabel_->setText("Social account sign-in");
  captionLabel_->setCenter({w / 2, 110 * s});
  addSubview(captionLabel_);

  const Rect caption = captionLabel_->frame();
  labelsView_ = std::make_shared<View>(rect_make(0, 0, 440 * s, 70 * s));
  labelsView_->setBackgroundColor(Color::white(0, 0.5f));
  // One unit below the caption, plus half the strip's height of 70. With s 1 the caption spans 90
  // to 130, so the centre is 130 + 1 + 35 = 166 and the strip spans 131 to 201.
  labelsView_->setCenter({w / 2, caption.maxY() + s + 35 * s});
  addSubview(labelsView_);

  const Rect strip = labelsView_->frame();
  const float lineYs[] = {18, 36, 54};
  // The labels are children of the strip, so their centres are in its coordinates. They start
  // invisible, and their order in labels_ is the order in which animateNext reveals them.
  for (int line = 0; line < 3; ++line) {
    std::shared_ptr<Label> label =
        gui.labelWithFrame(rect_make(0, 0, strip.size.width - 20 * s, 20 * s), kMediumFont,
                           static_cast<int>(14 * s), colorWithHex(0x09D4FF), kNoShadow);
    label->setTextAlignment(TextAlignment::Center);
    label->setText(kBenefits[line]);
    label->setCenter({strip.size.width / 2, lineYs[line] * s});
    label->setAlpha(0);
    labelsView_->addSubview(label);
    labels_.push_back(label);
  }

  label4_ = gui.labelWithFrame(rect_make(strip.minX(), strip.maxY() + s, strip.size.width, 50 * s),
                               kMediumFont, static_cast<int>(12 * s), colorWithHex(0xE5E5E5), kShadowBelow);
  label4_->setNumberOfLines(0);
  label4_->setLineBreakMode(LineBreakMode::WordWrap);
  label4_->setTextAlignment(TextAlignment::Center);
  label4_->setText(kPrivacyNote);
  label4_->setAlpha(0);
  addSubview(label4_);

  closeButton_ = gui.buttonWithStyle(kGreyStyle, 0.6f * s, 160 * s);
  closeButton_->setTitle(text_uppercase("Cancel"), kControlStateNormal);
  // The two buttons are 160 units wide with centres 85 units either side of the middle, which
  // leaves a gap of 10 units between them.
  closeButton_->setCenter({w / 2 - 85 * s, h - closeButton_->frame().size.height / 2 - 10 * s});
  // hide is overloaded, because the class also brings in the base class's version; the cast picks
  // the one without arguments.
  control_add_action(*closeButton_, this,
                     static_cast<void (FacebookUpsellAlert::*)()>(&FacebookUpsellAlert::hide));
  addSubview(closeButton_);

  signButton_ = gui.buttonWithStyle(kBlueStyle, 0.6f * s, 160 * s);
  signButton_->setTitle(text_uppercase("Sign in"), kControlStateNormal);
  signButton_->setCenter({w / 2 + 85 * s, closeButton_->center().y});
  control_add_action(*signButton_, this, &FacebookUpsellAlert::signIn);
  addSubview(signButton_);
}

void FacebookUpsellAlert::show() {
  setHidden(false);
  sound_start_effect(SOUND_UI_CONFIRM);
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kFadeSeconds, [this] { setAlpha(1); },
      [weak](bool) {
        if (auto alert = std::static_pointer_cast<FacebookUpsellAlert>(weak.lock())) alert->animateNext();
      });
}

// Indices 0, 1 and 2 fade in a line over 0.2 seconds apiece; index 3 is past the end, so the note
// fades in over 0.6 seconds and the chain stops. With the opening fade of 0.3, the whole reveal
// takes about 1.5 seconds.
void FacebookUpsellAlert::animateNext() {
  if (animationIndex_ >= static_cast<int>(labels_.size())) {
    std::shared_ptr<Label> note = label4_;
    View::animateWithDuration(kNoteSeconds, [note] { note->setAlpha(1); });
    return;
  }
  std::shared_ptr<Label> line = labels_[static_cast<size_t>(animationIndex_)];
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kLineSeconds, [line] { line->setAlpha(1); },
      [weak](bool) {
        auto alert = std::static_pointer_cast<FacebookUpsellAlert>(weak.lock());
        if (!alert) return;
        // Advanced when the fade has ended, so animationIndex counts the lines already revealed.
        ++alert->animationIndex_;
        alert->animateNext();
      });
}

// The closing check comes first so that a second tap during the fade-out does not start another
// sign-in.
void FacebookUpsellAlert::signIn() {
  if (isClosing()) return;
  // The sign-in just started stays: only CANCEL signs the account out.
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->fbLoginViewTap();
  close();
}

// The token is cleared and the logout requested before the fade begins. Without a root controller
// the alert still closes.
void FacebookUpsellAlert::hide() {
  if (isClosing()) return;
  if (TorvandaController* root = TorvandaController::sharedInstance()) {
    root->socialSignIn().clearCurrentAccessToken();
    root->facebookLogout();
  }
  close();
}

void FacebookUpsellAlert::close() {
  // Lets the closing start once; a further call returns here, so the shell is not told twice.
  if (!beginClosing()) return;
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kFadeSeconds, [this] { setAlpha(0); },
      [weak](bool) {
        // The strong pointer keeps the alert alive through removeFromSuperview, which may drop the
        // parent's reference to it. The shell is told last, when the view has already left its
        // parent.
        std::shared_ptr<View> alert = weak.lock();
        if (!alert) return;
        alert->removeFromSuperview();
        shell_answer(&AppShell::alertHidden);
      });
}

std::shared_ptr<Control> FacebookUpsellAlert::escapeButton() const { return closeButton_; }
