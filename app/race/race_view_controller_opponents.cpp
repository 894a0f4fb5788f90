// The race's opponents and ghosts: the opponent list the engine, the pre-race views, the results and
// the splits read (own best, career opponents, duel challenger, hot-seat players, track author,
// friends' and live times of the game server), with a name tag for each, and "the" opponent record of
// a ghost type.
#include <algorithm>
#include <cctype>

#include "app/multiplayer/party_play.h"
#include "app/player/player_json.h"
#include "app/player/race_times_loader.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/race/race_ghost_records.h"
#include "app/race/race_view_controller.h"
#include "app/race/server_ghost.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/toolkit/country_flag.h"
#include "common/race/race_state.h"
#include "common/road/road.h"
#include "common/utils/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "ui/color.h"
#include "ui/ui_image.h"

namespace {

// The same number as kNoGhost by coincidence only: this one caps the length of a list, the other
// is a ghost type. Changing one must not change the other.
constexpr int kOpponentLimit = 5;
constexpr int kNoGhost = 5;
constexpr int kAuthorGhost = 1;
constexpr int kOwnBestGhost = 6;
constexpr int kRaceDuelTarget = 10;
constexpr int kAuthorPicture = 99;
constexpr uint32_t kOwnColour = 0x47C9F5;
constexpr uint32_t kPartyColour = 0xAC8CEE;
constexpr uint32_t kServerColour = 0x2DFDC0;
constexpr uint32_t kOpponentColour = 0xFFFFFF;

// A missing member gives an empty string, so callers test for empty rather than for null.
std::string text_of(const Json& dictionary, const char* key) {
  return json_id_text(json_member(dictionary, key)).value_or("");
}

std::string name_tag(const std::string& text, uint32_t colour, const std::shared_ptr<UIImage>& icon,
                     const std::string& type, const std::optional<std::string>& file = std::nullopt) {
  // The career opponents' tags do not come through here: careerOpponents calls prepareGhostLabel
  // itself with other flags.
  return TDGUIHelper::sharedInstance().prepareGhostLabel(text, colorWithHex(colour), icon, type, true, file);
}

// {"car": the fleet's car of the model, "active_paint"}; the default car for a model the fleet lacks.
Json car_look(const std::string& model, const std::string& paint) {
  const Json* car = json_member(TDFleet::fleet().cars(), model);
  if (!car || !car->is_object()) return race_default_car_look();
  return {{"car", *car}, {"active_paint", paint}};
}

Json car_look_of_data(const Json& carData) {
  // Run data without a model leads to the default car's look, and a missing paint to the one named
  // default.
  return car_look(text_of(carData, "model"), json_text(json_member(carData, "paint")).value_or("default"));
}

// A friend's photo kept by the picture download: its file name in the caches folder, when there.
std::optional<std::string> cached_photo(const std::string& socialId) {
  const Json* picture = json_member(TDPlayer::currentPlayer().facebook_friends_pictures(), socialId);
  // The picture's id goes through cache_name_part before it becomes part of a file name. A friend
  // without a picture and an id that leaves nothing usable both end as no photo.
  const std::string id = picture ? cache_name_part(text_of(*picture, "id")) : "";
  if (id.empty()) return std::nullopt;
  const std::string file = id + ".jpg";
  if (!utils_cache_file_exists(file)) return std::nullopt;
  // Only the file name is returned, because the opponent entries store it as their
  // cached_image_key; photo_image turns it into a path.
  return file;
}

std::shared_ptr<UIImage> photo_image(const std::optional<std::string>& file) {
  const std::optional<std::string> path = file ? utils_cache_path(*file) : std::nullopt;
  return path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
}

// The track's checkpoint count once the engine loaded it, else -1.
int loaded_checkpoint_count() {
  // The roads exist only once the engine has loaded the track, and the opponents can be asked for
  // before that. The count goes to server_ghost_run with each server time.
  if (race_state.roads.size == 0 || !race_state.roads[0]) return -1;
  return static_cast<int>(race_state.roads[0]->checkpoints.size);
}

double positive_time(const Json& entry) {
  const Json* time = json_member(entry, "time");
  // The time is returned as it stands, zero and negative ones included; the sort below does the
  // test for positive.
  return time && time->is_number() ? time->get<double>() : 0;
}

// Timed entries first, fastest first; the others after them in their order.
void sort_by_time(Json& list) {
  // Times of 0, 52, 48 and none at all become 48, 52, 0, none. The sort has to be stable to keep
  // the untimed entries in their order, and two untimed entries must compare as equal for the
  // ordering to be valid.
  std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
    const double ta = positive_time(a), tb = positive_time(b);
    if (ta > 0 && tb > 0) return ta < tb;
    return ta > 0 && tb <= 0;
  });
}

}  // namespace

RaceGhostRecords RaceViewController::ghostRecords() const {
  // Built anew for each call, from the track, career stage and challenge set at that moment.
  return RaceGhostRecords(*track_, *career_stage_, *challenge_);
}

Json RaceViewController::getCarModelAndPaintWithOpponent(const Json& opponent) {
  return ghostRecords().carModelAndPaintOfEntry(opponent, ghost_type_, race_type_);
}

Json RaceViewController::loadedFriendsTimes() {
  return RaceTimesLoader::sharedInstance().getFriendsTimesForTrack(track_id_);
}

Json RaceViewController::loadedLiveTimes() {
  return RaceTimesLoader::sharedInstance().getLiveTimesForTrack(track_id_);
}

Json RaceViewController::getOpponents() {
  // Only a list of two or more counts as finished. A single entry, such as the editor's own best,
  // is built again on the next call. The duel, hot-seat and general lists are not stored here, so
  // each call builds them anew unless opponents_ already holds a full list.
  if (opponents_->is_array() && opponents_->size() >= 2) return *opponents_;
  if (race_type_ == kRaceEditorTest) {
    // An editor test without a best run falls through to the general list at the end, which may
    // then offer live times.
    Json best = getUserTrackRecord();
    if (best.is_object()) {
      best.update({{"time_adjust", 1.0},
                   {"label", "PB"},
                   {"alias", "Your PB"},
                   {"type", "pb"},
                   {"is_player", true},
                   {"labeltex", name_tag("PB", kOwnColour, nullptr, "pb")}});
      *opponents_ = Json::array({std::move(best)});
      return *opponents_;
    }
  }
  if (race_type_ == kRaceSingle && track_type_ == kTrackBundle) {
    Json list = careerOpponents();
    // Null means the rally's times could not be had. It is not stored, so a later call tries
    // again.
    if (!list.is_null()) *opponents_ = list;
    return list;
  }
  if (race_type_ == kRaceDuel) return duelOpponents();
  if (race_type_ == kRaceHotSeat) return hotSeatOpponents();
  return generalOpponents();
}

// Builds up to three official opponents and then the player's own best. The rally's opponents list
// and the stage's times are matched by index: entry 0 of each makes the first opponent, with ghost
// type 2, and entries 1 and 2 go with types 3 and 4. The list keeps that order and is not sorted
// by time.
Json RaceViewController::careerOpponents() {
  const Json rally = TDPlayer::currentPlayer().loadRallyTimes(text_of(*career_stage_, "event_key"));
  if (!rally.is_object()) return nullptr;
  const RaceGhostRecords records = ghostRecords();
  const std::string carClass = text_of(*career_stage_, "car_class_allowed");
  const Json* stageTimes = json_member(rally, "stage_times");
  const Json* times = stageTimes ? json_member(*stageTimes, text_of(*career_stage_, "stage_key")) : nullptr;
  Json list = Json::array();
  const int ghosts[] = {2, 3, 4};
  for (size_t i = 0; i < 3; ++i) {
    const Json* keys = json_member(rally, "opponents");
    const Json* key = keys ? json_element(*keys, i) : nullptr;
    const Json* opponent = key ? TDCareer::career().opponentForKey(json_id_text(key).value_or("")) : nullptr;
    const Json* time = times ? json_element(*times, i) : nullptr;
    // A gap does not shift the others: if the second opponent is missing, the third still uses its
    // own time and ghost type 4.
    if (!opponent || !time) {
      LOG("career opponent %zu of the stage is missing; left out", i);
      continue;
    }
    const Json* cars = json_member(*opponent, "cars");
    const Json* car = cars ? json_member(*cars, carClass) : nullptr;
    const int32_t t = json_int32(time);
    // A track without a run to borrow still lists the opponent, without a ghost.
    Json entry = records.recordFromTrackData(ghosts[i], kRaceCareerFame, t);
    if (!entry.is_object()) entry = Json::object();
    const std::string picture = text_of(*opponent, "picture");
    const std::string name = text_of(*opponent, "first_name");
    // These values replace those of the borrowed run, its time among them. The arguments are
    // worked out before update changes the entry, so timeAdjust still sees the run as it was
    // recorded. Setting the time in an earlier statement would change what it gets.
    entry.update(
        {{"time", t},
         {"car_dict", car_look(car ? text_of(*car, "model") : "",
                               car ? json_text(json_member(*car, "paint")).value_or("default") : "default")},
         {"time_adjust", records.timeAdjust(ghosts[i], kRaceCareerFame, &entry, t)},
         {"label", name},
         {"alias", name},
         {"picture", picture},
         {"type", "official"},
         {"picture_bg", 2},
         {"image_key", "opponent_showcase_" + picture}});
    entry["labeltex"] = TDGUIHelper::sharedInstance().prepareGhostLabel(
        name, colorWithHex(kOpponentColour), TDGUIHelper::sharedInstance().scaledOpponentImage(picture, 2),
        "bronze", false, true, std::nullopt);
    list.push_back(std::move(entry));
  }
  // A record already held is used before the player's data is asked again.
  const Json own = userTrackRecord_->is_null() ? getUserTrackRecord() : *userTrackRecord_;
  // A missing record or time reads as below 1, so a track the player has not finished adds no own
  // best.
  if (json_int32(json_member(own, "time")) >= 1) {
    Json best = own;
    const Json* carData = json_member(own, "car_data");
    best.update({{"car_dict", car_look_of_data(carData ? *carData : Json())},
                 {"time_adjust", 1.0},
                 {"label", "PB"},
                 {"alias", "Your PB"},
                 {"type", "pb"},
                 {"player_image", true},
                 {"labeltex", name_tag("PB", kOwnColour, nullptr, "pb")}});
    list.push_back(std::move(best));
  }
  return list;
}

Json RaceViewController::duelOpponents() {
  // The check below must come before the value() calls, which need an object. An empty array
  // rather than null tells the caller that the list is known and has no one in it.
  const Json duel = getRecordFromDuel();
  // A duel without its challenge races no one.
  if (!duel.is_object()) return Json::array();
  const std::string challenger = text_of(*duel_, "from_player_fbid");
  const std::string alias = text_of(*duel_, "from_player_alias");
  const std::optional<std::string> photo = cached_photo(challenger);
  // A part the duel lacks goes in as null, so the entry has the same keys each time. Only
  // cached_image_key is left out when there is no photo.
  Json entry = {{"time", duel.value("time", Json())},
                {"car_dict", car_look_of_data(duel.value("car_data", Json()))},
                {"time_adjust", 1.0},
                {"label", alias},
                {"alias", alias},
                {"checkpoints", duel.value("checkpoints", Json())},
                {"replay", duel.value("replay", Json())},
                {"type", "duel"},
                {"labeltex", name_tag(alias, kOwnColour, photo_image(photo), "duel", "duel" + challenger)}};
  if (photo) entry["cached_image_key"] = *photo;
  return Json::array({std::move(entry)});
}

Json RaceViewController::hotSeatOpponents() {
  Json list = Json::array();
  // The order comes from PartyPlay and is not sorted again here.
  for (const PartyPlayer& player : PartyPlay::sharedInstance().getPlayersOrderedByTime()) {
    // A player without a time of at least 1 has no run to show yet and is left out.
    if (!player || json_int32(json_member(*player, "time")) < 1) continue;
    const std::string alias = text_of(*player, "alias");
    list.push_back({{"car_dict", car_look_of_data(player->value("car_data", Json()))},
                    {"time_adjust", 1.0},
                    {"label", alias},
                    {"alias", alias},
                    {"checkpoints", player->value("checkpoints", Json())},
                    {"replay", player->value("replay", Json())},
                    {"labeltex", name_tag(alias, kPartyColour, nullptr, "party")}});
  }
  return list;
}

// How many places of the general list may be filled, with server times taking what the player's
// own best leaves. At 0 the live times are not even loaded. Career fame races allow them only for
// ghost types 8 and 9.
int RaceViewController::serverTimesLimit() const {
  if (race_type_ == kRaceChallenge || race_type_ == kRaceHotSeat || race_type_ == kRaceRallyStage) return 0;
  if (race_type_ == kRaceCareerFame) return ghost_type_ == 8 || ghost_type_ == 9 ? kOpponentLimit : 0;
  return kOpponentLimit;
}

// Collects the own best and the author's run for a downloaded track, then friends' times, then
// live times, and at the end sorts and cuts the list. taken counts the own best and the server
// times but not the author. With a limit of 5, an own best, an author and 4 server times make 6
// entries, and the one sorted last is dropped.
Json RaceViewController::generalOpponents() {
  Json list = Json::array();
  const int limit = serverTimesLimit();
  const int checkpoints = loaded_checkpoint_count();
  int taken = 0;
  std::vector<std::string> friendRecords;
  // A server time as an entry, or null when its ghost is unusable.
  auto serverEntry = [&](const Json& time, const char* type) -> Json {
    // The checkpoint count is the loaded track's, or -1 before loading. A refused time returns
    // null, and both loops skip it without using up a place.
    std::optional<Json> run = server_ghost_run(time, checkpoints);
    if (!run) return nullptr;
    Json entry = time;
    // The raw ghost is taken out and the run made from it merged in. Where both have the same key,
    // the run's value wins.
    entry.erase("ghost");
    entry.update(*run);
    entry["time_adjust"] = 1.0;
    entry["label"] = text_of(time, "alias");
    entry["type"] = type;
    return entry;
  };
  if (race_type_ == kRaceSingle && track_type_ == kTrackDownloaded) {
    Json best = getUserTrackRecord();
    if (best.is_object()) {
      best.update({{"time_adjust", 1.0},
                   {"label", "PB"},
                   {"alias", TDPlayer::currentPlayer().alias().value_or("") + " (PB)"},
                   {"is_player", true},
                   {"type", "pb"},
                   {"labeltex", name_tag("PB", kOwnColour, nullptr, "pb")}});
      list.push_back(std::move(best));
      taken = 1;
    }
    // The race type is given outright, so the author's run is found whatever ghost the player has
    // picked.
    Json author = getOpponentRecordForGhostType(kAuthorGhost, kRaceSingle);
    if (author.is_object()) {
      const std::string name = getTrackAuthor();
      author.update({{"time_adjust", 1.0},
                     {"label", name},
                     {"alias", name},
                     {"type", "author"},
                     {"picture", kAuthorPicture},
                     {"picture_bg", 4},
                     {"labeltex", name_tag(name, kOwnColour, nullptr, "duel")}});
      list.push_back(std::move(author));
    }
    if (TDPlayer::currentPlayer().isFacebookSignedIn()) {
      // Kept after the first load. While the loader still returns null, each call asks again; the
      // live times below work the same way.
      if (friendsTimes_->is_null()) *friendsTimes_ = loadedFriendsTimes();
      if (friendsTimes_->is_array()) {
        for (const Json& time : *friendsTimes_) {
          if (taken >= limit) break;
          Json entry = serverEntry(time, "friend");
          if (entry.is_null()) continue;
          entry["is_friend"] = true;
          const std::optional<std::string> photo = cached_photo(text_of(time, "fb_id"));
          if (photo) {
            entry["cached_image_key"] = *photo;
            entry["image_path"] = utils_cache_path(*photo).value_or("");
          }
          entry["labeltex"] = name_tag(text_of(time, "alias"), kServerColour, photo_image(photo), "friend",
                                       text_of(time, "fb_id"));
          // Noted only for friends who made it into the list, so the live times can leave out the
          // same run.
          friendRecords.push_back(text_of(time, "record_id"));
          list.push_back(std::move(entry));
          ++taken;
        }
      }
    }
  }
  // Live times fill what is left: an own best and 2 friends make 3, so at most 2 more are added
  // under a limit of 5.
  if (taken < limit) {
    if (liveTimes_->is_null()) *liveTimes_ = loadedLiveTimes();
    if (liveTimes_->is_array()) {
      for (const Json& time : *liveTimes_) {
        if (taken >= limit) break;
        const std::string record = text_of(time, "record_id");
        // A friend's run can also be among the live times; it stays in the list once, as the
        // friend's.
        if (std::find(friendRecords.begin(), friendRecords.end(), record) != friendRecords.end()) continue;
        Json entry = serverEntry(time, "live");
        if (entry.is_null()) continue;
        const std::string flag = country_flag_name(text_of(time, "country"));
        // Without a known flag the entry has no image_key, and its tag is made without an icon.
        if (!flag.empty()) entry["image_key"] = flag;
        entry["labeltex"] = name_tag(text_of(time, "alias"), kServerColour,
                                     flag.empty() ? nullptr : TDImage::imageNamed(flag), "live");
        list.push_back(std::move(entry));
        ++taken;
      }
    }
  }
  // Sorting has to come before the cut, so that the slowest and the untimed entries are the ones
  // to go.
  sort_by_time(list);
  if (list.size() > static_cast<size_t>(kOpponentLimit))
    list.erase(list.begin() + kOpponentLimit, list.end());
  return list;
}

Json RaceViewController::getOpponentRecord() {
  return getOpponentRecordForGhostType(ghost_type_, race_type_);
}

Json RaceViewController::getOpponentRecordForGhostType(int ghostType, int raceType) {
  // Duel and hot seat are settled before the ghost type is looked at, so choosing no ghost has no
  // effect on them.
  if (raceType == kRaceDuel) return getRecordFromDuel();
  if (raceType == kRaceHotSeat) {
    const PartyPlayer best = PartyPlay::sharedInstance().getBestPlayerByTime();
    if (!best) return nullptr;
    Json record = Json::object();
    // Copying stops at the first key the player lacks: with checkpoints and a time but no replay,
    // the record holds the checkpoints alone. Callers have to expect a partial or empty object.
    for (const char* key : {"checkpoints", "replay", "time", "car_data"}) {
      if (!best->contains(key)) break;
      record[key] = (*best)[key];
    }
    return record;
  }
  if (ghostType == kNoGhost) return nullptr;
  if (raceType == kRaceEditorTest) return getUserTrackRecord();
  if (raceType == kRaceSingle || raceType == kRaceCareerFame) {
    // The player's own best comes from the saved record and the other ghost types from the track's
    // data. The 0 is passed where careerOpponents gives an opponent's time.
    return ghostType == kOwnBestGhost ? getUserTrackRecord()
                                      : ghostRecords().recordFromTrackData(ghostType, raceType, 0);
  }
  if (raceType == kRaceChallenge || raceType == kRaceDuelTarget)
    return ghostRecords().recordFromTrackData(ghostType, raceType, 0);
  // Race types not named above have no opponent record.
  return nullptr;
}
