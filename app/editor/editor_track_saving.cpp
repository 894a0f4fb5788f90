#include "app/editor/editor_track_saving.h"

#include <cmath>
#include <optional>
#include <utility>

#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "common/editor/bridge_check.h"
#include "common/editor/editor_state.h"
#include "common/editor/track_document_writer.h"
#include "common/road/road.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"

namespace {

constexpr double kSavedMessageSeconds = 2.0;

void show_single_button_alert(const std::string& message, const std::string& caption) {
  ShellAlert alert;
  alert.message = message;
  alert.caption = caption;
  alert.cancelLabel = "OK";
  shell_answer(&AppShell::showAlert, alert);
}

// The player's count of created tracks and the figures the analytics event carries with it.
void send_track_created_event(const Database& database) {
  TDPlayer& player = TDPlayer::currentPlayer();
  Json variables = {{"rallies_completed", player.getRalliesCompletedCount()},
                    {"total_sessions", player.getRetentionTotal()},
                    {"player_level", player.getPlayerLevel()},
                    {"facebook_connect", player.isFacebookSignedIn()},
                    {"ugc_tracks_played", database.getRecordsCount()}};
  shell_answer(&AppShell::logNamedEvent, std::string("Track Created"),
               std::string("Cumulative Tracks Created"), std::to_string(player.getTracksCreatedCount()),
               variables);
}

}  // namespace

EditorTrackSaving::EditorTrackSaving(EditorSavingHost& host, Database& database,
                                     std::function<double()> clock)
    : host_(host),
      database_(database),
      clock_(clock ? std::move(clock) : std::function<double()>(date_now)),
      track_dict_(std::make_unique<Json>()) {}

EditorTrackSaving::~EditorTrackSaving() = default;

void EditorTrackSaving::trackOpened(int32_t id, const Json& row, const std::string& documentText) {
  track_database_id_ = id;
  *track_dict_ = row;
  original_data_ = documentText;
  stored_data_ = documentText;
}

bool EditorTrackSaving::saveTrack(bool show) {
  if (editor_has_intersecting_bridges()) {
    if (show) {
      show_single_button_alert("Please remove intersecting bridges before saving the track.",
                               "Cannot save track");
    }
    return false;
  }
  return track_database_id_ >= 0 ? saveTrackToDatabase(show) : insertTrackToDatabase(show);
}

bool EditorTrackSaving::buildTrackText(std::string* text, float* length) const {
  // Building the document also tidies the track (and sets the race road's start and finish from the
  // gates), so the length is measured after it.
  std::optional<std::string> written = utils_json_to_string(editor_build_track_document());
  const Road* race = editor_race_road();
  if (!written || !race) return false;
  *text = std::move(*written);
  *length = std::fabs(race->t2arcval(race->start) - race->t2arcval(race->finish));
  return true;
}

// A store that refused the track leaves the editor open with the track unsaved; the player is told,
// so leaving or racing never loses the track silently.
void EditorTrackSaving::showSaveFailedAlert() const {
  show_single_button_alert("The track could not be saved. Please try again.", "Cannot save track");
}

bool EditorTrackSaving::insertTrackToDatabase(bool show) {
  std::string text;
  float length = 0;
  int64_t id = -1;
  Json values;
  if (buildTrackText(&text, &length)) {
    values = {
        {"title", "Untitled track"}, {"country", ""}, {"city", ""},   {"latitude", 0},   {"longitude", 0},
        {"difficulty", 0},           {"type", 0},     {"data", text}, {"length", length}};
    id = database_.insertConstructionTrack(values);
  }
  if (id < 0) {
    LOG("editor: the track could not be inserted");
    showSaveFailedAlert();
    return false;
  }
  track_database_id_ = static_cast<int32_t>(id);
  stored_data_ = text;
  if (show) trackDidSaveInfo();
  *track_dict_ = std::move(values);
  if (inserted_) inserted_();
  TDPlayer::currentPlayer().countTrackCreated();
  send_track_created_event(database_);
  return true;
}

bool EditorTrackSaving::saveTrackToDatabase(bool show) {
  std::string text;
  float length = 0;
  bool ok = false;
  if (buildTrackText(&text, &length)) {
    // An unchanged track is not written: its row keeps its date and its place among the newest.
    if (text == stored_data_) {
      if (show) trackDidSaveInfo();
      return true;
    }
    Json values = track_dict_->is_object() ? *track_dict_ : Json::object();
    // The row always gets the document as it is now: a track edited back to its opened state after
    // an earlier save must not keep that save's text.
    values["data"] = text;
    values["length"] = length;
    // A changed track loses its test-drive record; the comparison is with the track as opened.
    if (text != original_data_) {
      values["time"] = 0.0;
      values["ghost"] = "{}";
    }
    ok = database_.updateConstructionTrackWithId(track_database_id_, values);
    if (ok) stored_data_ = std::move(text);
  }
  if (!ok) {
    LOG("editor: track %d could not be updated", track_database_id_);
    showSaveFailedAlert();
    return false;
  }
  if (show) trackDidSaveInfo();
  return true;
}

void EditorTrackSaving::trackDidSaveInfo() {
  host_.showInfoMessage(Bundle::mainBundle().localizedStringForKey("TrackSavedMessage", "", "Editor"),
                        kSavedMessageSeconds);
}

void EditorTrackSaving::optionsMenuTestRace() {
  if (!saveTrack(true) || track_database_id_ < 0) return;
  if (host_.tutorialActive()) host_.hideTutorialView();
  Json raceOptions = {
      {"race_type", 1u}, {"on_close_action", 1u}, {"test_race", true}, {"id", track_database_id_}};
  shell_answer(&AppShell::showGarageWithOptions, Json{{"race_options", raceOptions}});
}

void EditorTrackSaving::quitEditorFunction() {
  if (host_.tutorialActive()) return;
  if (saveTrack(true)) shell_answer(&AppShell::closeEditor);
}

std::string EditorTrackSaving::createTimestamp() {
  if (!dateFormatter_) dateFormatter_ = DateFormat{.utc = true, .pattern = "yyyyMMdd_HHmmss"};
  return date_format(*dateFormatter_, clock_());
}

std::string EditorTrackSaving::createFilename() { return createTimestamp() + ".json"; }
