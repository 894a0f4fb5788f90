/*
 * Runs the options dialog as one sliding container whose panels are swapped inside it. Opening,
 * the main menu's choices and the back action on a subpage all pass through displaySubmenu, which
 * gets the panel from panelFor, records it in displayedSubmenu_, tells the old one to leave and
 * animates the change. Panels stay in the container after leaving, moved out sideways, so a return
 * reuses the same object. Callbacks that may outlive the dialog check a weak pointer first.
 */
#include "app/options/options_view.h"

#include <cmath>

#include "app/options/controls/options_hud.h"
#include "app/options/options_credits_menu.h"
#include "app/options/options_player_menu.h"
#include "app/options/options_sound_menu.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "platform/foundation/bundle.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr double kBlackOpacity = 0.3;

float screen_w() { return static_cast<float>(TorvandaController::w()); }
float screen_h() { return static_cast<float>(TorvandaController::h()); }

std::string caption_text(const char* key) {
  return text_uppercase(Bundle::mainBundle().localizedStringForKey(key, "", "Options"));
}

}  // namespace

OptionsBackButton::OptionsBackButton(const Rect& frame) : TDIconButton(frame) {
  setReleasedTint(Color::white(1, 1));
  setTintColor(Color::white(1, 1));
}

// The opening screen is kept twice: activeScreen_ stays as given, while showSubmenu_ is used up by
// the first show.
OptionsView::OptionsView(int activeScreen, const Rect& frame)
    : TDAlert(frame, kBlackOpacity),
      activeScreen_(activeScreen),
      showSubmenu_(activeScreen),
      limit_subpage_(activeScreen == kControlsPage) {
  const float ips = ips_;
  setAlpha(0);
  addScreenPicture(TDImage::imageNamed("alert_dirt_bg", "jpg"), 0.4f, Color::white(0.1f, 1));

  container_ = std::make_shared<View>(is_phone() ? rect_make(0, 0, 460 * ips, 320 * ips)
                                                 : rect_make(0, 0, 400 * ips, screen_h()));
  addSubview(container_);

  const float width = container_->bounds().size.width;
  caption_ = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(40 * ips, 15 * ips, width - 80 * ips, 25 * ips), kBoldFont, static_cast<int>(20 * ips),
      Color::white(1, 1), kNoShadow);
  caption_->setTextAlignment(TextAlignment::Center);
  container_->addSubview(caption_);

  backButton_ = std::make_shared<OptionsBackButton>(rect_make(0, 0, 44 * ips, 44 * ips));
  if (std::shared_ptr<UIImage> icon = TDImage::imageNamed("options_icon_back"))
    backButton_->setImage(icon->imageWithRenderingMode(ImageRenderingMode::Template), kControlStateNormal);
  backButton_->setImageEdgeInsets({12 * ips, 12 * ips, 12 * ips, 12 * ips});
  // The token expires when the dialog is destroyed, so the button's callback can tell whether its
  // plain pointer to the dialog is still usable.
  std::weak_ptr<int> alive = alive_;
  backButton_->addTarget(
      {},
      [this, alive](Control&) {
        if (alive.lock()) back();
      },
      kControlEventTouchUpInside);
  backButton_->setHighlighted(false);
  // Stays hidden until displaySubmenu is first called.
  backButton_->setHidden(true);
  addSubview(backButton_);
}

OptionsView::~OptionsView() = default;

// On a phone with ips_ at 1 the container is 460 by 320, so panelFrame(40, 50) starts at 40, is
// 270 high and ends 10 above the bottom, while panelFrame(20, 20) reaches it exactly.
Rect OptionsView::panelFrame(float top, float shorter) const {
  const Size size = container_->bounds().size;
  return rect_make(0, top * ips_, size.width, size.height - shorter * ips_);
}

void OptionsView::createMain() {
  if (mainView_) return;
  mainView_ = std::make_shared<OptionsMainView>(activeScreen_, panelFrame(20, 20));
  // This pointer shares the count of alive_ but points at the dialog, so it does not own the
  // dialog, and a weak pointer taken from it expires together with alive_.
  mainView_->setDelegate(
      std::shared_ptr<OptionsMainViewDelegate>(alive_, static_cast<OptionsMainViewDelegate*>(this)));
  container_->addSubview(mainView_);
}

void OptionsView::createControls() {
  if (controlsView_) return;
  controlsView_ = std::make_shared<OptionsControlsMenu>(panelFrame(40, 50));
  controlsView_->setDelegate(
      std::shared_ptr<OptionsControlsMenuDelegate>(alive_, static_cast<OptionsControlsMenuDelegate*>(this)));
  container_->addSubview(controlsView_);
}

void OptionsView::createSound() {
  if (soundView_) return;
  soundView_ = std::make_shared<OptionsSoundMenu>(panelFrame(50, 50));
  container_->addSubview(soundView_);
}

void OptionsView::createPlayer() {
  if (playerView_) return;
  playerView_ = std::make_shared<OptionsPlayerMenu>(panelFrame(40, 50));
  container_->addSubview(playerView_);
}

void OptionsView::createCredits() {
  if (creditsView_) return;
  creditsView_ = std::make_shared<OptionsCreditsMenu>(panelFrame(40, 50));
  container_->addSubview(creditsView_);
}

// A number without a panel, such as 3, returns null and leaves the caption string untouched.
std::shared_ptr<View> OptionsView::panelFor(int submenu, std::string* caption) {
  switch (submenu) {
    case kMainMenu:
      createMain();
      *caption = is_ipad() ? caption_text("MainCaption") : "";
      return mainView_;
    case kControlsPage:
      createControls();
      *caption = caption_text("ControlsCaption");
      return controlsView_;
    case kSoundPage:
      createSound();
      *caption = caption_text("SoundCaption");
      return soundView_;
    case kPlayerPage:
      createPlayer();
      *caption = caption_text("PlayerCaption");
      return playerView_;
    case kCreditsPage:
      createCredits();
      caption->clear();
      return creditsView_;
    default:
      return nullptr;
  }
}

// The panel must not be null: a null one would equal a member not made yet, and the call would go
// through it. The main menu and the credits match no branch.
void OptionsView::hidePanel(const std::shared_ptr<View>& panel) {
  if (panel == controlsView_) {
    controlsView_->hide();
  } else if (panel == soundView_) {
    soundView_->hide();
  } else if (panel == playerView_) {
    playerView_->hide();
  }
}

void OptionsView::displaySubmenu(int submenu, int direction) {
  backButton_->setHidden(false);
  std::string caption;
  std::shared_ptr<View> panel = panelFor(submenu, &caption);
  // Asking for the panel already shown stops here, so its show is not run again and the values in
  // its controls stay as they are.
  if (!panel || panel == displayedSubmenu_) return;
  // Copied before the member is overwritten, since the old panel is still needed for the slide and
  // for hidePanel.
  const std::shared_ptr<View> old = displayedSubmenu_;
  displayedSubmenu_ = panel;
  caption_->setText(caption);
  if (panel == controlsView_) {
    controlsView_->show();
  } else if (panel == soundView_) {
    soundView_->show();
  } else if (panel == playerView_) {
    playerView_->show();
  }

  // The main menu always comes from the left.
  const float offset = submenu == kMainMenu ? screen_w() : -static_cast<float>(direction) * screen_w();
  // With a container 460 wide, a screen 568 wide and direction 1, middle is 230 and offset is
  // -568: the new panel starts at 798 and the old one ends at -338. For the main menu offset is
  // +568 and the two places swap.
  const float middle = container_->bounds().size.width / 2;
  if (old) {
    panel->setCenter({middle - offset, panel->center().y});
    hidePanel(old);
    // Phones drop the old panel at once; elsewhere it is pushed out with the new one's entrance.
    if (is_phone()) old->setCenter({middle + offset, old->center().y});
  } else {
    // The first panel has nothing to push out, so it is put in place at once and arrives with the
    // container's own slide. Its alpha is set because a panel may be built transparent, as the
    // sound panel is.
    panel->setCenter({middle, panel->center().y});
    panel->setAlpha(1);
  }
  sound_start_effect(SOUND_UI_SLIDE_TINY);
  animateWithDuration(kSlideSeconds, [old, panel, middle, offset] {
    if (old && !is_phone()) old->setCenter({middle + offset, old->center().y});
    panel->setCenter({middle, panel->center().y});
    panel->setAlpha(1);
  });
}

void OptionsView::show() {
  const Size size = container_->bounds().size;
  // Starts beyond the right edge: 460 wide on a 568 screen puts the centre at 1028 and the left
  // edge at 798.
  container_->setCenter({size.width + screen_w(), screen_h() / 2});
  if (showSubmenu_ >= 1) {
    displaySubmenu(showSubmenu_);
    // Cleared after use, so a later plain show asks for the main menu.
    showSubmenu_ = 0;
  } else {
    displaySubmenu(kMainMenu);
  }
  sound_start_effect(SOUND_UI_SLIDE_SMALL);
  std::weak_ptr<int> alive = alive_;
  animateWithDuration(
      kSlideSeconds,
      [this] {
        setAlpha(1);
        container_->setCenter({static_cast<float>(TorvandaController::w() / 2),
                               static_cast<float>(TorvandaController::h() / 2)});
      },
      [this, alive](bool) {
        // Marked only once the slide has ended, and only if the dialog still exists by then.
        if (alive.lock()) markDisplayed();
      });
}

void OptionsView::showWithSubmenu(int submenu) {
  showSubmenu_ = submenu;
  show();
}

void OptionsView::mainSubmenuDidSelectButton(int submenu) { displaySubmenu(submenu); }

void OptionsView::back() {
  if (isClosing()) return;
  // The null test matters before the first panel is shown: displayedSubmenu_ and mainView_ are
  // then both null and would compare equal, closing the dialog. From the sound panel, back goes to
  // displaySubmenu, whose hidePanel call stores the volumes.
  if (limit_subpage_ || (displayedSubmenu_ && displayedSubmenu_ == mainView_)) {
    hide();
  } else {
    displaySubmenu(kMainMenu);
  }
}

void OptionsView::showHudOptions() {
  if (!hudView_)
    hudView_ = std::make_shared<OptionsHud>(rect_make(0, 0, bounds().size.width, bounds().size.height));
  addSubview(hudView_);
  hudView_->show();
}

void OptionsView::hide(bool) {
  // A second call while the dialog is closing ends here, so the sound and the slide are not
  // started twice.
  if (!beginClosing()) return;
  sound_start_effect(SOUND_UI_SLIDE_SMALL);
  const float away = container_->bounds().size.width + screen_w();
  std::weak_ptr<View> self = weak_from_this();
  animateWithDuration(
      kSlideSeconds,
      [this, away] {
        setAlpha(0);
        container_->setCenter({away, container_->center().y});
      },
      [self](bool) {
        // The locked pointer also keeps the dialog alive through its own removal, when the
        // superview may hold the last other reference.
        if (std::shared_ptr<View> view = self.lock()) view->removeFromSuperview();
      });
}
