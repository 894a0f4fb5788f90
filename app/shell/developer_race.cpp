/*
 * Turns a track file into the options of a single race. developer_race_track reads and parses the
 * file, and developer_race_options builds the options from its result, where a null document
 * selects the default track. Null also comes back on failure, so the caller has to look at
 * `failed` before passing it on.
 */
#include "app/shell/developer_race.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/player/player_json.h"
#include "app/race/race_view_controller.h"
#include "common/utils/digest.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/paths.h"

namespace {

constexpr size_t kMaxTrackBytes = 64u << 20;

}  // namespace

std::shared_ptr<const Json> developer_race_track(const char* path, bool* failed) {
  *failed = false;
  if (!path) return nullptr;
  std::string text;
  const FileRead found = path_read_bounded(path, kMaxTrackBytes, &text);
  // An empty file still counts as read, so it is caught here and gets its own reason.
  if (found != FileRead::kRead || text.empty()) {
    const std::string problem = found == FileRead::kRead ? "empty" : path_read_problem(found, kMaxTrackBytes);
    std::fprintf(stderr, "race: cannot read the track %s (%s)\n", path, problem.c_str());
    *failed = true;
    return nullptr;
  }
  std::optional<Json> parsed = utils_json_from_string(text);
  if (!parsed || !parsed->is_object()) {
    std::fprintf(stderr, "race: %s is not a track document\n", path);
    *failed = true;
    return nullptr;
  }
  return std::make_shared<const Json>(std::move(*parsed));
}

Json developer_race_options(const std::shared_ptr<const Json>& document) {
  Json options = {{"race_type", kRaceSingle}, {"track_type", kTrackBundle}, {"race_direction", 1}};
  if (!document) {
    options["data_file"] = "default_track.json";
    return options;
  }
  const bool wrapped = document->contains("track_data");
  const Json& track = wrapped ? (*document)["track_data"] : *document;
  options["track_data"] = track;
  // Hashes the parsed track alone, so spacing in the file or a changed title beside a wrapped
  // track leaves the id as it was.
  options["track_id"] = utils_md5_hex(track.dump());
  for (const char* name : {"title", "author"}) {
    const Json* text = json_member(*document, name);
    if (text && text->is_string() && !text->get<std::string>().empty()) options[name] = *text;
  }
  // A bare document stays a bundle track even if it has an "author_record" of its own.
  if (wrapped && document->contains("author_record")) {
    options["track_type"] = kTrackDownloaded;
    options["author_record"] = (*document)["author_record"];
  }
  return options;
}
