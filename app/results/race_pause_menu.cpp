/*
 * Builds the column of buttons once, in the constructor, and afterwards only moves and fades the
 * whole view. show puts the view at its start position, slides it to the middle and connects the
 * buttons when the animation reports its end; hide disconnects them before fading the view out. A
 * tap reaches the race through the weak delegate, except on CONTROLS, which goes straight to the
 * root controller. alive_ links these steps: actions are added and removed under it, and the
 * slide-in's completion checks it before touching the menu.
 */
#include "app/results/race_pause_menu.h"

#include <cmath>

#include "app/multiplayer/party_play.h"
#include "app/shell/gl_screen_controller.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/button_icon.h"
#include "app/toolkit/td_blurred_button.h"
#include "common/race/race_host.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr int kHotSeatRace = 6;
constexpr int kNight = 3;
constexpr double kSlideSeconds = 0.3;
// Buttons are 50 points high, so a step of 54 leaves 4 points between two of them, before scaling.
constexpr float kButtonStep = 54;

bool nightRace() {
  TorvandaController* controller = TorvandaController::sharedInstance();
  if (!controller) return false;
  // With no race, or a race that is not a RaceHost, the cast yields null and the race counts as a
  // day race.
  auto host = std::dynamic_pointer_cast<RaceHost>(controller->getRaceInstance());
  return host && host->daytime() == kNight;
}

bool isPhone() { return isPhoneEarly || isPhoneMid || isPhoneLate; }

// Tablets start half a point off the centre, so the menu only fades in whatever the tablet's width.
float startCentreX() {
  if (isIPadMini || isIPadLate || isIPad4 || isIPad3 || isIPadEarly) {
    return static_cast<float>(TorvandaController::w()) / 2 + 0.5f;
  }
  if (isAppleTV) return 1920;
  return static_cast<float>(TorvandaController::w());
}

// Divides before converting, so a whole-number width gives a whole point: 667 ends at 333. A
// tablet 1024 wide moves only from 512.5 to 512.
float endCentreX() { return static_cast<float>(TorvandaController::w() / 2); }

}  // namespace

RacePauseMenu::RacePauseMenu(int raceType) : raceType_(raceType) {
  const float s = TorvandaController::iphone_scale();
  setFrame(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                     static_cast<float>(TorvandaController::h())));
  setAlpha(0);

  // The caption has to be built first: the rows and the note below are placed from its centre, and
  // makeButton reads it as well.
  caption_ = std::make_shared<Label>(rect_make(0, 0, 300 * s, 30 * s));
  caption_->setFont(UIFont::fontWithName("EtelkaText-Bold", std::trunc(20 * s)));
  caption_->setTextColor(Color::white(1, 1));
  caption_->setTextAlignment(TextAlignment::Center);
  caption_->setText("GAME PAUSED");
  caption_->setCenter({std::trunc(bounds().size.width / 2), std::trunc(30 * s)});
  addSubview(caption_);
  const Point caption = caption_->center();

  // A party's rule outside the known ones restarts from the start.
  const int rule = raceType_ == kHotSeatRace ? PartyPlay::sharedInstance().getRestartRule() : 0;
  const bool restarts = rule != PartyPlay::kRestartsForbidden;
  // Each button one step below the one above it, from 70 points under the caption.
  int row = 0;
  // Each call hands out the next row, so a button that is left out leaves no hole. At scale 1 the
  // caption sits at 30 and four rows fall at 100, 154, 208 and 262; hot seat with restarts
  // forbidden has RESUME at 100 and QUIT at 154.
  const auto rowY = [&] { return caption.y + (70 + kButtonStep * static_cast<float>(row++)) * s; };
  resumeButton_ = makeButton("RESUME", "race_icon_resume", rowY());
  if (restarts) {
    restartButton_ = makeButton("", "race_icon_restart", rowY());
    // makeButton placed the icon while the title was still empty, so it is placed again once the
    // real title is in.
    restartButton_->setTitle(rule == PartyPlay::kRestartToCheckpoint ? "BACK TO CHECKPOINT" : "RESTART",
                             kControlStateNormal);
    button_place_icon_at_left_end(*restartButton_, s);
  }
  if (raceType_ != kHotSeatRace) optionsButton_ = makeButton("CONTROLS", "race_icon_options", rowY());
  quitButton_ = makeButton("QUIT", "race_icon_quit", rowY());

  if (!restarts) {
    forbiddenNote_ = std::make_shared<Label>(rect_make(0, 0, 400 * s, 50 * s));
    forbiddenNote_->setFont(UIFont::fontWithName("EtelkaMedium", std::trunc(14 * s)));
    forbiddenNote_->setTextColor(Color::white(1, 1));
    forbiddenNote_->setTextAlignment(TextAlignment::Center);
    forbiddenNote_->setNumberOfLines(0);
    forbiddenNote_->setText("You have disabled restarts in multiplayer race options.");
    forbiddenNote_->sizeToFit();
    // Half of both heights puts the note's top edge on the caption's bottom edge: heights of 30
    // and 20 give 25. sizeToFit must have run by now, or the height would still be the provisional
    // 50.
    const float below = (caption_->bounds().size.height + forbiddenNote_->bounds().size.height) / 2;
    forbiddenNote_->setCenter({caption.x, std::trunc(caption.y + below)});
    addSubview(forbiddenNote_);
  }
}

// Returns a button that is already in the view but has no action yet; activateButtons connects it.
// The centre is cut to a whole point vertically.
std::shared_ptr<TDBlurredButton> RacePauseMenu::makeButton(const char* title, const char* icon,
                                                           float centreY) {
  const float s = TorvandaController::iphone_scale();
  const float x = 0;
  const float y = 0;
  auto button = std::make_shared<TDBlurredButton>(rect_make(x, y, 280 * s - 2 * x, 50 * s));
  button->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
  button->setContentEdgeInsets({0, 15 * s, 0, 15 * s});
  button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", std::trunc(16 * s)));
  button->setTitle(text_uppercase(title), kControlStateNormal);
  button->setTitleColor(Color::white(1, 1), kControlStateNormal);
  button->setTitleColor(Color::white(0.1f, 1), kControlStateHighlighted);
  if (std::shared_ptr<UIImage> image = TDImage::imageNamed(icon)) {
    // Template rendering makes the icon take the white tint set below instead of its own colours.
    button->setImage(image->imageWithRenderingMode(ImageRenderingMode::Template), kControlStateNormal);
  }
  button->setTintColor(Color::white(1, 1));
  if (nightRace()) button->setLight(true);
  // The backing built by the first setHighlighted changes the content's layout: the icon goes last.
  button->setHighlighted(false);
  button_place_icon_at_left_end(*button, s);
  // bgView is dereferenced here, so this has to stay after the setHighlighted call that builds the
  // backing.
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*button->bgView(), 5 * s);
  button->setCenter({caption_->center().x, std::trunc(centreY)});
  addSubview(button);
  return button;
}

void RacePauseMenu::activateButtons() {
  // Turns a delegate method into a tap handler. The delegate is locked at the tap, not now, so one
  // set later still gets the call and one that is gone makes the tap do nothing.
  const auto tell = [this](void (RacePauseMenuDelegate::*choice)()) {
    return [this, choice](Control&) {
      if (auto delegate = delegate_.lock()) ((*delegate).*choice)();
    };
  };
  resumeButton_->addTarget(alive_, tell(&RacePauseMenuDelegate::pauseMenuDidResume),
                           kControlEventTouchUpInside);
  if (restartButton_) {
    restartButton_->addTarget(alive_, tell(&RacePauseMenuDelegate::pauseMenuDidRestart),
                              kControlEventTouchUpInside);
  }
  if (optionsButton_) {
    optionsButton_->addTarget(
        alive_,
        [](Control&) {
          if (TorvandaController* controller = TorvandaController::sharedInstance()) {
            controller->showSettingsWithActiveScreen(1);
          }
        },
        kControlEventTouchUpInside);
  }
  quitButton_->addTarget(alive_, tell(&RacePauseMenuDelegate::pauseMenuDidQuit), kControlEventTouchUpInside);
}

void RacePauseMenu::deactivateButtons() {
  // Visits the members by address and skips the buttons this race type lacks. The first show gets
  // here before any action was added.
  for (const auto* button : {&resumeButton_, &restartButton_, &optionsButton_, &quitButton_}) {
    if (*button) (*button)->removeTarget(alive_, kControlEventTouchUpInside);
  }
}

void RacePauseMenu::show() {
  // Actions stay off until the slide-in ends (a second show starts it over).
  deactivateButtons();
  // Only the horizontal centre changes. On a phone it starts on the right edge of the screen, so
  // half of the menu begins outside.
  setCenter({startCentreX(), center().y});
  sound_start_effect(SOUND_UI_SLIDE_SMALL);
  std::weak_ptr<bool> alive = alive_;
  animateWithDuration(
      kSlideSeconds,
      [this] {
        setCenter({endCentreX(), center().y});
        setAlpha(1);
      },
      [this, alive](bool finished) {
        // A hide during the slide clears isVisible_, which keeps this late completion from
        // connecting the buttons of a fading menu. alive is tested before isVisible_, since that
        // member is gone once the menu is.
        if (finished && !alive.expired() && isVisible_) activateButtons();
      });
  isVisible_ = true;
}

void RacePauseMenu::hide() {
  deactivateButtons();
  sound_start_effect(SOUND_UI_SLIDE_SMALL);
  animateWithDuration(kSlideSeconds, [this] {
    setAlpha(0);
    // Phones slide back to the right edge while fading; other devices fade in place.
    if (isPhone()) setCenter({static_cast<float>(TorvandaController::w()), center().y});
  });
  isVisible_ = false;
}

std::shared_ptr<View> RacePauseMenu::hitTest(Point point) {
  std::shared_ptr<View> hit = View::hitTest(point);
  // The view covers the whole screen, so a touch beside its subviews would hit the view itself;
  // null in that case lets the search go on below.
  return hit.get() == this ? nullptr : hit;
}
