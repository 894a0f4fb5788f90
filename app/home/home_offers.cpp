// Home's offer panels: the track of the day on the right, the rally in progress or the career's
// start on the left.
#include "app/home/home_offers.h"

#include <ctime>
#include <numbers>

#include "app/career/career_race_options.h"
#include "app/home/home_screen.h"
#include "app/player/catalogue_values.h"
#include "app/player/database.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/home_special_button.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_padded_label.h"
#include "common/utils/device.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/date.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr double kPanelFade = 0.35;
constexpr int kRallyStageRace = 8;
constexpr const char* kFirstEvent = "E1";
// Has to be a key among the stages of kFirstEvent; if it is not, a tap on the kickstart panel does
// nothing.
constexpr const char* kFirstStage = "E1S1";

// Cuts the fraction off, so 284.5 becomes 284. Used for font sizes and for the middle of the
// screen, from which both panels measure.
int whole(float points) { return static_cast<int>(points); }

// The day of the month of the moment in the local calendar.
int day_of_month(double moment) {
  // The moment is in seconds since the epoch, and its fraction is dropped. localtime_r fills the
  // caller's own struct, so no shared buffer is involved.
  const auto seconds = static_cast<time_t>(moment);
  tm local{};
  localtime_r(&seconds, &local);
  return local.tm_mday;
}

// The dictionary must be an object; featured_tracks_usable checks that before it calls this.
bool is_text(const Json& dictionary, const char* key) {
  const auto found = dictionary.find(key);
  return found != dictionary.end() && found->is_string();
}

// The labels of the panels: fonts 2 and 3 with no shadow.
std::shared_ptr<Label> panel_label(const Rect& frame, int font, float size, const Color& color) {
  return TDGUIHelper::sharedInstance().labelWithFrame(frame, font, whole(size), color, 0);
}

// A panel's big title on its own backing, padded by 5 points on both sides.
std::shared_ptr<TDPaddedLabel> panel_title(const Rect& frame, float s, const Color& color,
                                           const Color& backing) {
  std::shared_ptr<TDPaddedLabel> title =
      TDGUIHelper::sharedInstance().paddedLabelWithFrame(frame, 3, whole(20 * s), color, 0);
  title->setLeftPadding(5 * s);
  title->setRightPadding(5 * s);
  title->setBackgroundColor(backing);
  return title;
}

// A caption on its own backing, fitted to its text from its left edge.
std::shared_ptr<Label> panel_caption(const Rect& frame, float s, const Color& color, const Color& backing,
                                     const std::string& text) {
  std::shared_ptr<Label> caption = panel_label(frame, 3, 9 * s, color);
  caption->setBackgroundColor(backing);
  caption->setText(text);
  TDGUIHelper::sharedInstance().updateLabelFrame(*caption, whole(10 * s), whole(50 * s));
  return caption;
}

// The line at the bottom left that tells what a tap does.
std::shared_ptr<Label> panel_hint(float s, float panelHeight, const std::string& text) {
  std::shared_ptr<Label> hint =
      panel_label(rect_make(10 * s, panelHeight - 20 * s, 100 * s, 15 * s), 2, 10 * s, Color::white(1, 0.8f));
  hint->setText(text);
  return hint;
}

TorvandaController* root() { return TorvandaController::sharedInstance(); }

// Where a tap on either left panel ends: the garage opens with the stage's race options, so the
// player chooses a car before the race.
void ask_garage_for_stage(const Json& stage) {
  shell_answer(&AppShell::showGarageWithOptions,
               Json{{"race_options", career_stage_race_options(stage, kRallyStageRace)}});
}

}  // namespace

// Moves through the list by the week of the month. Day 15 gives (15 - 1) / 7 + 1 = 3, so a list of
// six shows index 3. Day 29 gives 5, which is not below 6 - 1, so it falls back to index 0. Short
// lists fall back sooner.
size_t featured_track_index(size_t count, int dayOfMonth) {
  const auto week = static_cast<size_t>((dayOfMonth - 1) / 7 + 1);
  // The test for an empty list comes first because count is unsigned, and 0 - 1 would wrap to a
  // huge number. The 0 returned then is no valid index, so callers must rule out an empty list
  // themselves.
  return count > 0 && week < count - 1 ? week : 0;
}

// One bad entry rejects the whole list, so that showTOD can read title, author and id without
// checking again. An empty array passes, and showTOD deals with that.
bool featured_tracks_usable(const Json& tracks) {
  if (!tracks.is_array()) return false;
  for (const Json& track : tracks) {
    if (!track.is_object() || !is_text(track, "title") || !is_text(track, "author")) return false;
    if (featured_track_id(track).empty()) return false;
  }
  return true;
}

// Brings both forms of id to text, so the number 42 and the string "42" are the same track to the
// block list and the records. Anything else, such as 4.5 or null, gives an empty string, which the
// check above takes as unusable.
std::string featured_track_id(const Json& track) {
  const auto id = track.find("id");
  if (id == track.end()) return {};
  if (id->is_string()) return id->get<std::string>();
  if (id->is_number_integer()) return std::to_string(id->get<int64_t>());
  return {};
}

// Makes an empty panel, adds it to Home and returns it at alpha 0. The caller fills its content
// view and then fades it in, so a half-built panel is not seen.
std::shared_ptr<HomeSpecialButton> HomeScreen::addOfferPanel(const Rect& frame,
                                                             void (HomeScreen::*action)()) {
  auto panel = std::make_shared<HomeSpecialButton>(frame);
  panel->setHighlighted(false);
  panel->setAlpha(0);
  // Home owns its panels, so their actions need no owner of their own.
  panel->addTarget(
      {}, [this, action](Control&) { (this->*action)(); }, kControlEventTouchUpInside);
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*panel->bgView(), 6 * ips_);
  addSubview(panel);
  return panel;
}

// Measured from the career button, which must have its place already. With ips 1 and a screen 568
// wide, the panel runs from 10 to 279, or from 30 to 279 beside a notch, so the right edge is the
// same in both. Its top is 90 above the button and its height 85, which leaves a gap of 5.
Rect HomeScreen::leftPanelFrame(bool notched) const {
  const float s = ips_;
  const float w = static_cast<float>(TorvandaController::w());
  const float y = careerButton_->frame().minY() - 90 * s;
  if (notched && hasNotch) return rect_make(30 * s, y, static_cast<float>(whole(w / 2)) - 35 * s, 85 * s);
  return rect_make(10 * s, y, static_cast<float>(whole(w / 2)) - 15 * s, 85 * s);
}

void HomeScreen::addNewBadge(View& content, float panelWidth) const {
  const float s = ips_;
  // The picture starts 66 before the panel's right edge and is 69 wide, so it overhangs the edge
  // by 3, just as it rises 3 above the top.
  auto badge = std::make_shared<ImageView>(rect_make(panelWidth - 66 * s, -3 * s, 69 * s, 42 * s));
  badge->setImage(TDImage::imageNamed("career_screen_new_bg"));
  // Mirrors the picture from left to right, for use in the right corner.
  badge->setTransform(AffineTransform::scale(-1, 1));
  content.addSubview(badge);

  std::shared_ptr<Label> label =
      panel_label(rect_make(0, 0, 40 * s, 14 * s), 3, 9 * s, Color::white(0.15f, 1));
  label->setBackgroundColor(Color::white(1, 0.01f));
  label->setTextAlignment(TextAlignment::Center);
  label->setText("NEW");
  label->setCenter({static_cast<float>(whole(panelWidth - 20 * s)), static_cast<float>(whole(14 * s))});
  // pi / 6 is 30 degrees.
  label->setTransform(AffineTransform::rotation(std::numbers::pi_v<float> / 6));
  content.addSubview(label);
}

// Uses the list the controller already holds and asks the server just when there is none. A failed
// or unusable answer is logged and leaves the list empty, so a later call asks again.
void HomeScreen::loadTOD() {
  TorvandaController* controller = root();
  if (!controller) return;
  if (!controller->featuredTracks().empty()) {
    showTOD();
    return;
  }
  // The answer can come after Home has closed, and the handler holds a raw this; the weak pointer
  // tells whether it may still be used.
  const std::weak_ptr<View> alive = weak_from_this();
  controller->client().call(
      TorvandaClient::homeFeaturedTracks(), ServerReplyRule::CodeBelowOne,
      [this, alive](const ServerReply& reply) {
        if (reply.outcome == ServerOutcome::Ignored) {
          LOG("featured tracks answer unreadable");
          return;
        }
        if (reply.outcome == ServerOutcome::Refused) {
          LOG("%s", reply.message.c_str());
          return;
        }
        const auto tracks = reply.object->find("tracks");
        if (tracks == reply.object->end() || !featured_tracks_usable(*tracks)) {
          LOG("featured tracks ignored: not a list of tracks with title, author and id");
          return;
        }
        if (!root()) return;
        // Stored even if this Home is gone, so that the next one can show the panel without a new
        // request.
        root()->setFeaturedTracks(*tracks);
        if (!alive.expired()) showTOD();
      },
      [](const HttpError& error) { LOG("tracks load failed %s", error.reason.c_str()); });
}

// Can be called again at any time: an existing panel is emptied and refilled, not replaced. The
// blocked tracks are taken out before the pick, so the index counts in the filtered list, and
// blocking a track can change which one is shown.
void HomeScreen::showTOD() {
  TorvandaController* controller = root();
  if (!controller || controller->featuredTracks().empty()) return;
  // A track the player reported is seen nowhere again, nor raced from here.
  const TDPlayer& player = TDPlayer::currentPlayer();
  Json featured = Json::array();
  for (const Json& track : controller->featuredTracks()) {
    if (!player.isTrackBlocked(featured_track_id(track))) featured.push_back(track);
  }
  if (featured.empty()) {
    // Cleared together with hiding the panel, so that playTOD has no blocked track left to open.
    tod_.reset();
    if (todView_) todView_->setHidden(true);
    return;
  }
  const float s = ips_;
  const float w = static_cast<float>(TorvandaController::w());
  if (todView_) {
    // A copy: each removal changes the list.
    const std::vector<std::shared_ptr<View>> filled = todView_->contentView()->subviews();
    for (const std::shared_ptr<View>& view : filled) view->removeFromSuperview();
  } else {
    // The right half of the row. With ips 1 and a width of 568 it runs from 284 to 558; beside a
    // notch it runs from 289 to 533, which keeps 35 clear at the edge.
    Rect frame = rect_make(static_cast<float>(whole(w / 2)), careerButton_->frame().minY() - 90 * s,
                           static_cast<float>(whole(w / 2)) - 10 * s, 85 * s);
    if (hasNotch) {
      frame.origin.x = static_cast<float>(whole(w / 2)) + 5 * s;
      frame.size.width = static_cast<float>(whole(w / 2)) - 40 * s;
    }
    todView_ = addOfferPanel(frame, &HomeScreen::playTOD);
  }
  // An earlier call may have hidden the panel when no track was left.
  todView_->setHidden(false);
  const float pw = todView_->bounds().size.width;
  const float ph = todView_->bounds().size.height;
  View& content = *todView_->contentView();

  content.addSubview(panel_caption(rect_make(10 * s, 10 * s, 170 * s, 15 * s), s, Color::white(0.2f, 1),
                                   Color::white(1, 1), "TRACK OF THE DAY"));

  // A copy, since featured lives just as long as this call while playTOD needs the track at a
  // later tap. The list is known not to be empty here, so the index is valid.
  tod_ = std::make_shared<Json>(featured[featured_track_index(featured.size(), day_of_month(date_now()))]);
  std::shared_ptr<TDPaddedLabel> title = panel_title(rect_make(10 * s, 25 * s, pw - 20 * s, 30 * s), s,
                                                     Color::white(1, 1), Color::white(0.4f, 0.8f));
  title->setAdjustsFontSizeToFitWidth(true);
  title->setText(tod_->value("title", ""));
  TDGUIHelper::sharedInstance().updateLabelFrame(*title, whole(10 * s), whole(50 * s), whole(pw - 20 * s));
  content.addSubview(title);

  std::shared_ptr<Label> detail =
      panel_label(rect_make(pw - 110 * s, ph - 20 * s, 100 * s, 15 * s), 2, 10 * s, Color::white(1, 1));
  detail->setTextAlignment(TextAlignment::Right);
  detail->setText("Tap for detail");
  content.addSubview(detail);

  std::shared_ptr<Label> author =
      panel_label(rect_make(10 * s, ph - 25 * s, pw - 120 * s, 20 * s), 2, 12 * s, Color::white(1, 0.8f));
  author->setText("by " + tod_->value("author", ""));
  content.addSubview(author);

  // No record on this track yet, so it is marked as new.
  if (Database::sharedDatabase().getRecordOnTrack(featured_track_id(*tod_), 1).is_null()) {
    addNewBadge(content, pw);
  }
  // The block holds the panel by its own pointer. On a refill the panel is already at alpha 1, and
  // the fade changes nothing.
  animateWithDuration(kPanelFade, [panel = todView_] { panel->setAlpha(1); });
}

// Opens the details of the track instead of starting a race. Without a track of the day the tap
// has no effect.
void HomeScreen::playTOD() {
  if (root() && tod_) root()->showTrackDetail(*tod_);
}

// Fills the left panel with the rally the player has begun. With no rally in progress, or one the
// career does not know, it logs this and leaves the panel as it is.
void HomeScreen::showRIP() {
  const std::optional<std::string> eventKey = TDPlayer::currentPlayer().getRallyEventInProgress();
  const Json* event = eventKey ? TDCareer::career().event(*eventKey) : nullptr;
  if (!event) {
    LOG("no career event for the rally in progress");
    return;
  }
  const float s = ips_;
  // This panel and the kickstart panel share ripView_, so the old one must leave the screen first.
  // It is built anew, not refilled, because its action is fixed when it is made.
  if (ripView_) ripView_->removeFromSuperview();
  ripView_ = addOfferPanel(leftPanelFrame(true), &HomeScreen::continueRIP);
  const float pw = ripView_->bounds().size.width;
  View& content = *ripView_->contentView();
  const ThemeColors& colors =
      TDGUIHelper::sharedInstance().colorsForThemeKey(catalogue_text(*event, "theme"));

  // The caption and the title use the same two theme colours the opposite way round, text for
  // backing, so the two lines stand out from each other.
  content.addSubview(panel_caption(rect_make(10 * s, 10 * s, 200 * s, 15 * s), s, colors.eventUnlockKeyColor,
                                   colors.eventUnlockTitleColor, "RALLY IN PROGRESS"));
  std::shared_ptr<TDPaddedLabel> title =
      panel_title(rect_make(10 * s, 25 * s, pw - 20 * s, 30 * s), s, colors.eventUnlockTitleColor,
                  colors.eventUnlockKeyColor);
  title->setText(text_uppercase(catalogue_text(*event, "title")));
  TDGUIHelper::sharedInstance().updateLabelFrame(*title, whole(10 * s), whole(50 * s),
                                                 whole(title->bounds().size.width));
  content.addSubview(title);
  content.addSubview(panel_hint(s, ripView_->bounds().size.height, "Tap to continue"));
  animateWithDuration(kPanelFade, [panel = ripView_] { panel->setAlpha(1); });
}

// Looks up the event and stage again at the tap instead of keeping those from showRIP, so progress
// made in between counts. It tries the stage in progress first and then the first stage of the
// event.
void HomeScreen::continueRIP() {
  const std::optional<std::string> eventKey = TDPlayer::currentPlayer().getRallyEventInProgress();
  const Json* event = eventKey ? TDCareer::career().event(*eventKey) : nullptr;
  if (!event) return;
  const std::optional<std::string> stageKey = TDPlayer::currentPlayer().getRallyStageInProgress();
  if (stageKey) {
    const Json& stage = catalogue_member(catalogue_member(*event, "stages"), stageKey->c_str());
    // A stage key that belongs to another event finds no object here, and the code goes on to the
    // fallback below.
    if (stage.is_object()) {
      ask_garage_for_stage(stage);
      return;
    }
  }
  // The stage in progress is not one of the event's: its first stage.
  const std::vector<const Json*> ordered =
      TDCareer::career().sortedStagesForEventKey(catalogue_text(*event, "event_key"));
  // An event without stages leaves the tap without effect.
  if (!ordered.empty()) ask_garage_for_stage(*ordered.front());
}

// The left panel for a career not yet begun. It goes into the same field as the rally in progress,
// so the later of the two calls decides what the player sees.
void HomeScreen::showKickstart() {
  const float s = ips_;
  if (ripView_) ripView_->removeFromSuperview();
  ripView_ = addOfferPanel(leftPanelFrame(false), &HomeScreen::kickstartCareer);
  const float pw = ripView_->bounds().size.width;
  View& content = *ripView_->contentView();

  content.addSubview(panel_caption(rect_make(10 * s, 10 * s, pw - 20 * s, 15 * s), s, Color::white(0.1f, 1),
                                   Color::white(0.9f, 1), "WELCOME TO DUSTREK!"));
  std::shared_ptr<TDPaddedLabel> title = panel_title(rect_make(10 * s, 25 * s, pw - 20 * s, 30 * s), s,
                                                     Color::white(1, 1), Color::white(0.3f, 0.7f));
  title->setAdjustsFontSizeToFitWidth(true);
  title->setText("START RALLY CAREER");
  TDGUIHelper::sharedInstance().updateLabelFrame(*title, whole(10 * s), whole(50 * s),
                                                 whole(title->bounds().size.width));
  content.addSubview(title);
  addNewBadge(content, pw);
  content.addSubview(panel_hint(s, ripView_->bounds().size.height, "Tap to start"));
  animateWithDuration(kPanelFade, [panel = ripView_] { panel->setAlpha(1); });
}

// Leads to the fixed first stage of the fixed first event, without asking the player's progress.
// If the catalogue lacks either one, nothing opens.
void HomeScreen::kickstartCareer() {
  const Json* event = TDCareer::career().event(kFirstEvent);
  if (!event) return;
  const Json& stage = catalogue_member(catalogue_member(*event, "stages"), kFirstStage);
  if (stage.is_object()) ask_garage_for_stage(stage);
}
