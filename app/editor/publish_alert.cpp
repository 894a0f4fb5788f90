/*
 * Shows a checklist for one of the player's tracks and, when its checks pass, carries the track
 * through to publication. The constructor evaluates the checks once and fills the table from them.
 * PUBLISH opens a consent alert with the checklist as its delegate; a confirmation leads through
 * the sign-in check to the request, and the server's reply comes back to publishResult. The alert
 * action follows this path: 963 while consent is asked, 0 after it is answered or the server
 * refuses, 962 once the track is published.
 */
#include "app/editor/publish_alert.h"

#include <cstdlib>

#include "app/editor/own_track_publication.h"
#include "app/online/publish_consent_alert.h"
#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr uint32_t kPassedTint = 0xCBFD31;
constexpr uint32_t kFailedTint = 0xFE0D01;
// Reply codes for which publishResult shows a text of its own instead of the server's message.
constexpr int kCodeInvalidTitle = 109;
constexpr int kCodeTitleTaken = 100;
constexpr const char* kUnknownThemeMessage =
    "This track's scenery is not available in this version of the game, so it cannot be published.";

float scale() { return TorvandaController::iphone_scale(); }

}  // namespace

// Lays the row out in units of the interface scale. At scale 1 the caption spans 15 to 95, the
// value 100 to 370 and the icon 387 to 409 of the 420 wide panel, so the three never overlap.
PublishAlertCell::PublishAlertCell() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = scale();
  setBackgroundColor(Color::clear());
  v_ = std::make_shared<View>(rect_make(0, 0, 420 * s, 34 * s));
  v_->setBackgroundColor(Color::rgba(0, 0, 0, 0.3f));
  v_->layer().cornerRadius = 4 * s;
  addSubview(v_);
  captionLabel_ = gui.labelWithFrame(rect_make(15 * s, 0, 80 * s, 34 * s), 1, static_cast<int>(11 * s),
                                     Color::white(1, 0.6f), 0);
  valueLabel_ = gui.labelWithFrame(rect_make(100 * s, 0, 270 * s, 34 * s), 3, static_cast<int>(13 * s),
                                   Color::white(1, 1), 0);
  icon_ = std::make_shared<ImageView>(rect_make(0, 0, 22 * s, 22 * s));
  // Half the icon's side of 22, which together with the clipping makes it a disc.
  icon_->layer().cornerRadius = 11 * s;
  icon_->setClipsToBounds(true);
  icon_->setContentMode(ContentMode::ScaleAspectFit);
  icon_->setCenter({420 * s - 22 * s, 17 * s});
  for (const auto& view : std::initializer_list<std::shared_ptr<View>>{captionLabel_, valueLabel_, icon_}) {
    v_->addSubview(view);
  }
}

// Cells are reused, so both outcomes set every property; otherwise a row could keep the mark or
// background of the item it showed before.
void PublishAlertCell::setItem(const PublishChecklistItem& item) {
  std::shared_ptr<UIImage> mark = TDImage::imageNamed(item.passed ? "tag" : "icon_problem");
  // Template rendering takes only the shape from the image, and the tint set below gives it its
  // colour. A missing image clears the icon.
  icon_->setImage(mark ? mark->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr);
  icon_->setBackgroundColor(item.passed ? Color::clear() : Color::white(1, 1));
  icon_->setTintColor(colorWithHex(item.passed ? kPassedTint : kFailedTint));
  captionLabel_->setText(item.caption);
  valueLabel_->setText(item.value);
}

// Keeps its own copy of the row, so the caller's Json may go away while the alert is open.
PublishAlert::PublishAlert(const Json& trackInfo)
    : TDAlert(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                        static_cast<float>(TorvandaController::h()))),
      trackInfo_(std::make_unique<Json>(trackInfo)) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = bounds().size.width;
  const float h = bounds().size.height;
  const float s = ips_;
  setAlpha(0);
  addDirtBackdrop();

  captionLabel_ = gui.labelWithFrame(rect_make(0, 10 * s, w - 40 * s, 50 * s), 3, static_cast<int>(25 * s),
                                     Color::white(1, 1), 0);
  captionLabel_->setCenter({w / 2, captionLabel_->center().y});
  captionLabel_->setTextAlignment(TextAlignment::Center);
  captionLabel_->setText(text_uppercase("Publishing checklist"));
  addSubview(captionLabel_);

  // The record is not part of the checks' row and is fetched by the track's id. The items are
  // computed only here, so a later change to the track does not alter an open checklist.
  const int id = json_int32(json_member(trackInfo, "id"));
  items_ = publish_checklist_items(trackInfo, Database::sharedDatabase().getConstructionRecordForTrack(id));
  const bool passed = publish_checklist_passed(items_);

  table_ = std::make_shared<ListView>(rect_make(0, 65 * s, 420 * s, 160 * s), ListLayout::Table);
  table_->setCenter({w / 2, table_->center().y});
  table_->setBackgroundColor(Color::clear());
  table_->setSeparatorColor(Color::clear());
  table_->setBounces(false);
  table_->registerCellClass<PublishAlertCell>(PublishAlertCell::kReuseIdentifier);
  // The table is given pointers that share ownership of alive_ but point at this alert. They do
  // not keep the alert itself alive, and a weak pointer made from one expires when alive_ is
  // destroyed with the alert. shared_from_this would not work here, as no shared_ptr owns the
  // alert during construction.
  table_->setDataSource(std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  table_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  addSubview(table_);
  table_->reloadData();

  noteLabel_ = gui.labelWithFrame(rect_make(0, 0, w - 40 * s, 25 * s), 1, static_cast<int>(12 * s),
                                  Color::white(1, 0.7f), 0);
  noteLabel_->setTextAlignment(TextAlignment::Center);
  // The note is centred 5 units below the table's bottom edge. At scale 1 the table ends at 225,
  // so the note spans 217.5 to 242.5, while four rows of 36 starting at 65 end at 209 and stay
  // clear of it.
  noteLabel_->setCenter({w / 2, table_->frame().maxY() + 5 * s});
  noteLabel_->setText(passed ? "Everything appears fine, you can publish your track now."
                             : "Please correct the errors above before publishing this track.");
  addSubview(noteLabel_);

  closeButton_ = makeButton(3, 0.7f * s, 180 * s, "CLOSE", &TDAlert::cancel);
  closeButton_->setCenter({w / 2 - 95 * s, h - 40 * s});
  addSubview(closeButton_);
  cancelButton_ = closeButton_;
  publishButton_ = makeButton(1, 0.7f * s, 180 * s, "PUBLISH", &TDAlert::specialAction);
  publishButton_->setCenter({w / 2 + 95 * s, h - 40 * s});
  // publish tests this enabled state again, so the button carries the result of the checks after
  // construction.
  publishButton_->setEnabled(passed);
  addSubview(publishButton_);
}

// Defined here, where Json is a complete type, because the unique_ptr member needs that to delete
// it.
PublishAlert::~PublishAlert() = default;

// Valid only once a shared_ptr owns the alert, hence not from the constructor.
std::shared_ptr<PublishAlert> PublishAlert::self() {
  return std::static_pointer_cast<PublishAlert>(shared_from_this());
}

int PublishAlert::numberOfItemsInSection(ListView&, int) { return static_cast<int>(items_.size()); }

std::shared_ptr<ListCell> PublishAlert::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  auto cell = list.dequeueReusableCell<PublishAlertCell>(PublishAlertCell::kReuseIdentifier);
  // The index stays in range because the row count is the size of items_, which is not changed
  // after construction.
  cell->setItem(items_[static_cast<size_t>(path.item)]);
  return cell;
}

// Rows are 2 units taller than the cell's 34 unit panel, which leaves a gap between the panels.
float PublishAlert::heightForRowAtIndexPath(ListView&, IndexPath) { return 36 * ips_; }

void PublishAlert::publish() {
  // specialAction also leads here, so the conditions are tested again and do not rest on the
  // button alone.
  if (!isDisplayed() || !publishButton_->isEnabled()) return;
  setAlertAction(kActionPublishing);
  // The consent alert gets this checklist as a weak delegate, and its answer arrives in
  // alertConfirmed or alertDismissed.
  shell_answer(
      &AppShell::showAlertViewWithDelegate,
      std::static_pointer_cast<TDAlert>(std::make_shared<PublishConsentAlert>(rect_make(
          0, 0, static_cast<float>(TorvandaController::w()), static_cast<float>(TorvandaController::h())))),
      std::weak_ptr<TDAlertDelegate>(std::static_pointer_cast<TDAlertDelegate>(self())));
}

void PublishAlert::alertDismissed(TDAlert&) {
  setAlertAction(0);
  shell_answer(&AppShell::alertHidden);
}

void PublishAlert::alertConfirmed(TDAlert&) {
  // The consent step is closed before confirmPublish runs, since that may open the sign-in upsell,
  // a message or the loader.
  setAlertAction(0);
  shell_answer(&AppShell::alertHidden);
  confirmPublish();
}

std::shared_ptr<TDAlert> PublishAlert::messageAlert(const std::string& text, const std::string& cancelLabel) {
  return std::make_shared<TDAlert>(TDAlert::Content{.message = text, .cancelLabel = cancelLabel});
}

void PublishAlert::confirmPublish() {
  TDPlayer& player = TDPlayer::currentPlayer();
  // Both sign-ins are required: the request below is built from the server identity, and a player
  // lacking either one gets the upsell and nothing is sent.
  if (!player.isFacebookSignedIn() || !player.serverIdentity().signedIn()) {
    shell_answer(&AppShell::showFacebookUpsell);
    return;
  }
  if (!shell_answer(&AppShell::getNetworkReachable)) {
    std::shared_ptr<TDAlert> unreachable =
        messageAlert(Bundle::mainBundle().localizedStringForKey("ServerUnreachable", "", "Home"), "ok");
    addSubview(unreachable);
    unreachable->show();
    setAlertAction(0);
  }
  sendPublication();
}

void PublishAlert::sendPublication() {
  TDPlayer& player = TDPlayer::currentPlayer();
  TorvandaClient* client = player.serverClient();
  // The row is read from the database by id, because the publication also needs the document,
  // ghost and time, which the checklist's row need not carry.
  const Json row =
      Database::sharedDatabase().getConstructionTrackForId(json_int32(json_member(*trackInfo_, "id")));
  // atoi reads leading digits only: "412" gives 412, "2.5.1" gives 2, and text without leading
  // digits gives 0.
  const int build = std::atoi(Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion").c_str());
  const std::optional<TrackPublication> track =
      client ? own_track_publication(row, player.alias().value_or(""), build) : std::nullopt;
  if (!track) {
    // The server names scenery by its id: a track whose theme this build lacks cannot be listed.
    LOG("publish refused: the track's theme is not one of the loaded themes");
    // This refusal comes before the loader is shown, so there is none to hide, and the checklist
    // stays open.
    shell_answer(&AppShell::showAlertView, messageAlert(kUnknownThemeMessage, "OK"), 0);
    return;
  }
  shell_answer(&AppShell::showModalLoaderWithCaption,
               Bundle::mainBundle().localizedStringForKey("PublishingTrackMessage", "", "EditorBrowser"));
  const std::optional<ServerRequest> request = TorvandaClient::trackPublish(player.serverIdentity(), *track);
  if (!request) return;
  // The handlers hold the checklist until they have run.
  std::shared_ptr<PublishAlert> held = self();
  // Both handlers hide the loader. Only a reply goes on to publishResult; a transport error is
  // logged and leaves the row unpublished.
  client->call(
      *request, ServerReplyRule::CodeZero,
      [held](const ServerReply& reply) {
        held->publishResult(reply);
        shell_answer(&AppShell::hideModalLoader);
      },
      [held](const HttpError& error) {
        LOG("failed: %s", error.reason.c_str());
        shell_answer(&AppShell::hideModalLoader);
      });
}

void PublishAlert::publishResult(const ServerReply& reply) {
  // Past this check reply.object is known to be set, which markPublished relies on when it
  // dereferences it.
  const bool hasCode = reply.object && reply.object->is_object() && reply.object->contains("code");
  if (!hasCode) {
    LOG("failed: the reply is not an answer with a code");
    return;
  }
  std::string text;
  // The outcome decides first and the code only sorts the refusals. Code 109, for example, gives
  // the invalid title text and action 0, while a code not named here shows the server's own
  // message.
  if (reply.outcome == ServerOutcome::Succeeded) {
    markPublished(reply);
    text = "Congratulations, your new track has been published!";
  } else if (reply.code == kCodeInvalidTitle) {
    LOG("%s", reply.message.c_str());
    text = "Invalid track title - please try again.";
    setAlertAction(0);
  } else if (reply.code == kCodeTitleTaken) {
    text = "Invalid track title - you already have published a track with this title.";
    setAlertAction(0);
  } else {
    LOG("%s", reply.message.c_str());
    text = reply.message;
    setAlertAction(0);
  }
  // The action is read last, after the branches have set it: 962 following markPublished, 0
  // following a refusal.
  shell_answer(&AppShell::showAlertView, messageAlert(text, "OK"), alertAction());
}

// Call only with a reply whose object is set. A reply without "result" still marks the track
// published, as the server's track id is only logged.
void PublishAlert::markPublished(const ServerReply& reply) {
  const Json* result = json_member(*reply.object, "result");
  LOG("Published track id: %i", json_int32(result ? json_member(*result, "track_id") : nullptr));
  Database& database = Database::sharedDatabase();
  database.updateConstructionTrackWithId(json_int32(json_member(*trackInfo_, "id")), {{"published", 1}});
  shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("track_published"),
               Json());
  TDPlayer& player = TDPlayer::currentPlayer();
  // Runs before the event below, which reads the published count.
  player.countTrackPublished();
  shell_answer(&AppShell::logNamedEvent, std::string("Track Published"),
               std::string("Cumulative Tracks Published"),
               utils_format_string("%d", player.getTracksPublishedCount()),
               Json{{"rallies_completed", player.getRalliesCompletedCount()},
                    {"total_sessions", player.getRetentionTotal()},
                    {"player_level", player.getPlayerLevel()},
                    {"ugc_tracks_played", database.getRecordsCount()}});
  // publishResult reads this action after the return. The alert may lose its superview's reference
  // on the next line, but the reply handler's own pointer keeps it alive until then.
  setAlertAction(kActionPublished);
  removeFromSuperview();
}
