/*
 * Builds the main menu in the constructor and replays its entrance at each show. The buttons are
 * laid out from the bottom right corner leftwards, each from the frame of the one made before it,
 * so the order of creation fixes the order on screen and moving the first moves the row. A tap
 * runs a plain function that passes the request to the root controller or the app shell. show()
 * first resets the left panel and the logo, then picks the offers from the player's rally state.
 */
#include "app/home/home_screen.h"

#include "app/online/rating_prompt.h"
#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/results/unpaid_rally_alert.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/home_special_button.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_status_bar.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/process_clock.h"
#include "ui/image_view.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr int kHomeScreenId = 1;
constexpr int kMenuMusicCue = 1;
// The career's first event: a player who never finished it is offered the career's start.
constexpr const char* kFirstCareerEvent = "E1";
constexpr float kLogoWidth = 319.5f;
constexpr float kLogoHeight = 153.3f;

// Decides the menu button size only; the logo's place goes by is_phone() instead.
bool is_tablet() { return isIPadEarly || isIPad3 || isIPad4 || isIPadLate; }

// May be null, so each use below checks it and drops the request without a controller.
TorvandaController* root() { return TorvandaController::sharedInstance(); }

// The root controller's requests of the menu buttons.
void show_career() {
  if (root()) root()->showCareer();
}
void show_track_browser() {
  if (root()) root()->showTrackBrowser();
}
void show_editor_browser() {
  if (root()) root()->showEditorBrowser();
}
void show_multiplayer() {
  if (root()) root()->showMultiplayer();
}
void show_garage() { shell_answer(&AppShell::showGarageWithOptions, Json()); }
void show_achievements() {
  if (root()) root()->showAchievements();
}
void show_facebook_upsell() {
  if (root()) root()->showFacebookUpsell();
}

// Null when there is no image of that name. A template image is drawn in the tint colour, its own
// colours ignored.
std::shared_ptr<UIImage> template_image(const char* name) {
  std::shared_ptr<UIImage> image = UIImage::imageNamed(name);
  return image ? image->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr;
}

}  // namespace

// ips_ must be set before the first addMenuButton, which takes the corner radius from it.
HomeScreen::HomeScreen(const Rect& frame) : TDScreen(frame), ips_(TorvandaController::iphone_scale()) {
  const float s = ips_;
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  setScreenId(kHomeScreenId);
  auto background = std::make_shared<ImageView>(rect_make(0, 0, w, h));
  if (root()) background->setImage(root()->home_bg());
  addSubview(background);

  logo_ = std::make_shared<ImageView>(rect_make(0, 0, kLogoWidth * s, kLogoHeight * s));
  logo_->setImage(UIImage::imageNamed("home_logo"));
  logo_->setAlpha(0);
  // On a phone the logo reaches past the top-left corner.
  if (is_phone()) logo_->setCenter({kLogoWidth * s / 2 - 10 * s, kLogoHeight * s / 2 - 30 * s});
  addSubview(logo_);

  // The casts cut the sizes to whole points. A phone at scale 1.5 gets 90 by 66. Only the button
  // size follows the iPad scale; the margin and insets use ips_ on tablets too.
  float bw, bh;
  if (is_tablet()) {
    bw = static_cast<float>(static_cast<int>(90 * TorvandaController::ipad_scale()));
    bh = static_cast<float>(static_cast<int>(60 * TorvandaController::ipad_scale()));
  } else {
    bw = static_cast<float>(static_cast<int>(60 * s));
    bh = static_cast<float>(static_cast<int>(44 * s));
  }
  const auto m = static_cast<float>(static_cast<int>(10 * s));

  facebookButton_ = addMenuButton(rect_make(w - bw - m, h - bh - m, bw, bh), show_facebook_upsell);
  // Must come before the row's frame is read below: the other buttons take their top edge and
  // position from this one, so the shift carries them all along.
  if (hasNotch) {
    const Point moved = facebookButton_->center();
    facebookButton_->setCenter({static_cast<float>(static_cast<int>(moved.x - 25 * s)),
                                static_cast<float>(static_cast<int>(moved.y - 5 * s))});
  }
  const Rect row = facebookButton_->frame();
  // Places a button 1 point left of its neighbour on the shared row. With the neighbour starting
  // at 400 and a width of 60, it runs from 339 to 399.
  const auto left_of = [&](const TDBlurredButton& neighbour, float width) {
    return rect_make(neighbour.frame().minX() - 1 - width, row.minY(), width, bh);
  };
  statsButton_ = addMenuButton(left_of(*facebookButton_, bw), show_achievements);
  garageButton_ = addMenuButton(left_of(*statsButton_, bw), show_garage);
  multiplayerButton_ = addMenuButton(left_of(*garageButton_, bw), show_multiplayer);
  // The three text buttons share the width left over down to the margin. The 1 point gaps are not
  // taken off: with 310 left of the icons and a margin of 10, each is 100 wide and CAREER starts
  // at 7. On a notched screen the narrower buttons start the row 24 * s further right.
  float tw = (multiplayerButton_->frame().minX() - m) / 3;
  if (hasNotch) tw -= 8 * s;
  editorButton_ = addMenuButton(left_of(*multiplayerButton_, tw), show_editor_browser);
  tracksButton_ = addMenuButton(left_of(*editorButton_, tw), show_track_browser);
  careerButton_ = addMenuButton(left_of(*tracksButton_, tw), show_career);

  // The extra side inset makes the icon's area square. A 60 by 44 button at scale 1 has 13 at the
  // sides and 5 above and below, leaving 34 by 34.
  const EdgeInsets iconInsets{5 * s, 5 * s + (bw - bh) / 2, 5 * s, 5 * s + (bw - bh) / 2};
  const struct {
    TDBlurredButton* button;
    const char* icon;
  } icons[] = {{facebookButton_.get(), "icon_facebook"},
               {statsButton_.get(), "icon_achievements"},
               {garageButton_.get(), "icon_garage"},
               {multiplayerButton_.get(), "icon_multiplayer"}};
  for (const auto& icon : icons) {
    icon.button->setImage(template_image(icon.icon), kControlStateNormal);
    icon.button->setImageEdgeInsets(iconInsets);
  }
  careerButton_->setTitle("CAREER", kControlStateNormal);
  tracksButton_->setTitle("TRACKS", kControlStateNormal);
  editorButton_->setTitle("EDITOR", kControlStateNormal);

  // The result is dropped, so the call counts only for what asking for the shared database sets
  // off.
  Database::sharedDatabase();
}

std::shared_ptr<TDBlurredButton> HomeScreen::addMenuButton(const Rect& frame, void (*action)()) {
  auto button = std::make_shared<TDBlurredButton>(frame);
  button->setHighlighted(false);
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*button->bgView(), 5 * ips_);
  // Home owns its buttons, so their actions need no owner of their own.
  button->addTarget(
      {}, [action](Control&) { action(); }, kControlEventTouchUpInside);
  // Touch down comes before the tap's action, so the button is already in front while it is held.
  button->addTarget(
      {}, [this](Control& sender) { menuDown(sender); }, kControlEventTouchDown);
  addSubview(button);
  return button;
}

void HomeScreen::show() {
  TDScreen::show();
  // The run loop's clock starts at launch.
  LOG("home shown %.3f s after launch, %.3f CPU-s", ui_run_loop().now(), process_cpu_seconds());
  // The left panel follows the rally state as it is now.
  if (ripView_) {
    // Neither offer may apply this time, so the old panel goes first; otherwise it would stay with
    // an outdated offer.
    ripView_->removeFromSuperview();
    ripView_.reset();
  }
  // The start state is set outside the animation, so the logo springs from invisible and 1.5 times
  // its size even when a former entrance was cut short.
  logo_->setAlpha(0);
  logo_->setTransform(AffineTransform::scale(1.5f, 1.5f));
  animateWithDuration(
      0.7, 0.2, 0.5f, 15, kAnimationBeginFromCurrentState,
      [this] {
        logo_->setAlpha(1);
        logo_->setTransform(AffineTransform::identity());
      },
      [](bool) {
        // The finished flag is ignored and nothing of home is captured, so this runs after a
        // cut-short entrance too.
        if (shell_answer(&AppShell::getNetworkReachable)) RatingPrompt::sharedInstance().didReconnect();
      });
  // Home refuses the back action, so the bar must not offer it.
  if (root() && root()->status_bar()) root()->status_bar()->hideBack();
  if (root()) root()->hideTransition();
  sound_begin_music_cue(kMenuMusicCue);
  sound_start_effect(SOUND_UI_PASSES);
  TDPlayer& player = TDPlayer::currentPlayer();
  player.checkRewardsOnServer();
  // A rally in progress wins over the career start. A player with neither a rally running nor a
  // missing first event gets no left panel.
  if (player.getRallyEventInProgress()) {
    showRIP();
  } else if (player.getRallyHistory(kFirstCareerEvent).is_null()) {
    showKickstart();
  }
  loadTOD();
  if (root()) root()->homeShownTermsCheck();
  offer_unpaid_rally();
}

std::shared_ptr<View> HomeScreen::preferredFocusedView() { return careerButton_; }

void HomeScreen::hide() {
  TDScreen::hide();
  logo_->setAlpha(0);
}

// Changes the stacking order, not the frames, and nothing puts it back when the touch ends.
void HomeScreen::menuDown(View& sender) { bringSubviewToFront(sender); }
