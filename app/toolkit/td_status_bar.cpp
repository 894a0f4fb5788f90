/*
 * Shows the player's cash, level and level progress in a bar at the top of the screen, with a
 * settings and a back button, and slides in and out by moving its centre. The create function
 * builds the bar and subscribes it to cash and save notifications. Figures are read from the
 * current player in updateAnimated, which either writes them at once or counts towards them in
 * timed steps through animateChangeStep. Button presses change only the colours; releases inside
 * the button also act, through the root controller.
 */
#include "app/toolkit/td_status_bar.h"

#include "app/editor/editor_screens.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/td_circle_progress_view.h"
#include "app/toolkit/td_ui_sounds.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "platform/foundation/notification_center.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr const char* kNavbarBackTapNotification = "navbarBackTap";
constexpr int kTutorialLastStep = 32;
constexpr double kSlide = 0.3;
constexpr int kShadowBelow = 3;

const Color kBackingColor = Color::white(0, 0.5f);
const Color kPressedTint = Color::white(0.15f, 1);

std::string dollars(int32_t amount) { return "$" + std::to_string(amount); }

// A slanted backing at `frame`, its outline given in its own coordinates.
std::shared_ptr<ColoredQuad> backing(const Rect& frame, std::vector<Point> outline) {
  auto quad = std::make_shared<ColoredQuad>(frame);
  quad->setColor(kBackingColor);
  quad->setPoints(outline);
  return quad;
}

// Template rendering makes the icon take the tint colour, which is how the press handlers recolour
// it. If the picture is missing the button still works, only without an icon.
std::shared_ptr<Button> icon_button(const Rect& frame, const char* image, const EdgeInsets& insets,
                                    const Color& tint) {
  auto button = std::make_shared<Button>(frame);
  button->setContentEdgeInsets(insets);
  if (std::shared_ptr<UIImage> icon = UIImage::imageNamed(image)) {
    button->setImage(icon->imageWithRenderingMode(ImageRenderingMode::Template), kControlStateNormal);
  }
  button->setTintColor(tint);
  return button;
}

}  // namespace

// Subscribing needs a weak pointer to the finished bar, which a constructor can't obtain. A bar
// made directly shows its figures but hears no notifications.
std::shared_ptr<TDStatusBar> TDStatusBar::create(NotificationCenter& center) {
  auto bar = std::make_shared<TDStatusBar>(center);
  const std::weak_ptr<View> weak = bar;
  auto observe = [&](const char* name, auto call) {
    // The handler captures the weak pointer, not the bar, so the subscription doesn't keep the bar
    // alive and a late notification finds nothing to call.
    center.addObserver(weak, name, nullptr, [weak, call](const Notification& notification) {
      if (auto shown = std::static_pointer_cast<TDStatusBar>(weak.lock())) call(*shown, notification);
    });
  };
  observe(kGameCashAdjustNotification,
          [](TDStatusBar& shown, const Notification& n) { shown.updateCashWithNotification(n); });
  observe(kGameSaveLoaded, [](TDStatusBar& shown, const Notification&) { shown.update(); });
  return bar;
}

TDStatusBar::TDStatusBar(NotificationCenter& center)
    : View(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                     45 * TorvandaController::iphone_scale())),
      center_(center),
      ips_(TorvandaController::iphone_scale()) {
  const float s = ips_;
  const float W = static_cast<float>(TorvandaController::w());
  // A notch makes the settings and back buttons 10 scaled points wider, and their icons are inset
  // by 15 instead of 5 on the outer side.
  const float S = hasNotch ? 60 : 50;
  const float B = hasNotch ? 65 : 55;
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();

  // The left edge slants: without a notch the shape is 50 scaled points wide at the top and 30 at
  // the bottom.
  settingsBg_ = backing(rect_make(W - S * s, 0, S * s, 30 * s),
                        {{0, 0}, {S * s, 0}, {S * s, 30 * s}, {20 * s, 30 * s}});
  // The button is 45 scaled points high over a backing of 30, so touches just below the backing
  // count too. The bottom inset of 15 keeps the icon within the backing.
  settingsButton_ = icon_button(rect_make(W - S * s, 0, S * s, 45 * s), "icon_settings",
                                {0, 15 * s, 15 * s, (hasNotch ? 15 : 5) * s}, Color::white(1, 0.6f));

  // The frames overlap, but the slanted edges run parallel with a gap of one scaled point: this
  // backing's right edge goes from 90 at the top to 110 at the bottom, while the settings edge
  // goes from 91 to 111. The cash backing below repeats this with 70 and 71. Changing a slant or
  // an offset means changing its neighbour as well.
  const float levelX = settingsBg_->frame().minX() - 91 * s;
  levelBg_ = backing(rect_make(levelX, 0, 110 * s, 30 * s),
                     {{0, 0}, {90 * s, 0}, {110 * s, 30 * s}, {20 * s, 30 * s}});
  levelCaption_ = gui.labelWithFrame(rect_make(10 * s, 0, 50 * s, 30 * s), kBoldFont,
                                     static_cast<int>(10 * s), Color::white(1, 0.5f), kNoShadow);
  levelCaption_->setTextAlignment(TextAlignment::Right);
  levelCaption_->setText("LEVEL");
  levelProgress_ = std::make_shared<TDCircleProgressView>(rect_make(0, 0, 25 * s, 25 * s));
  levelProgress_->setCenter({75 * s, 15 * s});
  levelProgress_->setLineWidth(2 * s);
  levelProgress_->setAnimated(true);
  levelProgress_->setColor(Color::white(0.8f, 0.8f));
  levelProgress_->setBgColor(Color::white(0.8f, 0.3f));
  levelProgress_->setRenderBackground(true);
  levelProgress_->setRenderFullInversed(false);
  // Takes the ring's frame so that the number sits inside it; the ring must be centred before this
  // line.
  levelLabel_ = gui.labelWithFrame(levelProgress_->frame(), kBoldFont, static_cast<int>(13 * s),
                                   Color::white(0.9f, 1), kNoShadow);
  levelLabel_->setTextAlignment(TextAlignment::Center);
  levelLabel_->setAdjustsFontSizeToFitWidth(true);

  cashBg_ = backing(rect_make(levelX - 71 * s, 0, 90 * s, 30 * s),
                    {{0, 0}, {70 * s, 0}, {90 * s, 30 * s}, {20 * s, 30 * s}});
  cashLabel_ = gui.labelWithFrame(rect_make(15 * s, 0, 60 * s, 30 * s), kBoldFont, static_cast<int>(10 * s),
                                  Color::white(1, 0.7f), kNoShadow);
  cashLabel_->setTextAlignment(TextAlignment::Center);

  // Mirrors the settings side: flush with the left edge, with the slant on the right, running in
  // to 35 scaled points at the bottom.
  backBg_ = backing(rect_make(0, 0, B * s, 30 * s), {{0, 0}, {B * s, 0}, {35 * s, 30 * s}, {0, 30 * s}});
  backButton_ = icon_button(rect_make(0, 0, B * s, 45 * s), "icon_back",
                            {0, (hasNotch ? 15 : 5) * s, 20 * s, 25 * s}, Color::white(1, 0.7f));

  addButtonActions(*settingsButton_, &TDStatusBar::settingsDown, &TDStatusBar::settingsUp,
                   &TDStatusBar::showSettings);
  addButtonActions(*backButton_, &TDStatusBar::backDown, &TDStatusBar::backUp, &TDStatusBar::back);

  // Each backing is added before its button, so the icon is drawn above it.
  addSubview(settingsBg_);
  addSubview(settingsButton_);
  addSubview(levelBg_);
  levelBg_->addSubview(levelCaption_);
  levelBg_->addSubview(levelProgress_);
  levelBg_->addSubview(levelLabel_);
  addSubview(cashBg_);
  cashBg_->addSubview(cashLabel_);
  addSubview(backBg_);
  addSubview(backButton_);
  // Comes last because it writes to the labels and the ring. It also sets the starting figures
  // from which the first animated update counts.
  updateAnimated(false);
}

void TDStatusBar::addButtonActions(Button& button, void (TDStatusBar::*down)(), void (TDStatusBar::*up)(),
                                   void (TDStatusBar::*action)()) {
  // The bar owns its buttons, so the actions need no owner of their own.
  button.addTarget(
      {}, [this, down](Control&) { (this->*down)(); }, kControlEventTouchDown);
  // A release outside the button restores the colours without acting; a release inside triggers
  // both this and the action below.
  button.addTarget(
      {}, [this, up](Control&) { (this->*up)(); }, kControlEventTouchUpInside | kControlEventTouchUpOutside);
  button.addTarget(
      {}, [this, action](Control&) { (this->*action)(); }, kControlEventTouchUpInside);
}

void TDStatusBar::show() { showAnimated(true); }

void TDStatusBar::showAnimated(bool animated) { showAnimated(animated, 0); }

void TDStatusBar::showAnimated(bool animated, float delay) {
  // The bar is 45 scaled points high, so a centre at 22.5 puts its top edge at the screen's top,
  // and -22.5 in hideAnimated puts its bottom edge there.
  const Point shown{center().x, 22.5f * ips_};
  shown_ = true;
  // Set before the slide, so the buttons respond while the bar is still moving.
  setUserInteractionEnabled(true);
  if (!animated) {
    setCenter(shown);
    return;
  }
  // Starting from the current state lets a show that interrupts a hide carry on from where the bar
  // is, without a jump.
  animateWithDuration(kSlide, delay, kAnimationBeginFromCurrentState, [this, shown] { setCenter(shown); });
}

void TDStatusBar::hide() { hideAnimated(true); }

void TDStatusBar::hideAnimated(bool animated) {
  const Point hidden{center().x, -22.5f * ips_};
  // Slid away, its buttons take neither taps nor the focus of keys and controllers.
  shown_ = false;
  setUserInteractionEnabled(false);
  if (!animated) {
    setCenter(hidden);
    return;
  }
  animateWithDuration(kSlide, [this, hidden] { setCenter(hidden); });
}

void TDStatusBar::update() { updateAnimated(true); }

void TDStatusBar::updateAnimated(bool animated) {
  const TDPlayer& player = TDPlayer::currentPlayer();
  targetCash_ = player.getCash();
  // Levels are stored from 0 and shown from 1, so a stored level of 4 reads 5.
  targetLevel_ = player.getPlayerLevel() + 1;
  // The ring gets its new value at once in both modes; only the cash and level numbers are counted
  // up or down here.
  levelProgress_->setProgress(player.progressToNextLevel());
  if (!animated) {
    lastCash_ = targetCash_;
    lastLevel_ = targetLevel_;
    cashLabel_->setText(dollars(targetCash_));
    levelLabel_->setText(std::to_string(targetLevel_));
    return;
  }
  animationStep_ = 0;
  // Starts from the last figure reached, not the old target, so an update in the middle of a
  // larger count goes on from there.
  startCash_ = lastCash_;
  startLevel_ = lastLevel_;
  // The division is done in floating point to keep fractions: a change of 50 over 20 steps, for
  // example, would be 2.5 a step, so from 100 the label would read 102, 105, 107 and so on.
  incrementCash_ = static_cast<double>(targetCash_ - lastCash_) / max_animation_steps;
  incrementLevel_ = static_cast<double>(targetLevel_ - lastLevel_) / max_animation_steps;
  // Plays for a gain as well as a loss of cash, but not when only the level changes.
  if (targetCash_ != lastCash_) sound_start_effect(SOUND_UI_COINS);
  animateChangeStep();
}

// Compares the cash and level targets rather than the figures on the labels, so a count still
// under way doesn't by itself make this false.
bool TDStatusBar::showsPlayerFigures() const {
  const TDPlayer& player = TDPlayer::currentPlayer();
  return targetCash_ == player.getCash() && targetLevel_ == player.getPlayerLevel() + 1 &&
         levelProgress_->progress() == player.progressToNextLevel();
}

// Runs one step and schedules the next until max_animation_steps is reached; one further call then
// settles the figures on their targets. Cash and level share the step counter but have their own
// increments.
void TDStatusBar::animateChangeStep() {
  // A change of one shows its target at once; larger changes move by equal steps, truncated.
  constexpr double kChangeOfOne = 1.0 / max_animation_steps;
  if (animationStep_ < max_animation_steps) {
    ++animationStep_;
    // Counted from the start, so steps of less than one still add up.
    if (incrementCash_ == 0 || incrementCash_ != kChangeOfOne) {
      lastCash_ = startCash_ + static_cast<int32_t>(incrementCash_ * animationStep_);
    } else {
      cashLabel_->setText(dollars(targetCash_));
      // A zero increment keeps the code at the end of this method from overwriting the label just
      // set. Only a rise of one takes this branch; a fall of one has a negative increment and goes
      // the stepped way.
      incrementCash_ = 0;
      lastCash_ = targetCash_;
    }
    if (incrementLevel_ == 0 || incrementLevel_ != kChangeOfOne) {
      lastLevel_ = startLevel_ + static_cast<int32_t>(incrementLevel_ * animationStep_);
    } else {
      const KernedString kerned = utils_make_kerned_string(std::to_string(targetLevel_), -3);
      levelLabel_->setText(kerned.text);
      levelLabel_->setKerning(kerned.kerning);
      incrementLevel_ = 0;
      lastLevel_ = targetLevel_;
    }
    // The lambda holds a bare this, so the weak owner passed with it is what ties the pending step
    // to the bar's lifetime.
    ui_run_loop().after(animation_delay, weak_from_this(), [this] { animateChangeStep(); });
  } else {
    // Sets the exact targets, since truncated steps can end short of them.
    lastCash_ = targetCash_;
    lastLevel_ = targetLevel_;
  }
  // A zero increment means that the figure did not change or that its target is already on the
  // label.
  if (incrementCash_ != 0) cashLabel_->setText(dollars(lastCash_));
  if (incrementLevel_ != 0) {
    levelLabel_->setText(std::to_string(lastLevel_));
    // Clears the tighter kerning that an earlier rise of one level may have left on the label.
    levelLabel_->setKerning(0);
  }
}

// Floats the spent amount below the cash figure and leaves the figure itself to the update
// methods. Gains and zero are ignored; an amount of -50 reads "$-50".
void TDStatusBar::updateCashWithNotification(const Notification& notification) {
  const int32_t amount = json_int32(json_member(notification.userInfo, "amount"));
  if (amount >= 0) return;
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  std::shared_ptr<Label> spend =
      gui.labelWithFrame(rect_make(-50, -15, 100, 30), kBoldFont, 25, Color::white(1, 1), kShadowBelow);
  spend->setTextAlignment(TextAlignment::Center);
  spend->setText(dollars(amount));
  // The label's centre is in the coordinates of its backing, while the floating label is placed in
  // the bar, so the point is converted first.
  const Point from = cashBg_->convertPointToView(cashLabel_->center(), this);
  gui.addFloatingView(spend, *this, from, {from.x, from.y + 25}, 0.7f);
}

// A press inverts the look, with a dark icon on a white backing, until settingsUp restores it.
void TDStatusBar::settingsDown() {
  settingsBg_->setColor(Color::white(1, 1));
  settingsButton_->setTintColor(kPressedTint);
  TDUiSounds::smallButtonDown();
}

void TDStatusBar::settingsUp() {
  settingsBg_->setColor(kBackingColor);
  // Must match the tint given in the constructor, 0.6 here and 0.7 for the back button, or the
  // icon would look different after its first press.
  settingsButton_->setTintColor(colorByChangingAlphaTo(0.6f, Color::white(1, 1)));
}

void TDStatusBar::showSettings() {
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->showSettings();
}

void TDStatusBar::backDown() {
  backButton_->setTintColor(kPressedTint);
  TDUiSounds::smallButtonDown();
  backBg_->setColor(Color::white(1, 1));
}

void TDStatusBar::backUp() {
  backBg_->setColor(kBackingColor);
  backButton_->setTintColor(colorByChangingAlphaTo(0.7f, Color::white(1, 1)));
}

// An active tutorial takes the tap first. Before its last step the tap only quits the tutorial and
// the screen stays; on the last step the tutorial ends and the tap goes on to navigate.
void TDStatusBar::back() {
  if (std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance();
      tutorial && tutorial->isActive()) {
    if (tutorial->getStep() != kTutorialLastStep) {
      tutorial->quitTutorial();
      return;
    }
    tutorial->endTutorial();
  }
  // Posted before the root controller navigates, and even when there is no root controller.
  center_.postNotificationName(kNavbarBackTapNotification);
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->back();
}

// Hides the button together with its backing; the rest of the bar stays as it is.
void TDStatusBar::hideBack() {
  backButton_->setHidden(true);
  backBg_->setHidden(true);
}

void TDStatusBar::showBack() {
  // Slides the bar in as well, since the back button can't be reached while the bar is away.
  // hideBack doesn't undo this.
  showAnimated(true);
  backButton_->setHidden(false);
  backBg_->setHidden(false);
}
