/*
 * Turns the ghost text of a server time into a run record by sending it through a chain of checks,
 * each of which logs and ends with no result when it fails. The order goes from cheap to costly:
 * size, parsing, replay, checkpoints. A separate helper reduces a name to characters that can
 * stand in a file name.
 */
#include "app/race/server_ghost.h"

#include <algorithm>
#include <cctype>

#include "app/player/player_json.h"
#include "common/race/replay.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

std::optional<Json> server_ghost_run(const Json& serverTime, int checkpointCount) {
  const std::optional<std::string> text = json_text(json_member(serverTime, "ghost"));
  if (!text) return std::nullopt;
  // Tested before parsing, so an oversized text costs no parse; exactly 1048576 bytes still
  // passes.
  if (text->size() > kServerGhostMaxBytes) {
    LOG("server ghost of %zu bytes skipped", text->size());
    return std::nullopt;
  }
  // A text that does not parse becomes a null value and drops out at the replay check below.
  const Json ghost = utils_json_from_string(*text).value_or(Json());
  const Json* replay = json_member(ghost, "replay");
  if (!replay) {
    LOG("server ghost without a run skipped");
    return std::nullopt;
  }
  // The replay may come as text or as nested JSON; both end up as text. If writing it out fails,
  // the empty text is left to the decode check.
  std::string replayText =
      replay->is_string() ? replay->get<std::string>() : utils_json_to_string(*replay).value_or("");
  // Decoded only as a test; the run carries the text on.
  if (replay_decode(replayText).size == 0) {
    LOG("server ghost whose run does not decode skipped");
    return std::nullopt;
  }
  const Json* checkpoints = json_member(ghost, "checkpoints");
  const bool numbers =
      checkpoints && checkpoints->is_array() &&
      std::all_of(checkpoints->begin(), checkpoints->end(), [](const Json& t) { return t.is_number(); });
  // With a count of 5, a list of 4 times is refused; with -1 any length passes. An empty list
  // counts as all numbers, so it fits a count of 0.
  if (!numbers || (checkpointCount >= 0 && checkpoints->size() != static_cast<size_t>(checkpointCount))) {
    LOG("server ghost whose checkpoints do not fit the track skipped");
    return std::nullopt;
  }
  // Built from named members only, so anything else in the ghost stays behind. "car_data" is
  // optional.
  Json run = {{"checkpoints", *checkpoints}, {"replay", std::move(replayText)}};
  if (const Json* carData = json_member(ghost, "car_data")) run["car_data"] = *carData;
  return run;
}

// "my track_7" becomes "mytrack7". The cast matters because isalnum is undefined for negative char
// values.
std::string cache_name_part(const std::string& name) {
  std::string part;
  std::copy_if(name.begin(), name.end(), std::back_inserter(part),
               [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  return part;
}
