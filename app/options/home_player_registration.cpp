/*
 * Runs the sign-up dialog from its opening to the server's answer. show() takes the alias from the
 * game centre, the country bar asks the delegate for the picker, and the picker's notification
 * brings the country back through updateCountry(). confirm() checks both values and
 * registerOnServer() sends them; the answer ends either in registrationFailed(), which leaves the
 * dialog open, or in stored player data and hideWithSuccess(). Two flags gate the presses:
 * isVisible_ is true only between the end of the fade-in and the start of closing, and waiting_ is
 * true while a request runs.
 */
#include "app/options/home_player_registration.h"

#include "app/options/country_names.h"
#include "app/options/country_picker.h"
#include "app/options/registration_button.h"
#include "app/player/player_json.h"
#include "app/player/server_reply.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/game_center.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr int kConfirmStyle = 1;
constexpr int kCancelStyle = 3;
constexpr double kBlackOpacity = 0.4;
// Refusal codes that have their own message in registerPlayerResult(); other codes are shown to
// the player as a number with the server's text.
constexpr int kCodeRegistered = 108;
constexpr int kCodeInvalidAlias = 109;
constexpr const char* kDeviceTokenSetting = "deviceToken";
const Color kAliasBlue = colorWithHex(0x08DFFF);
const Color kErrorRed = colorWithHex(0xFF5A4A);

std::string home_text(const std::string& key) {
  return Bundle::mainBundle().localizedStringForKey(key, "", "Home");
}

// Works byte by byte, so letters that take several bytes in UTF-8 are not converted as whole
// characters. The cast to unsigned char is needed because toupper is undefined for negative char
// values.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// May be null, so each caller tests the result before using it.
TorvandaController* root() { return TorvandaController::sharedInstance(); }

// The id an accepted reply signs the player on with: "server_id" as a text or number, never empty.
std::optional<std::string> registered_server_id(const ServerReply& reply) {
  if (reply.outcome != ServerOutcome::Succeeded || !reply.object) return std::nullopt;
  std::optional<std::string> id = json_id_text(json_member(*reply.object, "server_id"));
  // An empty id counts as no id, which leaves the caller a single test for every unusable reply.
  if (id && id->empty()) return std::nullopt;
  return id;
}

}  // namespace

// Builds the dialog hidden and transparent; show() fills in the alias and reveals it. Views are
// placed from top to bottom, each using the frame of an earlier one, so the order of the blocks
// matters.
HomePlayerRegistration::HomePlayerRegistration(const Rect& frame) : TDAlert(frame, kBlackOpacity) {
  setHidden(true);
  setAlpha(0);
  const float ips = ips_;
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();

  auto dirt = std::make_shared<ImageView>(rect_make(0, 0, w, h));
  if (std::shared_ptr<UIImage> image = TDImage::imageNamed("race_dirt_aus1", "jpg"))
    dirt->setImage(image->imageWithRenderingMode(ImageRenderingMode::Template));
  dirt->setTintColor(Color::white(1, 0.05f));
  dirt->setAlpha(0.6f);
  addSubview(dirt);

  caption_ = helper.labelWithFrame(rect_make(0, 0, w - 40 * ips, 40 * ips), kBoldFont,
                                   static_cast<int>(35 * ips), Color::white(1, 1), kNoShadow);
  caption_->setTextAlignment(TextAlignment::Center);
  caption_->setText(upper(home_text("PlayerRegisterCaption")));
  caption_->setCenter({w / 2, 40 * ips});
  addSubview(caption_);

  noteLabel_ = helper.labelWithFrame(rect_make(0, 70 * ips, 480 * ips, 80 * ips), kMediumFont,
                                     static_cast<int>(18 * ips), Color::white(1, 1), kNoShadow);
  noteLabel_->setTextAlignment(TextAlignment::Center);
  noteLabel_->setNumberOfLines(0);
  noteLabel_->setBackgroundColor(Color::white(0, 0.3f));
  noteLabel_->setCenter({w / 2, noteLabel_->center().y});
  addSubview(noteLabel_);

  // Starts 1 * ips below the note, which ends at 150 * ips. The rest follows from the bar: with
  // ips at 1 it ends at 191, the flag is centred at 216 and ends at 230, and the error line is
  // centred at 250.
  auto bar = std::make_shared<View>(rect_make(0, 151 * ips, 480 * ips, 40 * ips));
  bar->setCenter({w / 2, bar->center().y});
  bar->setBackgroundColor(Color::white(0, 0.6f));
  addSubview(bar);
  countryButton_ = std::make_shared<RegistrationButton>(bar->bounds());
  countryButton_->addTarget(
      WeakOwner(), [this](Control&) { specialAction(); }, kControlEventTouchUpInside);
  bar->addSubview(countryButton_);
  countryInput_ = std::make_shared<Label>(bar->bounds());
  countryInput_->setFont(UIFont::fontWithName("EtelkaText-Bold", std::trunc(20 * ips)));
  countryInput_->setTextColor(kAliasBlue);
  countryInput_->setTextAlignment(TextAlignment::Center);
  // The label covers the whole button, so it must let touches through or the country bar could not
  // be pressed.
  countryInput_->setUserInteractionEnabled(false);
  bar->addSubview(countryInput_);

  flag_ = std::make_shared<ImageView>(rect_make(0, 0, 40 * ips, 28 * ips));
  flag_->setCenter({caption_->center().x, bar->frame().maxY() + 25 * ips});
  addSubview(flag_);

  errorView_ = helper.labelWithFrame(rect_make(0, 0, 480 * ips, 24 * ips), kMediumFont,
                                     static_cast<int>(15 * ips), kErrorRed, kNoShadow);
  errorView_->setTextAlignment(TextAlignment::Center);
  errorView_->setCenter({w / 2, flag_->frame().maxY() + 20 * ips});
  errorView_->setHidden(true);
  addSubview(errorView_);

  // The handler is a pointer to a virtual method, so a press reaches the confirm() of this class,
  // and likewise cancel() for the skip button.
  confirmButton_ = makeButton(kConfirmStyle, 0.6f * ips, 160 * ips,
                              upper(home_text("PlayerRegisterDoneButton")), &TDAlert::confirm);
  confirmButton_->setCenter({w / 2 + 85 * ips, h - confirmButton_->frame().size.height / 2 - 10 * ips});
  // Stays off until updateCountry() finds both a country and an alias.
  confirmButton_->setEnabled(false);
  addSubview(confirmButton_);
  cancelButton_ = makeButton(kCancelStyle, 0.6f * ips, 160 * ips,
                             upper(home_text("PlayerRegisterSkipButton")), &TDAlert::cancel);
  cancelButton_->setCenter({w / 2 - 85 * ips, confirmButton_->center().y});
  addSubview(cancelButton_);
}

HomePlayerRegistration::~HomePlayerRegistration() = default;

// Needs the dialog to be owned by a shared_ptr already, because the observer and the fade both use
// weak_from_this(). hideWithSuccess() removes the observer again.
void HomePlayerRegistration::show() {
  NotificationCenter::defaultCenter().addObserver(weak_from_this(), kCountryChangedNotification, nullptr,
                                                  [this](const Notification&) { updateCountry(); });
  GameCenter& gameCenter = TDPlayer::currentPlayer().getLocalPlayer();
  // Without a signed-in game centre player the alias is empty, and updateCountry() then keeps the
  // Done button off.
  const std::string alias = gameCenter.isAuthenticated() ? gameCenter.alias() : std::string();
  std::string note = home_text("PlayerRegisterNote");
  std::vector<TextColorRange> ranges;
  // Replaces the first placeholder only and colours the alias put there. For "Hi %@!" and the
  // alias "Rex", at is 3 and the coloured range starts at 3 with length 3.
  if (const size_t at = note.find("%@"); at != std::string::npos) {
    note.replace(at, 2, alias);
    if (!alias.empty()) ranges.push_back({at, alias.size(), kAliasBlue});
  }
  noteLabel_->setAttributedText(note, ranges);
  countryInput_->setText("Tap to pick country");
  validatedAlias_ = alias;
  updateFlag();
  // A call while the dialog is already open refreshes the texts but does not replay the sound or
  // the fade.
  if (isVisible_) return;
  setHidden(false);
  sound_start_effect(SOUND_UI_SLIDE_SMALL);
  std::weak_ptr<View> self = weak_from_this();
  animateWithDuration(
      kFadeSeconds, [this] { setAlpha(1); },
      [self](bool) {
        // Set only when the fade has ended, so presses during the fade-in are ignored by
        // confirm(), cancel() and specialAction(). The weak pointer covers a dialog destroyed
        // before then.
        if (std::shared_ptr<View> view = self.lock())
          static_cast<HomePlayerRegistration&>(*view).isVisible_ = true;
      });
}

void HomePlayerRegistration::showWithId(int playerId) {
  playerId_ = playerId;
  show();
}

void HomePlayerRegistration::specialAction() {
  // While a request runs the country must not change, since a successful reply stores countryCode_
  // as the registered one.
  if (!isVisible_ || waiting_) return;
  if (std::shared_ptr<PlayerRegistrationDelegate> delegate = registrationDelegate_.lock())
    delegate->playerRegistrationShowCountryPickerWithCountry(countryCode_);
}

void HomePlayerRegistration::updateCountry() {
  // The notification carries no country, so it is read from the player record; with none stored
  // the code becomes empty.
  countryCode_ = TDPlayer::currentPlayer().country().value_or("");
  countryInput_->setText(country_display_name(countryCode_));
  countryInput_->setTextColor(Color::white(1, 1));
  // The waiting_ test keeps a late notification from switching Done back on in the middle of a
  // request.
  if (!countryCode_.empty() && !waiting_) confirmButton_->setEnabled(!validatedAlias_.empty());
  updateFlag();
}

void HomePlayerRegistration::updateFlag() { flag_->setImage(country_flag_image(countryCode_)); }

void HomePlayerRegistration::confirm() {
  if (!isVisible_ || waiting_) return;
  // Clears the message of an earlier attempt before the checks run again.
  errorView_->setHidden(true);
  // Uses the player's own character count, not the byte size of the string. Lengths 3 and 24 pass;
  // 2 and 25 show the error line and send nothing.
  const size_t length = TDPlayer::aliasLength(validatedAlias_);
  if (length > kLongestAlias || length < kShortestAlias) {
    errorView_->setText(home_text(length > kLongestAlias ? "PlayerRegisterErrorAliasTooLong"
                                                         : "PlayerRegisterErrorAliasTooShort"));
    errorView_->setHidden(false);
    return;
  }
  if (countryCode_.size() != 2) return;
  if (TorvandaController* controller = root())
    controller->showModalLoaderWithCaption(home_text("PlayerRegistrationProgress"));
  registerOnServer();
}

// Switches the inputs and waiting_ together, so the look of the dialog and the guards in the
// handlers agree. Turning the controls on still leaves Done off unless the country code has two
// characters.
void HomePlayerRegistration::setControlsEnabled(bool enabled) {
  waiting_ = !enabled;
  countryInput_->setAlpha(enabled ? 1.0f : 0.5f);  // greyed while a request runs
  countryButton_->setEnabled(enabled);
  confirmButton_->setEnabled(enabled && countryCode_.size() == 2);
  cancelButton_->setEnabled(enabled);
}

void HomePlayerRegistration::registerOnServer() {
  TorvandaController* controller = root();
  if (countryCode_.size() != 2 || !controller) return;
  TDPlayer& player = TDPlayer::currentPlayer();
  GameCenter& gameCenter = player.getLocalPlayer();
  const std::vector<std::string> languages = Locale::preferredLanguages();
  // The form falls back to "en" when the system lists no preferred language. The game centre id is
  // passed as a hash, or as an empty text when nobody is signed in.
  const RegistrationForm form{
      .alias = validatedAlias_,
      .country = countryCode_,
      .deviceToken = controller->settings().stringForKey(kDeviceTokenSetting),
      // The platform cannot tell whether notifications are allowed.
      .notificationsEnabled = true,
      .preferredLocale = languages.empty() ? std::string("en") : languages.front(),
      .gameCenterId = gameCenter.isAuthenticated() ? player.getHashedFacebookID(gameCenter.playerID()) : ""};
  const std::optional<ServerRequest> request = TorvandaClient::registerPlayer(player.serverIdentity(), form);
  if (!request) return;
  // From here until registrationFailed() turns the controls on again, Done, Skip and the country
  // bar are refused, so one dialog cannot send two registrations at once.
  setControlsEnabled(false);
  LOG("REGISTER PLAYER: %s",
      Json({{"alias", form.alias}, {"country", form.country}, {"prefered_locale", form.preferredLocale}})
          .dump()
          .c_str());
  // The reply can arrive after the dialog is gone; the handlers then find no view and leave the
  // player record alone.
  std::weak_ptr<View> self = weak_from_this();
  controller->client().call(
      *request, ServerReplyRule::CodeZero,
      [self](const ServerReply& reply) {
        if (std::shared_ptr<View> view = self.lock())
          static_cast<HomePlayerRegistration&>(*view).registerPlayerResult(reply);
      },
      [self](const HttpError& error) {
        LOG("player registration failed: %s", error.reason.c_str());
        if (std::shared_ptr<View> view = self.lock())
          static_cast<HomePlayerRegistration&>(*view).registrationFailed(
              home_text("PlayerRegistrationErrorOffline"));
      });
}

// Sorts the reply into three cases: not a JSON object, which is reported like a lost connection;
// no usable server id, which is reported by its code; and an id, which completes the registration.
// Only the last changes the player record.
void HomePlayerRegistration::registerPlayerResult(const ServerReply& reply) {
  if (reply.outcome == ServerOutcome::Ignored) {
    LOG("player registration reply is not a JSON object");
    registrationFailed(home_text("PlayerRegistrationErrorOffline"));
    return;
  }
  const std::optional<std::string> serverId = registered_server_id(reply);
  if (!serverId) {
    // An accepted reply without an id registers nobody either: the profile keeps the id it has.
    LOG("player registration refused: code %d %s%s", reply.code, reply.message.c_str(),
        reply.outcome == ServerOutcome::Succeeded ? " (no server id)" : "");
    if (reply.code == kCodeRegistered) {
      registrationFailed(home_text("PlayerRegistrationErrorRegistered"));
    } else if (reply.code == kCodeInvalidAlias) {
      registrationFailed("Invalid username - please try again.");
    } else {
      registrationFailed("Oops, something went wrong. Please try again later.\n(" +
                         std::to_string(reply.code) + " " + reply.message + ")");
    }
    return;
  }
  if (TorvandaController* controller = root()) controller->hideModalLoader();
  TDPlayer& player = TDPlayer::currentPlayer();
  player.playerDidSignOnServer();
  player.setAlias(validatedAlias_);
  player.setCountry(countryCode_);
  player.setServerID(*serverId);
  // Comes after the setters so that the saved data includes the new alias, country and server id.
  player.savePlayerDataAndSyncToCloud(false);
  hideWithSuccess(true);
}

// Common end of every failed request: the loader goes, the controls return and the message appears
// over the still open dialog, so the player can try again. The controls are restored even when
// there is no root controller.
void HomePlayerRegistration::registrationFailed(const std::string& message) {
  TorvandaController* controller = root();
  if (controller) controller->hideModalLoader();
  setControlsEnabled(true);
  if (controller) controller->showErrorMessage(message);
}

void HomePlayerRegistration::cancel() {
  // Skip is refused during a request, otherwise the dialog could close as not registered while the
  // server accepts the player.
  if (!isVisible_ || waiting_) return;
  hideWithSuccess(false);
}

void HomePlayerRegistration::back() { cancel(); }

// Stops listening and clears isVisible_ before the fade begins, so neither a country change nor a
// press has an effect while the dialog fades out.
void HomePlayerRegistration::hideWithSuccess(bool registered) {
  NotificationCenter::defaultCenter().removeObserver(weak_from_this());
  isVisible_ = false;
  sound_start_effect(SOUND_UI_SLIDE_SMALL);
  std::weak_ptr<View> self = weak_from_this();
  animateWithDuration(
      kFadeSeconds, [this] { setAlpha(0); },
      [self, registered](bool) {
        // This local pointer keeps the dialog alive through the delegate call, in which the root
        // controller removes it from its view.
        std::shared_ptr<View> view = self.lock();
        if (!view) return;
        auto& dialog = static_cast<HomePlayerRegistration&>(*view);
        dialog.setHidden(true);
        if (std::shared_ptr<PlayerRegistrationDelegate> delegate = dialog.registrationDelegate_.lock())
          delegate->playerRegistrationDismissed(registered);
      });
}
