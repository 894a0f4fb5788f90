// The end of a run: the engine's finish report becomes the FinishedRaceRecord, the active car's
// statistics take it, and a new record is stored where the race kind keeps its records (the profile
// and the cloud ghost for a career stage, the local records, the own track of a test race) and sent
// to the game server; then the results follow.
#include <algorithm>

#include "app/editor/editor_screens.h"
#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/race/race_record_upload.h"
#include "app/race/race_view_controller.h"
#include "app/shell/app_shell.h"
#include "common/race_view/pause_blur.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/date.h"
#include "platform/foundation/notification_center.h"
#include "ui/view.h"

namespace {

// A finish of the editor's test race at this tutorial step moves the tutorial on by one, from 31
// to 32.
constexpr int kTutorialTestRaceStep = 31;

std::string text_of(const Json& dictionary, const char* key) {
  return json_id_text(json_member(dictionary, key)).value_or("");
}

// A missing or non-numeric value counts as 0, so a track without a length adds no distance and
// gives an average speed of 0.
double number_of(const Json* value) { return value && value->is_number() ? value->get<double>() : 0; }

// The race types whose records are rows in the local database. An editor test keeps its record
// with the construction track, and for the other types setUserTrackRecord stores nothing.
bool is_local_record_race(int raceType) {
  return raceType == kRaceSingle || raceType == kRaceDuel || raceType == kRaceCareerFame;
}

}  // namespace

// The time is in hundredths of a second. A missed checkpoint, a zero time and a hot-seat turn each
// leave early; other finishes go on to be compared with the record, stored, uploaded and
// announced.
void RaceViewController::raceFinished(int32_t time, const Json& checkpointTimes,
                                      const std::string& replayRecord, float topSpeed, float /*jumpMax*/,
                                      float /*jumpTotal*/, bool valid) {
  LOG("race finished: time %d, %s", time, valid ? "valid" : "missed a checkpoint");
  TDPlayer::currentPlayer().saveSkippedPlayerData();
  const int restarts = restart_count_;
  // A race that never started has no wall-clock time.
  const int elapsed = race_start_time_ > 0 ? std::max(0, static_cast<int>(date_now()) - race_start_time_) : 0;
  // The results are shown over a still of the finish.
  pause_blur_request();
  const Json* metadata = json_member(*track_, "metadata");
  if (!metadata) LOG("metadata not in json");
  const float length = metadata ? static_cast<float>(number_of(json_member(*metadata, "length"))) : 0.0f;
  // Hundredths become seconds for the statistics: 8345 is 83.45.
  const float seconds = static_cast<float>(time) / 100.0f;

  if (!valid) {
    shell_answer(&AppShell::showAlert,
                 ShellAlert{"This could have been such a good time. If only you haven't missed a checkpoint "
                            "somewhere along the way.",
                            "WHAT A PITY", "OK", "", 1, 0});
    // A run with a missed checkpoint still counts for the car's distance, top speed and race
    // count, but it never reaches the record comparison.
    updatePlayerStatsByLength(length, seconds, topSpeed, 0, 0, restarts, elapsed);
    // raceStarted hid this layer, and the menus and results are shown in it.
    guiView_->setHidden(false);
    if (race_type_ == kRaceHotSeat) {
      *finishedRaceRecord_ = nullptr;
      showPostRace();
    } else {
      showStartMenu();
    }
    return;
  }
  // This test has to stand before the record comparison, where 0 would be lower than any stored
  // time. It also returns before the statistics, so a quit turn adds no race to the car.
  if (time == 0) {
    // A hot-seat turn that was quit.
    *finishedRaceRecord_ = nullptr;
    if (race_type_ == kRaceHotSeat) {
      showPostRace();
    } else {
      showStartMenu();
    }
    return;
  }

  didGetMedal_ = didBeatRecord_ = race_success_ = false;
  const Json carData = activeCarData();
  Json& record = *finishedRaceRecord_;
  // avg_speed turns metres into kilometres and hundredths of a second into hours: length 3000 in
  // time 12000 is 3 / 0.0333, or 90 km/h.
  record = {{"time", time},
            {"checkpoints", checkpointTimes},
            {"replay", replayRecord},
            {"car_data", carData},
            {"top_speed", topSpeed},
            {"avg_speed", time > 0 ? (length / 1000.0) / (time / 360000.0) : 0.0},
            {"length", length},
            {"official", track_type_ == kTrackBundle},
            {"track_title", getTrackTitleIgnoreReversed()},
            {"daytime", daytime_},
            {"direction", race_direction_},
            {"weather", weather_},
            {"race_type", race_type_}};
  // A test race is stored under track_database_id_ instead, so its record carries no track_id.
  if (race_type_ != kRaceEditorTest) record["track_id"] = track_id_;
  if (race_type_ == kRaceChallenge) record["challenge"] = *challenge_;
  updatePlayerStatsByLength(length, seconds, topSpeed, 0, 0, restarts, elapsed);
  // A hot-seat turn counts in the statistics, but it sets no record, uploads nothing and posts no
  // notification.
  if (race_type_ == kRaceHotSeat) {
    showPostRace();
    return;
  }

  const bool careerStage = career_stage_->is_object() && !career_stage_->empty();
  const std::string stageKey = text_of(*career_stage_, "stage_key");
  TDPlayer& player = TDPlayer::currentPlayer();
  Json recordBefore;
  // The time to beat comes from the place that keeps it: the construction track, the profile for a
  // career stage, or the local row. For a career stage recordBefore stays null, and the local row
  // is looked up separately below.
  if (race_type_ == kRaceEditorTest) {
    recordBefore = getUserTrackRecord();
    currentRecordTime_ = json_int32(json_member(recordBefore, "time"));
  } else if (careerStage) {
    currentRecordTime_ = player.getRecordForStageKey(stageKey);
  } else {
    recordBefore = Database::sharedDatabase().getRecordOnTrack(track_id_, race_direction_);
    currentRecordTime_ = json_int32(json_member(recordBefore, "time"));
  }
  // This runs before anything is stored, so whatever it reads from the profile or the database
  // dates from before this finish.
  if (race_type_ == kRaceSingle) makeRaceResults();

  // A stored time of 0 means there is no record yet. Otherwise only a lower time wins: against
  // 8345, a run of 8344 is a record and another 8345 is not.
  if (currentRecordTime_ == 0 || time < currentRecordTime_) {
    LOG("did beat record");
    didBeatRecord_ = true;
    // The row this finish stores is the one the upload marks, never an earlier run's.
    int64_t storedRow = -1;
    if (careerStage) {
      const Json ghost = {{"car_data", carData},
                          {"checkpoints", checkpointTimes},
                          {"replay", replayRecord},
                          {"time", time},
                          {"uploaded", false}};
      // The stage's medal stays: a record from a race without medals must not take it away.
      player.saveMedal(player.getMedalForStageKey(stageKey), time, stageKey);
      *userTrackRecord_ = ghost;
      player.setGhost(ghost, *career_stage_);
      // The profile and the local row can hold different times, so the row is compared on its own.
      // With 9000 in the profile and 8500 in the row, a run of 8700 updates the profile, leaves
      // the row alone and keeps storedRow at -1.
      const Json local = Database::sharedDatabase().getRecordOnTrack(track_id_, race_direction_);
      if (local.is_null()) {
        storedRow = setUserTrackRecord(record, -1);
      } else if (time < json_int32(json_member(local, "time"))) {
        storedRow = setUserTrackRecord(record, json_int32(json_member(local, "id")));
      }
    } else {
      // Without an earlier row the id is -1, which makes setUserTrackRecord insert a new one.
      const Json* id = json_member(recordBefore, "id");
      storedRow = setUserTrackRecord(record, id ? json_int32(id) : -1);
    }
    // The upload is asked for even when storedRow is still -1, as for a rally stage, which has no
    // local row.
    uploadRecordToServer(record, storedRow);
  }
  // These two flags are added after storing and uploading, so neither gets them; they are for the
  // readers of finishedRaceRecord_ and of the notification.
  record["did_beat_record"] = didBeatRecord_;
  record["race_success"] = race_success_;

  switch (race_type_) {
    case kRaceRallyStage:
      player.savePlayerTimeOnStageInProgress(stageKey, time);
      showPostRace();
      break;
    case kRaceEditorTest:
      guiView_->setHidden(false);
      showStartMenu();
      // Only the step that asks for a test race moves on; at any other step the tutorial is left
      // untouched.
      if (auto tutorial = EditorTutorial::sharedInstance();
          tutorial && tutorial->getStep() == kTutorialTestRaceStep) {
        if (time > 0) tutorial->setStep(kTutorialTestRaceStep + 1);
        tutorial->showView();
      }
      return;
    case kRaceSingle:
    case kRaceDuel:
      showPostRace();
      break;
    default:
      break;
  }
  // Editor tests have returned by now, as have hot-seat turns and runs without a valid time, so
  // listeners get only finishes that were compared with a record.
  NotificationCenter::defaultCenter().postNotificationName("kGameRaceFinishedNotification", nullptr, record);
}

// Reads the active car's totals, adds this run and writes them back whole. Top speed is a maximum,
// the rest are sums: a dist of 12000 and a run of 3000 give 15000. The two medal arguments are not
// used.
void RaceViewController::updatePlayerStatsByLength(float length, float time, float topSpeed,
                                                   int /*medalBefore*/, int /*medalAfter*/, int restartCount,
                                                   int totalTime) {
  TDPlayer& player = TDPlayer::currentPlayer();
  Json stats = player.getStatsForActiveCar();
  if (!stats.is_object()) stats = Json::object();
  auto number = [&stats](const char* key) { return number_of(json_member(stats, key)); };
  auto whole = [&stats](const char* key) { return json_int32(json_member(stats, key)); };
  if (race_success_) stats["win"] = whole("win") + 1;
  stats["dist"] = number("dist") + length;
  stats["speed"] = std::max(number("speed"), static_cast<double>(topSpeed));
  stats["time"] = number("time") + time;
  stats["race_count"] = whole("race_count") + 1;
  stats["race_restart_count"] = whole("race_restart_count") + restartCount;
  // Unlike "time", this is wall-clock time since the last startRace, so pauses and checkpoint
  // restarts are included.
  stats["total_time"] = whole("total_time") + totalTime;
  player.saveActiveCarStats(stats);
  player.evaluateAchievementsAfterStatsChange(length, topSpeed);
}

// A negative id inserts a row and any other id updates that row. The answer is the row written, or
// -1 when there is none, as for an editor test or a failed update.
int64_t RaceViewController::setUserTrackRecord(const Json& record, int64_t id) {
  Database& database = Database::sharedDatabase();
  int64_t stored = -1;
  if (race_type_ == kRaceEditorTest) {
    Json ghost = {{"checkpoints", record.value("checkpoints", Json())},
                  {"replay", record.value("replay", Json())},
                  {"car_data", record.value("car_data", Json())}};
    database.updateConstructionTrackWithId(
        track_database_id_,
        {{"time", record.value("time", Json())}, {"ghost", utils_json_to_string(ghost).value_or("{}")}});
  } else if (is_local_record_race(race_type_) && id < 0) {
    current_record_id_ = database.setRecordOnTrack(track_id_, record, race_direction_, false);
    stored = current_record_id_;
  } else if (is_local_record_race(race_type_)) {
    if (database.updateRecordWithId(static_cast<int32_t>(id), record)) stored = id;
  } else {
    return -1;
  }
  // Called for its side effect: userTrackRecord_ is reloaded from what was just stored, replacing
  // the ghost raceFinished put there.
  getUserTrackRecord();
  return stored;
}

// Looks up the record for the current race type and also leaves it in userTrackRecord_, so a call
// made just to read it changes shared state. The answer is null when no source applies.
Json RaceViewController::getUserTrackRecord() {
  Json answer;
  const std::string stageKey = text_of(*career_stage_, "stage_key");
  if (race_type_ == kRaceEditorTest) {
    answer = Database::sharedDatabase().getConstructionRecordForTrack(track_database_id_);
  } else if (is_local_record_race(race_type_)) {
    const Json local = Database::sharedDatabase().getRecordOnTrack(track_id_, race_direction_);
    const int stageRecord = TDPlayer::currentPlayer().getRecordForStageKey(stageKey);
    if (!local.is_null()) {
      // For this type the profile's time counts, even if the local row differs; the row supplies
      // only the car, and the answer has no replay.
      answer = race_type_ == kRaceCareerFame
                   ? Json{{"car_data", local.value("car_data", Json())}, {"time", stageRecord}}
                   : local;
    } else if (race_type_ == kRaceCareerFame || (race_type_ == kRaceSingle && track_type_ == kTrackBundle)) {
      Json carData = activeCarData();
      // With no local row the car of the record is not known here, so the active car stands in
      // with default paint.
      carData["paint"] = "default";
      answer = {{"car_data", carData}, {"time", stageRecord}};
    }
  }
  *userTrackRecord_ = answer;
  return answer;
}

int RaceViewController::editorRaceGetUserTrackRecord() {
  return json_int32(json_member(getUserTrackRecord(), "time"));
}

Json RaceViewController::getRecordFromDuel() {
  if (!duel_->is_object()) return nullptr;
  // The challenger's ghost arrives as JSON text. Its replay is turned back into text, the form in
  // which raceFinished keeps replays.
  const Json ghost = utils_json_from_string(text_of(*duel_, "from_ghost")).value_or(Json());
  const Json* replay = json_member(ghost, "replay");
  return {{"car_data", ghost.value("car_data", Json())},
          {"checkpoints", ghost.value("checkpoints", Json())},
          {"replay", replay ? utils_json_to_string(*replay).value_or("") : std::string()},
          {"time", duel_->value("from_time", Json())},
          {"uploaded", false}};
}

void RaceViewController::playerGhostFetched(const Json& ghost) {
  *userTrackRecord_ = ghost;
  prepareSplitTimesSingle(TDPlayer::currentPlayer().loadRallyTimes(text_of(*career_stage_, "event_key")));
}

// The order decides: a bundled track answers with its metadata even if that is empty, a test race
// is the player's own, then the track's dictionary, the metadata and a placeholder follow.
std::string RaceViewController::getTrackAuthor() {
  const Json* metadata = json_member(*track_, "metadata");
  const std::string metadataAuthor = metadata ? text_of(*metadata, "author_alias") : "";
  if (track_type_ == kTrackBundle) return metadataAuthor;
  if (race_type_ == kRaceEditorTest) return "YOU";
  if (const std::optional<std::string> author = json_text(json_member(*trackDict_, "author"))) return *author;
  return metadataAuthor.empty() ? "Track author" : metadataAuthor;
}

Json RaceViewController::activeCarData() {
  return {{"model", text_of(getActiveCar(), "car_key")},
          {"paint", getActiveCarPaint()},
          {"rating", number_of(json_member(getActiveCarPerformance(), "rating"))}};
}

// The car is the one active at the time of the call, not the record's own car_data, so call this
// before the player can change cars.
std::string RaceViewController::createGhostFromRecord(const Json& record) {
  return race_ghost_text(record, activeCarData());
}

// Sends nothing for a test race or without a signed-in player; the stored row is then left as it
// is. A bundled track is named by its stage key, any other by its track id.
void RaceViewController::uploadRecordToServer(const Json& record, int64_t rowId) {
  if (race_type_ == kRaceEditorTest) return;
  TDPlayer& player = TDPlayer::currentPlayer();
  TorvandaClient* client = player.serverClient();
  if (!client || !player.serverIdentity().signedIn()) return;
  RecordUpload upload;
  if (track_type_ == kTrackBundle) {
    upload.stageKey = text_of(*career_stage_, "stage_key");
  } else {
    upload.trackId = track_id_;
  }
  upload.time = json_int32(json_member(record, "time"));
  upload.ghost = createGhostFromRecord(record);
  upload.direction = race_direction_;
  upload.car = text_of(getActiveCar(), "car_key");
  upload.carRating = number_of(json_member(getActiveCarPerformance(), "rating"));
  race_upload_record(*client, Database::sharedDatabase(), upload, rowId);
}

// Only single races are reported, and a player without an alias is sent as an empty text.
void RaceViewController::reportGame() {
  if (race_type_ != kRaceSingle) return;
  TDPlayer& player = TDPlayer::currentPlayer();
  if (TorvandaClient* client = player.serverClient())
    race_report_game(*client, player.alias().value_or(""), track_id_);
}
