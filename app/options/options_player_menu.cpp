/*
 * Shows the player's account and lets the player change country, sign in or sign out. updateGUI
 * throws all views away and builds one of two layouts, chosen by the sign-in state, then adds the
 * server id. Between show and hide the panel listens for sign-in changes and rebuilds on each. A
 * country choice arrives as a notification, after which the panel reads the country back from the
 * player data. Signing out first raises an alert, whose answer returns through the delegate
 * methods.
 */
#include "app/options/options_player_menu.h"

#include <cmath>

#include "app/options/country_names.h"
#include "app/options/country_picker.h"
#include "app/player/picture_download.h"
#include "app/player/td_player.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "platform/base/paths.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/game_center.h"
#include "platform/services/social_sign_in.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr int kWarningConfirm = 2;
// The flag in the panel's scale, with room to the country button above and LOGIN below.
constexpr float kFlagWidth = 45;
constexpr float kFlagHeight = 30;
// At scale 1 the flag spans 152 to 182. The country button is centred at 120 and 44 high, so it
// ends at 142, and LOGIN, centred at 210 and 36 high, starts at 192: a gap of 10 on both sides.
constexpr float kFlagCentreY = 167;

// Can be null, so callers test the result before using it.
TorvandaController* root() { return TorvandaController::sharedInstance(); }

// A frame of the size centred on the point, its origin cut to whole points.
Rect centred(float width, float height, Point centre) {
  // Cutting can shift the view by less than a point: a width of 45 centred on 160 starts at 137
  // instead of 137.5.
  return rect_make(std::trunc(centre.x - width / 2), std::trunc(centre.y - height / 2), width, height);
}

// The picture loadPlayerPicture caches for the signed-in account; null when none is there.
std::shared_ptr<UIImage> cached_player_picture() {
  const std::optional<std::string> file = picture_cache_file(TDPlayer::currentPlayer().getHashedFacebookID());
  if (!file || !path_exists(*file)) return nullptr;
  return UIImage::imageWithContentsOfFile(*file);
}

}  // namespace

// Only builds the views. Observing waits for show, because weak_from_this is still empty while the
// constructor runs.
OptionsPlayerMenu::OptionsPlayerMenu(const Rect& frame)
    : View(frame), ips_(TorvandaController::iphone_scale()) {
  updateGUI();
}

// Its observations end with it.
OptionsPlayerMenu::~OptionsPlayerMenu() = default;

// Rebuilds before observing, since a sign-in change that came while the panel was hidden was not
// followed.
void OptionsPlayerMenu::show() {
  updateGUI();
  if (TorvandaController* controller = root())
    controller->notificationCenter().addObserver(weak_from_this(), kFacebookUpdate, nullptr,
                                                 [this](const Notification&) { updateGUI(); });
}

// Observers sit in two places: the country one, added by showCountryPicker, in the default centre,
// and the sign-in one in the controller's centre. Both must be removed here.
void OptionsPlayerMenu::hide() {
  savePlayer();
  NotificationCenter::defaultCenter().removeObserver(weak_from_this());
  if (TorvandaController* controller = root())
    controller->notificationCenter().removeObserver(weak_from_this());
}

void OptionsPlayerMenu::updateGUI() {
  while (!subviews().empty()) subviews().back()->removeFromSuperview();
  // The pointers are cleared along with the views because null means "not in this layout";
  // updateCountry tests flag_ and countryButton_ for that. The picker and the selected code are
  // kept, as they don't belong to the views rebuilt here.
  aliasLabel_.reset();
  countryButton_.reset();
  flag_.reset();
  loginButton_.reset();
  hintLabel_.reset();
  pictureView_.reset();
  signedInAliasLabel_.reset();
  countryLabel_.reset();
  signOutButton_.reset();
  idLabel_.reset();
  if (TDPlayer::currentPlayer().isFacebookSignedIn()) {
    buildSignedIn();
  } else {
    buildSignedOut();
  }
  buildServerId();
}

// The size arrives already scaled and is cut to a whole number: 13 at scale 1.5 is 19.5 and
// becomes 19.
std::shared_ptr<Label> OptionsPlayerMenu::addLabel(const Rect& frame, int font, float size, float alpha,
                                                   const std::string& text) {
  auto label = TDGUIHelper::sharedInstance().labelWithFrame(frame, font, static_cast<int>(size),
                                                            Color::white(1, alpha), kNoShadow);
  label->setTextAlignment(TextAlignment::Center);
  label->setText(text);
  addSubview(label);
  return label;
}

std::shared_ptr<TDBlurredButton> OptionsPlayerMenu::addButton(const std::string& title, float width,
                                                              float height, Point centre) {
  auto button = std::make_shared<TDBlurredButton>(rect_make(0, 0, width, height));
  // Comes before the corners are rounded, because the first setHighlighted builds the backing view
  // that bgView returns.
  button->setHighlighted(false);
  if (button->bgView()) TDGUIHelper::sharedInstance().addRoudedCornersToView(*button->bgView(), 5 * ips_);
  button->setTitle(title, kControlStateNormal);
  button->setCenter(centre);
  addSubview(button);
  return button;
}

void OptionsPlayerMenu::buildSignedIn() {
  const float W = bounds().size.width, ips = ips_;
  TDPlayer& player = TDPlayer::currentPlayer();
  addLabel(rect_make(0, 10 * ips, W, 20 * ips), kRegularFont, 13 * ips, 0.8f, "You are signed in as:");

  pictureView_ = std::make_shared<ImageView>(rect_make(0, 0, 80 * ips, 80 * ips));
  pictureView_->setCenter({W / 2, 80 * ips});
  pictureView_->setContentMode(ContentMode::ScaleAspectFill);
  pictureView_->setClipsToBounds(true);
  // A radius of 40 is half the 80-unit side, which makes the picture a circle.
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*pictureView_, 40 * ips);
  TDGUIHelper::sharedInstance().addStrokeToView(*pictureView_, 1 * ips, Color::white(1, 1));
  addSubview(pictureView_);
  // Must follow the creation of pictureView_, since loadPicture takes its weak reference from that
  // member.
  loadPicture();

  signedInAliasLabel_ =
      addLabel(rect_make(0, 125 * ips, W, 30 * ips), kBoldFont, 20 * ips, 1, player.alias().value_or(""));
  signedInAliasLabel_->setAdjustsFontSizeToFitWidth(true);
  countryLabel_ = addLabel(rect_make(0, 150 * ips, W, 20 * ips), kBoldFont, 13 * ips, 1,
                           text_uppercase(country_display_name(player.country().value_or(""))));

  signOutButton_ = addButton("SIGN OUT", 190 * ips, 36 * ips, {W / 2, 200 * ips});
  signOutButton_->addTarget(
      WeakOwner(), [this](Control&) { signOutPlayer(); }, kControlEventTouchUpInside);
}

void OptionsPlayerMenu::loadPicture() {
  // The picture shows once the download ends; a failed one leaves the copy cached before, if any.
  // (A rebuilt or gone panel has let go of this picture view.)
  std::weak_ptr<ImageView> view = pictureView_;
  // The callback receives no picture and no result, so it looks in the cache file; when nothing is
  // there, the view keeps what it has.
  TDPlayer::currentPlayer().loadPlayerPicture([view] {
    std::shared_ptr<ImageView> picture = view.lock();
    if (!picture) return;
    if (std::shared_ptr<UIImage> image = cached_player_picture()) picture->setImage(image);
  });
}

void OptionsPlayerMenu::buildSignedOut() {
  const float W = bounds().size.width, ips = ips_;
  TDPlayer& player = TDPlayer::currentPlayer();
  // An empty alias counts as a missing one. The stored alias wins, then the game centre's, then
  // the default.
  std::string alias = player.alias().value_or("");
  if (alias.empty()) alias = player.gameCenterAlias().value_or("");
  if (alias.empty()) alias = kDefaultAlias;
  aliasLabel_ = addLabel(centred(250 * ips, 30 * ips, {W / 2, 40 * ips}), kMediumFont, 20 * ips, 1, alias);
  aliasLabel_->setAdjustsFontSizeToFitWidth(true);
  aliasLabel_->setBackgroundColor(Color::white(1, 0.1f));

  auto caption = addLabel(rect_make(0, 0, 150 * ips, 20 * ips), kMediumFont, 13 * ips, 1,
                          text_uppercase("Country / Flag"));
  caption->setCenter({W / 2, aliasLabel_->center().y + 40 * ips});

  countryButton_ = addButton("", 200 * ips, 44 * ips, {W / 2, caption->center().y + 40 * ips});
  // The constructor can reach this line before weak_from_this works, so the handler holds the
  // panel through this and the owner is left empty.
  countryButton_->addTarget(
      WeakOwner(), [this](Control&) { showCountryPicker(); }, kControlEventTouchUpInside);

  // Has to exist before the country is handled below, because updateCountry puts the image into
  // it.
  flag_ =
      std::make_shared<ImageView>(centred(kFlagWidth * ips, kFlagHeight * ips, {W / 2, kFlagCentreY * ips}));
  addSubview(flag_);

  const std::string stored = player.country().value_or("");
  // Only a two-character value is treated as a country code with a flag. Anything else is shown by
  // name with no flag, and savePlayer refuses to store it because of its length.
  if (stored.size() == 2) {
    updateCountry();
  } else {
    selectedCountryCode_ = stored;
    countryButton_->setTitle(country_display_name(stored), kControlStateNormal);
  }

  if (player.getLocalPlayer().isAuthenticated()) {
    loginButton_ = addButton("LOGIN", 200 * ips, 36 * ips, {W / 2, 210 * ips});
    loginButton_->addTarget(
        WeakOwner(), [this](Control&) { loginPlayer(); }, kControlEventTouchUpInside);
  } else {
    hintLabel_ = addLabel(rect_make(0, 0, 320 * ips, 40 * ips), kMediumFont, 12 * ips, 1,
                          "Sign in to the game centre for more options.");
    // Takes the place of LOGIN: 50 below the flag's centre puts it at about 217 at scale 1,
    // against 210 for the button.
    hintLabel_->setCenter({W / 2, flag_->center().y + 50 * ips});
  }
}

void OptionsPlayerMenu::buildServerId() {
  const std::optional<std::string> id = TDPlayer::currentPlayer().getHumanReadableServerID();
  // A missing and an empty id are treated alike: idLabel_ stays null, as updateGUI left it.
  if (!id || id->empty()) return;
  const float ips = ips_;
  idLabel_ =
      addLabel(centred(250 * ips, 20 * ips, {bounds().size.width / 2, bounds().size.height - 20 * ips}),
               kBoldFont, 11 * ips, 0.6f, "DK:" + *id);
}

// Only opens the offer. The panel changes later, when the sign-in update reaches the observer
// added by show.
void OptionsPlayerMenu::loginPlayer() {
  if (TorvandaController* controller = root()) controller->showFacebookUpsell();
}

// Nothing is signed out here; that waits for alertConfirmed.
void OptionsPlayerMenu::signOutPlayer() {
  TorvandaController* controller = root();
  if (!controller) return;
  auto question = std::make_shared<TDAlert>(TDAlert::Content{
      .message = "Your records won't be posted in leaderboards and you won't be able to publish tracks.",
      .caption = "Are you sure you want to sign out?",
      .cancelLabel = "Cancel",
      .confirmLabel = "Sign out",
      .confirmType = kWarningConfirm});
  // The alert gets a weak reference, so it doesn't keep the panel alive. shared_from_this requires
  // the panel to be owned by a shared_ptr.
  controller->showAlert(question, std::weak_ptr<TDAlertDelegate>(
                                      std::static_pointer_cast<OptionsPlayerMenu>(shared_from_this())));
}

void OptionsPlayerMenu::alertConfirmed(TDAlert&) {
  TorvandaController* controller = root();
  if (!controller) return;
  controller->alertHidden();
  // The kit's sign-out reaches facebookLogout through its logged-out handler, which rebuilds the
  // panel through "kFacebookUpdate"; a kit that reports nothing is signed out here.
  controller->socialSignIn().logOut();
  // Asked again after logOut, so facebookLogout isn't run a second time when the handler has
  // already done it.
  if (TDPlayer::currentPlayer().isFacebookSignedIn()) controller->facebookLogout();
}

void OptionsPlayerMenu::alertDismissed(TDAlert&) {
  if (TorvandaController* controller = root()) controller->alertHidden();
}

void OptionsPlayerMenu::showCountryPicker() {
  // The pointer stays set after the picker closes, so its parent view is what tells whether it is
  // still on screen.
  if (countryPicker_ && countryPicker_->superview()) return;
  TorvandaController* controller = root();
  if (!controller) return;
  countryPicker_.reset();
  // Removing first keeps a single observer. Without it, opening the picker three times between
  // show and hide would leave three, each calling updateCountry.
  NotificationCenter::defaultCenter().removeObserver(weak_from_this(), kCountryChangedNotification);
  NotificationCenter::defaultCenter().addObserver(weak_from_this(), kCountryChangedNotification, nullptr,
                                                  [this](const Notification&) { updateCountry(); });
  // Sized to the whole screen rather than to this panel, since the controller presents it.
  countryPicker_ = std::make_shared<CountryPicker>(rect_make(
      0, 0, static_cast<float>(TorvandaController::w()), static_cast<float>(TorvandaController::h())));
  controller->showAlert(countryPicker_, TorvandaController::kAlertNone);
}

// Reads the player's stored country, so a new choice must be stored before the notification is
// sent. The tests let it run in the signed-in layout, which has neither flag nor country button.
void OptionsPlayerMenu::updateCountry() {
  selectedCountryCode_ = TDPlayer::currentPlayer().country().value_or("");
  const std::string name = country_display_name(selectedCountryCode_);
  if (flag_) flag_->setImage(country_flag_image(selectedCountryCode_));
  if (countryButton_) countryButton_->setTitle(name, kControlStateNormal);
}

void OptionsPlayerMenu::savePlayer() {
  TDPlayer& player = TDPlayer::currentPlayer();
  // A player without a country compares unequal to any code, so a first one is stored. After
  // updateCountry the shown and stored codes are equal, and this returns without saving or
  // syncing.
  if (selectedCountryCode_.size() != 2 || player.country() == selectedCountryCode_) return;
  player.setCountry(selectedCountryCode_);
  player.savePlayerDataAndSyncToCloud(true);
}
